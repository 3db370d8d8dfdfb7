// The preview's pixels. Wine shows nothing that one process draws into
// another's window, so this program makes the 152 x 112 window that Screen
// Saver Settings gives a preview and runs dovrelin.scr's preview (/p, at
// speed 4) in it, in its own process. Whenever the emulated desktop has stood
// still a while (a quotation shown), the window's pixels on the screen must
// be the whole desktop scaled down, each the mean of the desktop's pixels it
// covers, black around it: no piece of the desktop at full size, no letter
// cut, and after a scroll-off no streak left by it. The credits' capital D
// stands 5 to 6 pixels tall there. The test ends the preview by destroying
// its window once it has seen the credits and a quotation after them.
// First, the screen's waits last as long as asked.
// Prints a line for each check; the exit code is 0 when all held.
#include "platform/display.h"
#include "platform/host/placement.h"
#include "platform/host/win32/saver.h"
#include "platform/host/win32/screen.h"
#include "tests/wine/test_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 152, kHeight = 112; // the settings dialog's little monitor
constexpr int kTickMs = 100;
constexpr int kStillTicks = 4; // a picture shown: nothing changed for this long
constexpr int kGiveUpTicks = 600;
constexpr uint32_t kNeon = 0xFF0066; // the credits' English lines

int g_failed = 0;

void Check(bool held, const std::string& what)
{
    std::printf("%s: %s\n", held ? "ok" : "FAIL", what.c_str());
    std::fflush(stdout);
    g_failed += held ? 0 : 1;
}

struct Picture {
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> colours; // 0xRRGGBB of each slot
    bool operator==(const Picture&) const = default;
};

Picture Take(const platform::Display& display)
{
    Picture p{display.Pixels(), {}};
    for (const PALETTEENTRY& e : display.SystemPalette())
        p.colours.push_back(uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue);
    return p;
}

bool Holds(const Picture& p, uint32_t colour)
{
    return std::any_of(p.pixels.begin(), p.pixels.end(), [&](uint8_t i) { return p.colours[i] == colour; });
}

// The window as it should look: the desktop (width x height) in `view`,
// each real pixel the rounded mean of the desktop's pixels it covers.
std::vector<uint32_t> Expected(const Picture& p, int width, int height, const platform::host::ScreenRect& view)
{
    std::vector<uint32_t> out(size_t(kWidth) * kHeight, 0);
    for (int y = 0; y < view.height; ++y) {
        const int top = y * height / view.height, bottom = std::max(top + 1, (y + 1) * height / view.height);
        for (int x = 0; x < view.width; ++x) {
            const int left = x * width / view.width, right = std::max(left + 1, (x + 1) * width / view.width);
            unsigned sum[3] = {0, 0, 0};
            for (int sy = top; sy < bottom; ++sy)
                for (int sx = left; sx < right; ++sx)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p.colours[p.pixels[size_t(sy) * size_t(width) + size_t(sx)]] >> (16 - 8 * c) & 255;
            const unsigned n = unsigned((bottom - top) * (right - left));
            uint32_t rgb = 0;
            for (int c = 0; c < 3; ++c)
                rgb |= ((sum[c] + n / 2) / n) << (16 - 8 * c);
            out[size_t(view.y + y) * kWidth + size_t(view.x + x)] = rgb;
        }
    }
    return out;
}

// How far the screen is from what it should show: the largest difference of
// a channel, and how many pixels differ by more than rounding.
void Compare(const std::vector<uint32_t>& seen, const std::vector<uint32_t>& expected, int& worst, int& off)
{
    worst = off = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        int most = 0;
        for (int shift = 0; shift <= 16; shift += 8)
            most = std::max(most, std::abs(int(seen[i] >> shift & 255) - int(expected[i] >> shift & 255)));
        worst = std::max(worst, most);
        off += most > 2 ? 1 : 0;
    }
}

// The height of the credits' first capital on the screen, in pixels: the
// leftmost columns of their topmost line in the neon red (blends of it with
// black keep green at 0), each row counted by how much of it the letter
// covers.
double CapitalHeight(const std::vector<uint32_t>& seen)
{
    const auto neon = [&](int x, int y) {
        const uint32_t c = seen[size_t(y) * kWidth + size_t(x)];
        return (c >> 8 & 255) == 0 ? double(c >> 16 & 255) / 255.0 : 0.0;
    };
    int left = kWidth;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (neon(x, y) > 0.2)
                left = std::min(left, x);
    if (left == kWidth)
        return 0;
    // The D is some four pixels wide here; the next line begins further right.
    std::vector<double> rows(kHeight, 0.0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = left; x < std::min(left + 3, kWidth); ++x)
            rows[size_t(y)] = std::max(rows[size_t(y)], neon(x, y));
    const double peak = *std::max_element(rows.begin(), rows.end());
    double height = 0;
    for (double r : rows)
        height += r / peak;
    return height;
}

