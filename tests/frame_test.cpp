// The picture on the real screen: what a frame converts again and sends on.
#include "platform/display.h"
#include "platform/host/frame.h"
#include "platform/host/placement.h"
#include "platform/rect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>

namespace platform::host {

namespace {

// A display with a known palette, and a frame over it on a real screen.
struct Scene {
    // The display gets the size of the desktop that Place is to show: the chosen one, or the one
    // Place picks. Display and frame must agree on it, hence the same arguments in each call. The
    // buffer starts as 0xEE bytes, neither black nor white, so a pixel that Update leaves out is
    // noticed. Members are initialised in the order they are declared, and the buffer's size needs
    // pitch first.
    explicit Scene(Extent screen, std::optional<Extent> chosen = {})
        : display(chosen ? chosen->width : Place(screen, nullptr, Scale::Integer).desktop.width,
                  chosen ? chosen->height : Place(screen, nullptr, Scale::Integer).desktop.height),
          frame(screen, Place(screen, chosen ? &*chosen : nullptr, Scale::Integer), PixelLayout{}),
          pitch(screen.width * 4), pixels(size_t(pitch) * size_t(screen.height), 0xEE)
    {
    }
    // Converts into the same buffer each time, so pixels outside the returned rectangles keep what
    // earlier frames put there.
    std::vector<ScreenRect> Update() { return frame.Update(display, pixels.data(), pitch); }
    // Takes real screen coordinates, not desktop ones. With the default PixelLayout the value
    // reads as 0xRRGGBB.
    uint32_t At(int x, int y) const
    {
        // Copied out, since the buffer holds bytes and a pixel is four of them.
        uint32_t v;
        std::memcpy(&v, &pixels[size_t(y) * size_t(pitch) + size_t(x) * 4], 4);
        return v;
    }
    Display display;
    Frame frame;
    int pitch;
    std::vector<uint8_t> pixels;
};

// 640 x 480 fits twice into 1920 x 1080 as 1280 x 960, which leaves 320 columns and 60 rows on
// either side. Desktop pixel (0, 0) therefore covers real columns 320 and 321 in rows 60 and 61.
TEST(Frame, FirstFrameIsWholeAndBlackAround)
{
    const Extent chosen{640, 480};
    Scene s({1920, 1080}, chosen);
    s.display.Row(0)[0] = 255; // white, a static colour
    const std::vector<ScreenRect> changed = s.Update();
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], (ScreenRect{0, 0, 1920, 1080}));
    EXPECT_EQ(s.At(0, 0), 0u) << "the border is black";
    EXPECT_EQ(s.At(320, 60), 0xFFFFFFu) << "a crisp 2 x 2 block";
    EXPECT_EQ(s.At(321, 61), 0xFFFFFFu);
    EXPECT_EQ(s.At(322, 60), 0u);
    EXPECT_TRUE(s.Update().empty()) << "nothing changed, nothing to present";
}

// Touch only says where to look; the rectangles that come back are cut down to the pixels that
// really differ from the last frame.
TEST(Frame, OnlyWhatChangedIsConverted)
{
    Scene s({1280, 960}); // 640 x 480 at x2
    s.Update();
    // Written over a wide area, but changed in two pixels only.
    s.display.Row(100)[10] = 255;
    // With (10, 100) this spans columns 10 to 13 and rows 100 to 102, 4 x 3 desktop pixels.
    // Doubled, that is the 8 x 6 rectangle at (20, 200) expected below.
    s.display.Row(102)[13] = 249;
    s.frame.Touch(RECT{0, 90, 640, 110});
    const std::vector<ScreenRect> changed = s.Update();
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], (ScreenRect{20, 200, 8, 6}));
    EXPECT_EQ(s.At(20, 200), 0xFFFFFFu);
    const PALETTEENTRY c = s.display.SystemPalette()[249];
    // Real pixel (27, 205) is the bottom right corner of that rectangle and belongs to desktop
    // pixel (13, 102), the one set to slot 249.
    EXPECT_EQ(s.At(27, 205), uint32_t(c.peRed) << 16 | uint32_t(c.peGreen) << 8 | c.peBlue);
    // Written again with what it held: nothing to convert.
    s.frame.Touch(RECT{0, 0, 640, 480});
    // The pixels are compared with what the frame last converted, so even a touch of the whole
    // desktop gives no rectangle here.
    EXPECT_TRUE(s.Update().empty());
    // Two rectangles apart stay apart.
    s.display.Row(0)[0] = 255;
    s.display.Row(479)[639] = 255;
    s.frame.Touch(RECT{0, 0, 1, 1});
    s.frame.Touch(RECT{639, 479, 640, 480});
    // One rectangle round both corners would be the whole screen. Desktop pixel (639, 479) doubles
    // to (1278, 958).
    EXPECT_EQ(s.Update(), (std::vector<ScreenRect>{{0, 0, 2, 2}, {1278, 958, 2, 2}}));
}

