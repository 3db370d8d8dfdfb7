// The system palette's colours as the hosts hand them on: red, green and
// blue, the entries' flags left out. Internal to the host.
#pragma once

#include "platform/win31.h"

#include <array>
#include <cstdint>

namespace platform::host {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

using RgbPalette = std::array<Rgb, 256>;

inline RgbPalette RgbOf(const std::array<PALETTEENTRY, 256>& palette)
{
    RgbPalette rgb;
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = Rgb{palette[i].peRed, palette[i].peGreen, palette[i].peBlue};
    return rgb;
}

} // namespace platform::host
