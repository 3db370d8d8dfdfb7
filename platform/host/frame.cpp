#include "platform/host/frame.h"

#include "platform/host/images/changes.h"
#include "platform/rect.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::host {
namespace {

// Beyond this many separate rectangles, one that holds them all is cheaper
// to convert than the bookkeeping is to keep.
constexpr size_t kMostRectangles = 16;

// What sending one more rectangle costs, in real pixels sent: the request
// and its setting up, against a few kilobytes copied.
constexpr long long kRectangleCost = 4096;

// The first real coordinate whose emulated one is at least `e`.
int RealStart(long long e, int shown, int size) { return int((e * shown + size - 1) / size); }

uint32_t* RowAt(uint8_t* pixels, int pitch, int x, int y)
{
    return reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(pitch)) + x;
}

// `count` emulated pixels, each as K real ones.
template <int K>
void Blocks(const uint8_t* in, int count, const uint32_t* colours, uint32_t* out)
{
    for (int i = 0; i < count; ++i, out += K) {
        const uint32_t c = colours[in[i]];
        for (int j = 0; j < K; ++j)
            out[j] = c;
    }
}

// The slots a row holds.
std::bitset<256> SlotsOf(const uint8_t* row, int width)
{
    std::bitset<256> used;
    if (width > 0 && std::memcmp(row, row + 1, size_t(width - 1)) == 0) // all one colour, as most rows are
        return used.set(row[0]);
    for (int x = 0; x < width; ++x)
        used.set(row[x]);
    return used;
}

} // namespace

std::optional<OneMove> AsOneMove(const std::vector<Moved>& moves)
{
    if (moves.empty())
        return std::nullopt;
    const ScreenRect& a = moves.front().area;
    int dx = 0, dy = 0, step = -1;
    bool left = false, right = false, up = false, down = false;
    for (const Moved& m : moves) {
        if (!(m.area == a))
            return std::nullopt;
        if (m.step == step)
            continue; // another band of the same step
        step = m.step;
        dx += m.dx;
        dy += m.dy;
        left |= m.dx < 0;
        right |= m.dx > 0;
        up |= m.dy < 0;
        down |= m.dy > 0;
    }
    if ((left && right) || (up && down))
        return std::nullopt;
    const RECT area = RectAt(a.x, a.y, a.width, a.height);
    const RECT kept = Intersect(area, Offset(area, dx, dy));
    if (IsEmpty(kept))
        return std::nullopt;
    return OneMove{ScreenRect{int(kept.left), int(kept.top), int(kept.right - kept.left), int(kept.bottom - kept.top)},
                   dx, dy};
}

Frame::Frame(Extent screen, Placement placement, PixelLayout layout, int shownAt)
    : screen_(screen), placement_(placement), layout_(layout),
      shown_(size_t(placement.desktop.width) * size_t(placement.desktop.height)),
      used_(size_t(placement.desktop.height)), stale_(size_t(placement.desktop.height)),
      ground_(size_t(placement.desktop.height))
{
    const ScreenRect& v = placement_.view;
    const Extent& d = placement_.desktop;
    const long long realArea = std::max(1LL, (long long)v.width * v.height);
    rectangleCost_ = std::max(1LL, kRectangleCost * d.width * d.height / realArea / shownAt / shownAt);
    if (placement_.Shrunk())
        return;
    if (v.width % d.width == 0) {
        factor_ = v.width / d.width;
        whole_ = v.height == factor_ * d.height;
    } else {
        columns_.resize(size_t(v.width));
        for (int x = 0; x < v.width; ++x)
            columns_[size_t(x)] = int((long long)x * d.width / v.width);
    }
    rows_.resize(size_t(v.height));
    for (int y = 0; y < v.height; ++y)
        rows_[size_t(y)] = int((long long)y * d.height / v.height);
}

void Frame::Touch(const RECT& r)
{
    RECT add = Intersect(r, RECT{0, 0, placement_.desktop.width, placement_.desktop.height});
    if (IsEmpty(add))
        return;
    // Merge with whatever it meets until it meets nothing, so that the list
    // stays disjoint.
    for (;;) {
        const auto it = std::find_if(dirty_.begin(), dirty_.end(), [&](const RECT& d) { return Meet(d, add); });
        if (it == dirty_.end())
            break;
        add = Bound(add, *it);
        dirty_.erase(it);
    }
    dirty_.push_back(add);
    if (dirty_.size() > kMostRectangles) {
        RECT all = dirty_.front();
        for (const RECT& d : dirty_)
            all = Bound(all, d);
        dirty_.assign(1, all);
    }
}

