/*
 * Reads quotation records from streams, builds their sprites and compares the results with counts,
 * colours and sizes set down here. Each Quotation takes one record from where its stream stands,
 * so objects made in turn on one FILE walk through the records, and their order matters. The
 * reading tests need only text; those on the Built fixture also have a window, a palette and the
 * Hebrew font to pass to CreateSprites, and end with a count of live GDI objects. For the shipped
 * file, ParseShipped splits the text separately, and its result, the kShipped table and the
 * Quotation objects must all agree.
 */
#include "platform/testing.h"
#include "quotation/quotation.h"
#include "tests/records.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// This has to stay outside the unnamed namespace: the comparison of two vectors happens inside std
// and finds the operator through the entry's type, at global scope. Flags count too, so an entry
// that lost PC_RESERVED is unequal.
bool operator==(const PALETTEENTRY& a, const PALETTEENTRY& b)
{
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue && a.peFlags == b.peFlags;
}
// The casts print numbers where the byte members would come out as characters. A reserved entry of
// 255, 0, 102 reads "255,0,102/1" in a failure message.
std::ostream& operator<<(std::ostream& os, const PALETTEENTRY& e)
{
    return os << int(e.peRed) << "," << int(e.peGreen) << "," << int(e.peBlue) << "/" << int(e.peFlags);
}