// A display pixel holds a slot number, so a new colour alters the picture without any write or
// Touch. The frame has to notice the palette change itself and find the pixels that show the slot.
TEST(Frame, PaletteChangeConvertsOnlyThePixelsOfTheSlotsThatChanged)
{
    Scene s({1280, 960}); // x2
    const int red = s.display.TakeSlot(PALETTEENTRY{255, 0, 0, 0}, SlotUse::Reserved);
    // Taken but never drawn with, for the case further down where a colour changes and no pixel
    // shows it.
    const int unused = s.display.TakeSlot(PALETTEENTRY{0, 0, 255, 0}, SlotUse::Reserved);
    s.display.Row(5)[5] = uint8_t(red);
    s.display.Row(7)[9] = uint8_t(red);
    s.Update();
    EXPECT_EQ(s.At(10, 10), 0xFF0000u);
    EXPECT_FALSE(s.frame.Pending(s.display));
    s.display.SetSlotColour(red, PALETTEENTRY{0, 255, 0, 0});
    EXPECT_TRUE(s.frame.Pending(s.display)) << "a colour changed, nothing written: a frame to present";
    // The red pixels (5, 5) and (9, 7) span 5 x 3 desktop pixels, doubled to 10 x 6 from (10, 10).
    EXPECT_EQ(s.Update(), (std::vector<ScreenRect>{{10, 10, 10, 6}}));
    EXPECT_FALSE(s.frame.Pending(s.display));
    EXPECT_EQ(s.At(10, 10), 0x00FF00u) << "the pixel takes its slot's new colour";
    EXPECT_EQ(s.At(19, 15), 0x00FF00u);
    // A slot that no pixel shows, and a slot set to the colour it had:
    // nothing is converted, not a pixel written.
    std::fill(s.pixels.begin(), s.pixels.end(), uint8_t(0xEE));
    s.display.SetSlotColour(unused, PALETTEENTRY{9, 9, 9, 0});
    EXPECT_TRUE(s.Update().empty());
    s.display.SetSlotColour(red, PALETTEENTRY{0, 255, 0, 0});
    EXPECT_TRUE(s.Update().empty());
    // An empty list alone would not show that no work was done: the buffer refilled with 0xEE
    // proves that Update wrote nothing into it.
    EXPECT_TRUE(std::all_of(s.pixels.begin(), s.pixels.end(), [](uint8_t b) { return b == 0xEE; }));
}

// The display is scrolled and the area merely touched, so the frame must find the changes by
// comparing pixels.
TEST(Frame, ChangesFarApartAreSentApart)
{
    Scene s({1920, 1080}); // 960 x 540 at x2
    // Two lines of text, the rows between them black, moved up by one row.
    for (int top : {100, 300})
        for (int y = top; y < top + 20; ++y)
            for (int x = 200; x < 760; ++x)
                s.display.Row(y)[x] = (x + y) % 3 ? 0 : 255;
    s.Update();
    s.display.Scroll(RECT{0, 0, 960, 540}, 0, -1);
    s.frame.Touch(RECT{0, 0, 960, 540});
    // Each block's rows 100 to 119 now lie one higher and row 119 has gone black, so rows 99 to
    // 119 differ: 21 rows, doubled to 42 from real row 198. The unchanged black rows between the
    // blocks must not be sent.
    EXPECT_EQ(s.Update(), (std::vector<ScreenRect>{{400, 198, 1120, 42}, {400, 598, 1120, 42}}));
}

