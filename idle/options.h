// dovrelin-idle's options: `dovrelin-idle [options] [-- saver options]`. One
// table of rows declares them, read as the host reads its own; the parser,
// --help and the manual page come from it.
#pragma once

#include "platform/host/option_rows.h"

#include <optional>
#include <string>
#include <vector>

namespace idle {

// From three seconds to a day, two minutes unless told.
constexpr platform::host::OptionNumbers kMinutesNumbers{0.05, 1440, 2};
// From at once to a day; no lock unless told.
constexpr platform::host::OptionNumbers kLockAfterNumbers{0, 1440, std::nullopt};

struct Options {
    double minutes = *kMinutesNumbers.initial; // how long the session is idle before the saver comes
    std::optional<double> lockAfter;           // how long the saver shows before the session is locked
    std::vector<std::string> saverArgs;        // after --: handed to the saver
    bool help = false;
    bool version = false;

    // The wait in milliseconds, as the desktops' idle interfaces take it.
    unsigned WaitMs() const { return unsigned(minutes * 60000 + 0.5); }
    // The time to the lock, in milliseconds, if one is asked for.
    std::optional<unsigned> LockAfterMs() const
    {
        return lockAfter ? std::optional<unsigned>(unsigned(*lockAfter * 60000 + 0.5)) : std::nullopt;
    }
    bool operator==(const Options&) const = default;
};

using OptionRow = platform::host::OptionRow<Options>;
// The rows of the options, in the order --help lists them.
const std::vector<OptionRow>& OptionRows();
// Reads the options; on a bad one, returns nothing and sets a one-line reason.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
// The program and its version, as --version says it.
std::string VersionLine();
// The lines of --help.
std::string HelpText();
// The manual page, section 1, in man(7) markup.
std::string ManualPage();

} // namespace idle