namespace {

// The paths are joined by the compiler, so DOVRELIN_SOURCE_DIR must expand to a string literal.
const std::string kShippedFile = DOVRELIN_SOURCE_DIR "/resources/quotations.inp";
const std::string kHebrewFont = DOVRELIN_SOURCE_DIR "/resources/dvhebrew.ttf";

// The counts a Quotation reports, without the characters. Test texts therefore use lines of
// different lengths where one line must be told from another.
struct Shape {
    BOOL valid;
    std::vector<short> english; // characters a line
    std::vector<short> hebrew;
    short source;
    bool operator==(const Shape&) const = default;
};

// Copies the counts line by line, up to the line count the object itself reports. An invalid
// record that reports no lines gives two empty lists, which is how the refused cases are written.
Shape ShapeOf(Quotation& q)
{
    Shape s{q.IsValid(), {}, {}, q.GetLineCharCount(TYPE_SOURCE, 0)};
    for (short i = 0; i < q.GetLineCount(TYPE_ENGLISH); ++i)
        s.english.push_back(q.GetLineCharCount(TYPE_ENGLISH, i));
    for (short i = 0; i < q.GetLineCount(TYPE_HEBREW); ++i)
        s.hebrew.push_back(q.GetLineCharCount(TYPE_HEBREW, i));
    return s;
}

Shape Read(const std::string& text)
{
    // The stream is declared before the Quotation and so outlives it. The returned Shape holds
    // plain copies and depends on neither.
    Stream stream(text);
    Quotation q(stream.file);
    return ShapeOf(q);
}

// These lengths lie on either side of the read limit: after 77 characters there is still room for
// the newline, after 78 there is none.
const std::string k77(77, 'x');
const std::string k78(78, 'y');

struct ReadCase {
    const char* name;
    std::string text;
    Shape expected;
};

std::vector<ReadCase> ReadCases()
{
    // The count line is passed as text beside the list of lines, which lets the faulty cases make
    // the two disagree. Here they agree, and the expected shape follows from the lengths: "Hello
    // there" is 11, "friend" 6, "abc de" 6 and "Proverbs 27:2" 13.
    const auto basic = Record("2 255 0 0", {"Hello there", "friend"}, "1 0 0 0", {"abc de"}, "Proverbs 27:2");
    return {
        {"lf", Lines(Join({basic, {"END"}})), {1, {11, 6}, {6}, 13}},
        {"crlf", Lines(Join({basic, {"END"}}), "\r\n"), {1, {11, 6}, {6}, 13}},
        {"news is a marker", Lines(Record("1 1 1 1", {"a"}, "1 1 1 1", {"b"}, "c", "NEWS today")), {1, {1}, {1}, 1}},
        {"new is no marker", Lines(Record("1 1 1 1", {"a"}, "1 1 1 1", {"b"}, "c", "new today")), {0, {}, {}, 0}},
        {"end is no end line", Lines(Join({{"end"}, basic})), {0, {}, {}, 0}},
        {"count of zero", Lines(Record("0 1 2 3", {}, "1 1 1 1", {"b"}, "c")), {1, {}, {1}, 1}},
        {"77 characters are read whole", Lines(Record("1 1 1 1", {k77}, "1 1 1 1", {k77}, k77)), {1, {77}, {77}, 77}},
        // 78 characters fill the read; the line's newline is read as the next line.
        {"78 characters split", Lines(Record("2 1 1 1", {k78}, "0 1 1 1", {}, "s")), {1, {78, 0}, {}, 1}},
        {"61-character face line",
         Lines({"NEW", std::string(61, 'f'), "1 1 1 1", "a", "dvhebrew", "1 1 1 1", "bb", "Arial", "1 1 1", "ccc"}),
         {1, {1}, {2}, 3}},
        {"comment after the numbers",
         Lines(Record("2 0 204 102  //electric green", {"a", "b"}, "1 153 153 102 ", {"c"}, "d")),
         {1, {1, 1}, {1}, 1}},
        // Sound forms of faulty records.
        // The fifth line is left in the stream and read out of place: as the
        // Hebrew face, then "dvhebrew" as a count line without numbers, and so
        // on to "255 255 255" as the source line.
        {"count above four keeps four rows",
         Lines(Record("5 1 1 1", {"a", "bb", "ccc", "dddd", "eeeee"}, "0 1 1 1", {}, "s")),
         {1, {1, 2, 3, 4}, {}, 11}},
        {"negative count is zero", Lines(Record("-2 1 1 1", {}, "1 1 1 1", {"h"}, "s")), {1, {}, {1}, 1}},
        {"no numbers on a count line", Lines(Record("none", {}, "1 1 1 1", {"h"}, "s")), {1, {}, {1}, 1}},
        {"empty stream", "", {0, {}, {}, 0}},
    };
}

TEST(QuotationReading, Cases)
{
    for (const ReadCase& c : ReadCases()) {
        // Shape has no stream operator, so a failure shows it as raw bytes; the case name is what
        // identifies the row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.text), c.expected);
    }
}

TEST(QuotationReading, EndLineAndEndOfStreamGoBackToTheStart)
{
    const auto first = Record("1 1 1 1", {"first"}, "0 1 1 1", {}, "one");
    const auto second = Record("1 1 1 1", {"second!"}, "0 1 1 1", {}, "two");
    // The null pointer stands for a stream that simply stops after the second record.
    for (const char* end : std::initializer_list<const char*>{"END  ---", nullptr}) {
        std::vector<std::string> lines = Join({first, second});
        if (end)
            lines.push_back(end);
        // With an end line, more text follows it. If the reader went past that line, the third
        // object would meet this text and not the first record.
        Stream stream(Lines(lines) + (end ? "never read\n" : ""));
        std::vector<short> seen;
        // Five reads of two records cross the end twice, so going back to the start has to work
        // repeatedly. The lengths 5 and 7 show which record each read took.
        for (int i = 0; i < 5; ++i) {
            Quotation q(stream.file);
            seen.push_back(q.GetLineCharCount(TYPE_ENGLISH, 0));
        }
        EXPECT_EQ(seen, (std::vector<short>{5, 7, 5, 7, 5})) << (end ? "with an end line" : "without one");
    }
}

TEST(QuotationReading, CtrlZEndsTheFile)
{
    const auto record = Record("1 1 1 1", {"first"}, "0 1 1 1", {}, "one");
    // The record behind the Ctrl-Z is well formed, so only the mark keeps it from being read. Its
    // line "hidden" has 6 characters against 5 in "first", and the length tells which one the
    // second object got.
    Stream stream(Lines(record) + "\x1A" + Lines(Record("1 1 1 1", {"hidden"}, "0 1 1 1", {}, "x")));
    Quotation a(stream.file);
    Quotation b(stream.file);
    EXPECT_EQ(b.GetLineCharCount(TYPE_ENGLISH, 0), 5) << "the second read starts again at the first record";
}

TEST(QuotationReading, AccessorsAtTheirEdges)
{
    // One record gives three situations: a text without lines, a text with two lines, and a source
    // line that exists but is empty. CreateSprites is not called, so the counts come from reading
    // alone.
    Stream stream(Lines(Record("0 1 1 1", {}, "2 1 1 1", {std::string(19, 'a'), std::string(20, 'b')}, "")));
    Quotation q(stream.file);
    EXPECT_EQ(q.GetCharCount(TYPE_ENGLISH), 0);
    EXPECT_EQ(q.GetLineCount(TYPE_ENGLISH), 0);
    EXPECT_EQ(q.GetLineCharCount(TYPE_ENGLISH, 0), 0);
    EXPECT_EQ(q.GetSprite(TYPE_ENGLISH, 0, 0), nullptr);
    EXPECT_EQ(q.GetLineWidth(TYPE_ENGLISH, 0), 0);
    EXPECT_EQ(q.GetLineHeight(TYPE_ENGLISH, 0), 0);
    // The count runs over both lines, 19 + 20.
    EXPECT_EQ(q.GetCharCount(TYPE_HEBREW), 39);
    EXPECT_EQ(q.GetLineCharCount(TYPE_HEBREW, 1), 20);
    // Index 2 is one past the last line and -1 one before the first; both must give zero and not
    // read outside the line table.
    EXPECT_EQ(q.GetLineCharCount(TYPE_HEBREW, 2), 0);
    EXPECT_EQ(q.GetLineCharCount(TYPE_HEBREW, -1), 0);
    EXPECT_EQ(q.GetLineCount(TYPE_SOURCE), 1) << "even for an empty source line";
    // The source ignores the line index, as BlanksGetSpritesAndLinesMeasure shows with a text of 8
    // characters. Zero here comes from the empty text, not from the 7.
    EXPECT_EQ(q.GetLineCharCount(TYPE_SOURCE, 7), 0);
    EXPECT_EQ(q.GetSprite(TYPE_SOURCE, 0, 0), nullptr);
    // Values that are none of the three types must give zero or null.
    EXPECT_EQ(q.GetCharCount(Type(4)), 0);
    EXPECT_EQ(q.GetLineCount(Type(0)), 0);
    EXPECT_EQ(q.GetSpriteAt(Type(4), 0), nullptr);
}

// What CreateSprites needs: a screen, a window on it, the reserved palette
// and the Hebrew font in the font table.
class Built : public ::testing::Test {
protected:
    static constexpr int kW = 640, kH = 480;
    // Members are initialised in this order, so the screen exists before the window is made. It is
    // destroyed after TearDown, which is why one DC is still alive at the count there.
    std::unique_ptr<TestScreen> screen = std::make_unique<TestScreen>(kW, kH);
    HWND hwnd = platform::CreateTestWindow(reinterpret_cast<HINSTANCE>(uintptr_t(1)));
    HPALETTE hpal = nullptr;