// At half size each real pixel is the mean of 2 x 2 desktop pixels, rounded to nearest: one white
// of four gives (255 + 2) / 4 = 64 = 0x40, three give (765 + 2) / 4 = 191 = 0xBF.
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
    EXPECT_EQ(s.At(0, 0), 0x404040u);
    EXPECT_EQ(s.At(5, 5), 0xFFFFFFu);
    EXPECT_EQ(s.At(6, 6), 0u);
    // A change of one pixel redoes the real pixel that covers it.
    s.display.Row(11)[11] = 0;
    s.frame.Touch(RECT{11, 11, 12, 12});
    // Desktop pixel (11, 11) lies under real pixel (5, 5), which also covers (10, 10). All four
    // must be read again though only one was touched.
    EXPECT_EQ(s.Update(), (std::vector<ScreenRect>{{5, 5, 1, 1}}));
    EXPECT_EQ(s.At(5, 5), 0xBFBFBFu);
}

// Every real pixel as a plain conversion of the whole display shows it:
// black around the view; inside, the emulated pixel under it, or the mean
// of those it covers when the desktop is shown smaller.
std::vector<uint32_t> Converted(const Display& display, Extent screen, const Placement& p)
{
    // The zeros stay as the black border; the loops below fill in only the view.
    std::vector<uint32_t> out(size_t(screen.width) * size_t(screen.height), 0);
    const ScreenRect& v = p.view;
    const Extent& d = p.desktop;
    const auto& palette = display.SystemPalette();
    for (int y = v.y; y < v.y + v.height; ++y)
        for (int x = v.x; x < v.x + v.width; ++x) {
            unsigned sum[3] = {}, n = 0;
            if (p.Shrunk()) {
                // Maps a real offset to a desktop one, rounding down; long long keeps the product
                // from overflowing. With 640 columns shown in 400, real columns 1 and 2 start at 1
                // and 3, so column 1 averages desktop columns 1 and 2.
                const auto from = [](int real, int shown, int size) { return int((long long)real * size / shown); };
                const int top = from(y - v.y, v.height, d.height), left = from(x - v.x, v.width, d.width);
                // The area ends where the next real pixel's begins, so the areas leave no gap. The
                // lower bound of one row, and of one column below, keeps n from being 0 in the
                // division.
                const int bottom = std::max(top + 1, from(y - v.y + 1, v.height, d.height));
                const int right = std::max(left + 1, from(x - v.x + 1, v.width, d.width));
                for (int ey = top; ey < bottom; ++ey)
                    for (int ex = left; ex < right; ++ex, ++n) {
                        const PALETTEENTRY& c = palette[display.Row(ey)[ex]];
                        sum[0] += c.peRed;
                        sum[1] += c.peGreen;
                        sum[2] += c.peBlue;
                    }
            } else {
                int ex, ey;
                // Unshrunk, a real pixel shows a single desktop pixel, which ToDesktop puts into
                // ex and ey.
                ToDesktop(p, x, y, ex, ey);
                const PALETTEENTRY& c = palette[display.Row(ey)[ex]];
                // With n = 1 the rounding below adds nothing and the colour passes through
                // unchanged.
                sum[0] = c.peRed, sum[1] = c.peGreen, sum[2] = c.peBlue, n = 1;
            }
            // Adding n / 2 before dividing rounds to the nearest value. Red goes into the high
            // byte of the three, matching the default PixelLayout that the frames here are given.
            out[size_t(y) * size_t(screen.width) + size_t(x)] =
                (sum[0] + n / 2) / n << 16 | (sum[1] + n / 2) / n << 8 | (sum[2] + n / 2) / n;
        }
    return out;
}

// A screen and the way a desktop is placed on it; an empty `chosen` reaches Place as a null
// pointer.
struct FrameScene {
    const char* name;
    Extent screen;
    std::optional<Extent> chosen;
    Scale scale;
    size_t steps = SIZE_MAX; // how many of the steps to take
};

