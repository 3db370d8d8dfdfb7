#include "platform/testing.h"
#include "tests/names.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

enum class Format { Colour, Mono };

// A pixel is a palette index when its format is Colour and a bit, 0 or 1, when it is Mono. Between
// two colour bitmaps the raster operation works on the indices themselves: 0x5A and 0x33 give 0x12
// under SRCAND and 0x7B under SRCPAINT.
struct BlitCase {
    const char* name;
    Format src;
    Format dst;
    DWORD rop;
    uint8_t srcPixel;
    uint8_t dstPixel;
    // Decides the result when colour goes to mono: a source pixel of this colour becomes 1, any
    // other 0. Index 0x5A against black therefore gives 0.
    COLORREF srcBk; // background colour of the source DC
    // Both matter when mono goes to colour: a 1 bit turns into dstBk and a 0 bit into dstText
    // before the raster operation is applied. A 0 bit with red text becomes index 249, and 0x10 |
    // 249 is again 249.
    COLORREF dstBk; // background and text colour of the destination DC
    COLORREF dstText;
    uint8_t expected;
};

// One pixel through BitBlt, for every pairing of formats and operations.
const BlitCase kBlitCases[] = {
    {"colour copy", Format::Colour, Format::Colour, SRCCOPY, 0x5A, 0x33, RGB(255, 255, 255), RGB(255, 255, 255), 0,
     0x5A},
    {"colour and", Format::Colour, Format::Colour, SRCAND, 0x5A, 0x33, RGB(255, 255, 255), RGB(255, 255, 255), 0, 0x12},
    {"colour or", Format::Colour, Format::Colour, SRCPAINT, 0x5A, 0x33, RGB(255, 255, 255), RGB(255, 255, 255), 0,
     0x7B},
    {"colour to mono, background pixel", Format::Colour, Format::Mono, SRCCOPY, 0, 0, RGB(0, 0, 0), RGB(255, 255, 255),
     0, 1},
    {"colour to mono, other pixel", Format::Colour, Format::Mono, SRCCOPY, 0x5A, 1, RGB(0, 0, 0), RGB(255, 255, 255), 0,
     0},
    {"colour to mono, white background", Format::Colour, Format::Mono, SRCCOPY, 255, 0, RGB(255, 255, 255),
     RGB(255, 255, 255), 0, 1},
    {"colour to mono and", Format::Colour, Format::Mono, SRCAND, 0x5A, 1, RGB(0, 0, 0), RGB(255, 255, 255), 0, 0},
    {"colour to mono or", Format::Colour, Format::Mono, SRCPAINT, 0, 0, RGB(0, 0, 0), RGB(255, 255, 255), 0, 1},
    {"mono 1 to colour is background", Format::Mono, Format::Colour, SRCCOPY, 1, 0x33, 0, RGB(255, 255, 255),
     RGB(0, 0, 0), 255},
    {"mono 0 to colour is text", Format::Mono, Format::Colour, SRCCOPY, 0, 0x33, 0, RGB(255, 255, 255), RGB(0, 0, 0),
     0},
    {"mono 1 and keeps colour", Format::Mono, Format::Colour, SRCAND, 1, 0x33, 0, RGB(255, 255, 255), RGB(0, 0, 0),
     0x33},
    {"mono 0 and clears colour", Format::Mono, Format::Colour, SRCAND, 0, 0x33, 0, RGB(255, 255, 255), RGB(0, 0, 0), 0},
    {"mono 1 or with red text", Format::Mono, Format::Colour, SRCPAINT, 0, 0x10, 0, RGB(255, 255, 255), RGB(255, 0, 0),
     0x10 | 249},
    {"mono copy", Format::Mono, Format::Mono, SRCCOPY, 1, 0, 0, RGB(255, 255, 255), 0, 1},
    {"mono and", Format::Mono, Format::Mono, SRCAND, 0, 1, 0, RGB(255, 255, 255), 0, 0},
    {"mono or", Format::Mono, Format::Mono, SRCPAINT, 1, 0, 0, RGB(255, 255, 255), 0, 1},
};

