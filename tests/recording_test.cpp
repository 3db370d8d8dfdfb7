// The recorder's frames: each, laid over the frames before it, shows the
// screen as it was when the frame was taken.
#include "platform/display.h"
#include "platform/host/images/gif.h"

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace platform::host {
namespace {

// Pixels are compared by colour and not by palette index, because each GIF frame here brings its
// own colour map, whose numbering need not match the display's.
struct Pixel {
    uint8_t red, green, blue;
    bool operator==(const Pixel&) const = default;
};

// Looks each index up in the palette as it stands at the call and copies the colours out, so a
// later palette change leaves earlier results alone. The pixel at (x, y) lands at y * Width() + x.
std::vector<Pixel> Colours(const Display& display)
{
    std::vector<Pixel> out;
    for (int y = 0; y < display.Height(); ++y)
        for (int x = 0; x < display.Width(); ++x) {
            const PALETTEENTRY& c = display.SystemPalette()[display.Row(y)[x]];
            out.push_back(Pixel{c.peRed, c.peGreen, c.peBlue});
        }
    return out;
}

TEST(Recording, EachFrameOverTheOnesBeforeIsTheScreenAtItsTime)
{
    // An odd width, so that rows end within a word.
    Display display(61, 37);
    const int slot = display.TakeSlot(PALETTEENTRY{200, 0, 0, 0}, SlotUse::Reserved);
    const auto set = [&](int x, int y, int v) { display.Row(y)[x] = uint8_t(v); };
    const std::vector<std::function<void()>> steps = {
        [&] {}, // the black screen
        [&] { set(0, 0, 255); },
        [&] { set(60, 36, slot); },
        [&] {
            set(7, 10, 3);
            set(8, 12, 4);
            set(53, 11, 5);
        },
        [&] { set(30, 20, slot); },
        [&] {
            // Changes no index on the screen, yet the pixels at (60, 36) and (30, 20) hold this
            // slot and must turn from red to blue in the next frame.
            display.SetSlotColour(slot, PALETTEENTRY{0, 0, 200, 0});
        },
        [&] {
            display.Scroll(RECT{0, 0, 61, 37}, 0, -1);
        },
        [&] { set(59, 5, 255); },
    };
    const std::string path =
        (std::filesystem::temp_directory_path() / ("dovrelin-recording-" + std::to_string(getpid()) + ".gif")).string();
    std::string error;
    auto recorder = GifRecorder::Open(path, display.Width(), display.Height(), error);
    ASSERT_TRUE(recorder) << error;
    std::vector<std::vector<Pixel>> expected;
    int64_t now = 0;
    for (const auto& step : steps) {
        step();
        recorder->Touched();
        recorder->Advance(display, now);
        // One frame step per change gives each of the eight steps a frame of its own; the count of
        // images checked below depends on it.
        now += GifRecorder::kFrameStepUs;
        expected.push_back(Colours(display));
    }
    ASSERT_TRUE(recorder->Close(error)) << error;

    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(size_t(gif->ImageCount), expected.size());
    std::vector<Pixel> canvas(expected[0].size());
    for (int i = 0; i < gif->ImageCount; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& d = image.ImageDesc;
        ASSERT_NE(d.ColorMap, nullptr);
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const GifColorType& c = d.ColorMap->Colors[image.RasterBits[y * d.Width + x]];
                // A frame may cover just a part of the screen, so its pixels go in at its offset,
                // over what earlier frames left. A frame of one pixel at (60, 36) writes canvas[36
                // * 61 + 60], which is 2256, the last of 2257.
                canvas[size_t(d.Top + y) * size_t(display.Width()) + size_t(d.Left + x)] =
                    Pixel{c.Red, c.Green, c.Blue};
            }
        EXPECT_EQ(canvas, expected[size_t(i)]);
    }
    DGifCloseFile(gif, &code);
    std::filesystem::remove(path);
}

} // namespace
} // namespace platform::host
