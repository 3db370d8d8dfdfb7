// The host's pacing and frames on a back end that records every frame it is
// given: a frame never shows a sprite's move half done, frames keep to the
// refresh grid counted from the first frame, and the host sleeps once a
// frame.
#include "platform/display.h"
#include "platform/host/headless/headless.h"
#include "platform/host/host.h"
#include "platform/testing.h"
#include "resources/resources.h"
#include "sprite/sprite.h"
#include "tests/child.h"
#include "tests/process.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int64_t kFrameUs = 16667;
constexpr uint8_t kInk = 201; // the sprite's one colour

// A real-time back end whose clock jumps to where the host sleeps until, and
// which keeps a copy of the screen at every frame.
class FrameRecorder : public platform::host::Backend {
public:
    struct Frame {
        int64_t us;
        std::vector<uint8_t> pixels;
    };
    FrameRecorder(std::vector<Frame>& frames, int& sleeps) : frames_(frames), sleeps_(sleeps) {}

    int64_t NowUs() override { return now_; }
    bool Open(std::string&) override { return true; }
    platform::host::Placement Where() const override
    {
        return platform::host::Placement{{kWidth, kHeight}, {0, 0, kWidth, kHeight}};
    }
    bool TakesInput() const override { return false; }
    int64_t FrameUs() const override { return kFrameUs; }
    void Pump(std::vector<platform::host::Event>&) override {}
    void Sleep(int64_t untilUs) override
    {
        ++sleeps_;
        now_ = std::max(now_, untilUs + lateUs_);
    }
    // Wakes this long after the time asked for, as a loaded machine does.
    void WakeLate(int64_t us) { lateUs_ = us; }
    void Touch(const RECT&) override { touched_ = true; }
    bool Pending(const platform::Display&) const override { return touched_; }
    void Present(const platform::Display& display) override
    {
        frames_.push_back(Frame{now_, display.Pixels()});
        touched_ = false;
    }
    int MessageBox(const std::string&, const std::string&, unsigned) override { return IDOK; }

    static constexpr int kWidth = 320, kHeight = 240;

private:
    std::vector<Frame>& frames_;
    int& sleeps_;
    int64_t now_ = 1000000; // not zero: the grid counts from the first frame, wherever it falls
    int64_t lateUs_ = 0;
    bool touched_ = false;
};

// The host running on the recorder, with a window to draw on and a sprite
// of 6 x 5 pixels of one colour.
// The sprite shown at (x, y), then gliding to and fro forty times.
void ShowAndGlide(CSprite* sprite, HDC hdc, short x, short y)
{
    sprite->Show(hdc, x, y);
    for (int i = 0; i < 40; ++i)
        sprite->GlideTo(hdc, short(10 + (i % 2) * 280), short(10 + (i % 3) * 100), 5);
}

struct HostOnRecorder : ::testing::Test {
    std::vector<FrameRecorder::Frame> frames;
    int sleeps = 0;
    platform::host::Host host{platform::host::Options{}, std::make_unique<FrameRecorder>(frames, sleeps)};
    HWND hwnd = nullptr;
    HDC hdc = nullptr;
    CSprite* sprite = nullptr;
    static constexpr int kW = 6, kH = 5;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(host.Start(error)) << error;
        hwnd = platform::CreateTestWindow(host.Instance());
        hdc = GetDC(hwnd);
        sprite = new CSprite(nullptr, MakeColourBitmap(hdc, kW, kH, std::vector<uint8_t>(kW * kH, kInk)));
    }
    void TearDown() override
    {
        delete sprite;
        ReleaseDC(hwnd, hdc);
        platform::DestroyTestWindow(hwnd);
        std::string error;
        host.Finish(0, error);
        platform::RemoveDisplay();
    }
};

TEST_F(HostOnRecorder, NoFrameShowsAMoveHalfDone)
{
    sprite->Show(hdc, 10, 200);
    // Glides of every kind: long, short, up, down, and onto itself.
    const POINT targets[] = {{250, 20}, {255, 24}, {40, 180}, {40, 180}, {300, 100}};
    for (const POINT& t : targets)
        sprite->GlideTo(hdc, short(t.x), short(t.y), 5);
    ASSERT_GT(frames.size(), 10u);
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto ink = std::count(frames[i].pixels.begin(), frames[i].pixels.end(), kInk);
        EXPECT_EQ(ink, kW * kH) << "frame " << i << " shows the sprite " << double(ink) / (kW * kH) << " times";
    }
}

