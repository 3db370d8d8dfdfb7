// The saver's settings on Windows, under HKEY_CURRENT_USER\Software\Dovrelin:
// what the settings dialog (/c) writes, and what /s and /p read: the speed
// as --speed gives it, the quotation file as --quotes names it.
#pragma once

#include "platform/host/speed.h"

#include <string>

namespace platform::host::win32 {

struct SaverSettings {
    double speed = kSpeedDefault; // as --speed
    // The quotation file the saver reads, in the saver's format (a UTF-8 path);
    // empty: the built-in quotations.
    std::string quotesFile;
    // The file the user chose: the same, or the UTF-8 file it was made from.
    std::string quotesSource;
    // Every show from the first quotation, not from where the last stopped
    // (as --from-start).
    bool fromStart = false;
};

// The settings; a value that is missing or out of range reads as its
// default. The quotation file is named, not checked: it may have changed.
SaverSettings LoadSettings();
// False when the registry refused them.
bool SaveSettings(const SaverSettings& settings);

// Where the saver's file made from a user's UTF-8 file is kept: the user's own
// %APPDATA%\Dovrelin\quotations.inp, never the folder the program is in.
std::string ConvertedQuotationsPath();

} // namespace platform::host::win32