// A scene of the table: the display, its frame, and the screen as the
// window system holds it, which receives only the rectangles Update returns.
struct Shown {
    // Placement is worked out once and sizes both display and frame. Both pictures start as
    // 0xEEEEEEEE, a value Converted never gives, so a pixel that is not delivered fails the
    // comparison.
    explicit Shown(const FrameScene& scene)
        : screen(scene.screen), placement(Place(scene.screen, scene.chosen ? &*scene.chosen : nullptr, scene.scale)),
          display(placement.desktop.width, placement.desktop.height), frame(screen, placement, PixelLayout{}),
          pixels(size_t(screen.width) * size_t(screen.height), 0xEEEEEEEE), sent(pixels)
    {
        // These become slots[0] to slots[2], which the steps recolour by index. Keep them ahead of
        // the static slots added next.
        for (const PALETTEENTRY c :
             {PALETTEENTRY{200, 30, 30, 0}, PALETTEENTRY{30, 200, 30, 0}, PALETTEENTRY{30, 30, 200, 0}})
            slots.push_back(uint8_t(display.TakeSlot(c, SlotUse::Reserved)));
        slots.push_back(255);
        slots.push_back(0);
    }
    // Random pixels of the slots in `r`, which is touched.
    void Write(const RECT& r)
    {
        // The writes are cut to the desktop, while Touch below gets the rectangle as it came.
        for (int y = std::max(0, r.top); y < std::min(r.bottom, placement.desktop.height); ++y)
            for (int x = std::max(0, r.left); x < std::min(r.right, placement.desktop.width); ++x)
                display.Row(y)[x] = slots[random() % slots.size()];
        frame.Touch(r);
    }
    // A scroll of the display, followed by the frame.
    void Scroll(const RECT& area, int dx, int dy)
    {
        // The frame hears of a scroll only when the display reports one, and after it, so both go
        // through the same moves in the same order.
        if (display.Scroll(area, dx, dy))
            frame.Scroll(area, dx, dy);
    }
    // With `moves`, the window system itself moves what scrolled, as a copy
    // on the screen does (every pixel read before any is written), but only
    // the pixels the move says it changes; `asOne`, by one copy of them all
    // where the moves make one, the rest taken from the screen as the moves
    // one by one leave it. With `fills`, the window system fills a first
    // frame's ground itself, and only the rectangles returned are taken
    // from the frame's pixels.
    void Send(bool moves = false, bool asOne = false, bool fills = false)
    {
        // The update has three parts, applied in this order: ground fills, moves of what is
        // already on the screen, then rectangles copied from the frame's pixels. A null pointer
        // for moves or fills leaves that work to the frame.
        std::vector<Moved> moved;
        std::vector<Filled> ground;
        const std::vector<ScreenRect> changed =
            frame.Update(display, reinterpret_cast<uint8_t*>(pixels.data()), screen.width * 4, moves ? &moved : nullptr,
                         fills ? &ground : nullptr);
        // Fills come first, as the ground on which the returned rectangles are later laid.
        for (const Filled& f : ground)
            for (int y = f.area.y; y < f.area.y + f.area.height; ++y)
                std::fill_n(&sent[size_t(y) * size_t(screen.width) + size_t(f.area.x)], f.area.width, f.colour);
        // Kept from before the moves: a single combined copy has to read the screen as it was
        // then.
        const std::vector<uint32_t> start = sent;
        for (const Moved& m : moved) {
            const ScreenRect& t = m.to;
            // `to` is the target and the source lies at `to` minus (dx, dy). Both must lie on the
            // screen, or the copies below would read or write outside the buffer.
            ASSERT_TRUE(t.x - m.dx >= 0 && t.y - m.dy >= 0 && t.x - m.dx + t.width <= screen.width &&
                        t.y - m.dy + t.height <= screen.height && t.x >= 0 && t.y >= 0 &&
                        t.x + t.width <= screen.width && t.y + t.height <= screen.height);
            // Source and target overlap in a short scroll, so each move reads from a copy. The
            // copy is taken anew for each move, because a later one builds on the result of the
            // earlier.
            const std::vector<uint32_t> before = sent;
            for (const ScreenRect& c : m.changed) {
                ASSERT_TRUE(c.x >= t.x && c.y >= t.y && c.x + c.width <= t.x + t.width &&
                            c.y + c.height <= t.y + t.height);
                for (int y = c.y; y < c.y + c.height; ++y)
                    std::copy_n(&before[size_t(y - m.dy) * size_t(screen.width) + size_t(c.x - m.dx)], c.width,
                                &sent[size_t(y) * size_t(screen.width) + size_t(c.x)]);
            }
        }
        // When the moves cannot be made one, `sent` keeps the result of doing them singly.
        // Otherwise it is rebuilt from the starting screen, and the caller's comparison shows
        // whether the combined move was right.
        if (const std::optional<OneMove> one = asOne ? AsOneMove(moved) : std::nullopt) {
            std::vector<uint32_t> copied = start;
            const RECT kept = RectAt(one->kept.x, one->kept.y, one->kept.width, one->kept.height);
            // Fills `r` of the new picture from `from`, reading at `r` less the offset. An offset
            // of 0, 0 takes the pixels from the same place.
            auto take = [&](const std::vector<uint32_t>& from, const RECT& r, int dx, int dy) {
                for (int y = r.top; y < r.bottom; ++y)
                    std::copy_n(&from[size_t(y - dy) * size_t(screen.width) + size_t(r.left - dx)], r.right - r.left,
                                &copied[size_t(y) * size_t(screen.width) + size_t(r.left)]);
            };
            for (const Moved& m : moved)
                for (const ScreenRect& c : m.changed) {
                    // A changed rectangle may lie partly in `kept`. The part inside comes from the
                    // starting screen by the combined offset; the pieces outside come from the
                    // screen the single moves left.
                    const RECT r = RectAt(c.x, c.y, c.width, c.height);
                    const RECT inside = Intersect(r, kept);
                    if (!IsEmpty(inside))
                        take(start, inside, one->dx, one->dy);
                    for (const RECT& o : Outside(r, kept))
                        take(sent, o, 0, 0);
                }
            // Replaced only now, since the pieces outside `kept` were still being read from it.
            sent = copied;
        }
        // Last, because these pixels are already in their final state: copied before the moves,
        // they would be shifted or overwritten. An empty rectangle counts as a failure too.
        for (const ScreenRect& v : changed) {
            ASSERT_TRUE(v.x >= 0 && v.y >= 0 && v.width > 0 && v.height > 0 && v.x + v.width <= screen.width &&
                        v.y + v.height <= screen.height);
            for (int y = v.y; y < v.y + v.height; ++y)
                std::copy_n(&pixels[size_t(y) * size_t(screen.width) + size_t(v.x)], v.width,
                            &sent[size_t(y) * size_t(screen.width) + size_t(v.x)]);
        }
    }
    // Desktop pixels, the units in which the steps write, touch and scroll; the real screen's size
    // is in `screen`.
    int Width() const { return placement.desktop.width; }
    int Height() const { return placement.desktop.height; }

