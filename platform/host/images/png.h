// Writing the emulated screen as a PNG image.
#pragma once

#include "platform/display.h"

#include <string>

namespace platform::host {

// Writes the display's pixels in their system palette colours; on failure
// returns false with a one-line reason and leaves no file behind.
bool WritePng(const Display& display, const std::string& path, std::string& error);

} // namespace platform::host