// googletest finds this overload through the namespace of BlitCase and prints the name for a
// failing case instead of a dump of the struct's bytes.
void PrintTo(const BlitCase& c, std::ostream* os) { *os << c.name; }

class BlitTest : public ::testing::TestWithParam<BlitCase> {};

// Returns a 1x1 bitmap holding the given pixel; the caller must delete it.
HBITMAP MakeBitmap(HDC screen, Format f, uint8_t pixel)
{
    // A new memory DC holds a monochrome bitmap, so a bitmap made compatible with it is
    // monochrome, while the screen DC gives 8 bits per pixel. The DC can go at once because the
    // new bitmap is never selected into it.
    HDC fresh = CreateCompatibleDC(screen);
    HBITMAP hbm = CreateCompatibleBitmap(f == Format::Colour ? screen : fresh, 1, 1);
    DeleteDC(fresh);
    WritePixels(hbm, {pixel});
    return hbm;
}

TEST_P(BlitTest, OnePixel)
{
    const BlitCase& c = GetParam();
    TestScreen screen(4, 4);
    HDC src = CreateCompatibleDC(screen.hdc);
    HDC dst = CreateCompatibleDC(screen.hdc);
    HBITMAP hbmSrc = MakeBitmap(screen.hdc, c.src, c.srcPixel);
    HBITMAP hbmDst = MakeBitmap(screen.hdc, c.dst, c.dstPixel);
    HGDIOBJ oldSrc = SelectObject(src, hbmSrc);
    HGDIOBJ oldDst = SelectObject(dst, hbmDst);
    SetBkColor(src, c.srcBk);
    SetBkColor(dst, c.dstBk);
    SetTextColor(dst, c.dstText);

    EXPECT_TRUE(BitBlt(dst, 0, 0, 1, 1, src, 0, 0, c.rop));

    // The bitmaps must leave their DCs first, since DeleteObject refuses a bitmap that is still
    // selected.
    SelectObject(src, oldSrc);
    SelectObject(dst, oldDst);
    EXPECT_EQ(ReadPixels(hbmDst)[0], c.expected);
    DeleteObject(hbmSrc);
    DeleteObject(hbmDst);
    DeleteDC(src);
    DeleteDC(dst);
    // The TestScreen is still in scope here, so its DC accounts for the one remaining object.
    EXPECT_EQ(platform::LiveGdiObjects(), 1u) << "only the screen DC";
}

INSTANTIATE_TEST_SUITE_P(Rules, BlitTest, ::testing::ValuesIn(kBlitCases), NameOfCase());

// Where a block goes: between bitmaps from one column to another (row by
// row), between whole bitmaps (their rows as one run), onto the screen, or
// from it.
enum class Place { Columns, Whole, ToScreen, FromScreen };

constexpr int kBlockRows = 3;
uint8_t ColourAt(int x, int y, int seed)
{
    return uint8_t((x + y * 5 + seed) % 4 == 0 ? 0 : 1 + (x * 7 + y * 13 + seed) % 250);
}
uint8_t MonoAt(int x, int y, int seed) { return uint8_t((x * 3 + y + seed) % 5 < 2 ? 1 : 0); }

// A bitmap of three rows, its pixels from a pattern, selected in a new DC.
struct BlockSide {
    HDC dc;
    HBITMAP hbm;
    HGDIOBJ old;
    BlockSide(HDC screen, Format f, int w, int seed)
        : dc(CreateCompatibleDC(screen)), hbm(CreateCompatibleBitmap(f == Format::Colour ? screen : dc, w, kBlockRows))
    {
        std::vector<uint8_t> v;
        for (int y = 0; y < kBlockRows; ++y)
            for (int x = 0; x < w; ++x)
                v.push_back(f == Format::Colour ? ColourAt(x, y, seed) : MonoAt(x, y, seed));
        WritePixels(hbm, v);
        old = SelectObject(dc, hbm);
        SetBkColor(dc, RGB(0, 0, 0));
        SetTextColor(dc, RGB(255, 0, 0));
    }
    ~BlockSide()
    {
        SelectObject(dc, old);
        DeleteObject(hbm);
        DeleteDC(dc);
    }
};

