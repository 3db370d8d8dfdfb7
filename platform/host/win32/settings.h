// The saver's settings on Windows, under HKEY_CURRENT_USER\Software\Dovrelin:
// the host's options that the settings dialog offers (the rows with a key,
// options.h), each kept by its row's key, as text the option takes (a switch
// as the number 1 or 0); the dialog (/c) writes them, /s and /p read them.
#pragma once

#include "platform/host/options.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::host::win32 {

using OptionRowOf = OptionRow<Options>;

// The rows the settings offer, in the order the dialog shows them.
const std::vector<const OptionRowOf*>& SettingRows();
// Where the row of `option` (its name, with the dashes) stands among them;
// their number when the settings do not offer it.
size_t SettingIndex(const char* option);

// One row's setting: nothing for the program's own (a switch not given, no
// file), else the value as the option takes it ("" for a switch given).
using Setting = std::optional<std::string>;

struct SaverSettings {
    std::vector<Setting> values; // one for each of SettingRows()
    // The quotation file the user chose: the one the saver reads, or the
    // UTF-8 file that one was made from.
    std::string quotesSource;

    // The value of the row of `option` (its name, with the dashes).
    Setting& Of(const char* option);
    const Setting& Of(const char* option) const;
};

// Whether the row takes the setting, as its option would.
bool Takes(const OptionRowOf& row, const Setting& value);

// The settings; a value that is missing, or that its row does not take,
// reads as the program's own. The quotation file is named, not checked: it
// may have changed.
SaverSettings LoadSettings();
// False when the registry refused them.
bool SaveSettings(const SaverSettings& settings);
// The settings given to `options`, each through its row as the option is.
void ApplySettings(const SaverSettings& settings, Options& options);

// Where the saver's file made from a user's UTF-8 file is kept: the user's own
// %APPDATA%\Dovrelin\quotations.inp, never the folder the program is in.
std::string ConvertedQuotationsPath();

} // namespace platform::host::win32
