// The host's options: `dovrelin [host options] [saver command line]`.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::host {

struct Options {
    int width = 640;
    int height = 480;
    std::optional<long> cycles; // after this many cycles, a key press ends the saver
    std::string snapshotDir;    // a PNG of the screen at the end of each cycle
    std::string recordFile;     // an animated GIF of the screen
    std::string quotesFile;     // the user's quotations, in place of the shipped ones
    double speed = 1.0;         // display speed: 2 is twice as fast, 0 costs nothing
    bool help = false;
    bool version = false;
    std::string commandLine;    // what the saver gets
};

// Reads the options; on a bad one, returns nothing and sets a one-line reason.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
// The lines of --help, made from the same table as the parser.
std::string HelpText();

} // namespace platform::host
