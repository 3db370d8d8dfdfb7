/*
 * Checks the GDI font calls and the character sprites built on them against numbers worked out
 * from the fonts' design units, against FreeType's own rendering, and through runs of the whole
 * program. Tests that measure a font go through MetricsOf and WidthOf, which borrow a memory DC
 * for one question and leave the font free to be deleted. The sprite tests share a fixture with an
 * emulated screen and one font, and its teardown demands that every other GDI object is gone. A
 * test that uses the Hebrew face has to add its font resource before it creates the font by name,
 * and removes it afterwards. The last two tests start the program as a child under a font
 * configuration written into the sandbox.
 */
#include "platform/testing.h"
#include "sprite/sprite.h"
#include "tests/process.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

#include <png.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <string>

namespace {

// The macro has to expand to a string literal, since the path is formed by joining adjacent
// literals.
const std::string kHebrewFont = DOVRELIN_SOURCE_DIR "/resources/dvhebrew.ttf";

// Selects the font into a temporary memory DC to measure it. The old font is selected back before
// the DC goes, so the caller's font is no longer in use and can be deleted straight afterwards.
TEXTMETRIC MetricsOf(HFONT font)
{
    HDC hdc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(hdc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    SelectObject(hdc, old);
    DeleteDC(hdc);
    return tm;
}

// Asks for a range of one character, ch to ch, so a single int is enough room for the answer. It
// starts at -1, a width no test expects, so a call that stores nothing does not pass for a
// character of zero width.
int WidthOf(HFONT font, unsigned char ch)
{
    HDC hdc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(hdc, font);
    int w = -1;
    GetCharWidth(hdc, ch, ch, &w);
    SelectObject(hdc, old);
    DeleteDC(hdc);
    return w;
}

// One row of expectations: height goes to CreateFont as it is, sign included, and the rest are
// pixels. In each row cell is ascent plus descent, as 33 + 8 = 41. The rows for -36 and 41 share
// that cell but not the em, 36 against 36.7, which is why their average widths are 21 and 22.
struct MetricsCase {
    int height;
    int ascent, descent, cell, internalLeading, aveCharWidth, maxCharWidth;
};

// Liberation Sans Regular: unitsPerEm 2048, usWinAscent 1854, usWinDescent
// 434, xAvgCharWidth 1208, advanceWidthMax 2240. A negative height is the em;
// a positive one is the cell, 2288 units, so the em is height * 2048 / 2288.
// Each value is its design units times em / 2048, rounded: at -36, ascent
// 1854 * 36 / 2048 = 32.6 -> 33 and internal leading (2288 - 2048) * 36 / 2048
// = 4.2 -> 4; at +24 the em is 21.48 and descent 434 * 21.48 / 2048 = 4.55 -> 5.
const MetricsCase kLiberationSans[] = {
    {-36, 33, 8, 41, 4, 21, 39},
    {-16, 14, 3, 17, 2, 9, 18},
    {24, 19, 5, 24, 3, 13, 23},
    {41, 33, 8, 41, 4, 22, 40},
};

TEST(Fonts, LiberationSansMetrics)
{
    for (const MetricsCase& c : kLiberationSans) {
        HFONT font = CreateFont(c.height, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Liberation Sans");
        ASSERT_NE(font, nullptr);
        const TEXTMETRIC tm = MetricsOf(font);
        // Names the requested height in any failure below, since the same checks run for each row.
        SCOPED_TRACE(c.height);
        EXPECT_EQ(tm.tmAscent, c.ascent);
        EXPECT_EQ(tm.tmDescent, c.descent);
        EXPECT_EQ(tm.tmHeight, c.cell);
        EXPECT_EQ(tm.tmInternalLeading, c.internalLeading);
        EXPECT_EQ(tm.tmAveCharWidth, c.aveCharWidth);
        EXPECT_EQ(tm.tmMaxCharWidth, c.maxCharWidth);
        // CreateFont was given weight 0, which leaves the weight open; the regular face reports
        // 400.
        EXPECT_EQ(tm.tmWeight, 400);
        EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
        // TMPF_FIXED_PITCH means the opposite of its name: the bit is set for a font of variable
        // pitch.
        EXPECT_EQ(tm.tmPitchAndFamily, FF_SWISS | TMPF_TRUETYPE | TMPF_VECTOR | TMPF_FIXED_PITCH);
        DeleteObject(font);
    }
}

// GetCharWidth is the hinted advance: the one FreeType's TrueType interpreter
// gives for a bi-level rendering at that em, which stays within a pixel or
// two of the linear advance in hmtx (A 1366, i 455, space 569, W 1933, m 1706
// of 2048: at 36 pixels 24.0, 8.0, 10.0, 34.0 and 30.0).
// Characters advance by their hinted widths, whole pixels, which the font's
// hinting makes different from its design widths: at 36 pixels Liberation
// Sans's hmtx gives A 1366, i 455, the blank 569, W 1933 and m 1706 units
// of 2048, or 24.0, 8.0, 10.0, 34.0 and 30.0 pixels; hinted in monochrome
// they are 23, 7, 10, 36 and 31.
TEST(Fonts, HintedAdvanceWidths)
{
    // Arial is asked for, yet the widths expected are Liberation Sans's, so this also checks that
    // the one face stands in for the other.
    HFONT font = CreateFont(-36, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    const std::pair<unsigned char, int> hinted[] = {{'A', 23}, {'i', 7}, {' ', 10}, {'W', 36}, {'m', 31}};
    for (const auto& [ch, w] : hinted)
        EXPECT_EQ(WidthOf(font, ch), w) << ch;
    DeleteObject(font);
}

TEST(Fonts, FaceNamesMatchRegardlessOfCase)
{
    HFONT lower = CreateFont(-36, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "arial Narrow");
    HFONT proper = CreateFont(-36, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial Narrow");
    HFONT wide = CreateFont(-36, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    // Liberation Sans Narrow: xAvgCharWidth 741 of 2048, at 36 pixels 13.0.
    EXPECT_EQ(MetricsOf(lower).tmAveCharWidth, 13);
    EXPECT_EQ(MetricsOf(proper).tmAveCharWidth, 13);
    EXPECT_EQ(WidthOf(lower, 'm'), WidthOf(proper, 'm'));
    // Without this the equalities above would also hold if both spellings fell back to the same
    // ordinary-width face.
    EXPECT_LT(WidthOf(lower, 'm'), WidthOf(wide, 'm'));
    EXPECT_EQ(platform::GlyphIndex(lower, 'Q'), platform::GlyphIndex(proper, 'Q'));

    // An unknown face is the default sans-serif face, not nothing.
    HFONT unknown = CreateFont(-20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "No Such Face At All");
    ASSERT_NE(unknown, nullptr);
    // Glyph 0 is a font's missing-glyph shape, so a nonzero index shows that the fallback face
    // really has an 'a'.
    EXPECT_NE(platform::GlyphIndex(unknown, 'a'), 0u);
    for (HFONT f : {lower, proper, wide, unknown})
        DeleteObject(f);
    EXPECT_EQ(platform::LiveGdiObjects(platform::GdiKind::Font), 0u);
}

// Carries the question into an enumeration and the answer out, through the callback's LPARAM. Only
// wanted is given when one is made; the defaults fill the rest, and lf, tm and type mean something
// only once found is true.
struct Search {
    const char* wanted;
    int calls = 0;
    bool found = false;
    LOGFONT lf{};
    TEXTMETRIC tm{};
    int type = 0;
};

// Returns 1 to go on and 0 to stop at the first exact match, and EnumFontFamilies hands back the
// last value returned: hence 0 for a family that was found and 1 for one that was not. A match is
// copied into the Search so that the test can read it after the enumeration ends.
int CALLBACK Find(const LOGFONT* lf, const TEXTMETRIC* tm, int type, LPARAM lParam)
{
    Search& s = *reinterpret_cast<Search*>(lParam);
    ++s.calls;
    if (std::strcmp(lf->lfFaceName, s.wanted) != 0)
        return 1;
    s.found = true;
    s.lf = *lf;
    s.tm = *tm;
    s.type = type;
    return 0;
}

// Returns 1, 1, then 0, counting in the int that lParam points to. A count above 3 would mean that
// the enumeration went on after being told to stop.
int CALLBACK StopAtThird(const LOGFONT*, const TEXTMETRIC*, int, LPARAM lParam)
{
    return ++*reinterpret_cast<int*>(lParam) == 3 ? 0 : 1;
}

// Counts the families and checks each name on the way. EXPECT is needed here, because ASSERT
// returns without a value and so cannot be used in a function that returns int.
int CALLBACK Count(const LOGFONT* lf, const TEXTMETRIC*, int, LPARAM lParam)
{
    EXPECT_STRCASENE(lf->lfFaceName, "Arial") << "a substitute name is never a family";
    ++*reinterpret_cast<int*>(lParam);
    return 1;
}

TEST(Fonts, EnumerationFindsAddedFamilyOnlyWhileAdded)
{
    TestScreen screen(8, 8);
    Search before{"dvhebrew"};
    EXPECT_EQ(EnumFontFamilies(screen.hdc, nullptr, Find, reinterpret_cast<LPARAM>(&before)), 1);
    EXPECT_FALSE(before.found);
    int families = 0;
    EXPECT_EQ(EnumFontFamilies(screen.hdc, nullptr, Count, reinterpret_cast<LPARAM>(&families)), 1);
    // Find matched nothing in the first pass, so it too was called for every family and the two
    // counts must agree.
    EXPECT_EQ(families, before.calls);
    int calls = 0;
    // Needs at least three families on the system; with fewer the callback would never return 0.
    EXPECT_EQ(EnumFontFamilies(screen.hdc, nullptr, StopAtThird, reinterpret_cast<LPARAM>(&calls)), 0);
    EXPECT_EQ(calls, 3) << "the callback's 0 stops the enumeration";

    ASSERT_EQ(AddFontResource(kHebrewFont.c_str()), 1);
    Search upper{"DVHEBREW"};
    EnumFontFamilies(screen.hdc, nullptr, Find, reinterpret_cast<LPARAM>(&upper));
    EXPECT_FALSE(upper.found) << "the comparison is the callback's, and it is exact";

    Search s{"dvhebrew"};
    EXPECT_EQ(EnumFontFamilies(screen.hdc, nullptr, Find, reinterpret_cast<LPARAM>(&s)), 0);
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.type, TRUETYPE_FONTTYPE);
    // dvhebrew: unitsPerEm 1200, usWinAscent 960, usWinDescent 300, so the
    // cell at an em of 32 is 1260 * 32 / 1200 = 33.6 -> 34.
    EXPECT_EQ(s.lf.lfHeight, 34);
    EXPECT_EQ(s.lf.lfWeight, 400);
    EXPECT_EQ(s.lf.lfItalic, 0);
    EXPECT_EQ(s.lf.lfCharSet, SYMBOL_CHARSET);
    EXPECT_EQ(s.lf.lfOutPrecision, OUT_STROKE_PRECIS);
    EXPECT_EQ(s.lf.lfClipPrecision, CLIP_STROKE_PRECIS);
    EXPECT_EQ(s.lf.lfQuality, DRAFT_QUALITY);
    EXPECT_EQ(s.tm.tmHeight, 34);
    EXPECT_EQ(s.tm.tmCharSet, SYMBOL_CHARSET);

    // The enumerated LOGFONT must make the same font again. Its height is positive, so it asks for
    // a cell of 34 and not for an em of 32: the em becomes 34 * 1200 / 1260 = 32.4, where ascent
    // 25.9 and descent 8.1 still round to 26 and 8, as 25.6 and 8.0 do at 32.
    HFONT font = CreateFontIndirect(&s.lf);
    const TEXTMETRIC tm = MetricsOf(font);
    EXPECT_EQ(tm.tmHeight, s.tm.tmHeight);
    EXPECT_EQ(tm.tmAscent, s.tm.tmAscent);
    EXPECT_EQ(tm.tmDescent, s.tm.tmDescent);
    EXPECT_EQ(tm.tmAveCharWidth, s.tm.tmAveCharWidth);
    DeleteObject(font);

    EXPECT_TRUE(RemoveFontResource(kHebrewFont.c_str()));
    // The resource was added once, so one removal uses it up and a second has nothing to remove.
    EXPECT_FALSE(RemoveFontResource(kHebrewFont.c_str()));
    Search after{"dvhebrew"};
    EnumFontFamilies(screen.hdc, nullptr, Find, reinterpret_cast<LPARAM>(&after));
    EXPECT_FALSE(after.found);
}

// Character sprites: one font's sprites share the font's height; a space is a
// black cell of its width; every byte is itself.
class CharSprites : public ::testing::Test {
protected:
    // Declared before font, so the display is installed before the font is made and outlives it.
    TestScreen screen{64, 48};
    HFONT font = CreateFont(-36, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "arial Narrow");

    void TearDown() override
    {
        // TearDown runs while the members still exist, so the screen's DC is the one object that
        // may remain. A test must therefore delete its own sprites, fonts, bitmaps and DCs before
        // it returns.
        DeleteObject(font);
        EXPECT_EQ(platform::LiveGdiObjects(), 1u) << "only the screen DC is left";
    }

    // Opens the sprite's inner state to the tests by deriving from it; the inherited constructors
    // let a Probe be made just as a CCharSprite is.
    struct Probe : CCharSprite {
        using CCharSprite::CCharSprite;
        HBITMAP Image() const { return hbmImage; }
        HBITMAP Background() const { return hbmBackground; }
        std::pair<short, short> Position() const { return {x, y}; }
    };
};

TEST_F(CharSprites, HeightWidthAndCell)
{
    const TEXTMETRIC tm = MetricsOf(font);
    for (const uint8_t ch : std::initializer_list<uint8_t>{'g', 'M', ' ', '.', 0xA9, 0xE9, 0x80}) {
        // Taken anew for each character, before the sprite is made, so that drawing by the
        // constructor alone would show.
        const std::vector<uint8_t> before = screen.Snapshot();
        Probe* sprite = new Probe(screen.hdc, font, ch, RGB(255, 255, 0), nullptr);
        EXPECT_TRUE(sprite->Validate());
        EXPECT_EQ(sprite->GetHeight(), tm.tmHeight) << ch;
        EXPECT_EQ(sprite->GetWidth(), WidthOf(font, ch)) << ch;
        EXPECT_EQ(sprite->Position(), std::make_pair(short(0), short(0)));
        // Making a sprite saves no background; SpaceShowsNothing sees one appear after Show.
        EXPECT_EQ(sprite->Background(), nullptr);
        EXPECT_EQ(screen.Snapshot(), before) << "nothing is drawn on the screen";
        BITMAP bm;
        GetObject(sprite->Image(), sizeof bm, &bm);
        EXPECT_EQ(bm.bmBitsPixel, 8);
        const std::vector<uint8_t> pixels = ReadPixels(sprite->Image());
        size_t lit = 0;
        // The values are palette indices. Allowing just two of them also rules out smoothed edges,
        // which would bring in shades between.
        for (uint8_t p : pixels) {
            EXPECT_TRUE(p == 0 || p == 251) << "black or the text colour, yellow";
            lit += p != 0;
        }
        if (ch == ' ')
            EXPECT_EQ(lit, 0u);
        else
            EXPECT_GT(lit, 0u) << ch;
        delete sprite;
    }
}

TEST_F(CharSprites, SpaceShowsNothing)
{
    // The pattern's values run from 1 to 200 and never reach 0, so a space painted as a solid
    // black cell would change the screen.
    screen.FillPattern();
    const std::vector<uint8_t> before = screen.Snapshot();
    Probe* sprite = new Probe(screen.hdc, font, ' ', RGB(255, 255, 255), nullptr);
    sprite->Show(screen.hdc, 3, 2);
    EXPECT_NE(sprite->Background(), nullptr) << "it still saves a background";
    EXPECT_EQ(screen.Snapshot(), before);
    delete sprite;
}

TEST_F(CharSprites, HighBytesAreThemselves)
{
    // 0xE9 is e acute in Windows-1252, 0x80 the euro sign: their own glyphs.
    EXPECT_NE(platform::GlyphIndex(font, 0xE9), platform::GlyphIndex(font, 'e'));
    // Index 0 would also differ from that of 'e', so the check above cannot tell a missing glyph
    // from an accented one.
    EXPECT_NE(platform::GlyphIndex(font, 0xE9), 0u);
    EXPECT_NE(platform::GlyphIndex(font, 0x80), 0u);
    EXPECT_NE(platform::GlyphIndex(font, 0xA9), 0u);
}

// An italic f reaches past its advance; TextOut cuts it at the cell's edge.
TEST_F(CharSprites, GlyphOverhangIsCut)
{
    // The sixth argument, 1, asks for italic.
    HFONT italic = CreateFont(-36, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, "Liberation Serif");
    const int advance = WidthOf(italic, 'f');
    const int height = MetricsOf(italic).tmHeight;
    HDC mem = CreateCompatibleDC(screen.hdc);
    // Three advances wide with the f drawn in the middle one, so that ink spilling to either side
    // would land in the bitmap and be seen.
    HBITMAP hbm = CreateCompatibleBitmap(screen.hdc, 3 * advance, height);
    HGDIOBJ oldBitmap = SelectObject(mem, hbm);
    HGDIOBJ oldFont = SelectObject(mem, italic);
    SetTextColor(mem, RGB(255, 255, 255));
    SetBkColor(mem, RGB(0, 0, 0));
    TextOut(mem, advance, 0, "f", 1);
    SelectObject(mem, oldFont);
    SelectObject(mem, oldBitmap);
    const std::vector<uint8_t> pixels = ReadPixels(hbm);
    int lit = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 3 * advance; ++x) {
            const bool inCell = x >= advance && x < 2 * advance;
            if (!inCell) {
                // ReadPixels drops the row padding, so a row is exactly 3 * advance values long.
                EXPECT_EQ(pixels[size_t(y * 3 * advance + x)], 0) << x << "," << y;
            }
            lit += pixels[size_t(y * 3 * advance + x)] != 0;
        }
    // A glyph that was not drawn at all would pass the check outside the cell; this one catches
    // it.
    EXPECT_GT(lit, 0);
    DeleteObject(hbm);
    DeleteDC(mem);
    DeleteObject(italic);
}

// The Hebrew font is symbol-encoded: byte 0x61 draws the glyph held at 0xF061.
TEST_F(CharSprites, HebrewByteSelectsSymbolGlyph)
{
    // The face is known by name only once its file is added, so this comes before CreateFont.
    ASSERT_EQ(AddFontResource(kHebrewFont.c_str()), 1);
    HFONT hebrew = CreateFont(-32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "dvhebrew");
    Probe* sprite = new Probe(screen.hdc, hebrew, 0x61, RGB(255, 255, 255), nullptr);
    const std::vector<uint8_t> pixels = ReadPixels(sprite->Image());
    const TEXTMETRIC tm = MetricsOf(hebrew);

    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, kHebrewFont.c_str(), 0, &face), 0);
    // 0xF061 is a code in the font's symbol map, so that map must be the selected one before the
    // index is looked up.
    FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
    // Sizes are in 64ths of a point, and at 72 dpi a point is a pixel, so this is an em of 32
    // pixels, the same as the -32 given to CreateFont.
    FT_Set_Char_Size(face, 32 * 64, 32 * 64, 72, 72);
    const FT_UInt index = FT_Get_Char_Index(face, 0xF061);
    EXPECT_EQ(platform::GlyphIndex(hebrew, 0x61), index);
    ASSERT_NE(index, 0u);
    // Renders with monochrome hinting to one bit a pixel, so the result can be compared exactly
    // with the sprite's two-valued image.
    ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO | FT_LOAD_RENDER), 0);
    const FT_GlyphSlot g = face->glyph;
    std::vector<uint8_t> expected(pixels.size(), 0);
    const int w = sprite->GetWidth();
    for (unsigned r = 0; r < g->bitmap.rows; ++r)
        for (unsigned c = 0; c < g->bitmap.width; ++c) {
            // FreeType places a glyph from the baseline, the sprite from the top of its cell. The
            // baseline lies tmAscent rows down, so with an ascent of 26 a bitmap_top of 20 puts
            // the first row at y = 6.
            const int x = g->bitmap_left + int(c), y = tm.tmAscent - g->bitmap_top + int(r);
            // Ink outside the cell is left out, as the sprite's is cut there. Bits run from the
            // high end of each byte: column 10 is bit 7 - 2 = 5 of byte 1.
            if (x >= 0 && x < w && y >= 0 && y < tm.tmHeight &&
                (g->bitmap.buffer[r * unsigned(g->bitmap.pitch) + c / 8] >> (7 - c % 8)) & 1)
                expected[size_t(y * w + x)] = 255;
        }
    EXPECT_EQ(pixels, expected);
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // The sprite goes before the font it was made with, and both before the teardown counts what
    // is left.
    delete sprite;
    DeleteObject(hebrew);
    RemoveFontResource(kHebrewFont.c_str());
}

