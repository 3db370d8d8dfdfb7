// The live host's pure parts: where the desktop goes on a screen, which
// real pixel shows which emulated one, the keys, the options, and what a
// frame converts again.
#include "platform/display.h"
#include "platform/host/frame.h"
#include "platform/host/keys.h"
#include "platform/host/options.h"
#include "platform/host/placement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace platform::host {

// Checks the live host's arithmetic, tables and pixel conversion against worked cases. Place turns
// a screen size and an optional chosen desktop into a Placement, which both ToDesktop and Frame
// then work from. Scene joins a Display, a Frame and a plain byte buffer: a test writes palette
// indexes into the rows, reports the area with Touch, calls Update and reads the converted pixels
// back. PrintTo stands in Placement's own namespace because gtest finds it there by
// argument-dependent lookup, and a failing case then prints its numbers.
void PrintTo(const Placement& p, std::ostream* os)
{
    *os << p.desktop.width << "x" << p.desktop.height << " at (" << p.view.x << ", " << p.view.y << ") " << p.view.width
        << "x" << p.view.height;
}

namespace {

struct PlaceCase {
    const char* name;
    Extent screen;
    // Empty when the desktop is to follow the screen; the loop below then hands Place a null
    // pointer.
    std::optional<Extent> chosen;
    Scale scale;
    Placement expected;
};

TEST(Placement, ScreenSizesAndChoices)
{
    // At 2560x1440 the factor is 3, as 1440 / 480 = 3 is less than 2560 / 640 = 4. 2560 / 3 gives
    // 853 columns, which cover 2559 real ones and leave one over. In the 200x200 preview the width
    // limits: 200 * 480 / 640 = 150 rows, with (200 - 150) / 2 = 25 above. 800x600 on 1366x768
    // stays at factor 1, centred at (283, 84).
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
        // A view exactly as wide as its desktop, as at 640x480, does not count as shrunk.
        EXPECT_EQ(p.Shrunk(), p.view.width < p.desktop.width);
    }
}

TEST(Placement, RealPixelsToEmulatedOnes)
{
    // One placement of each kind: enlarged to the edges, enlarged with a border, and reduced.
    const Placement doubled = Place({1280, 960}, nullptr, Scale::Integer);
    const Extent chosen{640, 480};
    const Placement bordered = Place({1920, 1080}, &chosen, Scale::Integer); // x2 at (320, 60)
    const Placement shrunk = Place({320, 240}, nullptr, Scale::Integer);
    struct Case {
        // The rows point at the three placements above, which must therefore outlive the table.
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
    // Inside the view the offset is taken off and the scale divided out: on the bordered screen
    // 1599 becomes (1599 - 320) / 2 = 639. Points in the border are held to the nearest edge, so
    // 1919 also gives 639 and 0 gives 0. On the shrunk one 160 * 640 / 320 = 320.
    for (const Case& c : cases) {
        int x, y;
        ToDesktop(*c.p, c.realX, c.realY, x, y);
        EXPECT_EQ(x, c.x) << c.realX << "," << c.realY;
        EXPECT_EQ(y, c.y) << c.realX << "," << c.realY;
    }
}

TEST(Keys, EveryKeyHasAVirtualKey)
{
    // SDL's letter codes are lower case and Windows' are upper case. Passed on unchanged, 'a'
    // (0x61) would be read as the numeric keypad's 1. Left and right modifiers share one virtual
    // key.
    const std::pair<SDL_Keycode, WPARAM> cases[] = {
        {SDLK_a, 'A'},
        {SDLK_z, 'Z'},
        {SDLK_0, '0'},
        {SDLK_9, '9'},
        {SDLK_SPACE, VK_SPACE},
        {SDLK_RETURN, VK_RETURN},
        {SDLK_ESCAPE, VK_ESCAPE},
        {SDLK_LALT, VK_MENU},
        {SDLK_RALT, VK_MENU},
        {SDLK_F1, 0x70},
        {SDLK_F12, 0x7B},
        {SDLK_LEFT, 0x25},
        {SDLK_KP_0, 0x60},
        {SDLK_KP_9, 0x69},
        {SDLK_LSHIFT, 0x10},
        {SDLK_RCTRL, 0x11},
        {SDLK_AUDIOPLAY, 0x88}, // no Windows name: still a key
    };
    for (const auto& [key, vk] : cases)
        EXPECT_EQ(VirtualKey(key), vk) << "SDL key " << key;
}

TEST(HostOptions, XScreenSaverSpellingsAndTheSaversCommandLine)
{
    // The hexadecimal and decimal window ids are the same number, 44040199. Once "/s" has gone to
    // the saver, a later -root goes with it and no longer sets root.
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::optional<unsigned long> windowId;
        bool root;
        std::string commandLine;
    } cases[] = {
        {{"-root"}, true, {}, true, ""},
        {{"--root", "-mono", "--fps"}, true, {}, true, ""},
        {{"-window-id", "0x2a00007"}, true, 0x2a00007ul, false, ""},
        {{"--window-id=44040199"}, true, 44040199ul, false, ""},
        {{"-window-id", "0"}, false, {}, false, ""},
        {{"-window-id", "0xZZ"}, false, {}, false, ""},
        {{"-visual", "default", "-geometry", "640x480+0+0", "-root"}, true, {}, true, ""},
        {{"-c"}, true, {}, false, "-c"},
        {{"--speed", "2", "/s", "-root"}, true, {}, false, "/s -root"},
        {{"-bogus"}, true, {}, false, "-bogus"}, // the saver's to make sense of
        {{"--bogus"}, false, {}, false, ""},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<Options> o = ParseOptions(c.args, error);
        SCOPED_TRACE(c.args.front());
        ASSERT_EQ(o.has_value(), c.ok) << error;
        // A refused command line has no options to compare, and reading the empty optional would
        // be undefined.
        if (!o)
            continue;
        EXPECT_EQ(o->windowId, c.windowId);
        EXPECT_EQ(o->root, c.root);
        EXPECT_EQ(o->commandLine, c.commandLine);
    }
}

