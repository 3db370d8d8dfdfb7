// The host's options: `dovrelin [host options] [saver command line]`. One
// table declares them; the parser, --help, the XScreenSaver settings file
// and the manual page are all made from it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::host {

// How a desktop of a chosen size is shown on a larger screen.
enum class Scale { Integer, Fit };

struct Options {
    int width = 640; // the emulated desktop (headless, or live with --size)
    int height = 480;
    bool sizeGiven = false; // live without --size: the desktop follows the screen
    Scale scale = Scale::Integer;
    bool headless = false;
    bool window = false;                   // live: a window of the desktop's size, not the full screen
    int monitor = 0;                       // live: which monitor (0 is the primary)
    bool root = false;                     // XScreenSaver: draw into XSCREENSAVER_WINDOW, else the root window
    std::optional<unsigned long> windowId; // XScreenSaver: draw into this window
    std::string display;                   // the X display to use instead of $DISPLAY
    std::optional<long> cycles;            // after this many cycles, a key press ends the saver
    std::string snapshotDir;               // a PNG of the screen at the end of each cycle
    std::string recordFile;                // an animated GIF of the screen
    std::string quotesFile;                // the user's quotations, in place of the shipped ones
    double speed = 1.0;                    // display speed: 2 is twice as fast, 0 costs nothing
    bool fromStart = false;                // the show from its start, not where the last one stopped
    bool continueShow = false;             // headless: go on where the last show stopped, as a live one does
    bool help = false;
    bool version = false;
    bool probeDisplay = false;
    std::string commandLine; // what the saver gets

    // Whether XScreenSaver (or a program like it) owns the window drawn into.
    bool Embedded() const { return root || windowId.has_value(); }
};

// A number an option takes: its range and, where it has one, its default.
struct OptionNumbers {
    double low, high;
    std::optional<double> initial;
};
// The numbers of the option `name` ("--speed"), as the parser checks them;
// nothing for an option that takes no number.
std::optional<OptionNumbers> NumbersOf(const std::string& name);
// The ends of the slider that settings dialogs offer for the option.
std::optional<std::pair<double, double>> SliderOf(const std::string& name);

// An X window id, decimal or 0x hex, as XScreenSaver writes it; nothing when
// the text is not one.
std::optional<unsigned long> ParseWindowId(const std::string& text);

// Reads the options; on a bad one, returns nothing and sets a one-line reason.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
// The lines of --help.
std::string HelpText();
// The XScreenSaver settings file (its config/dovrelin.xml).
std::string XScreenSaverConfig();
// The manual page, section 6, in man(7) markup.
std::string ManualPage(const std::string& version);

} // namespace platform::host
