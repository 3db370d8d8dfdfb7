/*
 * Converts between the --speed text and a number, using plain decimal notation in both directions.
 */
#include "platform/host/speed.h"

#include <charconv>

namespace platform::host {
namespace {

bool Digits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

} // namespace

std::optional<double> ParseSpeed(std::string_view text)
{
    // Checked before from_chars, which would also take "-1", "inf" and "nan". Without a point the
    // first substr is the whole text; with one, both sides need digits, so ".5", "2." and "1.2.3"
    // fail.
    const size_t point = text.find('.');
    if (!Digits(text.substr(0, point)) || (point != std::string_view::npos && !Digits(text.substr(point + 1))))
        return std::nullopt;
    double speed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), speed, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // Zero is let through by itself, since it lies below kSpeedSlowest.
    if (speed != 0 && (speed < kSpeedSlowest || speed > kSpeedFastest))
        return std::nullopt;
    return speed;
}

std::string SpeedText(double speed)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, speed, std::chars_format::fixed);
    return std::string(text, result.ptr);
}

} // namespace platform::host