// The screen's waits last as long as asked: a short one (which does not
// watch the queue) and longer ones (which a message may end early, so the
// longest of a few tries counts). Waits in the wrong units would end at once.
void CheckWaits()
{
    using namespace platform::host::win32;
    const uintptr_t window = test_window::Make("Dovrelin waits", kWidth, kHeight);
    std::string error;
    std::unique_ptr<Screen> screen =
        window ? Screen::Open(platform::host::ScreenRect{0, 0, kWidth, kHeight}, {}, window, "", error) : nullptr;
    if (!screen) {
        Check(false, "a screen to wait on: " + error);
        return;
    }
    for (const int64_t askedUs : {5000, 30000, 100000}) {
        int64_t longest = 0;
        for (int attempt = 0; attempt < 5 && longest < askedUs * 9 / 10; ++attempt) {
            std::vector<platform::host::Event> events;
            screen->Pump(events);
            const int64_t start = ClockUs();
            screen->Sleep(start + askedUs);
            longest = std::max(longest, ClockUs() - start);
        }
        Check(longest >= askedUs * 9 / 10,
              "a wait of " + std::to_string(askedUs / 1000) + " ms lasts " + std::to_string(longest / 1000) + " ms");
    }
    screen.reset();
    test_window::Destroy(window);
}

} // namespace

int main()
{
    CheckWaits();
    const uintptr_t window = test_window::Make("Dovrelin preview test", kWidth, kHeight);
    if (!window) {
        std::printf("FAIL: cannot make the window to preview in\n");
        return 1;
    }
    int code = 0;
    std::string error;
    std::optional<platform::host::Options> options =
        platform::host::win32::SaverOptions("/p " + std::to_string(window), code, error);
    if (!options) {
        std::printf("FAIL: /p %zu: %s\n", size_t(window), error.c_str());
        return 1;
    }
    options->speed = 4;

    Picture last;
    int still = 0, ticks = 0, checked = 0;
    bool credits = false, after = false;
    test_window::EveryTick(window, kTickMs, [&] {
        const platform::Display* display = platform::ActiveDisplay();
        if (++ticks == kGiveUpTicks)
            test_window::Destroy(window);
        if (!display || display->Frozen())
            return;
        Picture now = Take(*display);
        if (now != last) {
            last = std::move(now);
            still = 0;
            return;
        }
        if (++still != kStillTicks)
            return;
        int width = 0, height = 0;
        const std::vector<uint32_t> seen = test_window::Pixels(window, width, height);
        const platform::host::Placement placement =
            platform::host::Place(platform::host::Extent{kWidth, kHeight}, nullptr, platform::host::Scale::Integer);
        const platform::host::ScreenRect& v = placement.view;
        if (checked++ == 0)
            Check(width == kWidth && height == kHeight && v.height == kHeight && v.width >= kWidth - 4,
                  "the desktop of " + std::to_string(placement.desktop.width) + " x " +
                      std::to_string(placement.desktop.height) + " shown whole in " + std::to_string(v.width) + " x " +
                      std::to_string(v.height) + " of the window's " + std::to_string(width) + " x " +
                      std::to_string(height));
        int worst = 0, off = 0;
        Compare(seen, Expected(last, placement.desktop.width, placement.desktop.height, v), worst, off);
        const bool isCredits = Holds(last, kNeon);
        const std::string what = isCredits ? "the credits" : credits ? "a quotation after a scroll-off" : "a picture";
        Check(off == 0, what + ": the window shows the desktop scaled down (" + std::to_string(off) +
                            " pixels off, by up to " + std::to_string(worst) + ")");
        if (isCredits && !credits) {
            const double cap = CapitalHeight(seen);
            char line[96];
            std::snprintf(line, sizeof line, "the credits' capital D stands %.1f pixels tall", cap);
            Check(cap >= 5.0 && cap <= 6.5, line);
        }
        credits = credits || isCredits;
        if (credits && !isCredits) {
            after = true;
            test_window::Destroy(window);
        }
    });

    const int result = platform::host::win32::RunSaver(*options, error);
    Check(result == 0 && error.empty(), "the preview ended with its window, exit code " + std::to_string(result) +
                                            (error.empty() ? "" : ": " + error));
    Check(credits && after, "seen: the credits, and a quotation after their scroll-off");
    return g_failed ? 1 : 0;
}
