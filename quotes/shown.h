// A character of the user's file, as a message shows it: by its code, and
// itself only when it is one that cannot change how the rest of the line is
// shown (no control, no change of direction, no invisible character).
#pragma once

#include <string>

namespace quotes {

// "'é' (U+00E9)", or "U+202E" alone.
std::string Shown(char32_t c);

} // namespace quotes
