/*
 * Tests CSprite on a small emulated screen, comparing pixels before and after it is shown, moved
 * or glided, along with the background it saves. The fixture fills the screen with a pattern whose
 * neighbouring pixels differ, so a copy that is off by one shows up. Probe opens the sprite's
 * inner state to the tests. A write observer on the display lets tests look between the steps of a
 * move, and counts of live GDI objects catch leaks.
 */
#include "platform/testing.h"
#include "sprite/sprite.h"
#include "tests/names.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Reads the sprite's state, which the program keeps to itself.
class Probe : public CSprite {
public:
    using CSprite::CSprite;
    std::pair<short, short> Position() const { return {x, y}; }
    std::pair<short, short> OldPosition() const { return {xOld, yOld}; }
    HBITMAP Background() const { return hbmBackground; }
    HBITMAP Image() const { return hbmImage; }
};

constexpr int kW = 4, kH = 3;
constexpr int kScreenW = 24, kScreenH = 16;
// A sprite image with transparent (black) holes.
const std::vector<uint8_t> kImage = {
    0,   201, 202, 0,   //
    203, 0,   204, 205, //
    206, 207, 0,   208,
};

struct SpriteOnScreen : ::testing::Test {
    // The screen is a member, so it exists before SetUp needs its DC and outlives TearDown, which
    // deletes the sprite. That is why one object, the DC, is still alive at the count.
    TestScreen screen{kScreenW, kScreenH};
    Probe* sprite = nullptr;

    void SetUp() override
    {
        screen.FillPattern();
        sprite = new Probe(nullptr, MakeColourBitmap(screen.hdc, kW, kH, kImage));
    }
    void TearDown() override
    {
        // A test that deletes the sprite itself must set the pointer to null, which makes this a
        // no-op.
        delete sprite;
        EXPECT_EQ(platform::LiveGdiObjects(), 1u) << "only the screen DC is left";
    }

    // The screen rectangle of the sprite's size at (x, y).
    std::vector<uint8_t> ScreenAt(const std::vector<uint8_t>& pixels, int x, int y)
    {
        std::vector<uint8_t> out;
        for (int j = 0; j < kH; ++j)
            for (int i = 0; i < kW; ++i)
                out.push_back(pixels[size_t((y + j) * kScreenW + x + i)]);
        // Twelve pixels, row by row, in the same order as kImage and ReadPixels, so the three can
        // be compared directly. The rectangle must lie wholly on the screen, as nothing is clipped
        // here.
        return out;
    }
    // The sprite drawn over a background.
    static std::vector<uint8_t> Over(const std::vector<uint8_t>& background)
    {
        std::vector<uint8_t> out(background);
        for (size_t i = 0; i < out.size(); ++i)
            if (kImage[i] != 0)
                out[i] = kImage[i];
        return out;
    }
    // Only the solid pixels are compared. What shows through the holes depends on the background
    // and is left to other tests.
    bool ShownAt(int x, int y)
    {
        const std::vector<uint8_t> now = ScreenAt(screen.Snapshot(), x, y);
        for (size_t i = 0; i < now.size(); ++i)
            if (kImage[i] != 0 && now[i] != kImage[i])
                return false;
        return true;
    }
};

TEST(Sprite, WithoutImage)
{
    TestScreen screen(4, 4);
    Probe* sprite = new Probe(nullptr, nullptr);
    EXPECT_FALSE(sprite->Validate());
    EXPECT_EQ(sprite->GetWidth(), 0);
    EXPECT_EQ(sprite->GetHeight(), 0);
    delete sprite;
    EXPECT_EQ(platform::LiveGdiObjects(), 1u);
}

TEST_F(SpriteOnScreen, NewSpriteAndSetImage)
{
    EXPECT_TRUE(sprite->Validate());
    EXPECT_EQ(sprite->GetWidth(), kW);
    EXPECT_EQ(sprite->GetHeight(), kH);
    EXPECT_EQ(sprite->Position(), std::make_pair(short(0), short(0)));
    EXPECT_EQ(sprite->OldPosition(), std::make_pair(short(0), short(0)));
    EXPECT_EQ(sprite->Background(), nullptr);

    HBITMAP replacement = CreateCompatibleBitmap(screen.hdc, 7, 2);
    // SetImage returns the new image, not the old one. The sprite owns what it is given and
    // deletes the image it held, so a caller must not delete either.
    EXPECT_EQ(sprite->SetImage(replacement), replacement);
    EXPECT_EQ(sprite->GetWidth(), 7);
    EXPECT_EQ(platform::LiveGdiObjects(platform::GdiKind::Bitmap), 1u) << "the old image is deleted";
    EXPECT_EQ(sprite->SetImage(nullptr), nullptr);
    EXPECT_FALSE(sprite->Validate());
    EXPECT_EQ(platform::LiveGdiObjects(platform::GdiKind::Bitmap), 0u);
}

