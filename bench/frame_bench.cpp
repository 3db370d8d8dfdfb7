// What a live frame costs to bring up to date, per kind of step the saver
// takes: a glide step, a scroll step, a palette change on a black screen,
// and the first frame. The desktop is the one the screen gets by default
// (960 x 540 at x2 on 1920 x 1080, at x4 on 3840 x 2160).
#include "platform/display.h"
#include "platform/host/frame.h"
#include "platform/host/placement.h"
#include "platform/host/zeroed.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <malloc.h>
#include <memory>
#include <random>
#include <vector>

namespace {

using platform::Display;
using platform::host::Extent;
using platform::host::Frame;
using platform::host::Place;
using platform::host::Placement;
using platform::host::Scale;

// A real screen and the display and frame shown on it.
struct Screen {
    explicit Screen(benchmark::State& state)
        : extent{int(state.range(0)), int(state.range(1))}, placement(Place(extent, nullptr, Scale::Integer)),
          display(placement.desktop.width, placement.desktop.height), pitch(extent.width * 4),
          pixels(size_t(pitch) * size_t(extent.height))
    {
        slot = display.TakeSlot(PALETTEENTRY{200, 40, 40, 0}, platform::SlotUse::Reserved);
    }
    std::unique_ptr<Frame> NewFrame() const
    {
        return std::make_unique<Frame>(extent, placement, platform::host::PixelLayout{});
    }
    size_t Update(Frame& frame) { return frame.Update(display, pixels.data(), pitch).size(); }
    void Fill(const RECT& r, uint8_t colour)
    {
        for (int y = int(r.top); y < int(r.bottom); ++y)
            for (int x = int(r.left); x < int(r.right); ++x)
                display.Row(y)[x] = colour;
    }

    Extent extent;
    Placement placement;
    Display display;
    int pitch;
    std::vector<uint8_t> pixels;
    int slot;
};

// One step of a character's glide: its old place cleared, its new one drawn,
// 8 pixels to the right; every other step goes back.
void FrameGlideStep(benchmark::State& state)
{
    Screen s(state);
    auto frame = s.NewFrame();
    s.Update(*frame);
    int x = 400;
    for (auto _ : state) {
        const RECT old{x, 250, x + 24, 290};
        x = x == 400 ? 408 : 400;
        const RECT now{x, 250, x + 24, 290};
        s.Fill(old, 0);
        frame->Touch(old);
        s.Fill(now, uint8_t(s.slot));
        frame->Touch(now);
        benchmark::DoNotOptimize(s.Update(*frame));
    }
}

// The whole desktop moved by one row, with six lines of text on it; every
// other step moves it back.
void FrameScrollStep(benchmark::State& state)
{
    Screen s(state);
    std::mt19937 random(7);
    for (int line = 0; line < 6; ++line)
        for (int y = 120 + line * 50; y < 160 + line * 50; ++y)
            for (int x = 180; x < 780; ++x)
                s.display.Row(y)[x] = random() % 4 == 0 ? uint8_t(s.slot) : 0;
    auto frame = s.NewFrame();
    s.Update(*frame);
    const RECT desktop{0, 0, s.display.Width(), s.display.Height()};
    int dy = -1;
    for (auto _ : state) {
        s.display.Scroll(desktop, 0, dy);
        dy = -dy;
        frame->Touch(desktop);
        benchmark::DoNotOptimize(s.Update(*frame));
    }
}

// A new quotation's colour set on a screen that is still black.
void FramePaletteOnBlack(benchmark::State& state)
{
    Screen s(state);
    auto frame = s.NewFrame();
    s.Update(*frame);
    uint8_t red = 0;
    for (auto _ : state) {
        s.display.SetSlotColour(s.slot, PALETTEENTRY{++red, 40, 40, 0});
        benchmark::DoNotOptimize(s.Update(*frame));
    }
}

// The frame made for a new window and its first picture, the desktop black.
void FrameFirst(benchmark::State& state)
{
    Screen s(state);
    for (auto _ : state) {
        auto frame = s.NewFrame();
        benchmark::DoNotOptimize(s.Update(*frame));
    }
}

// The same on the X server's path: the frame over the desktop's own pixels
// (scaled by the server), made with them for a new window. Argument 2: 0,
// the pixels written whole when made (a vector) and the first frame's
// ground converted into them; 1, the pixels zeroed lazily by the kernel and
// the ground left to the server to fill.
void FrameFirstOfPicture(benchmark::State& state)
{
    // As at the program's start, a large buffer is fresh pages from the
    // kernel each time: otherwise the allocator hands back the last one,
    // its pages made already. (Large buffers in the benchmarks after this
    // one are fresh too.)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    Screen s(state);
    const platform::host::Extent d = s.placement.desktop;
    const Placement desktop{d, platform::host::ScreenRect{0, 0, d.width, d.height}};
    const int k = s.placement.view.width / d.width;
    const size_t count = size_t(d.width) * size_t(d.height);
    const bool lazy = state.range(2) != 0;
    for (auto _ : state) {
        Frame frame(d, desktop, platform::host::PixelLayout{}, k);
        std::vector<platform::host::Filled> ground;
        if (lazy) {
            platform::host::Zeroed<uint32_t> pixels(count);
            benchmark::DoNotOptimize(
                frame.Update(s.display, reinterpret_cast<uint8_t*>(pixels.data()), d.width * 4, nullptr, &ground));
        } else {
            std::vector<uint32_t> pixels(count);
            benchmark::DoNotOptimize(frame.Update(s.display, reinterpret_cast<uint8_t*>(pixels.data()), d.width * 4));
        }
    }
}

void Screens(benchmark::internal::Benchmark* b)
{
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
}
BENCHMARK(FrameGlideStep)->Apply(Screens);
BENCHMARK(FrameScrollStep)->Apply(Screens);
BENCHMARK(FramePaletteOnBlack)->Apply(Screens);
BENCHMARK(FrameFirst)->Apply(Screens);
BENCHMARK(FrameFirstOfPicture)
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
