// A quotation file of the user's that has become unreadable or broken since
// it was chosen, said where a Windows user sees it: the settings dialog
// shows its problems whenever it opens, and the first show of the saver
// after the file broke says so in a small message over the picture; the
// shows after it do not, until the file changes and is broken again.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace platform::host::win32 {

// Whether the chosen file (the saver's format; a UTF-8 path) is refused now;
// `report` gets each of its problems as FILE:LINE lines.
bool QuotationsBroken(const std::string& quotesFile, std::span<const unsigned char> hebrewFont,
                      std::vector<std::string>& report);

// What the settings dialog says of a file that is broken now, above its
// problems.
std::string BrokenSinceChosen();

// The message for this show of the saver: a line on the file the user chose
// (`quotesSource`) when the file the saver reads (`quotesFile`) is `broken`
// and this state of it has not been said before; empty otherwise. Remembers
// that it was said, and forgets it once the file is whole again.
std::string NoticeOnce(const std::string& quotesFile, const std::string& quotesSource, bool broken);

} // namespace platform::host::win32
