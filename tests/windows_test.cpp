#include "platform/input.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "tests/names.h"
#include "tests/process.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

namespace {

const std::string kHebrewFont = DOVRELIN_SOURCE_DIR "/resources/dvhebrew.ttf";

LRESULT CALLBACK Quiet(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

std::vector<MSG> Drain(HWND hwnd)
{
    std::vector<MSG> all;
    MSG msg;
    while (PeekMessage(&msg, hwnd, 0, 0, PM_REMOVE))
        all.push_back(msg);
    return all;
}

// A shown, painted window of a quiet class over the top left of the screen,
// so that no WM_PAINT waits.
HWND QuietWindow(UINT classStyle, int width, int height)
{
    static const char* const kClasses[] = {"QuietTest", "QuietDblClkTest"};
    const char* name = kClasses[classStyle & CS_DBLCLKS ? 1 : 0];
    WNDCLASS wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = Quiet;
    wc.lpszClassName = name;
    RegisterClass(&wc); // once a process; later calls find it there
    HWND hwnd = CreateWindow(name, "", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    return hwnd;
}

// Input as a host hands it over, in the message layouts of Windows.
TEST(Input, MessagesAndTheirParameters)
{
    TestScreen screen(200, 100);
    HWND hwnd = QuietWindow(CS_DBLCLKS, 200, 100);

    platform::input::Key('Q', true, false);
    platform::input::Key('Q', false, false);
    platform::input::Key('F', true, true);
    platform::input::MouseMove(17, 42);
    platform::input::MouseMove(17, 42); // no move, no message
    platform::input::MouseButton(platform::input::Button::Left, true, 17, 42);
    platform::input::MouseButton(platform::input::Button::Left, false, 17, 42);
    platform::input::MouseButton(platform::input::Button::Left, true, 18, 42); // soon, close by
    platform::input::MouseButton(platform::input::Button::Left, false, 18, 42);
    platform::input::MouseButton(platform::input::Button::Left, true, 18, 42); // a third press starts anew

    const std::vector<MSG> got = Drain(hwnd);
    struct Expected {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Expected expected[] = {
        {WM_KEYDOWN, 'Q', 1},
        {WM_KEYUP, 'Q', LPARAM(int32_t(0xC0000001u))},
        {WM_SYSKEYDOWN, 'F', 0x20000001},
        {WM_MOUSEMOVE, 0, MAKELPARAM(17, 42)},
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(17, 42)},
        {WM_LBUTTONUP, 0, MAKELPARAM(17, 42)},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(18, 42)},
        {WM_LBUTTONUP, 0, MAKELPARAM(18, 42)},
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(18, 42)},
    };
    ASSERT_EQ(got.size(), std::size(expected));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].hwnd, hwnd);
        EXPECT_EQ(got[i].message, expected[i].message);
        EXPECT_EQ(got[i].wParam, expected[i].wParam);
        EXPECT_EQ(got[i].lParam, expected[i].lParam);
    }
    MSG translated{hwnd, WM_KEYDOWN, 'Q', 1, 0, {}};
    EXPECT_TRUE(TranslateMessage(&translated));
    const std::vector<MSG> chars = Drain(hwnd);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].message, WM_CHAR);
    EXPECT_EQ(chars[0].wParam, 'q');

    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_FALSE(PostMessage(hwnd, WM_CLOSE, 0, 0)) << "no window, no message";
}

// A clock that stands where the test puts it.
class ManualClock : public platform::System {
public:
    ManualClock() { platform::InstallSystem(this); }
    ~ManualClock() override { platform::InstallSystem(nullptr); }
    uint32_t Now() override { return now; }
    void Wait(std::optional<uint32_t>) override {}
    int MessageBox(const char*, const char*, unsigned) override { return IDOK; }
    uint32_t now = 1000;
};

