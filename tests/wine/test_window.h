// A window of a test program's own for the saver to draw into (a preview,
// the owner of a box), and the screen's pixels where it stands, in terms of
// no Windows type: a test that includes the platform's header cannot
// include Windows' too.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace test_window {

// A shown window with a client area of the given size on a grey ground:
// its number, as a command line names it; 0 when it cannot be made.
uintptr_t Make(const char* title, int width, int height);
// Calls `tick` every `milliseconds` whenever the thread handles its messages
// (the saver's host does, as it runs).
void EveryTick(uintptr_t window, int milliseconds, std::function<void()> tick);
// The window's client area as the screen shows it: 0xRRGGBB, rows top to
// bottom.
std::vector<uint32_t> Pixels(uintptr_t window, int& width, int& height);
void Destroy(uintptr_t window);

} // namespace test_window
