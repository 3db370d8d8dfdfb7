#include "platform/host/speed.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::host {
namespace {

bool Digits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

// The number that plain decimal text stands for, correctly rounded: the
// program never sets a locale, so strtod reads a point as the decimal point
// (floating-point from_chars is missing from some standard libraries the
// program is built with).
double Decimal(std::string_view text) { return std::strtod(std::string(text).c_str(), nullptr); }

} // namespace

std::optional<double> ParseSpeed(std::string_view text)
{
    const size_t point = text.find('.');
    if (!Digits(text.substr(0, point)) || (point != std::string_view::npos && !Digits(text.substr(point + 1))))
        return std::nullopt;
    const double speed = Decimal(text);
    if (speed != 0 && (speed < kSpeedSlowest || speed > kSpeedFastest))
        return std::nullopt;
    return speed;
}

std::string SpeedText(double speed)
{
    // The fewest decimals that read back as the same number.
    char text[400];
    for (int decimals = 0;; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, speed);
        if (Decimal(text) == speed || decimals >= 340)
            return text;
    }
}

} // namespace platform::host