// A second press is a double-click up to 500 ms after the first, and a plain
// press from then on.
TEST(Input, DoubleClickTime)
{
    TestScreen screen(200, 100);
    ManualClock clock;
    HWND hwnd = QuietWindow(CS_DBLCLKS, 200, 100);
    using platform::input::Button;
    for (const uint32_t later : {500u, 501u}) {
        SCOPED_TRACE(later);
        clock.now += 10000;
        platform::input::MouseButton(Button::Left, true, 5, 5);
        platform::input::MouseButton(Button::Left, false, 5, 5);
        clock.now += later;
        platform::input::MouseButton(Button::Left, true, 5, 5);
        platform::input::MouseButton(Button::Left, false, 5, 5);
        std::vector<UINT> messages;
        for (const MSG& m : Drain(hwnd))
            messages.push_back(m.message);
        const UINT second = later <= 500 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        EXPECT_EQ(messages, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, second, WM_LBUTTONUP}));
    }
    EXPECT_TRUE(DestroyWindow(hwnd));
}

TEST(Windows, PaintingAndTimers)
{
    TestScreen screen(64, 32);
    screen.FillPattern();
    static int paints, erases;
    paints = erases = 0;
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_PAINT)
            ++paints;
        if (message == WM_ERASEBKGND)
            ++erases;
        return DefWindowProc(hwnd, message, wParam, lParam);
    };
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = "PaintTest";
    RegisterClass(&wc);
    HWND hwnd = CreateWindow("PaintTest", "", WS_POPUP, 0, 0, 64, 32, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(erases, 1);
    for (uint8_t p : screen.Snapshot())
        ASSERT_EQ(p, 0) << "erased with the class's black brush";
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) << "painted: nothing waits";

    // With no clock, time stands still: a timer of 0 ms is due at once.
    EXPECT_EQ(SetTimer(hwnd, 7, 0, nullptr), 7u);
    PostMessage(hwnd, WM_USER, 0, 0);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER) << "posted messages come before timers";
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 7);
    EXPECT_TRUE(KillTimer(hwnd, 7));
    EXPECT_FALSE(KillTimer(hwnd, 7));
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));

    PostQuitMessage(5);
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 5);
    SendMessage(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd)) << "WM_CLOSE's default destroys the window";
}

struct ScrollCase {
    const char* name;
    RECT area; // empty: the whole client area
    int dx, dy;
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class ScrollTest : public ::testing::TestWithParam<ScrollCase> {};

// Pixels inside the area move by (dx, dy) and stay inside it; what the move
// uncovers keeps the pixels it had; nothing outside the area changes.
TEST_P(ScrollTest, MovesAndKeepsTheUncovered)
{
    const ScrollCase& c = GetParam();
    constexpr int kW = 16, kH = 12;
    TestScreen screen(kW, kH);
    HWND hwnd = QuietWindow(0, kW, kH);
    screen.FillPattern();
    const std::vector<uint8_t> before = screen.Snapshot();
    const bool whole = c.area.right <= c.area.left;
    const RECT area = whole ? RECT{0, 0, kW, kH} : c.area;
    ScrollWindow(hwnd, c.dx, c.dy, whole ? nullptr : &c.area, nullptr);
    const auto inside = [&](int x, int y) {
        return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
    };
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool moved = inside(x, y) && inside(x - c.dx, y - c.dy);
            const int from = moved ? (y - c.dy) * kW + (x - c.dx) : y * kW + x;
            ASSERT_EQ(screen.At(x, y), before[size_t(from)]) << "at " << x << "," << y;
        }
    DestroyWindow(hwnd);
}

const ScrollCase kScrollCases[] = {
    {"whole client up", {}, 0, -3},
    {"whole client down", {}, 0, 2},
    {"whole width up by half", {0, 2, 16, 10}, 0, -4},
    {"part of the width up", {2, 1, 10, 9}, 0, -2},
    {"part of the width down and right", {2, 1, 10, 9}, 3, 1},
    {"part of the width left", {2, 1, 10, 9}, -2, 0},
};

INSTANTIATE_TEST_SUITE_P(ScrollWindow, ScrollTest, ::testing::ValuesIn(kScrollCases), NameOfCase());