TEST_F(HostOnRecorder, FramesKeepToTheGridFromTheFirstFrame)
{
    ShowAndGlide(sprite, hdc, 10, 10);
    ASSERT_GT(frames.size(), 50u);
    const int64_t first = frames.front().us;
    for (size_t i = 1; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((frames[i].us - first) % kFrameUs, 0) << "a frame off the grid";
        EXPECT_GT(frames[i].us, frames[i - 1].us) << "two frames in one refresh";
    }
    // The screen changed all the time: no refresh went without its frame,
    // so lateness did not add up.
    const int64_t refreshes = (frames.back().us - first) / kFrameUs + 1;
    EXPECT_EQ(int64_t(frames.size()), refreshes);
    // Between frames the program draws on: the host wakes once a frame, not
    // once a write.
    EXPECT_LE(sleeps, int(frames.size()) + 1);
}

TEST_F(HostOnRecorder, LateWakeUpsKeepFramesOnTheGrid)
{
    // Each wake-up comes a fifth of a frame late: a frame then shows late by
    // as much, never later, and the lateness does not carry to the next.
    constexpr int64_t kLateUs = kFrameUs / 5;
    static_cast<FrameRecorder&>(host.Screen()).WakeLate(kLateUs);
    ShowAndGlide(sprite, hdc, 10, 10);
    ASSERT_GT(frames.size(), 50u);
    const int64_t first = frames.front().us;
    for (size_t i = 1; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE((frames[i].us - first) % kFrameUs, kLateUs) << "a frame timed from the one before, not the grid";
    }
    const int64_t refreshes = (frames.back().us - first) / kFrameUs + 1;
    EXPECT_GE(int64_t(frames.size()), refreshes * 9 / 10) << "late wake-ups cost refreshes their frames";
}

} // namespace

namespace {

// Once the program is on its way out (here a failure of the platform's),
// nothing more is drawn: the screen is not shown any longer, and however
// large it is the end does not wait for its pixels.
TEST_F(HostOnRecorder, NothingIsDrawnOnceTheProgramIsClosing)
{
    host.Failed("the test ends the program");
    sprite->Show(hdc, 10, 10);
    sprite->GlideTo(hdc, 200, 100, 5);
    const std::vector<uint8_t> pixels = platform::ActiveDisplay()->Pixels();
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kInk), 0);
}

TEST(Clock, CyclesGoOnAcrossTheTickWrap)
{
    Sandbox box;
    InChild([&] {
        alarm(60); // a clock that stopped would spin for ever
        setenv("DOVRELIN_SYSTEM_DIR", box.system.c_str(), 1);
        setenv("TMPDIR", box.temp.c_str(), 1);
        platform::InstallResources(ProgramResources());
        platform::host::Options options;
        options.cycles = 4;
        platform::host::HeadlessHost host(options);
        host.StartClockAt((uint64_t(1) << 32) - 10000);
        std::vector<uint32_t> ticks;
        host.SetIdleHook([&] { ticks.push_back(GetTickCount()); });
        std::string error;
        EXPECT_EQ(host.Run(error), 0) << error;
        EXPECT_EQ(ticks.size(), 4u);
        EXPECT_LT(ticks.back(), ticks.front()) << "the tick wrapped on the way";
        return std::string();
    });
}

} // namespace

