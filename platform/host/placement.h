// Where the emulated desktop goes on a real screen or window, in real
// pixels: one pure function, so that every size can be checked by a table.
#pragma once

#include "platform/host/options.h"

#include <vector>

namespace platform::host {

struct Extent {
    int width = 0;
    int height = 0;
    bool operator==(const Extent&) const = default;
};

// A rectangle of real pixels, of a screen, a monitor or a window; the
// emulated desktop's own pixels are the platform's RECTs.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenRect&) const = default;
};

struct Placement {
    Extent desktop;  // the emulated desktop, in its own pixels
    ScreenRect view; // where it is shown; the rest of the screen is black
    bool operator==(const Placement&) const = default;
    // Shown smaller than it is: each real pixel averages the area it covers;
    // otherwise each emulated pixel is a crisp block.
    bool Shrunk() const { return view.width < desktop.width || view.height < desktop.height; }
};

// The smallest desktop the saver is drawn for; smaller screens (a preview)
// show this one scaled down.
constexpr Extent kSmallestDesktop{640, 480};

// Without a chosen desktop: the screen divided by the largest whole factor
// that keeps it at least 640 x 480. With one: shown by the largest whole
// factor that fits (Scale::Integer) or as large as fits at its aspect
// (Scale::Fit). Centred; never larger than the screen.
Placement Place(Extent screen, const Extent* chosen, Scale scale);

// The real pixels of `screen` around `view` (the black border): up to four
// rectangles, none empty.
std::vector<ScreenRect> Around(Extent screen, const ScreenRect& view);

// The emulated pixel under a real one, clamped to the desktop.
void ToDesktop(const Placement& p, int realX, int realY, int& x, int& y);
// The same without the clamp: a real pixel beyond the view (the black border,
// another monitor) is an emulated pixel beyond the desktop's edge, counted on
// at the same scale.
void ToDesktopBeyond(const Placement& p, int realX, int realY, int& x, int& y);

} // namespace platform::host