bool Frame::Pending(const Display& display) const
{
    return all_ || !dirty_.empty() || !moves_.empty() || display.PaletteGeneration() != generation_;
}

const Frame::Ground& Frame::GroundOf(int y)
{
    // Every row of a scrolled area is looked at for each step: a row's
    // ground is measured once, then only looked up.
    Ground& g = ground_[size_t(y)];
    if (g.colour == kUnknown)
        g = MeasureGround(y);
    return g;
}

Frame::Ground Frame::MeasureGround(int y) const
{
    const int width = placement_.desktop.width;
    const uint8_t* row = &shown_[size_t(y) * size_t(width)];
    int left = 0, right = width;
    while (left < width && row[left] == row[0])
        ++left;
    while (right > left && row[right - 1] == row[0])
        --right;
    return Ground{row[0], int16_t(left < width ? left : 0), int16_t(left < width ? right : 0)};
}

// Where in `area` (whole rows) a move by dy changes anything: the pixels of
// each row that are not the ground colour it shares with the row it takes,
// gathered into bands; rows that change nothing for long enough part two.
std::vector<RECT> Frame::Bands(const RECT& area, int dy)
{
    constexpr int kGapRows = 8;
    std::vector<RECT> bands;
    for (int y = std::max(area.top, area.top + dy); y < std::min(area.bottom, area.bottom + dy); ++y) {
        const Ground& to = GroundOf(y);
        const Ground& from = GroundOf(y - dy);
        RECT changes{area.left, y, area.right, y + 1};
        if (to.colour == from.colour) {
            if (to.left == to.right && from.left == from.right)
                continue;
            changes.left = to.left == to.right       ? from.left
                           : from.left == from.right ? to.left
                                                     : std::min(to.left, from.left);
            changes.right = std::max(to.right, from.right);
        }
        if (!bands.empty() && y - bands.back().bottom <= kGapRows)
            bands.back() = Bound(bands.back(), changes);
        else
            bands.push_back(changes);
    }
    // Each band reads rows that no band before it has written.
    if (dy > 0)
        std::reverse(bands.begin(), bands.end());
    return bands;
}

void Frame::Scroll(const RECT& area, int dx, int dy)
{
    const Extent& d = placement_.desktop;
    const RECT clip = Intersect(area, RECT{0, 0, d.width, d.height});
    const int w = clip.right - clip.left, h = clip.bottom - clip.top;
    if (IsEmpty(clip) || (dx == 0 && dy == 0) || std::abs(dx) >= w || std::abs(dy) >= h || all_ || !whole_) {
        Touch(clip);
        return;
    }
    // What was written and not yet shown moves with the pixels.
    std::vector<RECT> dirty;
    dirty.swap(dirty_);
    for (const RECT& r : dirty) {
        Touch(r);
        Touch(Intersect(Offset(Intersect(r, clip), dx, dy), clip));
    }
    // Whole rows move only where they change; the rest is left as it is.
    const bool rows = dx == 0 && w == d.width;
    const std::vector<RECT> bands = rows ? Bands(clip, dy) : std::vector<RECT>{Intersect(clip, Offset(clip, dx, dy))};
    const size_t width = size_t(d.width);
    for (const RECT& to : bands) {
        const int n = to.right - to.left;
        // What the move changes, as the pixels that differ from the ones
        // they take.
        Changes changes(rectangleCost_);
        for (int y = to.top; y < to.bottom; ++y) {
            const Span s = Differ(&shown_[size_t(y) * width + size_t(to.left)],
                                  &shown_[size_t(y - dy) * width + size_t(to.left - dx)], 0, n);
            if (!s.Empty())
                changes.Add(y, Span{to.left + s.left, to.left + s.right});
        }
        auto move = [&](int y) {
            std::memmove(&shown_[size_t(y) * width + size_t(to.left)],
                         &shown_[size_t(y - dy) * width + size_t(to.left - dx)], size_t(n));
            ground_[size_t(y)] = rows ? ground_[size_t(y - dy)] : Ground{};
            stale_[size_t(y)] = 1;
        };
        if (dy <= 0)
            for (int y = to.top; y < to.bottom; ++y)
                move(y);
        else
            for (int y = to.bottom - 1; y >= to.top; --y)
                move(y);
        moves_.push_back(Move{to, dx, dy, changes.Rectangles(), clip, steps_});
    }
    ++steps_;
}

