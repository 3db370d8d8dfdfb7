// dovrelin-idle's options: `dovrelin-idle [options] [-- saver options]`. One
// table declares them; the parser, --help and the manual page come from it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace idle {

struct Options {
    double minutes = 2;                 // how long the session is idle before the saver comes
    std::optional<double> lockAfter;    // how long the saver shows before the session is locked
    std::vector<std::string> saverArgs; // after --: handed to the saver
    bool help = false;
    bool version = false;

    // The wait in milliseconds, as the desktops' idle interfaces take it.
    unsigned WaitMs() const { return unsigned(minutes * 60000 + 0.5); }
    // The time to the lock, in milliseconds, if one is asked for.
    std::optional<unsigned> LockAfterMs() const
    {
        return lockAfter ? std::optional<unsigned>(unsigned(*lockAfter * 60000 + 0.5)) : std::nullopt;
    }
};

// Reads the options; on a bad one, returns nothing and sets a one-line reason.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
// The program and its version, as --version says it.
std::string VersionLine();
// The lines of --help.
std::string HelpText();
// The manual page, section 1, in man(7) markup.
std::string ManualPage();

} // namespace idle