// One block through BitBlt, each of its pixels and those beside it checked.
void CheckBlock(TestScreen& screen, int w, Place place, Format sf, Format df, DWORD rop)
{
    SCOPED_TRACE(testing::Message() << "width " << w << ", place " << int(place) << ", from " << int(sf) << " to "
                                    << int(df) << ", rop " << rop);
    for (int y = 0; y < screen.display().Height(); ++y)
        for (int x = 0; x < screen.display().Width(); ++x)
            screen.Set(x, y, ColourAt(x, y, 3));
    // Bitmaps a column or two wider on each side, but for whole ones.
    const int bw = place == Place::Whole ? w : w + 3;
    const bool fromScreen = place == Place::FromScreen, toScreen = place == Place::ToScreen;
    std::optional<BlockSide> from, to;
    if (!fromScreen)
        from.emplace(screen.hdc, sf, bw, 1);
    if (!toScreen)
        to.emplace(screen.hdc, df, bw, 2);
    const int fromX = fromScreen ? 3 : place == Place::Columns ? 2 : 0, fromY = fromScreen ? 2 : 0;
    const int toX = toScreen ? 5 : place == Place::Columns ? 1 : 0, toY = toScreen ? 1 : 0;
    const auto sourceAt = [&](int x, int y) {
        return fromScreen ? ColourAt(x, y, 3) : sf == Format::Colour ? ColourAt(x, y, 1) : MonoAt(x, y, 1);
    };
    const auto destAt = [&](int x, int y) {
        return toScreen ? ColourAt(x, y, 3) : df == Format::Colour ? ColourAt(x, y, 2) : MonoAt(x, y, 2);
    };

    ASSERT_TRUE(BitBlt(toScreen ? screen.hdc : to->dc, toX, toY, w, kBlockRows, fromScreen ? screen.hdc : from->dc,
                       fromX, fromY, rop));

    // Every DC's background is black (0) and its text red (249).
    const std::vector<uint8_t> bitmap = toScreen ? std::vector<uint8_t>() : ReadPixels(to->hbm);
    for (int y = toY; y < toY + kBlockRows; ++y)
        for (int x = toScreen ? toX - 1 : 0; x < (toScreen ? toX + w + 1 : bw); ++x) {
            uint8_t expected = destAt(x, y);
            if (x >= toX && x < toX + w) {
                uint8_t in = sourceAt(fromX + x - toX, fromY + y - toY);
                if (sf == Format::Colour && df == Format::Mono)
                    in = in == 0 ? 1 : 0;
                else if (sf == Format::Mono && df == Format::Colour)
                    in = in ? 0 : 249;
                expected = rop == SRCCOPY ? in : rop == SRCAND ? expected & in : expected | in;
            }
            const uint8_t got = toScreen ? screen.At(x, y) : bitmap[size_t(y * bw + x)];
            ASSERT_EQ(got, expected) << "at " << x << ", " << y;
        }
}

// Blocks of every width that the blitter treats apart (rows of one chunk,
// of two overlapping chunks, the long rows' loop, whole bitmaps as one run),
// in every pairing of formats and operations, each pixel by the rules that
// the one-pixel cases show.
TEST(Gdi, BlocksOfEveryWidthFollowThePixelRules)
{
    TestScreen screen(80, 6);
    SetBkColor(screen.hdc, RGB(0, 0, 0));
    SetTextColor(screen.hdc, RGB(255, 0, 0));
    for (const int w : {1, 3, 4, 5, 7, 8, 11, 15, 16, 17, 24, 31, 32, 33, 70})
        for (const Place place : {Place::Columns, Place::Whole, Place::ToScreen, Place::FromScreen})
            for (const Format sf : {Format::Colour, Format::Mono})
                for (const Format df : {Format::Colour, Format::Mono})
                    for (const DWORD rop : {SRCCOPY, SRCAND, SRCPAINT})
                        if ((place != Place::ToScreen || df == Format::Colour) &&
                            (place != Place::FromScreen || sf == Format::Colour))
                            CheckBlock(screen, w, place, sf, df, rop);
    EXPECT_EQ(platform::LiveGdiObjects(), 1u) << "only the screen DC";
}