// The whole screen black, the view in slot 0's colour, and the desktop
// taken as all slot 0: the first frame of a black desktop then converts
// nothing.
void Frame::Restart(uint8_t* pixels, int pitch, std::vector<Filled>* fills)
{
    std::vector<Filled> ground{Filled{placement_.view, colours_[0]}};
    for (const ScreenRect& r : Around(screen_, placement_.view))
        ground.push_back(Filled{r, layout_.opaque});
    if (fills) {
        fills->insert(fills->end(), ground.begin(), ground.end());
    } else {
        for (const Filled& f : ground)
            for (int y = f.area.y; y < f.area.y + f.area.height; ++y)
                std::fill_n(RowAt(pixels, pitch, f.area.x, y), f.area.width, f.colour);
    }
    // The copy as made is all slot 0 already, its pages not yet touched.
    if (!fresh_)
        std::fill(shown_.begin(), shown_.end(), uint8_t(0));
    fresh_ = false;
    std::fill(used_.begin(), used_.end(), Slots().set(0));
    std::fill(stale_.begin(), stale_.end(), uint8_t(0));
    std::fill(ground_.begin(), ground_.end(), Ground{0, 0, 0});
    moves_.clear();
    steps_ = 0;
    dirty_.assign(1, RECT{0, 0, placement_.desktop.width, placement_.desktop.height});
}

// The areas of the touched rectangles that now differ from what was shown,
// which is brought up to date.
void Frame::FindWrites(const Display& display, std::vector<RECT>& areas)
{
    const size_t width = size_t(placement_.desktop.width);
    for (const RECT& r : dirty_) {
        Changes changes(rectangleCost_);
        for (int y = r.top; y < r.bottom; ++y) {
            const uint8_t* now = display.Row(y);
            uint8_t* was = &shown_[size_t(y) * width];
            const Span s = Differ(now, was, r.left, r.right);
            if (s.Empty())
                continue;
            std::memcpy(was + s.left, now + s.left, size_t(s.right - s.left));
            stale_[size_t(y)] = 1;
            ground_[size_t(y)] = Ground{};
            changes.Add(y, s);
        }
        const std::vector<RECT> found = changes.Rectangles();
        areas.insert(areas.end(), found.begin(), found.end());
    }
    dirty_.clear();
}

// The areas whose pixels are of a slot that changed colour.
void Frame::FindRecoloured(const Slots& recoloured, std::vector<RECT>& areas)
{
    const int width = placement_.desktop.width;
    Changes changes(rectangleCost_);
    for (int y = 0; y < placement_.desktop.height; ++y) {
        const uint8_t* row = &shown_[size_t(y) * size_t(width)];
        if (stale_[size_t(y)]) {
            used_[size_t(y)] = SlotsOf(row, width);
            stale_[size_t(y)] = 0;
        }
        if ((used_[size_t(y)] & recoloured).none())
            continue;
        Span s{0, width};
        while (!recoloured[row[s.left]])
            ++s.left;
        while (!recoloured[row[s.right - 1]])
            --s.right;
        changes.Add(y, s);
    }
    const std::vector<RECT> found = changes.Rectangles();
    areas.insert(areas.end(), found.begin(), found.end());
}

// The real rectangle whose pixels show any of the emulated rectangle's.
ScreenRect Frame::Cover(const RECT& r) const
{
    const ScreenRect& v = placement_.view;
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
    return ScreenRect{v.x + x0, v.y + y0, x1 - x0, y1 - y0};
}

// Real pixels [x, x + width) of the view's row that shows emulated row `in`.
// With a whole factor, Cover's rectangles hold whole blocks.
void Frame::DrawRow(const uint8_t* in, int x, int width, uint32_t* out) const
{
    if (!factor_) {
        for (int i = 0; i < width; ++i)
            out[i] = colours_[in[columns_[size_t(x + i)]]];
        return;
    }
    const int k = factor_, blocks = width / k;
    in += x / k;
    switch (k) {
    case 1: Blocks<1>(in, blocks, colours_.data(), out); break;
    case 2: Blocks<2>(in, blocks, colours_.data(), out); break;
    case 3: Blocks<3>(in, blocks, colours_.data(), out); break;
    case 4: Blocks<4>(in, blocks, colours_.data(), out); break;
    default:
        for (int i = 0; i < blocks; ++i)
            std::fill_n(out + size_t(i) * size_t(k), k, colours_[in[i]]);
    }
}

void Frame::Draw(const ScreenRect& real, uint8_t* pixels, int pitch) const
{
    if (placement_.Shrunk()) {
        DrawShrunk(real, pixels, pitch);
        return;
    }
    const ScreenRect& v = placement_.view;
    const size_t width = size_t(placement_.desktop.width);
    // Nearest neighbour: a real row repeats the one above when both show
    // the same emulated row.
    for (int y = real.y; y < real.y + real.height; ++y) {
        const int row = rows_[size_t(y - v.y)];
        uint32_t* out = RowAt(pixels, pitch, real.x, y);
        if (y > real.y && rows_[size_t(y - 1 - v.y)] == row)
            std::memcpy(out, RowAt(pixels, pitch, real.x, y - 1), size_t(real.width) * 4);
        else
            DrawRow(&shown_[size_t(row) * width], real.x - v.x, real.width, out);
    }
}