TEST_F(SpriteOnScreen, ShowSavesBackgroundAndDrawsTransparently)
{
    const std::vector<uint8_t> before = screen.Snapshot();
    sprite->Show(screen.hdc, 3, 2);
    EXPECT_EQ(ReadPixels(sprite->Background()), ScreenAt(before, 3, 2));
    EXPECT_EQ(ScreenAt(screen.Snapshot(), 3, 2), Over(ScreenAt(before, 3, 2)));
    EXPECT_EQ(platform::LiveGdiObjects(), 3u) << "screen DC, image, background";

    // A second Show over the first keeps the first picture and saves it.
    const std::vector<uint8_t> afterFirst = screen.Snapshot();
    // Show does not lift the earlier picture, unlike MoveTo. The two rectangles overlap, so the
    // background saved now contains part of the first picture.
    sprite->Show(screen.hdc, 4, 3);
    EXPECT_EQ(sprite->OldPosition(), std::make_pair(short(3), short(2)));
    EXPECT_EQ(ReadPixels(sprite->Background()), ScreenAt(afterFirst, 4, 3));
    // Pixel (4, 2) is in the top row of the first picture, at index 2 * 24 + 4 = 52. The second
    // one starts at row 3 and so cannot cover it.
    EXPECT_EQ(screen.At(4, 2), afterFirst[2 * kScreenW + 4]) << "the first picture stays";
    EXPECT_EQ(platform::LiveGdiObjects(), 3u);
}

TEST_F(SpriteOnScreen, MoveToInPlace)
{
    sprite->Show(screen.hdc, 5, 5);
    const std::vector<uint8_t> shown = screen.Snapshot();
    const std::vector<uint8_t> saved = ReadPixels(sprite->Background());
    sprite->MoveTo(screen.hdc, 5, 5);
    EXPECT_EQ(screen.Snapshot(), shown);
    EXPECT_EQ(ReadPixels(sprite->Background()), saved);
}

TEST_F(SpriteOnScreen, MoveToDisjointPlace)
{
    const std::vector<uint8_t> before = screen.Snapshot();
    sprite->Show(screen.hdc, 1, 1);
    sprite->MoveTo(screen.hdc, 9, 6);
    const std::vector<uint8_t> after = screen.Snapshot();
    EXPECT_EQ(ScreenAt(after, 1, 1), ScreenAt(before, 1, 1)) << "the old place is restored";
    EXPECT_EQ(ReadPixels(sprite->Background()), ScreenAt(before, 9, 6));
    EXPECT_EQ(ScreenAt(after, 9, 6), Over(ScreenAt(before, 9, 6)));
    EXPECT_EQ(sprite->OldPosition(), std::make_pair(short(9), short(6)));
    EXPECT_EQ(platform::LiveGdiObjects(), 3u);
}

TEST_F(SpriteOnScreen, MoveToByOnePixelRight)
{
    const std::vector<uint8_t> before = screen.Snapshot();
    sprite->Show(screen.hdc, 4, 4);
    const std::vector<uint8_t> oldSaved = ReadPixels(sprite->Background());
    sprite->MoveTo(screen.hdc, 5, 4);
    const std::vector<uint8_t> saved = ReadPixels(sprite->Background());
    for (int j = 0; j < kH; ++j)
        for (int i = 0; i < kW; ++i) {
            // Columns 0 to 2 of the new place lay under the old picture, so their background must
            // come from the old saved one, shifted by a column: the new column 0 is the old column
            // 1. Only column 3, at screen x = 8, was uncovered and is read from the screen.
            const uint8_t expected =
                i < kW - 1 ? oldSaved[size_t(j * kW + i + 1)] : before[size_t((4 + j) * kScreenW + 5 + i)];
            EXPECT_EQ(saved[size_t(j * kW + i)], expected) << i << "," << j;
        }
    // No trace of the old picture: the screen is the background with the sprite at (5, 4).
    std::vector<uint8_t> expected = before;
    const std::vector<uint8_t> drawn = Over(ScreenAt(before, 5, 4));
    for (int j = 0; j < kH; ++j)
        for (int i = 0; i < kW; ++i)
            expected[size_t((4 + j) * kScreenW + 5 + i)] = drawn[size_t(j * kW + i)];
    EXPECT_EQ(screen.Snapshot(), expected);
}

