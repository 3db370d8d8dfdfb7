#include "platform/host/frame.h"

#include <algorithm>
#include <cstring>

namespace platform::host {
namespace {

// Beyond this many separate rectangles, one that holds them all is cheaper
// to convert than the bookkeeping is to keep.
constexpr size_t kMostRectangles = 16;

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Whether two rectangles overlap or touch.
bool Meet(const RECT& a, const RECT& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

RECT Union(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// The first real coordinate whose emulated one is at least `e`.
int RealStart(long long e, int shown, int size) { return int((e * shown + size - 1) / size); }

} // namespace

Frame::Frame(Extent screen, Placement placement, PixelLayout layout)
    : screen_(screen), placement_(placement), layout_(layout),
      shown_(size_t(placement.desktop.width) * size_t(placement.desktop.height))
{
    const View& v = placement_.view;
    columns_.resize(size_t(v.width));
    rows_.resize(size_t(v.height));
    for (int x = 0; x < v.width; ++x)
        columns_[size_t(x)] = int((long long)x * placement_.desktop.width / v.width);
    for (int y = 0; y < v.height; ++y)
        rows_[size_t(y)] = int((long long)y * placement_.desktop.height / v.height);
}

void Frame::Touch(const RECT& r)
{
    RECT add{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, placement_.desktop.width),
             std::min(r.bottom, placement_.desktop.height)};
    if (Empty(add))
        return;
    // Merge with whatever it meets until it meets nothing, so that the list
    // stays disjoint.
    for (;;) {
        const auto it = std::find_if(dirty_.begin(), dirty_.end(), [&](const RECT& d) { return Meet(d, add); });
        if (it == dirty_.end())
            break;
        add = Union(add, *it);
        dirty_.erase(it);
    }
    dirty_.push_back(add);
    if (dirty_.size() > kMostRectangles) {
        RECT all = dirty_.front();
        for (const RECT& d : dirty_)
            all = Union(all, d);
        dirty_.assign(1, all);
    }
}

bool Frame::Pending(const Display& display) const
{
    return all_ || !dirty_.empty() || display.PaletteGeneration() != generation_;
}

RECT Frame::Tighten(const Display& display, const RECT& r)
{
    const int width = placement_.desktop.width;
    RECT changed{r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y) {
        const uint8_t* now = display.Row(y);
        uint8_t* was = &shown_[size_t(y) * size_t(width)];
        int left = r.left, right = r.right;
        while (left < right && now[left] == was[left])
            ++left;
        if (left == right)
            continue;
        while (now[right - 1] == was[right - 1])
            --right;
        std::memcpy(was + left, now + left, size_t(right - left));
        changed = RECT{std::min(changed.left, LONG(left)), std::min(changed.top, LONG(y)),
                       std::max(changed.right, LONG(right)), std::max(changed.bottom, LONG(y + 1))};
    }
    return changed;
}

// The real rectangle whose pixels show any of the emulated rectangle's.
View Frame::Cover(const RECT& r) const
{
    const View& v = placement_.view;
    const Extent& d = placement_.desktop;
    int x0, x1, y0, y1;
    if (placement_.Shrunk()) {
        x0 = int((long long)r.left * v.width / d.width);
        y0 = int((long long)r.top * v.height / d.height);
    } else {
        x0 = RealStart(r.left, v.width, d.width);
        y0 = RealStart(r.top, v.height, d.height);
    }
    x1 = std::min(RealStart(r.right, v.width, d.width), v.width);
    y1 = std::min(RealStart(r.bottom, v.height, d.height), v.height);
    return View{v.x + x0, v.y + y0, x1 - x0, y1 - y0};
}

void Frame::Draw(const View& real, uint8_t* pixels, int pitch) const
{
    const View& v = placement_.view;
    const Extent& d = placement_.desktop;
    const auto at = [&](int x, int y) { return reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(pitch)) + x; };
    if (!placement_.Shrunk()) {
        // Nearest neighbour: a real row repeats the one above when both show
        // the same emulated row.
        for (int y = real.y; y < real.y + real.height; ++y) {
            const int row = rows_[size_t(y - v.y)];
            uint32_t* out = at(real.x, y);
            if (y > real.y && rows_[size_t(y - 1 - v.y)] == row) {
                std::memcpy(out, at(real.x, y - 1), size_t(real.width) * 4);
                continue;
            }
            const uint8_t* in = &shown_[size_t(row) * size_t(d.width)];
            for (int x = 0; x < real.width; ++x)
                out[x] = colours_[in[columns_[size_t(real.x - v.x + x)]]];
        }
        return;
    }
    // Shrunk: each real pixel is the mean of the emulated pixels it covers.
    for (int y = real.y; y < real.y + real.height; ++y) {
        const int ry = y - v.y;
        const int top = int((long long)ry * d.height / v.height);
        const int bottom = std::max(top + 1, int((long long)(ry + 1) * d.height / v.height));
        uint32_t* out = at(real.x, y);
        for (int x = 0; x < real.width; ++x) {
            const int rx = real.x - v.x + x;
            const int left = int((long long)rx * d.width / v.width);
            const int right = std::max(left + 1, int((long long)(rx + 1) * d.width / v.width));
            unsigned red = 0, green = 0, blue = 0;
            for (int sy = top; sy < bottom; ++sy) {
                const uint8_t* in = &shown_[size_t(sy) * size_t(d.width)];
                for (int sx = left; sx < right; ++sx) {
                    const PALETTEENTRY& c = palette_[in[sx]];
                    red += c.peRed;
                    green += c.peGreen;
                    blue += c.peBlue;
                }
            }
            const unsigned n = unsigned((bottom - top) * (right - left));
            out[x] = layout_.opaque | ((red + n / 2) / n) << layout_.redShift |
                     ((green + n / 2) / n) << layout_.greenShift | ((blue + n / 2) / n) << layout_.blueShift;
        }
    }
}

std::vector<View> Frame::Update(const Display& display, uint8_t* pixels, int pitch)
{
    std::vector<View> changed;
    const RECT desktop{0, 0, placement_.desktop.width, placement_.desktop.height};
    bool redo = display.PaletteGeneration() != generation_;
    if (redo || all_) {
        generation_ = display.PaletteGeneration();
        palette_ = display.SystemPalette();
        for (size_t i = 0; i < 256; ++i)
            colours_[i] = layout_.opaque | uint32_t(palette_[i].peRed) << layout_.redShift |
                          uint32_t(palette_[i].peGreen) << layout_.greenShift |
                          uint32_t(palette_[i].peBlue) << layout_.blueShift;
    }
    if (all_) {
        // The border around the view is black.
        for (int y = 0; y < screen_.height; ++y)
            std::fill_n(reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(pitch)), screen_.width, layout_.opaque);
        changed.push_back(View{0, 0, screen_.width, screen_.height});
        redo = true;
        all_ = false;
    }
    if (redo) {
        for (int y = 0; y < desktop.bottom; ++y)
            std::memcpy(&shown_[size_t(y) * size_t(desktop.right)], display.Row(y), size_t(desktop.right));
        dirty_.clear();
        Draw(Cover(desktop), pixels, pitch);
        if (changed.empty())
            changed.push_back(placement_.view);
        return changed;
    }
    for (const RECT& r : dirty_) {
        const RECT tight = Tighten(display, r);
        if (Empty(tight))
            continue;
        const View real = Cover(tight);
        if (real.width <= 0 || real.height <= 0)
            continue;
        Draw(real, pixels, pitch);
        changed.push_back(real);
    }
    dirty_.clear();
    return changed;
}

} // namespace platform::host