// Each real pixel is the mean of the emulated pixels it covers.
void Frame::DrawShrunk(const ScreenRect& real, uint8_t* pixels, int pitch) const
{
    const ScreenRect& v = placement_.view;
    const Extent& d = placement_.desktop;
    for (int y = real.y; y < real.y + real.height; ++y) {
        const int ry = y - v.y;
        const int top = int((long long)ry * d.height / v.height);
        const int bottom = std::max(top + 1, int((long long)(ry + 1) * d.height / v.height));
        uint32_t* out = RowAt(pixels, pitch, real.x, y);
        for (int x = 0; x < real.width; ++x) {
            const int rx = real.x - v.x + x;
            const int left = int((long long)rx * d.width / v.width);
            const int right = std::max(left + 1, int((long long)(rx + 1) * d.width / v.width));
            unsigned red = 0, green = 0, blue = 0;
            for (int sy = top; sy < bottom; ++sy) {
                const uint8_t* in = &shown_[size_t(sy) * size_t(d.width)];
                for (int sx = left; sx < right; ++sx) {
                    const Rgb& c = rgb_[in[sx]];
                    red += c.red;
                    green += c.green;
                    blue += c.blue;
                }
            }
            const unsigned n = unsigned((bottom - top) * (right - left));
            out[x] = layout_.opaque | ((red + n / 2) / n) << layout_.redShift |
                     ((green + n / 2) / n) << layout_.greenShift | ((blue + n / 2) / n) << layout_.blueShift;
        }
    }
}

// The scrolls since the last update, on the real screen: each a block of
// real pixels moved by whole emulated ones.
void Frame::ApplyMoves(uint8_t* pixels, int pitch, std::vector<Moved>* moves, std::vector<ScreenRect>& changed)
{
    const int k = factor_;
    for (const Move& m : moves_) {
        Moved real{Cover(m.to), m.dx * k, m.dy * k, {}, Cover(m.area), m.step};
        for (const RECT& c : m.changed)
            real.changed.push_back(Cover(c));
        if (moves) {
            moves->push_back(std::move(real));
            continue;
        }
        const ScreenRect& t = real.to;
        auto move = [&](int y) {
            std::memmove(RowAt(pixels, pitch, t.x, y), RowAt(pixels, pitch, t.x - real.dx, y - real.dy),
                         size_t(t.width) * 4);
        };
        if (real.dy <= 0)
            for (int y = t.y; y < t.y + t.height; ++y)
                move(y);
        else
            for (int y = t.y + t.height - 1; y >= t.y; --y)
                move(y);
        changed.insert(changed.end(), real.changed.begin(), real.changed.end());
    }
    moves_.clear();
    steps_ = 0;
}

std::vector<ScreenRect> Frame::Update(const Display& display, uint8_t* pixels, int pitch, std::vector<Moved>* moves,
                                      std::vector<Filled>* fills)
{
    Slots recoloured;
    if (display.PaletteGeneration() != generation_ || all_) {
        generation_ = display.PaletteGeneration();
        const RgbPalette rgb = RgbOf(display.SystemPalette());
        for (size_t i = 0; i < rgb.size(); ++i) {
            recoloured[i] = rgb[i] != rgb_[i];
            colours_[i] = layout_.opaque | uint32_t(rgb[i].red) << layout_.redShift |
                          uint32_t(rgb[i].green) << layout_.greenShift | uint32_t(rgb[i].blue) << layout_.blueShift;
        }
        rgb_ = rgb;
    }
    const bool restart = all_;
    all_ = false;
    std::vector<ScreenRect> changed;
    if (restart)
        Restart(pixels, pitch, fills);
    else
        ApplyMoves(pixels, pitch, moves, changed);
    std::vector<RECT> areas;
    FindWrites(display, areas);
    if (!restart && recoloured.any())
        FindRecoloured(recoloured, areas);
    for (const RECT& a : areas) {
        const ScreenRect real = Cover(a);
        if (real.width <= 0 || real.height <= 0)
            continue;
        Draw(real, pixels, pitch);
        changed.push_back(real);
    }
    if (restart && !fills)
        changed.assign(1, ScreenRect{0, 0, screen_.width, screen_.height});
    return changed;
}

} // namespace platform::host
