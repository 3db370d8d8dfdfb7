/*
 * Checks the window side of the platform: the messages that input turns into, the double-click
 * limit, painting, timers, quitting and ScrollWindow. Tests feed in raw input or call the window
 * functions, then take the resulting messages off the queue or compare the screen's pixels with an
 * earlier snapshot. Each test creates its TestScreen before its window. Windows are painted before
 * anything is measured, because a waiting WM_PAINT would turn up among the messages under test.
 */
#include "platform/input.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "tests/names.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Leaves everything to the default handling and posts nothing itself, so what a test finds in the
// queue comes from the platform.
LRESULT CALLBACK Quiet(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Takes the window's messages in queue order without dispatching them, so the window procedure
// never sees them. PeekMessage does not wait: an empty queue gives an empty vector.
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
    // A class keeps the style it was registered with, so windows with and without double-clicks
    // need a class name each.
    static const char* const kClasses[] = {"QuietTest", "QuietDblClkTest"};
    const char* name = kClasses[classStyle & CS_DBLCLKS ? 1 : 0];
    WNDCLASS wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = Quiet;
    wc.lpszClassName = name;
    RegisterClass(&wc); // once a process; later calls find it there
    HWND hwnd = CreateWindow(name, "", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    // Sends the pending WM_PAINT straight to the window procedure, where the default handling
    // marks the window as painted.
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
    // Nine messages for the ten calls above, as the repeated move gives none. In a key's lParam
    // the low word is the repeat count, bit 29 says Alt is down, and bits 30 and 31 mark a key
    // that was down and is now released: 0xC0000001 for the release of Q. The cast through int32_t
    // extends the sign where LPARAM is 64 bits wide. A button's wParam is the state after the
    // event, hence 0 on release.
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
    // Has to stop the test on a mismatch, because the loop uses got's size to index expected.
    ASSERT_EQ(got.size(), std::size(expected));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].hwnd, hwnd);
        EXPECT_EQ(got[i].message, expected[i].message);
        EXPECT_EQ(got[i].wParam, expected[i].wParam);
        EXPECT_EQ(got[i].lParam, expected[i].lParam);
    }
    // Built by hand, not taken from the queue: TranslateMessage posts the character it makes, and
    // with no Shift held the Q key gives a small q.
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
    // Installs itself for as long as it lives; the destructor takes it out again, so the platform
    // is not left pointing at a dead object.
    ManualClock() { platform::InstallSystem(this); }
    ~ManualClock() override { platform::InstallSystem(nullptr); }
    uint32_t Now() override { return now; }
    // Returns at once and does not move the time: now changes only when a test changes it.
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
        // A long gap, so that this round's first press cannot pair with the last press of the
        // round before.
        clock.now += 10000;
        platform::input::MouseButton(Button::Left, true, 5, 5);
        platform::input::MouseButton(Button::Left, false, 5, 5);
        // In the first round the presses come at 11000 and 11500, in the second at 21500 and
        // 22001: the last millisecond that still counts and the first that does not.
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
    // Static because the window procedure is a lambda turned into a plain function pointer, which
    // can capture nothing. They are set to 0 separately so that a repeated run in the same process
    // starts afresh.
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
    // A 0 ms timer would be due again at once, so it has to be killed before the queue can be
    // found empty; the second kill finds no such timer.
    EXPECT_TRUE(KillTimer(hwnd, 7));
    EXPECT_FALSE(KillTimer(hwnd, 7));
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));

    PostQuitMessage(5);
    // GetMessage returns 0 for WM_QUIT, which ends a message loop, and the exit code arrives in
    // wParam.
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
    // A case written with {} has a RECT of zeros, so right <= left marks it, and ScrollWindow then
    // gets a null rectangle.
    const bool whole = c.area.right <= c.area.left;
    const RECT area = whole ? RECT{0, 0, kW, kH} : c.area;
    ScrollWindow(hwnd, c.dx, c.dy, whole ? nullptr : &c.area, nullptr);
    const auto inside = [&](int x, int y) {
        return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
    };
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // A pixel has moved only if both it and its source lie in the area. For {2, 1, 10, 9}
            // and dy -2, (5, 6) takes its value from (5, 8), but (5, 7) would need (5, 9), which
            // is outside since bottom is exclusive, so it keeps its own.
            const bool moved = inside(x, y) && inside(x - c.dx, y - c.dy);
            const int from = moved ? (y - c.dy) * kW + (x - c.dx) : y * kW + x;
            ASSERT_EQ(screen.At(x, y), before[size_t(from)]) << "at " << x << "," << y;
        }
    DestroyWindow(hwnd);
}

// Each shift is smaller than the area, so source and target overlap, and a copy that overwrote
// pixels before reading them would show.
const ScrollCase kScrollCases[] = {
    {"whole client up", {}, 0, -3},
    {"whole client down", {}, 0, 2},
    {"whole width up by half", {0, 2, 16, 10}, 0, -4},
    {"part of the width up", {2, 1, 10, 9}, 0, -2},
    {"part of the width down and right", {2, 1, 10, 9}, 3, 1},
    {"part of the width left", {2, 1, 10, 9}, -2, 0},
};

INSTANTIATE_TEST_SUITE_P(ScrollWindow, ScrollTest, ::testing::ValuesIn(kScrollCases), NameOfCase());

} // namespace