TEST_F(SpriteOnScreen, NeverMissingDuringAMove)
{
    const std::vector<uint8_t> before = screen.Snapshot();
    sprite->Show(screen.hdc, 2, 2);
    std::pair<int, int> from{2, 2};
    int writes = 0;
    std::pair<int, int> to{0, 0};
    screen.display().SetWriteObserver([&](const RECT&) {
        ++writes;
        // This runs after each single write, so it sees the screen in the middle of a move. The
        // sprite must then be complete at either the old place or the new one, or it would
        // flicker.
        EXPECT_TRUE(ShownAt(from.first, from.second) || ShownAt(to.first, to.second)) << "after write " << writes;
    });
    // The path mixes overlapping moves, one in place and one to a distant spot, since these may be
    // handled differently.
    for (auto target : {std::pair{3, 2}, {5, 3}, {5, 3}, {4, 4}, {11, 8}, {10, 8}}) {
        to = target;
        sprite->MoveTo(screen.hdc, short(to.first), short(to.second));
        EXPECT_TRUE(ShownAt(to.first, to.second));
        from = to;
    }
    // The observer refers to local variables, so it is removed before they go and before the extra
    // move below adds to the count.
    screen.display().SetWriteObserver(nullptr);
    EXPECT_EQ(writes, 12) << "each move writes the screen twice";
    // Lifting the sprite onto where it was shown first shows what it covered.
    sprite->MoveTo(screen.hdc, 2, 2);
    // Getting the untouched pattern back shows that six moves left no trace at this place.
    EXPECT_EQ(ReadPixels(sprite->Background()), ScreenAt(before, 2, 2));
}

// The moves of a glide, read off the screen writes: each move writes its new
// rectangle first, and the tests keep the sprite off the right and bottom edges.
struct GlideCase {
    const char* name;
    short x0, y0, x1, y1, steps;
    // The top-left corners the sprite should pass through, in order, without the starting place.
    std::vector<std::pair<int, int>> moves;
};

void PrintTo(const GlideCase& c, std::ostream* os) { *os << c.name; }

class Glide : public SpriteOnScreen, public ::testing::WithParamInterface<GlideCase> {};

TEST_P(Glide, Moves)
{
    const GlideCase& c = GetParam();
    sprite->Show(screen.hdc, c.x0, c.y0);
    std::vector<RECT> writes;
    screen.display().SetWriteObserver([&](const RECT& r) { writes.push_back(r); });
    sprite->GlideTo(screen.hdc, c.x1, c.y1, c.steps);
    screen.display().SetWriteObserver(nullptr);
    std::vector<std::pair<int, int>> moves;
    // Writes come in pairs and the first of each pair holds the new place. The corner is worked
    // out from the right and bottom edges, so a write ending at (6, 10) means the sprite is at (6
    // - 4, 10 - 3) = (2, 7).
    for (size_t i = 0; i < writes.size(); i += 2)
        moves.emplace_back(writes[i].right - kW, writes[i].bottom - kH);
    EXPECT_EQ(moves, c.moves);
    EXPECT_EQ(sprite->Position(), std::make_pair(c.x1, c.y1));
}

// Each step is the distance divided by the number of steps, cut towards zero. In the first case 13
// / 5 = 2 and -7 / 5 = -1, so five steps reach (10, 3) and a sixth move jumps to (13, 1). In the
// second, 10 / 5 and 5 / 5 are exact, so no jump follows. With zero or fewer steps only the jump
// is left.
const GlideCase kGlideCases[] = {
    // (0, 0) to (13, -7), eight rows lower so that every move is on screen.
    {"up and to the right", 0, 8, 13, 1, 5, {{2, 7}, {4, 6}, {6, 5}, {8, 4}, {10, 3}, {13, 1}}},
    {"down and to the right", 0, 0, 10, 5, 5, {{2, 1}, {4, 2}, {6, 3}, {8, 4}, {10, 5}}},
    {"to where it is", 6, 4, 6, 4, 5, {{6, 4}, {6, 4}, {6, 4}, {6, 4}, {6, 4}}},
    {"steps shorter than a pixel wait then jump", 6, 4, 9, 2, 5, {{6, 4}, {6, 4}, {6, 4}, {6, 4}, {6, 4}, {9, 2}}},
    {"no steps jump at once", 1, 1, 8, 3, 0, {{8, 3}}},
    {"negative steps jump at once", 1, 1, 8, 3, -2, {{8, 3}}},
};

INSTANTIATE_TEST_SUITE_P(Sprite, Glide, ::testing::ValuesIn(kGlideCases), NameOfCase());

TEST_F(SpriteOnScreen, DeletingAShownSpriteLeavesItsPicture)
{
    sprite->Show(screen.hdc, 6, 6);
    sprite->GlideTo(screen.hdc, 2, 1, 5);
    const std::vector<uint8_t> shown = screen.Snapshot();
    // Deleting frees the image and the saved background but does not put the background back, so a
    // finished picture stays on the screen.
    delete sprite;
    sprite = nullptr;
    EXPECT_EQ(screen.Snapshot(), shown);
}

} // namespace