    void SetUp() override
    {
        // LOGPALETTE has room for one entry, and CreatePalette reads the announced three in a row.
        // The other two must therefore follow the head directly, with no member between.
        // PC_RESERVED marks entries that AnimatePalette may change.
        struct {
            LOGPALETTE head;
            PALETTEENTRY more[2];
        } lp = {{0x300, 3, {{255, 0, 0, PC_RESERVED}}}, {{0, 255, 0, PC_RESERVED}, {255, 255, 0, PC_RESERVED}}};
        hpal = CreatePalette(&lp.head);
        // A fatal failure in SetUp skips the test body, so no test goes on without the font.
        ASSERT_EQ(AddFontResource(kHebrewFont.c_str()), 1);
    }
    void TearDown() override
    {
        RemoveFontResource(kHebrewFont.c_str());
        platform::DestroyTestWindow(hwnd);
        DeleteObject(hpal);
        // This makes each test on the fixture a leak check: the fonts, DCs and Quotation objects a
        // test makes must be gone before TearDown runs. Locals of the test body are, since they
        // are destroyed when it returns.
        EXPECT_EQ(platform::LiveGdiObjects(), 1u) << "only the test's screen DC";
    }
    // Reads back all three entries: index 0 holds the English colour, 1 the Hebrew and 2 the
    // source.
    std::vector<PALETTEENTRY> Entries()
    {
        std::vector<PALETTEENTRY> e(3);
        GetPaletteEntries(hpal, 0, 3, e.data());
        return e;
    }
    // The entries that show these colours of the English, Hebrew and source lines.
    static std::vector<PALETTEENTRY> Reserved(const std::vector<COLORREF>& colours)
    {
        // The flag is part of the expectation, so a colour written without PC_RESERVED fails the
        // comparison.
        std::vector<PALETTEENTRY> e;
        for (const COLORREF cr : colours)
            e.push_back({GetRValue(cr), GetGValue(cr), GetBValue(cr), PC_RESERVED});
        return e;
    }
};

TEST_F(Built, ColoursOfTheCountLines)
{
    // The English and Hebrew lines start with a count, then red, green and blue; text after the
    // numbers has no effect. The source line has no count, so its first number is already red.
    Stream stream(Lines({"NEW", "Arial", "2 0 204 102  //electric green", "a", "b", "dvhebrew", "1 153 153 102 ", "c",
                         "Arial", "256 511 7", "d"}));
    Quotation q(stream.file);
    q.CreateSprites(hwnd, hpal, 36, 28, 16);
    // Components keep their low eight bits: 256 becomes 0 and 511 becomes 255.
    EXPECT_EQ(Entries(), (std::vector<PALETTEENTRY>{
                             {0, 204, 102, PC_RESERVED}, {153, 153, 102, PC_RESERVED}, {0, 255, 7, PC_RESERVED}}));
}

// The three scans share one red, green and blue: a component a line leaves
// out is the one the scan before it read.
TEST_F(Built, AColourLeftOutIsThePreviousScans)
{
    // In "Hebrew red alone" the English scan leaves 10, 20, 30; "1 40" then gives a count and a
    // red, so Hebrew is 40, 20, 30. "white" matches no number at all, and the source keeps all
    // three Hebrew components.
    const struct {
        const char* name;
        const char* hebrewCount;
        const char* sourceColour;
        std::vector<COLORREF> expected; // English, Hebrew, source
    } cases[] = {
        {"Hebrew count alone", "1", "7 8 9", {RGB(10, 20, 30), RGB(10, 20, 30), RGB(7, 8, 9)}},
        {"Hebrew red alone", "1 40", "7 8 9", {RGB(10, 20, 30), RGB(40, 20, 30), RGB(7, 8, 9)}},
        {"source colour without numbers", "1 40 50 60", "white", {RGB(10, 20, 30), RGB(40, 50, 60), RGB(40, 50, 60)}},
        {"source green and blue left out", "1", "70", {RGB(10, 20, 30), RGB(10, 20, 30), RGB(70, 20, 30)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stream stream(
            Lines({"NEW", "Arial", "1 10 20 30", "a", "dvhebrew", c.hebrewCount, "c", "Arial", c.sourceColour, "d"}));
        Quotation q(stream.file);
        // The count must be taken even when no colour follows it.
        EXPECT_EQ(q.GetLineCount(TYPE_HEBREW), 1);
        q.CreateSprites(hwnd, hpal, 36, 28, 16);
        EXPECT_EQ(Entries(), Reserved(c.expected));
    }
}

TEST_F(Built, BlanksGetSpritesAndLinesMeasure)
{
    // The blanks must have sprites of their own, or the later characters would have lower indexes
    // than their place in the line.
    const std::string line = "a b c d efghijklmnopqrst"; // 24 characters, 4 blanks
    Stream stream(
        Lines(Record("2 1 1 1", {"", line}, "2 1 1 1", {std::string(19, 'a'), std::string(20, 'b')}, "Avot 1:2")));
    Quotation q(stream.file);
    q.CreateSprites(hwnd, hpal, 36, 28, 16);
    EXPECT_EQ(q.GetCharCount(TYPE_ENGLISH), 24) << "the empty first line has no sprite";
    for (short i = 0; i < 24; ++i)
        EXPECT_NE(q.GetSpriteAt(TYPE_ENGLISH, i), nullptr);
    EXPECT_EQ(q.GetSpriteAt(TYPE_ENGLISH, 24), nullptr);
    EXPECT_EQ(q.GetSpriteAt(TYPE_ENGLISH, -1), nullptr);
    EXPECT_EQ(q.GetSprite(TYPE_ENGLISH, 1, 0), q.GetSpriteAt(TYPE_ENGLISH, 0));
    short width = 0;
    for (short i = 0; i < 24; ++i)
        width = short(width + q.GetSpriteAt(TYPE_ENGLISH, i)->GetWidth());
    EXPECT_EQ(q.GetLineWidth(TYPE_ENGLISH, 1), width);
    EXPECT_EQ(q.GetLineHeight(TYPE_ENGLISH, 1), q.GetSpriteAt(TYPE_ENGLISH, 0)->GetHeight());
    // An empty line has no sprite to measure, hence height 0.
    EXPECT_EQ(q.GetLineHeight(TYPE_ENGLISH, 0), 0);

    EXPECT_EQ(q.GetSprite(TYPE_HEBREW, 1, 0), q.GetSpriteAt(TYPE_HEBREW, 19));
    EXPECT_EQ(q.GetSprite(TYPE_HEBREW, 1, 19), q.GetSpriteAt(TYPE_HEBREW, 38));
    EXPECT_EQ(q.GetSprite(TYPE_HEBREW, 1, 20), nullptr);
    EXPECT_EQ(q.GetSprite(TYPE_HEBREW, 2, 0), nullptr);
    EXPECT_EQ(q.GetSprite(TYPE_SOURCE, 5, 0), q.GetSpriteAt(TYPE_SOURCE, 0));
    EXPECT_EQ(q.GetLineCharCount(TYPE_SOURCE, 7), 8);
    EXPECT_EQ(q.GetLineWidth(TYPE_SOURCE, 3), q.GetLineWidth(TYPE_SOURCE, 0));
}

// Measures the font in a memory DC, so it needs no window. The old font goes back in before the DC
// is deleted, which leaves the caller's font unselected and free to be deleted.
int CellHeight(HFONT font)
{
    HDC hdc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(hdc, font);
    TEXTMETRIC tm;
    GetTextMetrics(hdc, &tm);
    SelectObject(hdc, old);
    DeleteDC(hdc);
    return tm.tmHeight;
}

TEST_F(Built, HebrewFaceIsFoundExactlyOrArialStands)
{
    HDC hdc = GetDC(hwnd);
    HFONT found = CreateFontByFace(nullptr, hdc, "dvhebrew");
    // Copied before the next search, so that the memcmp below can show whether that search changed
    // lfFound.
    const LOGFONT after = lfFound;
    EXPECT_STREQ(after.lfFaceName, "dvhebrew");
    EXPECT_EQ(after.lfCharSet, SYMBOL_CHARSET);
    EXPECT_EQ(CellHeight(found), after.lfHeight);

    // Only the case of the letters differs, and that is enough for the search to fail: the face
    // name must match exactly.
    HFONT fallback = CreateFontByFace(nullptr, hdc, "DVHebrew");
    HFONT arial = CreateFont(-24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "arial");
    // The fallback is compared with an Arial made here at -24, by cell height and by the glyph for
    // 'a', since two font handles differ even for equal fonts.
    EXPECT_EQ(CellHeight(fallback), CellHeight(arial));
    EXPECT_EQ(platform::GlyphIndex(fallback, 'a'), platform::GlyphIndex(arial, 'a'));
    EXPECT_EQ(std::memcmp(&lfFound, &after, sizeof after), 0) << "a failed search leaves lfFound";
    // All three fonts belong to this test and would show up in TearDown's count.
    for (HFONT f : {found, fallback, arial})
        DeleteObject(f);
    ReleaseDC(hwnd, hdc);
}

TEST_F(Built, DeletingLeavesNothingAndDrawsNothing)
{
    // A filled screen lets the snapshot reveal drawing that would not show on a blank one.
    screen->FillPattern();
    const std::vector<uint8_t> before = screen->Snapshot();
    Stream stream(Lines(Record("1 1 1 1", {"Deleting"}, "1 1 1 1", {"abc"}, "Avot 3:1")));
    // Allocated with new so that its end comes before the checks and not at the closing brace.
    Quotation* q = new Quotation(stream.file);
    q->CreateSprites(hwnd, hpal, 36, 28, 16);
    // Proves that there were bitmaps to free; without it the zero below would also pass if none
    // had been made.
    EXPECT_GT(platform::LiveGdiObjects(platform::GdiKind::Bitmap), 0u);
    delete q;
    EXPECT_EQ(screen->Snapshot(), before);
    EXPECT_EQ(platform::LiveGdiObjects(platform::GdiKind::Bitmap), 0u);
    EXPECT_EQ(platform::LiveGdiObjects(platform::GdiKind::Font), 0u);
}

// The line does not start with NEW, so the record is refused. The object must still answer its
// accessors, with zeros and nulls, even though CreateSprites was never called.
TEST_F(Built, InvalidRecordHoldsNothing)
{
    Stream stream("not a record\n");
    Quotation q(stream.file);
    EXPECT_FALSE(q.IsValid());
    for (Type t : {TYPE_ENGLISH, TYPE_HEBREW, TYPE_SOURCE}) {
        EXPECT_EQ(q.GetCharCount(t), 0);
        EXPECT_EQ(q.GetLineWidth(t, 0), 0);
        EXPECT_EQ(q.GetSpriteAt(t, 0), nullptr);
    }
}

using BuiltDeathTest = Built;

// GoogleTest runs suites whose names end in DeathTest before the others, which is why the fixture
// has this second name.
TEST_F(BuiltDeathTest, EmptyLastLineTripsTheLineCheck)
{
    // The position of the empty line matters: as the first line it passes in
    // BlanksGetSpritesAndLinesMeasure, as the last it stops the program.
    Stream stream(Lines(Record("2 1 1 1", {"abc", ""}, "0 1 1 1", {}, "s")));
    Quotation q(stream.file);
    // The call runs in a child process, so the parent's palette and Quotation stay as they were
    // and TearDown still counts correctly. The message text, with its file name and line number,
    // is part of what must match.
    EXPECT_EXIT(q.CreateSprites(hwnd, hpal, 36, 28, 16), ::testing::ExitedWithCode(3),
                "Assertion failed: nLine == nEnglishLines, file DOVRELIN, line 144\n.*Program Aborted");
}

// The shipped file's records in order: the source line, then the number of
// English lines and their colour, the number of Hebrew lines and theirs, and
// the colour of the source line.
struct ShippedRecord {
    const char* source;
    size_t english;
    COLORREF englishColour;
    size_t hebrew;
    COLORREF hebrewColour;
    COLORREF sourceColour;
};

// Rows are matched to records by position only, since sources such as "Ketubot 17a" occur twice. A
// record added to the shipped file needs a row at the same place here, and the counts of 27 in the
// tests below change with it.
const ShippedRecord kShipped[] = {
    {"Hebrew letters: Culmus Frank Ruehl CLM (GPL)", 2, RGB(255, 0, 102), 1, RGB(255, 255, 255), RGB(220, 220, 220)},
    {"Ecclesiastes 7:1", 1, RGB(255, 255, 0), 1, RGB(153, 153, 102), RGB(255, 255, 255)},
    {"Ketubot 17a", 2, RGB(0, 204, 102), 1, RGB(153, 153, 102), RGB(255, 255, 255)},
    {"Proverbs 27:2", 2, RGB(255, 102, 51), 1, RGB(153, 102, 51), RGB(255, 255, 255)},
    {"Ecclesiastes 7:20", 2, RGB(0, 255, 128), 2, RGB(153, 153, 102), RGB(255, 255, 255)},
    {"Ketubot 17a", 2, RGB(255, 102, 0), 1, RGB(255, 153, 102), RGB(255, 255, 255)},
    {"Proverbs 16:32", 4, RGB(204, 51, 0), 2, RGB(153, 153, 102), RGB(255, 255, 255)},
    {"Amos 9:13", 3, RGB(255, 0, 102), 3, RGB(255, 255, 0), RGB(255, 255, 255)},
    {"Ecclesiastes 11:1", 2, RGB(255, 0, 255), 2, RGB(153, 153, 102), RGB(255, 255, 255)},
    {"Proverbs 13:24", 1, RGB(153, 153, 102), 1, RGB(255, 255, 0), RGB(255, 255, 255)},
    {"Proverbs 12:3", 1, RGB(255, 0, 255), 1, RGB(102, 102, 255), RGB(255, 255, 255)},
    {"Proverbs 9:17", 2, RGB(102, 255, 204), 1, RGB(255, 204, 153), RGB(255, 255, 255)},
    {"Proverbs 9:8", 2, RGB(153, 153, 51), 1, RGB(204, 153, 51), RGB(255, 255, 255)},
    {"Proverbs 6:6", 2, RGB(255, 153, 102), 1, RGB(255, 102, 51), RGB(255, 255, 255)},
    {"Proverbs 1:8", 2, RGB(153, 204, 102), 2, RGB(255, 102, 153), RGB(255, 255, 255)},
    {"Leviticus 19:32", 2, RGB(255, 255, 153), 1, RGB(255, 204, 153), RGB(255, 255, 255)},
    {"Bava Metzia 59a", 4, RGB(102, 153, 255), 3, RGB(255, 153, 102), RGB(255, 255, 255)},
    {"Ketubot 5a", 2, RGB(255, 0, 255), 2, RGB(153, 153, 102), RGB(255, 255, 255)},
    {"Avot 1:14", 3, RGB(204, 102, 204), 3, RGB(255, 255, 0), RGB(255, 255, 255)},
    {"Avot 1:18", 2, RGB(102, 255, 204), 2, RGB(255, 255, 0), RGB(255, 255, 255)},
    {"Avot 4:20", 2, RGB(255, 255, 0), 1, RGB(255, 102, 0), RGB(255, 255, 255)},
    {"Ecclesiastes 1:9", 1, RGB(0, 204, 102), 1, RGB(153, 153, 102), RGB(255, 255, 255)},
    {"Avot 1:2", 2, RGB(102, 102, 255), 2, RGB(204, 153, 51), RGB(255, 255, 255)},
    {"Avot 2:15", 1, RGB(200, 200, 200), 1, RGB(255, 255, 255), RGB(255, 255, 255)},
    {"Bava Metzia 59a", 2, RGB(255, 102, 0), 2, RGB(255, 0, 0), RGB(255, 255, 255)},
    {"Isaiah 2:4", 4, RGB(102, 102, 255), 3, RGB(0, 255, 255), RGB(255, 255, 255)},
    {"Avot 3:1", 4, RGB(0, 204, 102), 2, RGB(102, 102, 255), RGB(255, 255, 255)},
};

// Indexed by Type; the empty first entry fills index 0, which none of the three types uses.
const char* const kTypeNames[] = {"", "English", "Hebrew", "source"};

// The shipped file's records, read here line by line on their own.
struct RecordText {
    // The face names are kept so that each line can be checked against the font it is drawn in.
    std::string englishFace, hebrewFace, sourceFace, source;
    std::vector<std::string> english, hebrew;
};

// The file's lines of text (the zero fill after them makes none), its
// records, and the index of its end line.
struct ShippedText {
    std::vector<std::string> lines;
    std::vector<RecordText> records;
    // An index from zero, so the line's number in the file is one more.
    size_t end;
};

// Reads the bytes, cuts them into lines, then takes records for as long as the next line starts
// with NEW. It does not use Quotation, so a reading error there shows up as a difference.
ShippedText ParseShipped()
{
    // Binary mode keeps the carriage returns, which the split below looks for.
    FILE* file = std::fopen(kShippedFile.c_str(), "rb");
    std::string bytes;
    for (int c; file && (c = std::fgetc(file)) != EOF;)
        bytes += char(c);
    if (file)
        std::fclose(file);
    std::vector<std::string> lines;
    // A line counts only if CR LF ends it, so whatever follows the last pair is dropped.
    for (size_t at = 0, next; (next = bytes.find("\r\n", at)) != std::string::npos; at = next + 2)
        lines.push_back(bytes.substr(at, next - at));
    std::vector<RecordText> records;
    size_t n = 0;
    // Past the last line this returns an empty string, so a record cut short gives empty fields
    // and not an access out of range.
    auto take = [&] { return n < lines.size() ? lines[n++] : std::string(); };
    while (n < lines.size() && lines[n].rfind("NEW", 0) == 0) {
        RecordText r;
        take();
        r.englishFace = take();
        // The count line is taken once, when the loop starts, and atoi stops at the first blank:
        // "2 0 204 102" gives 2. The calls in the body then take the text lines.
        for (int k = std::atoi(take().c_str()); k > 0; --k)
            r.english.push_back(take());
        r.hebrewFace = take();
        for (int k = std::atoi(take().c_str()); k > 0; --k)
            r.hebrew.push_back(take());
        r.sourceFace = take();
        // Skips the source's colour line; the expected colours come from kShipped.
        take();
        r.source = take();
        records.push_back(r);
    }
    // The loop must have stopped at the end line and not at a damaged record. If the file could
    // not be opened there are no lines, and at() throws, which fails the test.
    EXPECT_EQ(lines.at(n), "END  ----------------------------");
    return {lines, records, n};
}

// Glyph 0 is the one a TrueType font shows for a missing character. The cast keeps bytes from 0x80
// up from turning negative. An empty text passes.
bool AllGlyphs(HFONT font, const std::string& text)
{
    for (const char ch : text)
        if (platform::GlyphIndex(font, uint8_t(ch)) == 0)
            return false;
    return true;
}

TEST_F(Built, ShippedFile)
{
    const ShippedText shipped = ParseShipped();
    EXPECT_EQ(shipped.lines.size(), 349u);
    EXPECT_EQ(shipped.end + 1, 320u) << "the end line's number";
    const std::vector<RecordText>& records = shipped.records;
    ASSERT_EQ(records.size(), 27u);
    EXPECT_TRUE(records[0].english.at(0).find("Screen Saver") != std::string::npos)
        << "the credits' title presents the program as a screen saver: " << records[0].english[0];
    FILE* file = std::fopen(kShippedFile.c_str(), "r");
    ASSERT_NE(file, nullptr);
    HDC hdc = GetDC(hwnd);
    // One round more than there are records: the 28th object must get the first record again,
    // since 27 % 27 is 0.
    for (int i = 0; i < 28; ++i) {
        const RecordText& r = records[size_t(i % 27)];
        const ShippedRecord& row = kShipped[i % 27];
        SCOPED_TRACE(i % 27 + 1);
        // Table and file text are compared first, then the object with the file text, so a failure
        // tells whether the file changed or the reading did.
        EXPECT_EQ(r.source, row.source);
        EXPECT_EQ(r.english.size(), row.english);
        EXPECT_EQ(r.hebrew.size(), row.hebrew);
        Quotation q(file);
        ASSERT_TRUE(q.IsValid());
        ASSERT_EQ(q.GetLineCount(TYPE_ENGLISH), short(r.english.size()));
        ASSERT_EQ(q.GetLineCount(TYPE_HEBREW), short(r.hebrew.size()));
        for (size_t k = 0; k < r.english.size(); ++k) {
            EXPECT_EQ(q.GetLineCharCount(TYPE_ENGLISH, short(k)), short(r.english[k].size()));
            EXPECT_LE(r.english[k].size(), 50u);
        }
        for (size_t k = 0; k < r.hebrew.size(); ++k)
            EXPECT_EQ(q.GetLineCharCount(TYPE_HEBREW, short(k)), short(r.hebrew[k].size()));
        EXPECT_EQ(q.GetLineCharCount(TYPE_SOURCE, 0), short(r.source.size()));

        // Every check of the sprite building holds.
        q.CreateSprites(hwnd, hpal, 36, 28, 16);
        // Each round overwrites the palette of the one before, so the entries must match this
        // record's row alone.
        EXPECT_EQ(Entries(), Reserved({row.englishColour, row.hebrewColour, row.sourceColour}));

        // The heights are those passed to CreateSprites above, 36 for English and 16 for the
        // source, so glyphs are looked up in matching fonts.
        HFONT english = CreateFont(-36, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, r.englishFace.c_str());
        HFONT hebrew = CreateFontByFace(nullptr, hdc, r.hebrewFace.c_str());
        HFONT source = CreateFont(-16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, r.sourceFace.c_str());
        for (const std::string& line : r.english)
            EXPECT_TRUE(AllGlyphs(english, line)) << line;
        for (const std::string& line : r.hebrew) {
            EXPECT_TRUE(AllGlyphs(hebrew, line)) << line;
            // Hebrew letters, blanks and punctuation only.
            for (const char c : line) {
                const uint8_t ch = uint8_t(c);
                // The range 0x60 to 0x7A has 27 codes, as many as the 22 Hebrew letters and their
                // 5 final forms.
                EXPECT_TRUE((ch >= 0x60 && ch <= 0x7A) || std::strchr(" .,:;'\"-?!()", ch)) << int(ch);
            }
        }
        EXPECT_TRUE(AllGlyphs(source, r.source)) << r.source;
        for (HFONT f : {english, hebrew, source})
            DeleteObject(f);
    }
    ReleaseDC(hwnd, hdc);
    std::fclose(file);
}

// Every line of the shipped file, drawn in its own font and size, fits a
// screen 640 pixels wide: the VGA screen of 640 x 480 that the saver was
// drawn for. Lines are centred, so a wider one would lose characters at
// both edges.
TEST_F(Built, EveryShippedLineFitsTheScreen)
{
    FILE* file = std::fopen(kShippedFile.c_str(), "r");
    ASSERT_NE(file, nullptr);
    // One pass over the file; the record number is used only in the failure message.
    for (int record = 1; record <= 27; ++record) {
        Quotation q(file);
        ASSERT_TRUE(q.IsValid());
        // Needed before measuring, because line widths are summed from the sprites.
        q.CreateSprites(hwnd, hpal, 36, 28, 16);
        for (const Type type : {TYPE_ENGLISH, TYPE_HEBREW, TYPE_SOURCE})
            for (short line = 0; line < q.GetLineCount(type); ++line)
                EXPECT_LE(q.GetLineWidth(type, line), 640)
                    << "record " << record << ", " << kTypeNames[type] << " line " << line + 1;
    }
    std::fclose(file);
}

TEST_F(Built, PaletteAfterRecordTen)
{
    FILE* file = std::fopen(kShippedFile.c_str(), "r");
    ASSERT_NE(file, nullptr);
    // Constructing an object is enough to move the stream on by one record. No sprites are built
    // for these nine, so the palette still has its starting colours when the tenth record is
    // reached.
    for (int i = 0; i < 9; ++i)
        Quotation skipped(file);
    Quotation q(file);
    q.CreateSprites(hwnd, hpal, 36, 28, 16);
    // The same colours as the tenth row of kShipped, reached here by a single CreateSprites call
    // on a fresh palette.
    EXPECT_EQ(Entries(), (std::vector<PALETTEENTRY>{
                             {153, 153, 102, PC_RESERVED}, {255, 255, 0, PC_RESERVED}, {255, 255, 255, PC_RESERVED}}));
    std::fclose(file);
}

} // namespace