    // The constructor relies on this order: placement is made from screen, display and frame from
    // placement, and sent is a copy of pixels.
    Extent screen;
    Placement placement;
    Display display;
    Frame frame;
    // `pixels` is the picture the frame keeps up to date; `sent` is what has reached the window
    // system. A change the frame converts but does not report leaves the two different.
    std::vector<uint32_t> pixels, sent;
    std::vector<uint8_t> slots;
    // The fixed seed makes every run draw the same pixels, so a failing step can be repeated.
    std::mt19937 random{16};
};

// `act` changes the display and, where the step calls for it, tells the frame; the test then sends
// one frame.
struct FrameStep {
    const char* name;
    std::function<void(Shown&)> act;
};

// Each step is checked against Converted, which knows nothing of touches, scrolls or earlier
// frames. Whatever the frame skips, moves or fills, the screen must come out the same as from
// converting everything.
TEST(Frame, WhatIsSentEqualsAConversionOfTheWholeDisplay)
{
    const FrameScene scenes[] = {
        {"x1", {640, 480}, {}, Scale::Integer},
        {"x2", {1280, 960}, {}, Scale::Integer},
        {"x3, odd sizes, black around", {1930, 1446}, {}, Scale::Integer},
        {"x5: blocks of any width (a large screen, so two steps)", {3200, 2400}, {}, Scale::Integer, 2},
        {"fit, not a whole factor", {1000, 700}, Extent{640, 480}, Scale::Fit},
        {"shrunk: a preview", {152, 112}, {}, Scale::Integer},
        {"shrunk, not by half", {500, 300}, {}, Scale::Integer},
    };
    // The steps run in this order on one desktop and build on each other: several scroll an area
    // or recolour a slot that an earlier step drew. Moving or removing one can empty a later one
    // of its meaning.
    const FrameStep steps[] = {
        {"first frame of a drawn desktop",
         [](Shown& s) {
             s.Write(RECT{10, 10, 200, 90});
             s.Write(RECT{s.Width() - 33, s.Height() - 17, s.Width(), s.Height()});
         }},
        {"a glide step: two small writes",
         [](Shown& s) {
             // Seven columns lie between the two writes, 324 to 330.
             s.Write(RECT{300, 200, 324, 240});
             s.Write(RECT{331, 200, 355, 240});
         }},
        {"a pixel at each end of a row, a word apart and less",
         [](Shown& s) {
             // Columns 0 and 7 share the first eight bytes of the row and 8 begins the next eight,
             // so changes fall on both sides of that boundary as well as at the row's ends.
             for (const int x : {0, 7, 8, 9, s.Width() - 9, s.Width() - 1})
                 s.display.Row(300)[x] = 2;
             s.frame.Touch(RECT{0, 300, s.Width(), 301});
         }},
        {"touched wide, changed in one pixel",
         [](Shown& s) {
             // This changes the pixel whatever it held: 255 is odd, so no value equals 255 less
             // itself.
             s.display.Row(150)[151] = 255 - s.display.Row(150)[151];
             s.frame.Touch(RECT{0, 100, s.Width(), 200});
         }},
        {"touched, nothing changed",
         [](Shown& s) {
             s.frame.Touch(RECT{0, 0, s.Width(), s.Height()});
         }},
        {"the desktop scrolled up one row",
         [](Shown& s) {
             const RECT all{0, 0, s.Width(), s.Height()};
             // Called on the display itself, not through Shown::Scroll, so the frame gets only the
             // touch and has to find the scroll's changes by comparison.
             s.display.Scroll(all, 0, -1);
             s.frame.Touch(all);
         }},
        {"an area scrolled down and left",
         [](Shown& s) {
             const RECT area{5, 0, 250, 230};
             s.display.Scroll(area, -5, 3);
             s.frame.Touch(area);
         }},
        {"the desktop scrolled up one row, followed",
         [](Shown& s) {
             s.Scroll(RECT{0, 0, s.Width(), s.Height()}, 0, -1);
         }},
        {"writes, scrolls up and down and writes again in one frame",
         [](Shown& s) {
             // The first three scrolls add up to 0 rows but do not undo each other: rows pushed
             // over the top are lost, and the two rows written at the bottom are pushed off by the
             // scroll of 3 down. Adding up the distances is therefore not enough.
             const RECT all{0, 0, s.Width(), s.Height()};
             s.Write(RECT{40, 100, 90, 130});
             s.Scroll(all, 0, -1);
             s.Scroll(all, 0, -2);
             s.Write(RECT{0, s.Height() - 2, s.Width(), s.Height()});
             s.Scroll(all, 0, 3);
             s.Write(RECT{200, 0, 260, 9});
             s.Scroll(all, 0, -1);
         }},
        {"an area scrolled down and left, followed",
         [](Shown& s) {
             s.Write(RECT{20, 20, 40, 40});
             s.Scroll(RECT{5, 0, 250, 230}, -5, 3);
         }},
        {"the desktop scrolled up one row four times, followed",
         [](Shown& s) {
             for (int i = 0; i < 4; ++i)
                 s.Scroll(RECT{0, 0, s.Width(), s.Height()}, 0, -1);
         }},
        {"an area written to its edges",
         [](Shown& s) {
             // Covers exactly the area the next steps scroll, so that coloured pixels reach its
             // edges and a pixel wrongly carried across one shows.
             s.Write(RECT{30, 40, 330, 200});
         }},
        {"that area scrolled left twice and up, followed",
         [](Shown& s) {
             // Together 3 columns left and 4 rows up, in three scrolls of different directions.
             const RECT area{30, 40, 330, 200};
             s.Scroll(area, -2, 0);
             s.Scroll(area, -1, -3);
             s.Scroll(area, 0, -1);
         }},
        {"it scrolled up two rows and down one, followed",
         [](Shown& s) {
             const RECT area{30, 40, 330, 200};
             // One row up on balance, yet the two rows pushed over the top do not return with the
             // scroll down.
             s.Scroll(area, 0, -2);
             s.Scroll(area, 0, 1);
         }},
        {"two areas scrolled up in one frame, followed",
         [](Shown& s) {
             // The areas overlap in columns 100 to 329 and rows 60 to 199, where pixels move by
             // both distances; elsewhere they move by one or the other.
             s.Scroll(RECT{30, 40, 330, 200}, 0, -1);
             s.Scroll(RECT{100, 60, 400, 220}, 0, -2);
         }},
        {"scrolled by more than half the area",
         [](Shown& s) {
             // Of the area's 100 rows only 30 stay in view after moving 70, so more is uncovered
             // than moved.
             s.Scroll(RECT{0, 50, s.Width(), 150}, 0, -70);
         }},
        {"twenty scattered writes",
         [](Shown& s) {
             for (int i = 0; i < 20; ++i)
                 s.Write(RECT{i * 31, i * 23, i * 31 + 4, i * 23 + 3});
         }},
        {"a slot's colour changed",
         [](Shown& s) {
             // No Touch goes with it: the change of colour alone must bring every pixel of this
             // slot up to date.
             s.display.SetSlotColour(s.slots[0], PALETTEENTRY{1, 2, 250, 0});
         }},
        {"a write and another slot's colour in one frame",
         [](Shown& s) {
             s.Write(RECT{400, 50, 420, 70});
             s.display.SetSlotColour(s.slots[1], PALETTEENTRY{90, 90, 0, 0});
         }},
        {"a slot that no pixel shows",
         [](Shown& s) {
             // Clearing the slot from the whole desktop also sets up the next two steps, in which
             // a single pixel has it.
             for (int y = 0; y < s.Height(); ++y)
                 std::replace(s.display.Row(y), s.display.Row(y) + s.Width(), s.slots[2], uint8_t(0));
             s.frame.Touch(RECT{0, 0, s.Width(), s.Height()});
             s.display.SetSlotColour(s.slots[2], PALETTEENTRY{250, 250, 0, 0});
         }},
        {"pixels given a slot whose colour then changes",
         [](Shown& s) {
             // The pixel's slot and that slot's colour change before one Update, which must show
             // the new colour and not the one the slot had when the pixel was written.
             s.display.Row(460)[600] = s.slots[2];
             s.frame.Touch(RECT{600, 460, 601, 461});
             s.display.SetSlotColour(s.slots[2], PALETTEENTRY{0, 250, 250, 0});
         }},
        {"a lone pixel's slot changed colour",
         [](Shown& s) {
             s.display.SetSlotColour(s.slots[2], PALETTEENTRY{120, 0, 250, 0});
         }},
        {"a row all of one slot",
         [](Shown& s) {
             std::fill_n(s.display.Row(s.Height() / 2), s.Width(), s.slots[1]);
             s.frame.Touch(RECT{0, s.Height() / 2, s.Width(), s.Height() / 2 + 1});
         }},
        {"that slot's colour changed",
         [](Shown& s) {
             s.display.SetSlotColour(s.slots[1], PALETTEENTRY{7, 77, 177, 0});
         }},
        {"a touch that reaches past every edge",
         [](Shown& s) {
             // Opposite corners, so the part of the touch left after cutting it to the desktop
             // must still take in the first and the last pixel.
             s.display.Row(0)[0] = s.slots[0];
             s.display.Row(s.Height() - 1)[s.Width() - 1] = s.slots[0];
             s.frame.Touch(RECT{-8, -8, s.Width() + 8, s.Height() + 8});
         }},
        {"drawn again whole", [](Shown& s) { s.frame.TouchAll(); }},
    };
    // Each mode adds to the one before: 0 passes no list of moves, 1 applies the moves singly, 2
    // as one where possible, and 3 also takes the ground fills.
    for (const int moves : {0, 1, 2, 3})
        for (const FrameScene& scene : scenes) {
            SCOPED_TRACE(scene.name);
            SCOPED_TRACE(moves == 0   ? "scrolls moved by the frame"
                         : moves == 1 ? "scrolls moved by the window system"
                         : moves == 2 ? "scrolls moved by the window system, a frame's as one"
                                      : "as one, and the ground of a first frame filled by the window system");
            // A new screen for each scene and mode, with the same seed, so all modes go through
            // the same drawing.
            Shown s(scene);
            for (size_t i = 0; i < std::min(scene.steps, std::size(steps)); ++i) {
                const FrameStep& step = steps[i];
                SCOPED_TRACE(step.name);
                step.act(s);
                s.Send(moves > 0, moves >= 2, moves == 3);
                // Stops the test at the first difference, since the later steps would only carry
                // it along.
                ASSERT_EQ(s.sent, Converted(s.display, s.screen, s.placement));
            }
        }
}

