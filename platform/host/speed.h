// The display speed: the range and default that --speed takes, which the
// Windows settings offer too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::host {

// 1 is the program's own pace and 2 twice as fast; 0 draws at once. Any other
// speed lies between the slowest and the fastest.
constexpr double kSpeedDefault = 1, kSpeedSlowest = 0.01, kSpeedFastest = 1000;

// A speed written as --speed takes it (decimal digits, perhaps a point and
// more digits); nothing when the text is no such number or the speed is out
// of range.
std::optional<double> ParseSpeed(std::string_view text);
// The shortest text that ParseSpeed reads as this speed.
std::string SpeedText(double speed);

} // namespace platform::host