// A display with a known palette, and a frame over it on a real screen.
struct Scene {
    // Display and frame get their sizes from the same Place call, so the rows match what the frame
    // converts. The buffer starts as 0xEE bytes, so a pixel that Update never wrote cannot pass
    // for black.
    explicit Scene(Extent screen, std::optional<Extent> chosen = {})
        : display(chosen ? chosen->width : Place(screen, nullptr, Scale::Integer).desktop.width,
                  chosen ? chosen->height : Place(screen, nullptr, Scale::Integer).desktop.height),
          frame(screen, Place(screen, chosen ? &*chosen : nullptr, Scale::Integer), PixelLayout{}),
          pitch(screen.width * 4), pixels(size_t(pitch) * size_t(screen.height), 0xEE)
    {
    }
    std::vector<View> Update() { return frame.Update(display, pixels.data(), pitch); }
    // Takes real screen coordinates and does not check them. The copy through memcpy reads four
    // bytes as one number without breaking aliasing rules.
    uint32_t At(int x, int y) const
    {
        uint32_t v;
        std::memcpy(&v, &pixels[size_t(y) * size_t(pitch) + size_t(x) * 4], 4);
        return v;
    }
    Display display;
    Frame frame;
    // Must stay declared before pixels, whose size is computed from it: members are initialised in
    // the order of declaration.
    int pitch;
    std::vector<uint8_t> pixels;
};

TEST(Frame, FirstFrameIsWholeAndBlackAround)
{
    const Extent chosen{640, 480};
    Scene s({1920, 1080}, chosen);
    s.display.Row(0)[0] = 255; // white, a static colour
    const std::vector<View> changed = s.Update();
    ASSERT_EQ(changed.size(), 1u);
    // The first update reports the whole screen and not just the 1280x960 view, because the border
    // has to be painted too.
    EXPECT_EQ(changed[0], (View{0, 0, 1920, 1080}));
    EXPECT_EQ(s.At(0, 0), 0u) << "the border is black";
    EXPECT_EQ(s.At(320, 60), 0xFFFFFFu) << "a crisp 2 x 2 block";
    EXPECT_EQ(s.At(321, 61), 0xFFFFFFu);
    EXPECT_EQ(s.At(322, 60), 0u);
    EXPECT_TRUE(s.Update().empty()) << "nothing changed, nothing to present";
}