// A scroll of the whole desktop moves only the pixels it changes and
// converts only what it uncovers: a desktop of black with one block drawn.
TEST(Frame, AScrollMovesOnlyWhatItChangesAndConvertsWhatItUncovers)
{
    const FrameScene scene{"x2", {1280, 960}, {}, Scale::Integer};
    Shown s(scene);
    // Gets the first frame, which covers the whole screen, out of the way, so that later ones
    // report only changes.
    s.Send(true);
    s.Write(RECT{100, 200, 300, 240});
    // It needs a colour other than black to be a change at all, and it takes that from the fixed
    // seed. Other seeds or slots can alter the moves counted below.
    s.Write(RECT{500, 400, 501, 401}); // a band of its own
    s.Send(true);
    const RECT all{0, 0, s.Width(), s.Height()};
    s.Scroll(all, 0, -1);
    s.Scroll(all, 0, -1);
    std::vector<Moved> moved;
    // Calls Update itself, not Send, to look at the moves and rectangles as they are returned.
    const std::vector<ScreenRect> changed =
        s.frame.Update(s.display, reinterpret_cast<uint8_t*>(s.pixels.data()), s.screen.width * 4, &moved);
    // Two scrolls of two bands each, the block and the lone pixel. The count must hold before the
    // indexing and erasing below.
    ASSERT_EQ(moved.size(), 4u);
    // The first scroll's move of the lone pixel: row 399 takes it and row 400 goes black, two
    // desktop rows and so four real ones.
    EXPECT_EQ(moved[1].to, (ScreenRect{1000, 2 * 399, 2, 2 * 2}));
    // Drops the lone pixel's moves, to leave the block's. After this erase the second scroll's
    // one, at index 3 before, is at index 2.
    moved.erase(moved.begin() + 1);
    moved.erase(moved.begin() + 2);
    // Rows 199..239 take what lay below them, 198..238 the next time, in
    // the block's columns; in real pixels, twice as many.
    EXPECT_EQ(moved[0].to, (ScreenRect{200, 2 * 199, 400, 2 * 41}));
    EXPECT_EQ(moved[1].to, (ScreenRect{200, 2 * 198, 400, 2 * 41}));
    // One desktop row up is two real rows at x2; each scroll keeps its own distance, not the sum
    // of both.
    EXPECT_EQ(moved[0].dy, -2);
    EXPECT_TRUE(changed.empty()); // what the scroll uncovered, the last row, stayed black
}

} // namespace
} // namespace platform::host
