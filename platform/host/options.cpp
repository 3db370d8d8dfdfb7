/*
 * Declares the host's options as one table and turns an argument list into an Options value.
 * ParseOptions starts from the defaults, lets ReadOptions find the row of each argument and call
 * its setter, and joins the words left over into the saver's command line. A setter writes its
 * fields and returns false to refuse the text, and ReadOptions then words the reason from the same
 * row. Options take effect in the order given, so a later one overwrites an earlier; --speed and
 * --speed-steps share one field this way.
 */
#include "platform/host/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace platform::host {
namespace {

// Numbers are written in decimal digits alone: no blanks, signs, exponents
// or hexadecimal.
bool Digits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// Takes a whole number from low to high, both included. The digits are checked first because
// strtol alone would accept leading blanks and a sign. `out` may be written even when the number
// is out of range, so callers use it only after true.
bool Whole(const std::string& s, long low, long high, long& out)
{
    if (!Digits(s))
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    out = std::strtol(s.c_str(), nullptr, 10);
    return errno == 0 && out >= low && out <= high;
}

// A decimal number, perhaps with a sign: -1.5, 2.
bool Decimal(const std::string& s, double& out)
{
    // The sign is set aside for the check only; strtod later reads the whole text with it. "-1.5"
    // is checked as "1" and "5", while "1." and ".5" are refused because one side of the point is
    // empty.
    const std::string digits = s.substr(!s.empty() && s[0] == '-' ? 1 : 0);
    const size_t point = digits.find('.');
    if (!Digits(digits.substr(0, point)) || (point != std::string::npos && !Digits(digits.substr(point + 1))))
        return false;
    out = std::strtod(s.c_str(), nullptr);
    return true;
}

using Option = OptionRow<Options>;

// Makes the setter of a switch. The assignment's own value, true, is what it returns, so a switch
// is never refused here.
std::function<bool(Options&, const std::string&)> Flag(bool Options::*field)
{
    return [field](Options& o, const std::string&) { return o.*field = true; };
}

// Takes an option without storing anything. A row that names a value still uses up the next word:
// "--visual V" consumes both, so V is not mistaken for the start of the saver's command line.
bool Ignore(Options&, const std::string&) { return true; }

} // namespace