TEST(Kernel, FontResourceFileNamesItsTrueTypeFile)
{
    Sandbox box;
    const std::string fot = (box.temp / "font.fot").string();
    ASSERT_TRUE(CreateScalableFontResource(0, fot.c_str(), kHebrewFont.c_str(), nullptr));
    const std::string bytes = ReadBytes(fot);
    EXPECT_EQ(bytes.substr(0, 2), "MZ");
    EXPECT_EQ(bytes.substr(0x40, 2), "NE");
    EXPECT_NE(bytes.find(kHebrewFont), std::string::npos);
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

TEST(Kernel, FilesAreMadeSafely)
{
    Sandbox box;
    setenv("TMPDIR", box.temp.c_str(), 1);
    char name[144];
    const UINT n = GetTempFileName(0, "dvtest", 0, name);
    ASSERT_NE(n, 0u);
    char expected[64];
    std::snprintf(expected, sizeof expected, "/~dvt%04X.TMP", n);
    EXPECT_EQ(std::string(name), box.temp.string() + expected);
    struct stat st;
    ASSERT_EQ(stat(name, &st), 0);
    EXPECT_EQ(st.st_size, 0) << "made, empty";
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    char other[144];
    ASSERT_NE(GetTempFileName(0, "dvt", 0, other), 0u);
    EXPECT_STRNE(name, other);

    // A link planted where a file is made is taken away, never followed.
    const auto victim = box.root / "victim";
    {
        std::ofstream(victim) << "keep";
    }
    const auto planted = box.temp / "planted";
    std::filesystem::create_symlink(victim, planted);
    const HFILE h = _lcreat(planted.c_str(), 0);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_hwrite(h, "new", 3), 3);
    EXPECT_EQ(_lclose(h), 0);
    EXPECT_EQ(ReadBytes(victim), "keep");
    EXPECT_EQ(ReadBytes(planted), "new");
    EXPECT_FALSE(std::filesystem::is_symlink(planted));
    // A file left by an earlier run is replaced.
    const HFILE again = _lcreat(planted.c_str(), 0);
    _hwrite(again, "x", 1);
    _lclose(again);
    EXPECT_EQ(ReadBytes(planted), "x");
    unsetenv("TMPDIR");
    unlink(name);
    unlink(other);
}

TEST(Kernel, SystemFolderIsPrivate)
{
    Sandbox box;
    setenv("DOVRELIN_SYSTEM_DIR", box.system.c_str(), 1);
    char dir[144];
    const UINT n = GetSystemDirectory(dir, sizeof dir);
    EXPECT_EQ(std::string(dir, n), box.system.string());
    struct stat st;
    ASSERT_EQ(lstat(dir, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_GT(GetSystemDirectory(dir, 4), 4u) << "too small a buffer: the size it needs";

    // A folder that others may write to, or a link, is refused.
    chmod(box.system.c_str(), 0777);
    EXPECT_EQ(GetSystemDirectory(dir, sizeof dir), 0u);
    chmod(box.system.c_str(), 0700);
    const auto link = box.root / "link";
    std::filesystem::create_directory_symlink(box.system, link);
    setenv("DOVRELIN_SYSTEM_DIR", link.c_str(), 1);
    EXPECT_EQ(GetSystemDirectory(dir, sizeof dir), 0u);
    unsetenv("DOVRELIN_SYSTEM_DIR");
}

TEST(SaverProgram, SystemFolderTooLongIsSaidAndNothingInstalled)
{
    Sandbox box;
    Program p({"--cycles", "1"},
              {"DOVRELIN_SYSTEM_DIR=" + (box.root / std::string(140, 'd')).string(), "TMPDIR=" + box.temp.string()});
    const Outcome o = p.Wait();
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.err, "Dovrelin: Dovrelin's private folder has too long a path.\n");
    EXPECT_TRUE(Sandbox::Files(box.temp).empty());
    EXPECT_TRUE(Sandbox::Files(box.root / std::string(140, 'd')).empty());
}

} // namespace