// Black image pixels leave the destination as it was; every other pixel
// replaces it exactly, by a mask made from the image.
TEST(Gdi, MaskPrinciple)
{
    TestScreen screen(8, 1);
    screen.FillPattern();
    const std::vector<uint8_t> before = screen.Snapshot();
    // Index 0 is the black that stays transparent, here at x = 0, 2 and 5.
    const std::vector<uint8_t> image = {0, 1, 0, 255, 12, 0, 254, 128};
    HBITMAP hbmImage = MakeColourBitmap(screen.hdc, 8, 1, image);
    HDC hdcImage = CreateCompatibleDC(screen.hdc);
    HDC hdcMask = CreateCompatibleDC(screen.hdc);
    // hdcMask still holds its first bitmap, so the mask comes out monochrome.
    HBITMAP hbmMask = CreateCompatibleBitmap(hdcMask, 8, 1);
    HGDIOBJ oldImage = SelectObject(hdcImage, hbmImage);
    HGDIOBJ oldMask = SelectObject(hdcMask, hbmMask);
    // Must come before the copy into the mask: with black as background, black image pixels become
    // 1 in the mask and all others 0.
    SetBkColor(hdcImage, RGB(0, 0, 0));
    BitBlt(hdcMask, 0, 0, 8, 1, hdcImage, 0, 0, SRCCOPY);
    // On the screen a mask bit of 1 becomes white, index 255, which keeps the pixel under AND; a 0
    // becomes black and clears it. This relies on the screen DC having white background and black
    // text, which the test does not set.
    BitBlt(screen.hdc, 0, 0, 8, 1, hdcMask, 0, 0, SRCAND);
    // Black image pixels OR in 0 and change nothing; the others land on cleared pixels. At x = 3
    // the mask bit is 0, the screen becomes 0, and 0 | 255 gives 255.
    BitBlt(screen.hdc, 0, 0, 8, 1, hdcImage, 0, 0, SRCPAINT);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(screen.At(x, 0), image[size_t(x)] == 0 ? before[size_t(x)] : image[size_t(x)]) << "x = " << x;
    SelectObject(hdcImage, oldImage);
    SelectObject(hdcMask, oldMask);
    DeleteObject(hbmMask);
    DeleteObject(hbmImage);
    DeleteDC(hdcImage);
    DeleteDC(hdcMask);
}

// The source rectangle is cut to the source at all four edges and the
// destination moves with it; destination pixels whose source lies outside
// keep their value.
TEST(Gdi, ClipsToSourceAndDestination)
{
    TestScreen screen(6, 6);
    // Every pixel gets its own value, 100 + y * 3 + x, so a value on the screen tells which source
    // pixel it came from.
    std::vector<uint8_t> image(9);
    for (int i = 0; i < 9; ++i)
        image[size_t(i)] = uint8_t(100 + i);
    HBITMAP hbm = MakeColourBitmap(screen.hdc, 3, 3, image);
    HDC mem = CreateCompatibleDC(screen.hdc);
    HGDIOBJ old = SelectObject(mem, hbm);

    // Source from (-1, -1): only source pixels (0..1, 0..1) exist, landing at (3, 3).
    BitBlt(screen.hdc, 2, 2, 3, 3, mem, -1, -1, SRCCOPY);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // The missing first row and column push the copy from (2, 2) to (3, 3). Screen pixel
            // (3, 4) then shows source pixel (0, 1), value 103.
            const bool copied = x >= 3 && x <= 4 && y >= 3 && y <= 4;
            EXPECT_EQ(screen.At(x, y), copied ? 100 + (y - 3) * 3 + (x - 3) : 0) << x << "," << y;
        }

    // Off the destination's top left corner: the pixel at (2, 2) lands at (0, 0).
    BitBlt(screen.hdc, -2, -2, 3, 3, mem, 0, 0, SRCCOPY);
    // Source pixel (2, 2) holds 100 + 2 * 3 + 2 = 108. Its neighbour (1, 0) would need source
    // column 3, which does not exist, so it stays 0.
    EXPECT_EQ(screen.At(0, 0), 108);
    EXPECT_EQ(screen.At(1, 0), 0);

    // Past the source's right and bottom edges: from (1, 1), four by four,
    // only source pixels (1..2, 1..2) exist, landing at (2..3, 1..2).
    screen.FillPattern();
    const std::vector<uint8_t> before = screen.Snapshot();
    // A blit that is partly cut away still counts as a success.
    EXPECT_TRUE(BitBlt(screen.hdc, 2, 1, 4, 4, mem, 1, 1, SRCCOPY));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool copied = x >= 2 && x <= 3 && y >= 1 && y <= 2;
            // Screen (x, y) takes source (x - 1, y): the first copied pixel, (2, 1), shows the
            // centre of the image, 104.
            EXPECT_EQ(screen.At(x, y), copied ? 100 + y * 3 + (x - 1) : before[size_t(y * 6 + x)]) << x << "," << y;
        }

    SelectObject(mem, old);
    DeleteObject(hbm);
    DeleteDC(mem);
}