TEST(Frame, OnlyWhatChangedIsConverted)
{
    Scene s({1280, 960}); // 640 x 480 at x2
    // Uses up the first, whole-screen update, so that the next one reports only the changes.
    s.Update();
    // Written over a wide area, but changed in two pixels only.
    s.display.Row(100)[10] = 255;
    s.display.Row(102)[13] = 249;
    // Touch only says where to look; the right and bottom edges are exclusive, so this covers rows
    // 90 to 109.
    s.frame.Touch(RECT{0, 90, 640, 110});
    const std::vector<View> changed = s.Update();
    ASSERT_EQ(changed.size(), 1u);
    // The box around both pixels is columns 10 to 13 and rows 100 to 102. Doubled, it starts at
    // (20, 200) and measures 4 * 2 by 3 * 2.
    EXPECT_EQ(changed[0], (View{20, 200, 8, 6}));
    EXPECT_EQ(s.At(20, 200), 0xFFFFFFu);
    const PALETTEENTRY c = s.display.SystemPalette()[249];
    // The last real pixel of that box, since 27 / 2 = 13 and 205 / 2 = 102.
    EXPECT_EQ(s.At(27, 205), uint32_t(c.peRed) << 16 | uint32_t(c.peGreen) << 8 | c.peBlue);
    // Written again with what it held: nothing to convert.
    s.frame.Touch(RECT{0, 0, 640, 480});
    EXPECT_TRUE(s.Update().empty());
    // Two rectangles apart stay apart.
    s.display.Row(0)[0] = 255;
    s.display.Row(479)[639] = 255;
    s.frame.Touch(RECT{0, 0, 1, 1});
    s.frame.Touch(RECT{639, 479, 640, 480});
    EXPECT_EQ(s.Update(), (std::vector<View>{{0, 0, 2, 2}, {1278, 958, 2, 2}}));
}

TEST(Frame, PaletteChangeRedrawsTheDesktop)
{
    Scene s({640, 480});
    const int slot = s.display.TakeSlot(PALETTEENTRY{255, 0, 0, 0}, SlotUse::Reserved);
    s.display.Row(5)[5] = uint8_t(slot);
    s.Update();
    EXPECT_EQ(s.At(5, 5), 0xFF0000u);
    // No Touch follows: the row still holds the same index, so the palette change alone must bring
    // about the redraw.
    s.display.SetSlotColour(slot, PALETTEENTRY{0, 255, 0, 0});
    EXPECT_EQ(s.Update(), (std::vector<View>{{0, 0, 640, 480}}));
    EXPECT_EQ(s.At(5, 5), 0x00FF00u) << "the pixel takes its slot's new colour";
}

TEST(Frame, PreviewAveragesTheAreaEachPixelCovers)
{
    Scene s({320, 240}); // 640 x 480 shrunk by half
    // One white pixel of four: a quarter white.
    s.display.Row(0)[0] = 255;
    // Four white pixels: white.
    for (int y = 10; y < 12; ++y)
        for (int x = 10; x < 12; ++x)
            s.display.Row(y)[x] = 255;
    s.Update();
    // 255 / 4 = 63.75, rounded to 64, which is 0x40.
    EXPECT_EQ(s.At(0, 0), 0x404040u);
    EXPECT_EQ(s.At(5, 5), 0xFFFFFFu);
    EXPECT_EQ(s.At(6, 6), 0u);
    // A change of one pixel redoes the real pixel that covers it.
    s.display.Row(11)[11] = 0;
    s.frame.Touch(RECT{11, 11, 12, 12});
    // Real pixel (5, 5) covers columns and rows 10 to 11, so the touched pixel falls in it alone.
    EXPECT_EQ(s.Update(), (std::vector<View>{{5, 5, 1, 1}}));
    // Three white pixels of four: 255 * 3 / 4 = 191.25, which rounds to 0xBF.
    EXPECT_EQ(s.At(5, 5), 0xBFBFBFu);
}

} // namespace
} // namespace platform::host