TEST(Fonts, FontResourceFileNamesItsTrueTypeFile)
{
    Sandbox box;
    const std::string fot = (box.temp / "font.fot").string();
    ASSERT_TRUE(CreateScalableFontResource(0, fot.c_str(), kHebrewFont.c_str(), nullptr));
    const std::string bytes = ReadBytes(fot);
    // The resource file is a 16-bit Windows executable in form: a DOS header that begins with MZ,
    // then the NE header at 0x40.
    EXPECT_EQ(bytes.substr(0, 2), "MZ");
    EXPECT_EQ(bytes.substr(0x40, 2), "NE");
    EXPECT_NE(bytes.find(kHebrewFont), std::string::npos);
    // Adding the small file has to lead to the TrueType file whose path it holds, as it contains
    // no outlines itself.
    EXPECT_EQ(AddFontResource(fot.c_str()), 1);
    HFONT font = CreateFont(-32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "dvhebrew");
    EXPECT_NE(platform::GlyphIndex(font, 0x60), 0u) << "the family is there";
    DeleteObject(font);
    EXPECT_TRUE(RemoveFontResource(fot.c_str()));
    EXPECT_FALSE(RemoveFontResource(fot.c_str()));
    // Not a font at all.
    EXPECT_FALSE(CreateScalableFontResource(0, fot.c_str(), fot.c_str(), nullptr));
    EXPECT_EQ(AddFontResource((box.temp / "missing.fot").c_str()), 0);
}