namespace {

using platform::host::Event;

// What the user does, and when on the back end's clock.
struct Scripted {
    int64_t us;
    Event event;
};

// A real-time back end whose clock jumps to where the host sleeps until, and
// which hands over its script's input as its time comes; the pointer stands
// at (100, 100) of a screen as large as the desktop.
class ScriptedInput : public platform::host::Backend {
public:
    explicit ScriptedInput(std::vector<Scripted> script) : script_(std::move(script)) {}
    int64_t NowUs() override { return now_; }
    bool Open(std::string&) override { return true; }
    platform::host::Placement Where() const override { return platform::host::Placement{{320, 240}, {0, 0, 320, 240}}; }
    std::optional<platform::host::Spot> Pointer() override { return platform::host::Spot{100, 100}; }
    void Pump(std::vector<Event>& events) override
    {
        while (next_ < script_.size() && script_[next_].us <= now_)
            events.push_back(script_[next_++].event);
    }
    void Sleep(int64_t untilUs) override
    {
        // Input wakes a sleep as it comes.
        const int64_t wake = next_ < script_.size() ? script_[next_].us : untilUs;
        now_ = std::max(now_, untilUs < 0 ? wake : std::min(untilUs, wake));
    }
    void Touch(const RECT&) override {}
    int MessageBox(const std::string&, const std::string&, unsigned) override { return IDOK; }

private:
    std::vector<Scripted> script_;
    size_t next_ = 0;
    int64_t now_ = 0;
};

Event Click(int x, int y)
{
    Event e{Event::Kind::MouseButton};
    e.x = x;
    e.y = y;
    e.down = true;
    return e;
}

Event Move(int x, int y)
{
    Event e{Event::Kind::MouseMove};
    e.x = x;
    e.y = y;
    return e;
}

Event Key(bool down)
{
    Event e{Event::Kind::Key};
    e.key = VK_SPACE;
    e.down = down;
    return e;
}

// What the program saw of a script, and how long a phase of 40 glides took
// with it (the program draws, as the saver does, without looking at its
// queue until the phase is done).
struct Seen {
    int64_t phaseUs = 0;
    std::vector<MSG> messages;
};

Seen RunScript(std::vector<Scripted> script)
{
    platform::host::Host host{platform::host::Options{}, std::make_unique<ScriptedInput>(std::move(script))};
    std::string error;
    EXPECT_TRUE(host.Start(error)) << error;
    HWND hwnd = platform::CreateTestWindow(host.Instance());
    HDC hdc = GetDC(hwnd);
    auto* sprite = new CSprite(nullptr, MakeColourBitmap(hdc, 6, 5, std::vector<uint8_t>(30, kInk)));
    Seen seen;
    const int64_t start = host.Screen().NowUs();
    ShowAndGlide(sprite, hdc, 10, 200);
    host.Now(); // the display done with every write
    seen.phaseUs = host.Screen().NowUs() - start;
    for (MSG msg; PeekMessage(&msg, hwnd, WM_KEYFIRST, WM_MOUSELAST, PM_REMOVE);)
        seen.messages.push_back(msg);
    delete sprite;
    ReleaseDC(hwnd, hdc);
    platform::DestroyTestWindow(hwnd);
    host.Finish(0, error);
    platform::RemoveDisplay();
    return seen;
}

// Input that does not end the saver leaves its pace as it is; input that
// ends it hurries it to its end.
TEST(HostInput, OnlyInputThatEndsTheSaverHurriesIt)
{
    const int64_t alone = RunScript({}).phaseUs;
    ASSERT_GT(alone, 100000) << "a phase long enough to measure";
    const int64_t during = alone / 3;
    const struct {
        const char* what;
        std::vector<Scripted> script;
        bool hurries;
    } cases[] = {
        {"a click on the cursor's spot", {{during, Click(100, 100)}}, false},
        {"a tremble of two pixels", {{during, Move(102, 98)}}, false},
        {"a move away", {{during, Move(140, 100)}}, true},
        {"a key", {{during, Key(true)}}, true},
        {"a key's release alone", {{during, Key(false)}}, true},
        {"a move beyond the desktop's edge", {{during, Move(-200, 100)}}, true},
    };
    for (const auto& c : cases) {
        const int64_t phase = RunScript(c.script).phaseUs;
        if (c.hurries)
            EXPECT_LT(phase, alone / 2) << c.what;
        else
            EXPECT_NEAR(double(phase), double(alone), 0.02 * double(alone)) << c.what;
    }
}

// Wherever the pointer goes, the move reaches the window, at a place that is
// not the cursor's own when it went further than a tremble; a key's release
// comes with its press.
TEST(HostInput, EveryMoveAndKeyReachesTheWindow)
{
    const struct {
        const char* what;
        Event event;
        std::vector<std::pair<UINT, POINT>> messages; // the message and, for the mouse's, its place
    } cases[] = {
        {"a tremble", Move(101, 102), {}},
        {"a move left of the desktop, on another monitor", Move(-300, 100), {{WM_MOUSEMOVE, {-300, 100}}}},
        {"a move below it", Move(100, 900), {{WM_MOUSEMOVE, {100, 900}}}},
        {"a move right of it", Move(2000, 50), {{WM_MOUSEMOVE, {2000, 50}}}},
        {"a click on the spot", Click(100, 100), {{WM_LBUTTONDOWN, {100, 100}}}},
        {"a key's release alone", Key(false), {{WM_KEYDOWN, {}}, {WM_KEYUP, {}}}},
    };
    for (const auto& c : cases) {
        const Seen seen = RunScript({{0, c.event}});
        ASSERT_EQ(seen.messages.size(), c.messages.size()) << c.what;
        for (size_t i = 0; i < seen.messages.size(); ++i) {
            EXPECT_EQ(seen.messages[i].message, c.messages[i].first) << c.what;
            if (c.messages[i].first < WM_MOUSEFIRST)
                continue;
            const LPARAM at = seen.messages[i].lParam;
            EXPECT_EQ((std::pair{short(LOWORD(at)), short(HIWORD(at))}),
                      (std::pair{short(c.messages[i].second.x), short(c.messages[i].second.y)}))
                << c.what;
        }
    }
}

} // namespace