const std::vector<Option>& HostOptionRows()
{
    // Built at the first call and kept for the program's life, so the reference returned here and
    // row pointers from FindOption stay valid.
    static const std::vector<Option> table = {
        {"--headless", nullptr, "run on the headless host: no screen, a virtual clock (for --snapshot, --record)",
         Flag(&Options::headless)},
        {"--window", nullptr, "run in a window of the desktop's size, not on the full screen", Flag(&Options::window),
         true},
        {"--monitor", "N", "the monitor to fill, {range} (default {default}, the primary)",
         [](Options& o, const std::string& v) {
             long n;
             if (!Whole(v, long(kMonitorNumbers.low), long(kMonitorNumbers.high), n))
                 return false;
             // The range check has left 0 to 15, so nothing is lost in narrowing to int.
             o.monitor = int(n);
             return true;
         },
         false, Offer{}, kMonitorNumbers},
        {"--size", "WxH",
         "the emulated desktop's size, each side {range} (default: 640x480 headless, from the screen live)",
         [](Options& o, const std::string& v) {
             // Split at the first x: "800x600" gives 800 and 600, while "800x600x2" leaves
             // "600x2", which Whole refuses. Both sides must pass before any field is written.
             const size_t x = v.find('x');
             long w, h;
             const long low = long(kSizeNumbers.low), high = long(kSizeNumbers.high);
             if (x == std::string::npos || !Whole(v.substr(0, x), low, high, w) ||
                 !Whole(v.substr(x + 1), low, high, h))
                 return false;
             o.width = int(w);
             o.height = int(h);
             // Tells a size that was asked for from the default, even when both are 640x480.
             o.sizeGiven = true;
             return true;
         },
         false, Offer{}, kSizeNumbers},
        {"--scale", "integer|fit",
         "how a --size desktop fills the screen: whole multiples, or all it can (default integer)",
         [](Options& o, const std::string& v) {
             if (v != "integer" && v != "fit")
                 return false;
             o.scale = v == "fit" ? Scale::Fit : Scale::Integer;
             return true;
         }},
        {"--cycles", "N", "after N quotations ({range}), press a key for the user, so the saver ends by its own path",
         [](Options& o, const std::string& v) {
             long n;
             if (!Whole(v, long(kCyclesNumbers.low), long(kCyclesNumbers.high), n))
                 return false;
             o.cycles = n;
             return true;
         },
         false, Offer{}, kCyclesNumbers},
        {"--snapshot", "DIR", "write a PNG of the screen into DIR at the end of each quotation (headless)",
         [](Options& o, const std::string& v) {
             o.snapshotDir = v;
             // The field is already written when an empty text is refused; that does no harm, as
             // ParseOptions then returns no Options at all.
             return !v.empty();
         }},
        {"--record", "FILE.gif", "record the screen as an animated GIF (headless)",
         [](Options& o, const std::string& v) {
             o.recordFile = v;
             // More than four characters are required, so ".gif" alone is refused, and the
             // subtraction cannot wrap below zero. The ending is compared by case: "a.GIF" is
             // refused.
             return v.size() > 4 && v.compare(v.size() - 4, 4, ".gif") == 0;
         }},
        {"--speed", "F", "display speed, {range}: 2 is twice as fast; 0 draws at once (default {default})",
         [](Options& o, const std::string& v) {
             const std::optional<double> speed = ParseSpeed(v);
             o.speed = speed.value_or(o.speed);
             return speed.has_value();
         },
         false,
         Offer{Offer::Slider, nullptr, "Speed", "Speed", "Slow", "Fast",
               "2 is twice as fast, 0.5 half as fast, 0 draws at once; from {range}."},
         kSpeedNumbers},
        {"--speed-steps", "D",
         "display speed in doublings of the program's own, {range}: 1 is twice as fast, -1 half as fast, "
         "fractions allowed (default {default}); XScreenSaver's Speed slider sets it",
         [](Options& o, const std::string& v) {
             double steps;
             // The order matters: steps has a value only once Decimal has returned true.
             if (!Decimal(v, steps) || steps < kSpeedStepsNumbers.low || steps > kSpeedStepsNumbers.high)
                 return false;
             // Stored as a plain factor, like --speed: 1 gives 2, -1 gives 0.5, 0 gives 1, and the
             // ends -4 and 4 give 0.0625 and 16.
             o.speed = std::exp2(steps);
             return true;
         },
         false, Offer{Offer::Slider, "speed", nullptr, "Speed", "Slow", "Fast"}, kSpeedStepsNumbers},
        {"--quotes", "FILE",
         "show the quotations in FILE (written as the shipped file is) in place of the shipped ones",
         [](Options& o, const std::string& v) {
             o.quotesFile = v;
             return !v.empty();
         },
         false, Offer{Offer::File, "quotes", "QuotesFile", "Your own quotations"}},
        {"--from-start", nullptr,
         "show the quotations from the first, not from where the last show stopped, and keep no place",
         Flag(&Options::fromStart), false,
         Offer{Offer::Check, nullptr, "FromStart", "&Start every show with the first quotation"}},
        {"--continue", nullptr, "headless: go on where the last show stopped and keep the place, as a live show does",
         Flag(&Options::continueShow)},
        {"--root", nullptr,
         "for XScreenSaver: draw into $XSCREENSAVER_WINDOW, else the root window; input does not end it",
         Flag(&Options::root), true},
        {"--window-id", "ID", "for XScreenSaver: draw into the X window ID (decimal or 0x hex); input does not end it",
         [](Options& o, const std::string& v) {
             o.windowId = ParseWindowId(v);
             return o.windowId.has_value();
         },
         true},
        {"--display", "D", "the X display to use instead of $DISPLAY",
         [](Options& o, const std::string& v) {
             o.display = v;
             return !v.empty();
         },
         true},
        {"--backend", "NAME",
         "show the saver on the back end NAME (--help lists this build's); default: the first that runs",
         [](Options& o, const std::string& v) {
             o.backend = v;
             return !v.empty();
         }},
        {"--probe-display", nullptr, "only tell, by the exit code, whether a display can be reached (0) or not (2)",
         Flag(&Options::probeDisplay)},
        {"--help", nullptr, "list the host options and end", Flag(&Options::help)},
        {"--version", nullptr, "show the program's version and module description", Flag(&Options::version)},
        {"--mono", nullptr, nullptr, Ignore, true},
        {"--install", nullptr, nullptr, Ignore, true},
        {"--noinstall", nullptr, nullptr, Ignore, true},
        {"--visual", "V", nullptr, Ignore, true},
        {"--fps", nullptr, nullptr, Ignore, true},
        {"--no-fps", nullptr, nullptr, Ignore, true},
        {"--geometry", "G", nullptr, Ignore, true},
        {"--pair", nullptr, nullptr, Ignore, true},
    };
    return table;
}

std::optional<unsigned long> ParseWindowId(const std::string& s)
{
    // Something must follow the prefix: "0x" alone counts as decimal and is then refused for its
    // x.
    const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    const std::string digits = hex ? s.substr(2) : s;
    if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
        return std::nullopt;
    // Only bare digits reach strtoul, which would otherwise accept a minus sign and wrap the
    // number round. errno is cleared so that only this conversion's overflow counts.
    errno = 0;
    const unsigned long id = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
    // An unsigned long may be wider than 32 bits, so the upper bound is checked apart from
    // overflow. 0 is refused as well; "0x1a" gives 26.
    if (errno != 0 || id == 0 || id > 0xFFFFFFFFul)
        return std::nullopt;
    return id;
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error)
{
    Options options;
    // On success this is the index of the first word that is not a host option, or args.size()
    // when every word was one.
    const std::optional<size_t> first = ReadOptions(HostOptionRows(), args, options, error);
    if (!first)
        return std::nullopt;
    // ReadOptions stops at "--" without an error, so it is refused here; otherwise it would be
    // handed to the saver.
    if (*first < args.size() && args[*first] == "--") {
        error = "unknown option -- (see --help)";
        return std::nullopt;
    }
    // The rest is the Windows command line (one dash and not XScreenSaver's: -c).
    for (size_t i = *first; i < args.size(); ++i)
        options.commandLine += (i > *first ? " " : "") + args[i];
    // The words were joined by single spaces: "-c" and "5" give "-c 5", and no words give an empty
    // text. Host options after the first such word are not read as options but passed along with
    // it.
    return options;
}

} // namespace platform::host
