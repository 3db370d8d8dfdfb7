// The host's options: `dovrelin [host options] [saver command line]`. One
// table of rows declares them (option_rows.h); the parser, --help, the
// XScreenSaver settings file, the manual page and the Windows settings
// dialog with what it keeps are all made from it.
#pragma once

#include "platform/host/option_rows.h"
#include "platform/host/speed.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::host {

// The ranges and defaults of the numbers options take, each written once.
constexpr OptionNumbers kMonitorNumbers{0, 15, 0};
constexpr OptionNumbers kSizeNumbers{16, 8192, std::nullopt};
constexpr OptionNumbers kCyclesNumbers{1, 1000000, std::nullopt};
constexpr OptionNumbers kSpeedNumbers{kSpeedSlowest, kSpeedFastest, kSpeedDefault, true}; // 0 draws at once
// The speed as doublings, for a slider that gives slow speeds as much room as fast ones.
constexpr OptionNumbers kSpeedStepsNumbers{-4, 4, 0};

// How a desktop of a chosen size is shown on a larger screen.
enum class Scale { Integer, Fit };

struct Options {
    int width = 640; // the emulated desktop (headless, or live with --size)
    int height = 480;
    bool sizeGiven = false; // live without --size: the desktop follows the screen
    Scale scale = Scale::Integer;
    bool headless = false;
    bool window = false;                         // live: a window of the desktop's size, not the full screen
    int monitor = int(*kMonitorNumbers.initial); // live: which monitor (0 is the primary)
    bool root = false;                           // XScreenSaver: draw into XSCREENSAVER_WINDOW, else the root window
    std::optional<unsigned long> windowId;       // XScreenSaver: draw into this window
    std::string display;                         // the X display to use instead of $DISPLAY
    std::optional<long> cycles;                  // after this many cycles, a key press ends the saver
    std::string snapshotDir;                     // a PNG of the screen at the end of each cycle
    std::string recordFile;                      // an animated GIF of the screen
    std::string quotesFile;                      // the user's quotations, in place of the shipped ones
    double speed = *kSpeedNumbers.initial;       // display speed: 2 is twice as fast, 0 costs nothing
    bool fromStart = false;                      // the show from its start, not where the last one stopped
    bool continueShow = false;                   // headless: go on where the last show stopped, as a live one does
    bool help = false;
    bool version = false;
    bool probeDisplay = false;
    std::string backend;     // the back end's name; empty: the first row of the table that runs
    std::string commandLine; // what the saver gets

    // Whether XScreenSaver (or a program like it) owns the window drawn into.
    bool Embedded() const { return root || windowId.has_value(); }
    bool operator==(const Options&) const = default;
};

// The rows of the host's options, in the order --help lists them.
const std::vector<OptionRow<Options>>& HostOptionRows();
// An X window id, decimal or 0x hex, as XScreenSaver writes it; nothing when
// the text is not one.
std::optional<unsigned long> ParseWindowId(const std::string& text);

// Reads the options; on a bad one, returns nothing and sets a one-line reason.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

} // namespace platform::host
