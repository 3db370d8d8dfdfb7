// What is made of the host's option rows for people and other programs:
// the lines of --help, the manual page and XScreenSaver's settings file.
#pragma once

#include <string>

namespace platform::host {

// The lines of --help.
std::string HelpText();
// The manual page, section 6, in man(7) markup.
std::string ManualPage(const std::string& version);
// The XScreenSaver settings file (its config/dovrelin.xml).
std::string XScreenSaverConfig();

} // namespace platform::host
