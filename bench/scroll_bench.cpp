#include "platform/display.h"
#include "platform/testing.h"

#include <benchmark/benchmark.h>

namespace {

// A whole scroll-off: as many one-row ScrollWindow calls as the client area
// is high.
void ScrollOff(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    platform::InstallDisplay(width, height);
    HWND hwnd = platform::CreateTestWindow(nullptr);
    for (auto _ : state)
        for (int i = 0; i < height; ++i)
            ScrollWindow(hwnd, 0, -1, nullptr, nullptr);
    platform::DestroyTestWindow(hwnd);
    platform::RemoveDisplay();
}
BENCHMARK(ScrollOff)->Args({640, 480})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

} // namespace
