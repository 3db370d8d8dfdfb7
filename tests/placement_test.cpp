// Where the desktop goes on a real screen, and which real pixel shows which
// emulated one.
#include "platform/host/placement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace platform::host {

void PrintTo(const Placement& p, std::ostream* os)
{
    *os << p.desktop.width << "x" << p.desktop.height << " at (" << p.view.x << ", " << p.view.y << ") " << p.view.width
        << "x" << p.view.height;
}

namespace {

struct PlaceCase {
    const char* name;
    Extent screen;
    std::optional<Extent> chosen;
    Scale scale;
    Placement expected;
};

TEST(Placement, ScreenSizesAndChoices)
{
    const PlaceCase cases[] = {
        // The desktop follows the screen, by the largest whole factor that keeps 640 x 480.
        {"1920x1080", {1920, 1080}, {}, Scale::Integer, {{960, 540}, {0, 0, 1920, 1080}}},
        {"3840x2160", {3840, 2160}, {}, Scale::Integer, {{960, 540}, {0, 0, 3840, 2160}}},
        {"2560x1440", {2560, 1440}, {}, Scale::Integer, {{853, 480}, {0, 0, 2559, 1440}}},
        {"1366x768", {1366, 768}, {}, Scale::Integer, {{1366, 768}, {0, 0, 1366, 768}}},
        {"1280x960", {1280, 960}, {}, Scale::Integer, {{640, 480}, {0, 0, 1280, 960}}},
        {"640x480", {640, 480}, {}, Scale::Integer, {{640, 480}, {0, 0, 640, 480}}},
        // A preview keeps 640 x 480, shrunk to fit at its aspect.
        {"preview 320x240", {320, 240}, {}, Scale::Integer, {{640, 480}, {0, 0, 320, 240}}},
        {"preview 200x200", {200, 200}, {}, Scale::Integer, {{640, 480}, {0, 25, 200, 150}}},
        {"preview 639x480", {639, 480}, {}, Scale::Integer, {{640, 480}, {0, 0, 639, 479}}},
        // A chosen desktop: whole factors, black around.
        {"640x480 on 1920x1080", {1920, 1080}, Extent{640, 480}, Scale::Integer, {{640, 480}, {320, 60, 1280, 960}}},
        {"800x600 on 1366x768", {1366, 768}, Extent{800, 600}, Scale::Integer, {{800, 600}, {283, 84, 800, 600}}},
        // ... or all it can at its aspect.
        {"640x480 fit 1920x1080", {1920, 1080}, Extent{640, 480}, Scale::Fit, {{640, 480}, {240, 0, 1440, 1080}}},
        {"1600x900 fit 1920x1080", {1920, 1080}, Extent{1600, 900}, Scale::Fit, {{1600, 900}, {0, 0, 1920, 1080}}},
        // Larger than the screen: shrunk, whatever the scale.
        {"1920x1080 on 1280x1024",
         {1280, 1024},
         Extent{1920, 1080},
         Scale::Integer,
         {{1920, 1080}, {0, 152, 1280, 720}}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Placement p = Place(c.screen, c.chosen ? &*c.chosen : nullptr, c.scale);
        EXPECT_EQ(p, c.expected);
        EXPECT_EQ(p.Shrunk(), p.view.width < p.desktop.width);
    }
}

TEST(Placement, RealPixelsToEmulatedOnes)
{
    const Placement doubled = Place({1280, 960}, nullptr, Scale::Integer);
    const Extent chosen{640, 480};
    const Placement bordered = Place({1920, 1080}, &chosen, Scale::Integer); // x2 at (320, 60)
    const Placement shrunk = Place({320, 240}, nullptr, Scale::Integer);
    struct Case {
        const Placement* p;
        int realX, realY, x, y;
    } cases[] = {
        {&doubled, 0, 0, 0, 0},
        {&doubled, 1, 1, 0, 0},
        {&doubled, 2, 1, 1, 0},
        {&doubled, 1279, 959, 639, 479},
        {&bordered, 320, 60, 0, 0},
        {&bordered, 0, 0, 0, 0},
        {&bordered, 1919, 1079, 639, 479},
        {&bordered, 1599, 1019, 639, 479},
        {&shrunk, 160, 120, 320, 240},
    };
    for (const Case& c : cases) {
        int x, y;
        ToDesktop(*c.p, c.realX, c.realY, x, y);
        EXPECT_EQ(x, c.x) << c.realX << "," << c.realY;
        EXPECT_EQ(y, c.y) << c.realX << "," << c.realY;
    }
}

} // namespace
} // namespace platform::host
