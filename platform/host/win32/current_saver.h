// What the Start menu's entry "Dovrelin screen saver" does (dovrelin.scr
// /install): makes this copy of the program the user's screen saver again,
// and opens Windows' Screen Saver Settings on it. Windows lists the savers
// of its own folders and the one that is chosen; a saver installed for one
// user drops out of that list once another is chosen, and this brings it
// back.
#pragma once

#include <string>

namespace platform::host::win32 {

// False, with the reason in one line, when the setting could not be written;
// the settings not opening is no failure (the saver is chosen all the same).
bool MakeCurrentSaver(std::string& error);

} // namespace platform::host::win32
