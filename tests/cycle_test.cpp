#include "platform/testing.h"
#include "presentation/presentation.h"
#include "tests/names.h"
#include "tests/records.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <tuple>

namespace {

const std::string kShippedFile = DOVRELIN_SOURCE_DIR "/resources/quotations.inp";
const std::string kHebrewFont = DOVRELIN_SOURCE_DIR "/resources/dvhebrew.ttf";

// What the saver window gives the cycle: a window over a screen, the
// reserved palette, the Hebrew font and the quotation stream. It records
// every write to the screen.
class Stage {
public:
    Stage(int width, int height, const std::string& text)
    {
        ResetPresentation();
        screen_ = std::make_unique<TestScreen>(width, height);
        hwnd = platform::CreateTestWindow(reinterpret_cast<HINSTANCE>(uintptr_t(1)));
        struct {
            LOGPALETTE head;
            PALETTEENTRY more[2];
        } lp = {{0x300, 3, {{255, 0, 0, PC_RESERVED}}}, {{0, 255, 0, PC_RESERVED}, {255, 255, 0, PC_RESERVED}}};
        hpalQuotes = CreatePalette(&lp.head);
        AddFontResource(kHebrewFont.c_str());
        if (text.empty()) {
            file_ = std::fopen(kShippedFile.c_str(), "r");
        } else {
            stream_ = std::make_unique<Stream>(text);
            file_ = stream_->file;
        }
        screen_->display().SetWriteObserver([this](const RECT& r) {
            writes.push_back(r);
            if (writes.size() == keyAtWrite)
                PostMessage(hwnd, WM_KEYDOWN, 'K', 1);
        });
    }
    ~Stage()
    {
        screen_->display().SetWriteObserver(nullptr);
        if (!stream_)
            std::fclose(file_);
        RemoveFontResource(kHebrewFont.c_str());
        DeleteObject(hpalQuotes);
        hpalQuotes = nullptr;
        platform::DestroyTestWindow(hwnd);
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    short Cycle()
    {
        writes.clear();
        return ShowNextQuotation(hwnd, file_);
    }
    TestScreen& screen() { return *screen_; }
    bool IsWholeScreen(const RECT& r) const
    {
        const RECT all{0, 0, screen_->display().Width(), screen_->display().Height()};
        return r.left == all.left && r.top == all.top && r.right == all.right && r.bottom == all.bottom;
    }

    HWND hwnd;
    std::vector<RECT> writes;
    size_t keyAtWrite = 0; // a key arrives right after this write of the cycle; 0: none

private:
    std::unique_ptr<TestScreen> screen_;
    std::unique_ptr<Stream> stream_;
    FILE* file_ = nullptr;
};

TEST(Scatter, GeneratorSequence)
{
    ResetPresentation();
    std::vector<short> out;
    for (int i = 0; i < 5; ++i)
        out.push_back(ScatterRandom());
    EXPECT_EQ(out, (std::vector<short>{346, 130, 10982, 1090, 11656}));
}

// One sprite of a cycle: where the scatter showed it and where its glide ended.
struct Flight {
    RECT shown; // the i-th Show
    int x, y;   // where the i-th glide ended
};

// The left or top edge of a sprite of that size from its clipped screen
// rectangle: cut at the low edge, the rectangle ends where the sprite does.
int Edge(int low, int high, int size)
{
    if (high - low == size)
        return low;
    return low == 0 ? high - size : low;
}

// A whole first cycle read off its screen writes: n Shows of one write each,
// then the glides, each a run of moves that write their new rectangle, then
// their old one, which is the new one of the move before.
std::vector<Flight> Flights(const std::vector<RECT>& writes, size_t n)
{
    std::vector<Flight> flights;
    EXPECT_GE(writes.size(), n);
    if (writes.size() < n)
        return flights;
    for (size_t i = 0; i < n; ++i)
        flights.push_back({writes[i], 0, 0});
    size_t glide = 0;
    for (size_t i = n; i + 1 < writes.size(); i += 2) {
        const RECT& next = writes[i];
        const RECT& old = writes[i + 1];
        if (i > n && !(old == writes[i - 2]))
            ++glide;
        if (glide >= n)
            break;
        // Sprites take off in the reverse of the order they were shown in.
        Flight& f = flights[glide];
        const RECT& shown = flights[n - 1 - glide].shown;
        const int w = shown.right - shown.left, h = shown.bottom - shown.top;
        f.x = Edge(next.left, next.right, w);
        f.y = Edge(next.top, next.bottom, h);
    }
    EXPECT_EQ(glide + 1, n) << "one glide a sprite";
    return flights;
}

// The program's characters in the orders of scatter and assembly.
struct Order {
    Type type;
    short line, ch;
};

std::vector<Order> ScatterOrder(Quotation& q)
{
    std::vector<Order> order;
    for (short k = short(q.GetCharCount(TYPE_SOURCE) - 1); k >= 0; --k)
        order.push_back({TYPE_SOURCE, 0, k});
    for (short line = short(q.GetLineCount(TYPE_HEBREW) - 1); line >= 0; --line)
        for (short c = 0; c < q.GetLineCharCount(TYPE_HEBREW, line); ++c)
            order.push_back({TYPE_HEBREW, line, c});
    std::vector<Order> english;
    for (short line = 0; line < q.GetLineCount(TYPE_ENGLISH); ++line)
        for (short c = 0; c < q.GetLineCharCount(TYPE_ENGLISH, line); ++c)
            english.push_back({TYPE_ENGLISH, line, c});
    order.insert(order.end(), english.rbegin(), english.rend());
    return order;
}

std::vector<Order> AssemblyOrder(Quotation& q)
{
    std::vector<Order> order;
    for (short line = 0; line < q.GetLineCount(TYPE_ENGLISH); ++line)
        for (short c = 0; c < q.GetLineCharCount(TYPE_ENGLISH, line); ++c)
            order.push_back({TYPE_ENGLISH, line, c});
    for (short line = 0; line < q.GetLineCount(TYPE_HEBREW); ++line)
        for (short c = short(q.GetLineCharCount(TYPE_HEBREW, line) - 1); c >= 0; --c)
            order.push_back({TYPE_HEBREW, line, c});
    for (short c = 0; c < q.GetCharCount(TYPE_SOURCE); ++c)
        order.push_back({TYPE_SOURCE, 0, c});
    return order;
}

struct LayoutCase {
    const char* name;
    std::vector<std::string> record;
    int width, height;
    std::optional<int> y0; // the top of the block, when the case fixes it
};

// Four English and four Hebrew lines, the English first line wide.
const std::vector<std::string> kTall =
    Record("4 255 255 0", {"Consider three things, and you will not", "fall", "into the hands", "of sin."},
           "4 153 153 102", {"`a` gcd", "hdu zg", "ijkl mno", "pqrs tuvwx yz"}, "Avot 3:1");

// A Hebrew line wider than the record's other lines.
const std::vector<std::string> kHebrewWide =
    Record("1 255 255 0", {"of sin."}, "1 153 153 102", {"pqrs tuvwx yz `a` gcd"}, "Avot 3:1");

// Checks where every sprite of a first cycle ended against the layout rules.
void CheckLayout(const LayoutCase& c)
{
    Stage stage(c.width, c.height, Lines(c.record));
    Stream copy(Lines(c.record));
    Quotation q(copy.file); // the same record, read to know its lines
    EXPECT_EQ(stage.Cycle(), 1);
    const size_t n = size_t(q.GetCharCount(TYPE_ENGLISH) + q.GetCharCount(TYPE_HEBREW) + q.GetCharCount(TYPE_SOURCE));
    const std::vector<Flight> flights = Flights(stage.writes, n);
    if (flights.size() != n)
        return;

    // Sizes from the scatter, in scatter order; targets in assembly order.
    std::map<std::tuple<Type, short, short>, std::pair<int, int>> size, target;
    const std::vector<Order> scattered = ScatterOrder(q), assembled = AssemblyOrder(q);
    for (size_t i = 0; i < n; ++i) {
        const Order& o = scattered[i];
        const RECT& r = flights[i].shown;
        size[{o.type, o.line, o.ch}] = {r.right - r.left, r.bottom - r.top};
        const int bottom = c.height, band = bottom / 8, h = r.bottom - r.top;
        EXPECT_LE(r.bottom, bottom);
        if (h < band) {
            EXPECT_GT(r.top, bottom - band) << "in the band";
        }
        const Order& a = assembled[i];
        target[{a.type, a.line, a.ch}] = {flights[i].x, flights[i].y};
    }

    // The block's top is where the first English line went.
    const short right = short(c.width);
    const int y0 = target[{TYPE_ENGLISH, 0, 0}].second;
    if (c.y0) {
        EXPECT_EQ(y0, *c.y0);
    }

    int y = y0;
    for (Type t : {TYPE_ENGLISH, TYPE_HEBREW, TYPE_SOURCE})
        for (short line = 0; line < q.GetLineCount(t); ++line) {
            const short chars = q.GetLineCharCount(t, line);
            int w = 0;
            for (short k = 0; k < chars; ++k)
                w += size[{t, line, k}].first;
            const short d = short(right - w);
            int x = t == TYPE_HEBREW ? d - d / 2 : d / 2;
            // A Hebrew line is centred from its right end: with an odd
            // positive difference it lies a pixel right of an English one.
            if (t == TYPE_HEBREW && d > 0 && d % 2 == 1) {
                EXPECT_EQ(x, d / 2 + 1);
            }
            for (short k = 0; k < chars; ++k) {
                const std::tuple<Type, short, short> key{t, line, k};
                EXPECT_EQ(target[key], std::make_pair(x, y)) << "type " << t << " line " << line << " char " << k;
                x += size[{t, line, k}].first;
            }
            y += chars ? size[{t, line, 0}].second : 0;
        }
}

TEST(Cycle, LayoutOfTheBlock)
{
    // The tall record's lines, in the shipped fonts: the English ones (Arial
    // Narrow at 36) are 41 rows high, the Hebrew ones 34, the source line
    // 17, so its block is T = 4 * 41 + 4 * 34 + 17 = 317 rows; its first
    // English line is 494 pixels wide. The wide Hebrew line is 291 wide.
    // The block's top is (H - H / 8 - T) / 2: at 640 x 480, (420 - 317) / 2 =
    // 51; at H = 361 the area is 316 and -1 / 2 = 0; at H = 358 it is 314
    // and -3 / 2 = -1.
    const LayoutCase cases[] = {
        {"640 x 480", kTall, 640, 480, 51},
        {"T one more than the area", kTall, 640, 361, 0},
        {"T three more than the area", kTall, 640, 358, -1},
        {"first line three wider than the screen", kTall, 494 - 3, 480, 51},
        {"first line one narrower than the screen", kTall, 494 + 1, 480, 51},
        {"Hebrew line one narrower than the screen", kHebrewWide, 291 + 1, 480, std::nullopt},
        {"Hebrew line three narrower than the screen", kHebrewWide, 291 + 3, 480, std::nullopt},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        CheckLayout(c);
    }
}

TEST(Cycle, FirstTwoScatteredSprites)
{
    Stage stage(640, 480, "");
    stage.Cycle();
    // The credits record's source line ends in "(GPL)": ')' comes first, then
    // 'L', both 17 rows high in Arial at 16 and the band 480 / 8 = 60 rows.
    // ')' is 5 wide: x = 346 * (640 - 5) / 32768 = 6; d = 130 * 60 / 32768 =
    // 0, so y = 480, lifted to 480 - 17 = 463.
    // 'L' is 9 wide: x = 10982 * (640 - 9) / 32768 = 211; d = 1090 * 60 /
    // 32768 = 1, so y = 479, lifted to 463.
    EXPECT_EQ(stage.writes.at(0), (RECT{6, 463, 11, 480}));
    EXPECT_EQ(stage.writes.at(1), (RECT{211, 463, 220, 480}));
}

TEST(Cycle, ScrollsTheWholeHeightFromTheSecondCycleOn)
{
    Stage stage(320, 200, "");
    for (int cycle = 0; cycle < 3; ++cycle) {
        stage.Cycle();
        int scrolls = 0;
        for (const RECT& r : stage.writes)
            scrolls += stage.IsWholeScreen(r);
        EXPECT_EQ(scrolls, cycle == 0 ? 0 : 200) << "cycle " << cycle;
        // The lifting order leaves the band as black as it found it.
        int lit = 0;
        for (int y = 200 - 200 / 8; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                lit += stage.screen().At(x, y) != 0;
        EXPECT_EQ(lit, 0) << "after cycle " << cycle;
    }
}

TEST(Cycle, WaitingInputStopsAfterTheSourceScatter)
{
    const auto record = Record("1 1 1 1", {"Look not at the vessel"}, "1 1 1 1", {"abc"}, "Avot 4:20");
    Stage stage(640, 480, Lines(record));
    PostMessage(stage.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(3, 4));
    EXPECT_EQ(stage.Cycle(), 1);
    EXPECT_EQ(stage.writes.size(), std::string("Avot 4:20").size()) << "one Show a source character, no more";
    bool drawn = false;
    for (uint8_t p : stage.screen().Snapshot())
        drawn = drawn || p != 0;
    EXPECT_TRUE(drawn) << "the scattered characters stay";
    MSG msg;
    EXPECT_TRUE(PeekMessage(&msg, stage.hwnd, 0, 0, PM_NOREMOVE)) << "the input stays in the queue";
    EXPECT_EQ(msg.message, WM_MOUSEMOVE);
    EXPECT_EQ(platform::LiveGdiObjects(), 2u) << "the palette and the screen DC";
}

// Where each of the cycle's six phases ends, counted in screen writes: each
// scatter writes once a character; the assemblies glide English, Hebrew and
// source characters in turn, and a glide's moves write their new rectangle,
// then their old one, which is the new one of the move before.
// Where each glide begins among the writes after the `scattered` ones: at a
// move whose old rectangle is not the new one of the move before.
std::vector<size_t> GlideStarts(const std::vector<RECT>& writes, size_t scattered)
{
    std::vector<size_t> starts;
    for (size_t i = scattered; i + 1 < writes.size(); i += 2)
        if (i == scattered || !(writes[i + 1] == writes[i - 2]))
            starts.push_back(i);
    return starts;
}

std::vector<size_t> PhaseEnds(const std::vector<RECT>& writes, size_t source, size_t hebrew, size_t english)
{
    const size_t scattered = source + hebrew + english;
    const std::vector<size_t> glideStarts = GlideStarts(writes, scattered);
    EXPECT_EQ(glideStarts.size(), scattered);
    if (glideStarts.size() != scattered)
        return {};
    return {source, source + hebrew, scattered, glideStarts[english], glideStarts[english + hebrew], writes.size()};
}

// A key that arrives during a phase stops the cycle when that phase is done,
// never in the middle of one; during the last phase it stops nothing.
TEST(Cycle, InputStopsTheCycleAfterThePhaseItArrivesIn)
{
    const auto record = Record("1 1 1 1", {"Look"}, "1 1 1 1", {"abc"}, "Avot");
    std::vector<RECT> undisturbed;
    {
        Stage stage(640, 480, Lines(record));
        stage.Cycle();
        undisturbed = stage.writes;
    }
    const std::vector<size_t> ends = PhaseEnds(undisturbed, 4, 3, 4);
    ASSERT_EQ(ends.size(), 6u);
    const char* const phases[] = {"source scatter",   "Hebrew scatter",  "English scatter",
                                  "English assembly", "Hebrew assembly", "source assembly"};
    for (size_t phase = 0; phase < 6; ++phase) {
        const size_t first = phase == 0 ? 1 : ends[phase - 1] + 1;
        for (const size_t at : {first, ends[phase]}) {
            SCOPED_TRACE(std::string(phases[phase]) + ", key after write " + std::to_string(at));
            Stage stage(640, 480, Lines(record));
            stage.keyAtWrite = at;
            EXPECT_EQ(stage.Cycle(), 1);
            EXPECT_EQ(stage.writes.size(), ends[phase]);
            EXPECT_EQ(platform::LiveGdiObjects(), 2u) << "the palette and the screen DC";
        }
    }
}

// Every character glides to its place in five equal steps of whole pixels,
// what the steps leave over in one move more: each step one move on the
// screen, never more, never fewer.
TEST(Cycle, EveryCharacterGlidesInFiveEqualSteps)
{
    const std::string english = "Look not at the vessel", hebrew = "abc", source = "Avot 4:20";
    Stage stage(640, 480, Lines(Record("1 1 1 1", {english}, "1 1 1 1", {hebrew}, source)));
    stage.Cycle();
    const size_t scattered = english.size() + hebrew.size() + source.size();
    std::vector<size_t> starts = GlideStarts(stage.writes, scattered);
    ASSERT_EQ(starts.size(), scattered);
    starts.push_back(stage.writes.size());
    for (size_t g = 0; g + 1 < starts.size(); ++g) {
        SCOPED_TRACE("glide " + std::to_string(g));
        const RECT from = stage.writes[starts[g] + 1], to = stage.writes[starts[g + 1] - 2];
        const int stepX = short(to.left - from.left) / 5, stepY = short(to.top - from.top) / 5;
        std::vector<POINT> expected;
        for (int k = 1; k <= 5; ++k)
            expected.push_back(POINT{from.left + k * stepX, from.top + k * stepY});
        if (expected.back().x != to.left || expected.back().y != to.top)
            expected.push_back(POINT{to.left, to.top});
        std::vector<POINT> moves;
        for (size_t i = starts[g]; i < starts[g + 1]; i += 2)
            moves.push_back(POINT{stage.writes[i].left, stage.writes[i].top});
        ASSERT_EQ(moves.size(), expected.size());
        for (size_t k = 0; k < moves.size(); ++k)
            EXPECT_TRUE(moves[k].x == expected[k].x && moves[k].y == expected[k].y)
                << "move " << k << " to " << moves[k].x << "," << moves[k].y;
    }
}

struct PlacementCase {
    const char* name;
    int width, height;
    std::vector<RECT> shows; // what the first five Shows write, cut to the screen
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class AssemblyPlacement : public ::testing::TestWithParam<PlacementCase> {};

// The first five sprites scattered are the source line's five 'L's, 9 x 17
// in Arial at 16. The generator gives them (r1, r2) = (346, 130), (10982,
// 1090), (11656, 7117), (17595, 6415) and (22948, 31126): x = r1 * (W - 9) /
// 32768 and, in a band of B = H / 8 rows, y = H - r2 * B / 32768, lifted to
// H - 17 where the sprite would pass the bottom.
TEST_P(AssemblyPlacement, FirstFiveSprites)
{
    const PlacementCase& c = GetParam();
    Stage stage(c.width, c.height, Lines(Record("1 1 1 1", {"Look"}, "1 1 1 1", {"abc"}, "LLLLL")));
    stage.Cycle();
    ASSERT_GE(stage.writes.size(), 5u);
    EXPECT_EQ(std::vector<RECT>(stage.writes.begin(), stage.writes.begin() + 5), c.shows);
}

const PlacementCase kPlacementCases[] = {
    // x = 6, 211, 224, 338 and 441; B = 60: d = 0, 1, 13, 11, 56, so the
    // first four are lifted to 463 and the last stands at 424.
    {"640 x 480",
     640,
     480,
     {{6, 463, 15, 480}, {211, 463, 220, 480}, {224, 463, 233, 480}, {338, 463, 347, 480}, {441, 424, 450, 441}}},
    // W - 9 = -4: x = 0, -1, -1, -2, -2; cut to the screen, each covers its
    // whole width.
    {"narrower than a sprite",
     5,
     480,
     {{0, 463, 5, 480}, {0, 463, 5, 480}, {0, 463, 5, 480}, {0, 463, 5, 480}, {0, 424, 5, 441}}},
    // B = 0: every y is 7, lifted to -10.
    {"seven rows", 640, 7, {{6, 0, 15, 7}, {211, 0, 220, 7}, {224, 0, 233, 7}, {338, 0, 347, 7}, {441, 0, 450, 7}}},
    // B = 2: d = 0, 0, 0, 0, 1, every y lifted to -1.
    {"sixteen rows",
     640,
     16,
     {{6, 0, 15, 16}, {211, 0, 220, 16}, {224, 0, 233, 16}, {338, 0, 347, 16}, {441, 0, 450, 16}}},
};

INSTANTIATE_TEST_SUITE_P(Scatter, AssemblyPlacement, ::testing::ValuesIn(kPlacementCases), NameOfCase());

TEST(Cycle, EveryShippedRecordLeavesNoObject)
{
    Stage stage(640, 480, "");
    for (int i = 0; i < 27; ++i) {
        EXPECT_EQ(stage.Cycle(), 1);
        EXPECT_EQ(platform::LiveGdiObjects(), 2u) << "record " << i + 1;
    }
}

TEST(Cycle, UnreadableRecordShowsNothing)
{
    Stage stage(320, 200, "no record here\n");
    EXPECT_EQ(stage.Cycle(), 1);
    EXPECT_TRUE(stage.writes.empty());
    EXPECT_EQ(platform::LiveGdiObjects(), 2u);
}

TEST(Cycle, SameCyclesGiveTheSameScreens)
{
    auto run = [] {
        Stage stage(480, 360, "");
        std::string screens;
        for (int i = 0; i < 3; ++i) {
            stage.Cycle();
            const std::vector<uint8_t> pixels = stage.screen().Snapshot();
            screens.append(pixels.begin(), pixels.end());
        }
        return screens;
    };
    const std::string first = run();
    EXPECT_EQ(first.size(), 3u * 480 * 360);
    EXPECT_EQ(first, run());
}

} // namespace