// A raster operation the layer does not do fails, and says so once.
TEST(Gdi, UnsupportedRasterOperationIsSaidOnce)
{
    TestScreen screen(2, 2);
    constexpr DWORD kPatCopy = 0x00F00021;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(BitBlt(screen.hdc, 0, 0, 1, 1, screen.hdc, 0, 0, kPatCopy));
    // Fails like the first call but must add no second line, although the coordinates differ; the
    // capture spans both calls and is compared whole.
    EXPECT_FALSE(BitBlt(screen.hdc, 0, 0, 1, 1, screen.hdc, 1, 1, kPatCopy));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "dovrelin_tests: not supported: BitBlt with the raster operation 0x00F00021\n");
}

// Rows 0 to 2 move down by one onto themselves. Copying row by row from the top would read rows
// already overwritten and spread row 0 downwards, so each row is compared with the snapshot of the
// row above it.
TEST(Gdi, ScreenToScreenOverlapMovesRows)
{
    TestScreen screen(3, 4);
    screen.FillPattern();
    const std::vector<uint8_t> before = screen.Snapshot();
    BitBlt(screen.hdc, 0, 1, 3, 3, screen.hdc, 0, 0, SRCCOPY);
    for (int y = 1; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(screen.At(x, y), before[size_t((y - 1) * 3 + x)]);
}

TEST(Gdi, NewMemoryDcAndBitmaps)
{
    TestScreen screen(4, 4);
    HDC mem = CreateCompatibleDC(screen.hdc);
    // SetBkColor and SetTextColor return the previous colour, so setting the expected default
    // reads it without changing the DC.
    EXPECT_EQ(SetBkColor(mem, RGB(255, 255, 255)), RGB(255, 255, 255)) << "white to begin with";
    EXPECT_EQ(SetTextColor(mem, RGB(0, 0, 0)), RGB(0, 0, 0)) << "black to begin with";

    BITMAP bm;
    HBITMAP mono = CreateCompatibleBitmap(mem, 5, 3);
    ASSERT_EQ(GetObject(mono, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 5);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmPlanes, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(ReadPixels(mono), std::vector<uint8_t>(15, 0));

    HBITMAP colour = CreateCompatibleBitmap(screen.hdc, 5, 3);
    GetObject(colour, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 8);
    EXPECT_EQ(ReadPixels(colour), std::vector<uint8_t>(15, 0));

    // The DC's own first bitmap is what SelectObject hands back.
    HGDIOBJ initial = SelectObject(mem, colour);
    ASSERT_NE(initial, nullptr);
    GetObject(initial, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // Once it holds a colour bitmap, the DC makes colour bitmaps.
    HBITMAP colour2 = CreateCompatibleBitmap(mem, 2, 2);
    GetObject(colour2, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 8);
    // Selecting mono hands back colour, which frees colour for deletion and leaves mono as the one
    // held by the DC.
    EXPECT_EQ(SelectObject(mem, mono), colour);

    EXPECT_FALSE(DeleteObject(mono)) << "still selected";
    // Counts mono, colour and colour2; the DC's own first bitmap is not included.
    EXPECT_EQ(platform::LiveGdiObjects(platform::GdiKind::Bitmap), 3u);
    SelectObject(mem, initial);
    EXPECT_TRUE(DeleteObject(mono));
    EXPECT_FALSE(DeleteObject(mono)) << "already gone";
    DeleteObject(colour);
    DeleteObject(colour2);
    EXPECT_TRUE(DeleteDC(mem));
    EXPECT_EQ(platform::LiveGdiObjects(), 1u) << "only the screen DC";
}

TEST(Gdi, ReservedPaletteEntriesAnimate)
{
    TestScreen screen(4, 1);
    struct {
        LOGPALETTE head;
        PALETTEENTRY more[2];
    } lp = {{0x300, 3, {{255, 0, 0, PC_RESERVED}}}, {{0, 255, 0, PC_RESERVED}, {255, 255, 255, PC_RESERVED}}};
    HPALETTE hpal = CreatePalette(&lp.head);
    ASSERT_NE(hpal, nullptr);
    HPALETTE old = SelectPalette(screen.hdc, hpal, FALSE);
    EXPECT_EQ(RealizePalette(screen.hdc), 3u);
    EXPECT_EQ(RealizePalette(screen.hdc), 0u) << "already realized";

    // Each reserved entry has a slot of its own, even white, which the
    // system palette already holds.
    HDC mem = CreateCompatibleDC(screen.hdc);
    SelectPalette(mem, hpal, FALSE);
    HBITMAP hbm = CreateCompatibleBitmap(screen.hdc, 3, 1);
    HBITMAP mono = CreateCompatibleBitmap(mem, 3, 1);
    HGDIOBJ prev = SelectObject(mem, mono);
    // Monochrome zero bits take the text colour, which names the entries.
    uint8_t slots[3];
    for (WORD i = 0; i < 3; ++i) {
        HDC target = CreateCompatibleDC(screen.hdc);
        SelectPalette(target, hpal, FALSE);
        HGDIOBJ p = SelectObject(target, hbm);
        SetTextColor(target, PALETTEINDEX(i));
        BitBlt(target, 0, 0, 1, 1, mem, 0, 0, SRCCOPY);
        SelectObject(target, p);
        DeleteDC(target);
        slots[i] = ReadPixels(hbm)[0];
        EXPECT_EQ(screen.display().Use(slots[i]), platform::SlotUse::Reserved);
    }
    EXPECT_NE(slots[0], slots[1]);
    EXPECT_NE(slots[1], slots[2]);
    EXPECT_NE(slots[2], 255);

    // An RGB colour never matches a reserved slot: white stays the static white.
    EXPECT_EQ(screen.display().Nearest(RGB(255, 255, 255)), 255);
    EXPECT_EQ(screen.display().Nearest(RGB(250, 0, 0)), 249);

    const PALETTEENTRY blue = {0, 0, 255, PC_RESERVED};
    AnimatePalette(hpal, 1, 1, &blue);
    const PALETTEENTRY shown = screen.display().SystemPalette()[slots[1]];
    EXPECT_EQ(shown.peBlue, 255);
    EXPECT_EQ(shown.peGreen, 0);
    PALETTEENTRY read[3];
    EXPECT_EQ(GetPaletteEntries(hpal, 0, 3, read), 3u);
    EXPECT_EQ(read[1].peBlue, 255);
    EXPECT_EQ(read[1].peFlags, PC_RESERVED);

    SelectObject(mem, prev);
    DeleteObject(mono);
    DeleteObject(hbm);
    EXPECT_FALSE(DeleteObject(hpal)) << "selected in two DCs";
    DeleteDC(mem);
    SelectPalette(screen.hdc, old, FALSE);
    EXPECT_TRUE(DeleteObject(hpal));
    EXPECT_EQ(screen.display().Use(slots[0]), platform::SlotUse::Free);
    EXPECT_TRUE(DeleteObject(old)) << "the default palette: deleting it does nothing";
    EXPECT_EQ(GetPaletteEntries(old, 0, 0, nullptr), 20u) << "and it stays";
    EXPECT_EQ(platform::LiveGdiObjects(), 1u) << "only the screen DC";
}

// The slot an RGB colour is drawn with, through a DC on the screen: a
// monochrome pixel of 0 takes the text colour.
uint8_t DrawnSlot(HDC screen, COLORREF colour)
{
    HDC mem = CreateCompatibleDC(screen), target = CreateCompatibleDC(screen);
    HBITMAP mono = CreateCompatibleBitmap(mem, 1, 1), hbm = CreateCompatibleBitmap(screen, 1, 1);
    HGDIOBJ oldMono = SelectObject(mem, mono), oldHbm = SelectObject(target, hbm);
    SetTextColor(target, colour);
    BitBlt(target, 0, 0, 1, 1, mem, 0, 0, SRCCOPY);
    SelectObject(mem, oldMono);
    SelectObject(target, oldHbm);
    DeleteDC(mem);
    DeleteDC(target);
    const uint8_t slot = ReadPixels(hbm)[0];
    DeleteObject(mono);
    DeleteObject(hbm);
    return slot;
}

// A palette of one entry, without flags, realized on the screen; `old` is
// the palette it replaced there.
HPALETTE RealizeColour(HDC screen, PALETTEENTRY colour, HPALETTE& old)
{
    LOGPALETTE lp = {0x300, 1, {colour}};
    HPALETTE hpal = CreatePalette(&lp);
    old = SelectPalette(screen, hpal, FALSE);
    RealizePalette(screen);
    return hpal;
}

// An RGB colour is drawn with the nearest slot the system palette holds at
// the time: a slot taken since, or given back, or another display's
// palette, changes which (colours the program draws again and again are
// not looked up afresh each time).
TEST(Gdi, RgbColoursFollowTheSystemPalette)
{
    const COLORREF brick = RGB(200, 30, 30);
    uint8_t taken = 0;
    {
        TestScreen screen(2, 1);
        EXPECT_EQ(DrawnSlot(screen.hdc, brick), 249) << "the static red is nearest";
        HPALETTE old = nullptr;
        HPALETTE hpal = RealizeColour(screen.hdc, PALETTEENTRY{200, 30, 30, 0}, old);
        taken = DrawnSlot(screen.hdc, brick);
        EXPECT_EQ(screen.display().SystemPalette()[taken].peRed, 200) << "the slot just taken holds it";
        SelectPalette(screen.hdc, old, FALSE);
        DeleteObject(hpal);
        EXPECT_EQ(DrawnSlot(screen.hdc, brick), 249) << "the slot was given back";
    }
    // Another display, its palette changed as often, a slot given another colour.
    TestScreen screen(2, 1);
    HPALETTE old = nullptr;
    HPALETTE hpal = RealizeColour(screen.hdc, PALETTEENTRY{10, 200, 10, 0}, old);
    EXPECT_EQ(DrawnSlot(screen.hdc, brick), 249) << "not the slot the other display held it in";
    EXPECT_EQ(DrawnSlot(screen.hdc, RGB(10, 200, 10)), taken);
    SelectPalette(screen.hdc, old, FALSE);
    DeleteObject(hpal);
    EXPECT_EQ(platform::LiveGdiObjects(), 1u) << "only the screen DC";
}

// A deleted bitmap's storage may serve the next one made: that one still
// starts black, whatever its size and format.
TEST(Gdi, NewBitmapsStartBlackInStorageReused)
{
    struct Case {
        Format format;
        int w, h;
    };
    const Case kSequence[] = {{Format::Colour, 11, 22}, {Format::Colour, 11, 22}, {Format::Mono, 11, 22},
                              {Format::Colour, 4, 4},   {Format::Mono, 2, 3},     {Format::Colour, 30, 20}};
    TestScreen screen(2, 2);
    HDC mem = CreateCompatibleDC(screen.hdc);
    for (const Case& c : kSequence) {
        HBITMAP hbm = CreateCompatibleBitmap(c.format == Format::Colour ? screen.hdc : mem, c.w, c.h);
        EXPECT_EQ(ReadPixels(hbm), std::vector<uint8_t>(size_t(c.w * c.h), 0)) << c.w << " x " << c.h;
        WritePixels(hbm, std::vector<uint8_t>(size_t(c.w * c.h), c.format == Format::Colour ? 0x5A : 1));
        EXPECT_TRUE(DeleteObject(hbm));
    }
    DeleteDC(mem);
    EXPECT_EQ(platform::LiveGdiObjects(), 1u) << "only the screen DC";
}

// GDI holds a bounded number of objects of a kind: 65536 bitmaps, the stock
// one among them. Past that, making one fails until one is deleted.
TEST(Gdi, AFullTableRefusesTheNextBitmapUntilOneIsDeleted)
{
    TestScreen screen(2, 2);
    std::vector<HBITMAP> made;
    while (HBITMAP hbm = CreateCompatibleBitmap(screen.hdc, 1, 1)) {
        made.push_back(hbm);
        ASSERT_LE(made.size(), 65535u);
    }
    EXPECT_EQ(made.size(), 65535u);
    EXPECT_EQ(platform::LiveGdiObjects(platform::GdiKind::Bitmap), 65535u);
    EXPECT_EQ(CreateCompatibleBitmap(screen.hdc, 1, 1), nullptr) << "still full";

    const HBITMAP gone = made.back();
    ASSERT_TRUE(DeleteObject(gone));
    made.back() = CreateCompatibleBitmap(screen.hdc, 3, 2);
    ASSERT_NE(made.back(), nullptr);
    BITMAP bm;
    ASSERT_EQ(GetObject(made.back(), sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(GetObject(gone, sizeof bm, &bm), 0) << "the deleted handle stays dead";

    for (HBITMAP hbm : made)
        EXPECT_TRUE(DeleteObject(hbm));
    EXPECT_EQ(platform::LiveGdiObjects(), 1u) << "only the screen DC";
}

// A deleted object's handle stays dead after a new object takes its slot.
TEST(Gdi, DeletedHandleStaysDeadWhenItsSlotIsReused)
{
    // The two bitmaps differ in size, so a stale handle that reached the new one would show up in
    // GetObject.
    TestScreen screen(2, 2);
    HBITMAP gone = CreateCompatibleBitmap(screen.hdc, 3, 2);
    ASSERT_TRUE(DeleteObject(gone));
    HBITMAP next = CreateCompatibleBitmap(screen.hdc, 5, 4);
    ASSERT_NE(next, gone);
    BITMAP bm;
    EXPECT_EQ(GetObject(gone, sizeof bm, &bm), 0);
    HDC mem = CreateCompatibleDC(screen.hdc);
    EXPECT_EQ(SelectObject(mem, gone), nullptr);
    EXPECT_FALSE(DeleteObject(gone));
    ASSERT_EQ(GetObject(next, sizeof bm, &bm), int(sizeof bm)) << "the new bitmap is untouched";
    EXPECT_EQ(bm.bmWidth, 5);

    HDC goneDc = mem;
    ASSERT_TRUE(DeleteDC(goneDc));
    HDC nextDc = CreateCompatibleDC(screen.hdc);
    ASSERT_NE(nextDc, goneDc);
    // The colour differs from the white default on purpose: if the dead handle reached nextDc, the
    // next SetBkColor would return RGB(1, 2, 3) instead of white.
    EXPECT_EQ(SetBkColor(goneDc, RGB(1, 2, 3)), CLR_INVALID);
    EXPECT_FALSE(DeleteDC(goneDc));
    EXPECT_EQ(SetBkColor(nextDc, RGB(255, 255, 255)), RGB(255, 255, 255));
    EXPECT_TRUE(DeleteDC(nextDc));
    EXPECT_TRUE(DeleteObject(next));
    EXPECT_EQ(platform::LiveGdiObjects(), 1u) << "only the screen DC";
}

TEST(Gdi, StaleAndForeignHandlesAreRefused)
{
    TestScreen screen(2, 2);
    HDC mem = CreateCompatibleDC(screen.hdc);
    DeleteDC(mem);
    EXPECT_FALSE(DeleteDC(mem));
    EXPECT_EQ(CreateCompatibleBitmap(mem, 2, 2), nullptr);
    // This DC is alive, but it is not an object DeleteObject may delete, so the cast handle is
    // refused and the screen stays usable.
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(screen.hdc)));
    EXPECT_FALSE(DeleteDC(screen.hdc)) << "a screen DC goes back through ReleaseDC";
}

} // namespace
