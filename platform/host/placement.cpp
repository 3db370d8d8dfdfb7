/*
 * Works out where the emulated desktop is shown on a screen and maps real pixels back to emulated
 * ones. Place chooses the desktop and its view, through Centred for whole factors and Fitted for
 * the rest. Around and the two mapping functions then work from that result and keep no state.
 */
#include "platform/host/placement.h"

#include <algorithm>

namespace platform::host {
namespace {

// An odd pixel left over goes to the right or bottom: 1280 on a 1367 wide screen leaves 43 left
// and 44 right.
ScreenRect Centred(Extent screen, int width, int height)
{
    return ScreenRect{(screen.width - width) / 2, (screen.height - height) / 2, width, height};
}

// As large as fits at the desktop's aspect.
ScreenRect Fitted(Extent screen, Extent desktop)
{
    // Compare the two aspects in whole numbers: which side of the screen binds.
    const long long byWidth = (long long)screen.width * desktop.height;
    const long long byHeight = (long long)screen.height * desktop.width;
    int width, height;
    // For 640x480 on 1280x1024, 614400 is below 655360, so the width binds and the height becomes
    // 960. The half divisor added rounds to the nearest pixel, and the floor of 1 keeps a very
    // flat view from vanishing.
    if (byWidth <= byHeight) {
        width = screen.width;
        height = int(std::max(1LL, ((long long)screen.width * desktop.height + desktop.width / 2) / desktop.width));
    } else {
        height = screen.height;
        width = int(std::max(1LL, ((long long)screen.height * desktop.width + desktop.height / 2) / desktop.height));
    }
    return Centred(screen, std::min(width, screen.width), std::min(height, screen.height));
}

} // namespace

Placement Place(Extent screen, const Extent* chosen, Scale scale)
{
    screen.width = std::max(screen.width, 1);
    screen.height = std::max(screen.height, 1);
    if (!chosen) {
        const int factor = std::min(screen.width / kSmallestDesktop.width, screen.height / kSmallestDesktop.height);
        if (factor < 1)
            return Placement{kSmallestDesktop, Fitted(screen, kSmallestDesktop)};
        // 1920x1080 has factor 2 and gives a 960x540 desktop. Pixels that do not divide evenly
        // become border.
        const Extent desktop{screen.width / factor, screen.height / factor};
        return Placement{desktop, Centred(screen, desktop.width * factor, desktop.height * factor)};
    }
    const Extent desktop = *chosen;
    // The sides of a chosen desktop are divisors here and must not be 0.
    const int factor = std::min(screen.width / desktop.width, screen.height / desktop.height);
    if (scale == Scale::Fit || factor < 1)
        return Placement{desktop, Fitted(screen, desktop)};
    return Placement{desktop, Centred(screen, desktop.width * factor, desktop.height * factor)};
}

std::vector<ScreenRect> Around(Extent screen, const ScreenRect& view)
{
    // The top and bottom strips span the whole width, the side strips only the view's height, so
    // none overlap.
    const ScreenRect sides[] = {
        {0, 0, screen.width, view.y},
        {0, view.y + view.height, screen.width, screen.height - view.y - view.height},
        {0, view.y, view.x, view.height},
        {view.x + view.width, view.y, screen.width - view.x - view.width, view.height},
    };
    std::vector<ScreenRect> out;
    for (const ScreenRect& r : sides)
        if (r.width > 0 && r.height > 0)
            out.push_back(r);
    return out;
}

void ToDesktop(const Placement& p, int realX, int realY, int& x, int& y)
{
    const auto map = [](int real, int origin, int shown, int size) {
        // Stopping at shown - 1 keeps the result below size: with 640 shown on 1280, offset 1279
        // gives 639.
        const long long offset = std::clamp(real - origin, 0, shown - 1);
        return int(offset * size / shown);
    };
    x = map(realX, p.view.x, p.view.width, p.desktop.width);
    y = map(realY, p.view.y, p.view.height, p.desktop.height);
}

void ToDesktopBeyond(const Placement& p, int realX, int realY, int& x, int& y)
{
    // Rounded down, so that the pixels just left of or above the view are -1.
    const auto map = [](int real, int origin, int shown, int size) {
        // With 640 shown on 1280, offsets -1 and -2 give -1 and -3 gives -2; plain division would
        // turn -1 into 0, a pixel inside the desktop.
        const long long scaled = (long long)(real - origin) * size;
        return int(scaled >= 0 ? scaled / shown : -((-scaled + shown - 1) / shown));
    };
    x = map(realX, p.view.x, std::max(p.view.width, 1), p.desktop.width);
    y = map(realY, p.view.y, std::max(p.view.height, 1), p.desktop.height);
}

} // namespace platform::host