// How many pixels of a PNG image are not black.
size_t LitPixels(const std::filesystem::path& path)
{
    // libpng requires the structure to be zeroed, and its version set, before the first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // An image that is missing or unreadable counts as no lit pixels, so the caller's minimum
    // fails instead of the helper.
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return 0;
    // Set before the buffer is made, because PNG_IMAGE_SIZE depends on the format: here one byte a
    // pixel.
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    return size_t(std::count_if(pixels.begin(), pixels.end(), [](uint8_t v) { return v != 0; }));
}

TEST(Fonts, WithoutTheLiberationFontsTheFacesFallBack)
{
    // A font configuration that offers the Culmus faces alone.
    Sandbox box;
    const std::filesystem::path conf = box.root / "fonts.conf";
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the program starts and reads it.
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts/truetype/culmus</dir>"
                           "<cachedir>"
                        << (box.root / "cache").string() << "</cachedir></fontconfig>\n";
    std::vector<std::string> env = box.Environment();
    // Goes into the child's environment alone; the fonts seen by the test process stay as they
    // were.
    env.push_back("FONTCONFIG_FILE=" + conf.string());
    Program p(Headless({"--cycles", "2", "--speed", "0", "--snapshot", (box.root / "shots").string()}), env);
    const Outcome o = p.Wait();
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(Sandbox::Files(box.root / "shots"), (std::vector<std::string>{"cycle-0001.png", "cycle-0002.png"}));
    // The snapshots would exist even if they were black, so the lit pixels are what shows that
    // text was drawn with a fallback face.
    EXPECT_GT(LitPixels(box.root / "shots" / "cycle-0002.png"), 2000u) << "a quotation was drawn";
}

// With no font on the system for the English face, the saver does not draw
// it with the only font it has, its Hebrew one: it says so and ends.
TEST(Fonts, AFaceNoFontDrawsIsSaidNotDrawnWithAnotherScript)
{
    Sandbox box;
    const std::filesystem::path config = box.root / "fonts.conf";
    // Names no font directory, so fontconfig has no font to offer the child.
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig/>\n";
    std::vector<std::string> env = box.Environment();
    env.push_back("FONTCONFIG_FILE=" + config.string());
    Program p(Headless({"--cycles", "1", "--speed", "0", "--snapshot", (box.root / "shots").string()}), env);
    const Outcome o = p.Wait();
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_TRUE(OneLine(o.err)) << o.err;
    EXPECT_NE(o.err.find("no font on this system draws the face \"Arial\""), std::string::npos) << o.err;
    // Ending with an error must still clear up: nothing may stay behind in the system or temporary
    // folder.
    EXPECT_TRUE(Sandbox::Files(box.system).empty());
    EXPECT_TRUE(Sandbox::Files(box.temp).empty());
}

} // namespace
