#include "platform/host/options.h"

#include "platform/host/speed.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace platform::host {
namespace {

// How XScreenSaver's settings dialog offers an option: not at all, as a
// slider over a range, or as a file to choose.
struct Offer {
    enum Kind { None, Slider, File } kind = None;
    const char* id = nullptr;
    const char* label = nullptr;
    double low = 0, high = 0; // a slider's ends; it starts at the option's default
    const char* lowLabel = nullptr;
    const char* highLabel = nullptr;
};

struct Option {
    const char* name;  // with two dashes
    const char* value; // null for a switch
    const char* help;  // null: XScreenSaver's own, accepted and ignored
    // Stores the value; false when it is not a valid one.
    std::function<bool(Options&, const std::string&)> set;
    bool oneDash = false; // XScreenSaver's spelling with one dash is taken too
    Offer offer = {};
    std::optional<OptionNumbers> numbers = {}; // a number's range and default, which --help tells
};

// The ranges of the numbers options take, each written once.
constexpr OptionNumbers kMonitor{0, 15, 0};
constexpr OptionNumbers kSize{16, 8192, std::nullopt};
constexpr OptionNumbers kCycles{1, 1000000, std::nullopt};
constexpr OptionNumbers kSpeed{kSpeedSlowest, kSpeedFastest, kSpeedDefault}; // and 0, which draws at once

// Numbers are written in decimal digits alone: no blanks, signs, exponents
// or hexadecimal.
bool Digits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

bool Whole(const std::string& s, long low, long high, long& out)
{
    if (!Digits(s))
        return false;
    errno = 0;
    out = std::strtol(s.c_str(), nullptr, 10);
    return errno == 0 && out >= low && out <= high;
}

std::function<bool(Options&, const std::string&)> Flag(bool Options::*field)
{
    return [field](Options& o, const std::string&) { return o.*field = true; };
}

bool Ignore(Options&, const std::string&) { return true; }

const std::vector<Option>& Table()
{
    static const std::vector<Option> table = {
        {"--headless", nullptr, "run on the headless host: no screen, a virtual clock (for --snapshot, --record)",
         Flag(&Options::headless)},
        {"--window", nullptr, "run in a window of the desktop's size, not on the full screen", Flag(&Options::window),
         true},
        {"--monitor", "N", "the monitor to fill, {range} (default {default}, the primary)",
         [](Options& o, const std::string& v) {
             long n;
             if (!Whole(v, long(kMonitor.low), long(kMonitor.high), n))
                 return false;
             o.monitor = int(n);
             return true;
         },
         false, Offer{}, kMonitor},
        {"--size", "WxH",
         "the emulated desktop's size, each side {range} (default: 640x480 headless, from the screen live)",
         [](Options& o, const std::string& v) {
             const size_t x = v.find('x');
             long w, h;
             const long low = long(kSize.low), high = long(kSize.high);
             if (x == std::string::npos || !Whole(v.substr(0, x), low, high, w) ||
                 !Whole(v.substr(x + 1), low, high, h))
                 return false;
             o.width = int(w);
             o.height = int(h);
             o.sizeGiven = true;
             return true;
         },
         false, Offer{}, kSize},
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
             if (!Whole(v, long(kCycles.low), long(kCycles.high), n))
                 return false;
             o.cycles = n;
             return true;
         },
         false, Offer{}, kCycles},
        {"--snapshot", "DIR", "write a PNG of the screen into DIR at the end of each quotation (headless)",
         [](Options& o, const std::string& v) {
             o.snapshotDir = v;
             return !v.empty();
         }},
        {"--record", "FILE.gif", "record the screen as an animated GIF (headless)",
         [](Options& o, const std::string& v) {
             o.recordFile = v;
             return v.size() > 4 && v.compare(v.size() - 4, 4, ".gif") == 0;
         }},
        {"--speed", "F", "display speed, {range}: 2 is twice as fast; 0 draws at once (default {default})",
         [](Options& o, const std::string& v) {
             const std::optional<double> speed = ParseSpeed(v);
             o.speed = speed.value_or(o.speed);
             return speed.has_value();
         },
         false, Offer{Offer::Slider, "speed", "Speed", 0.25, 4, "Slow", "Fast"}, kSpeed},
        {"--quotes", "FILE",
         "show the quotations in FILE (written as the shipped file is) in place of the shipped ones",
         [](Options& o, const std::string& v) {
             o.quotesFile = v;
             return !v.empty();
         },
         false, Offer{Offer::File, "quotes", "Quotations file"}},
        {"--from-start", nullptr,
         "show the quotations from the first, not from where the last show stopped, and keep no place",
         Flag(&Options::fromStart)},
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

// The option an argument names, given as --name, --name=value or, for
// XScreenSaver's, -name.
const Option* Find(const std::string& name)
{
    for (const Option& o : Table())
        if (name == o.name || (o.oneDash && name == o.name + 1))
            return &o;
    return nullptr;
}

// A number as the options write it: 1, 0.25, 1000.
std::string Number(double n)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", n);
    return text;
}

// An option's help with its numbers written in for {range} and {default}, as
// --help and the manual page show it.
std::string HelpOf(const Option& o)
{
    std::string help = o.help;
    const auto put = [&help](const std::string& mark, const std::string& text) {
        if (const size_t at = help.find(mark); at != std::string::npos)
            help.replace(at, mark.size(), text);
    };
    if (o.numbers) {
        put("{range}", Number(o.numbers->low) + " to " + Number(o.numbers->high));
        if (o.numbers->initial)
            put("{default}", Number(*o.numbers->initial));
    }
    return help;
}

// Text with some characters written as marks, for XML or man(7).
std::string Marked(const std::string& text, std::initializer_list<std::pair<char, const char*>> marks)
{
    std::string out;
    for (const char c : text) {
        const auto mark = std::find_if(marks.begin(), marks.end(), [c](const auto& m) { return m.first == c; });
        out += mark != marks.end() ? std::string(mark->second) : std::string(1, c);
    }
    return out;
}

std::string Xml(const std::string& text)
{
    return Marked(text, {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}});
}

std::string Roff(const std::string& text) { return Marked(text, {{'-', "\\-"}, {'\\', "\\e"}}); }

} // namespace

std::optional<OptionNumbers> NumbersOf(const std::string& name)
{
    const Option* o = Find(name);
    return o ? o->numbers : std::nullopt;
}

std::optional<std::pair<double, double>> SliderOf(const std::string& name)
{
    const Option* o = Find(name);
    if (!o || o->offer.kind != Offer::Slider)
        return std::nullopt;
    return std::pair{o->offer.low, o->offer.high};
}

std::optional<unsigned long> ParseWindowId(const std::string& s)
{
    const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    const std::string digits = hex ? s.substr(2) : s;
    if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
        return std::nullopt;
    errno = 0;
    const unsigned long id = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
    if (errno != 0 || id == 0 || id > 0xFFFFFFFFul)
        return std::nullopt;
    return id;
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error)
{
    Options options;
    size_t i = 0;
    for (; i < args.size() && args[i].size() > 1 && args[i][0] == '-'; ++i) {
        std::string name = args[i], value;
        const size_t eq = name.find('=');
        if (eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const Option* option = Find(name);
        if (!option) {
            if (name.rfind("--", 0) != 0)
                break; // one dash and not XScreenSaver's: the saver's command line (-c)
            error = "unknown option " + name + " (see --help)";
            return std::nullopt;
        }
        if (option->value && eq == std::string::npos) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value: " + option->value;
                return std::nullopt;
            }
            value = args[++i];
        } else if (!option->value && eq != std::string::npos) {
            error = name + " takes no value";
            return std::nullopt;
        }
        if (!option->set(options, value)) {
            error = "bad value for " + name + ": '" + value + "' (expected " + option->value + ")";
            return std::nullopt;
        }
    }
    // The rest is the Windows command line.
    for (size_t first = i; i < args.size(); ++i)
        options.commandLine += (i > first ? " " : "") + args[i];
    return options;
}

std::string HelpText()
{
    std::string text = "usage: dovrelin [host options] [saver command line]\n"
                       "The saver command line is the Windows one: /c or -c shows the About box,\n"
                       "anything else runs the saver.\n\nhost options:\n";
    for (const Option& o : Table()) {
        if (!o.help)
            continue;
        std::string left = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
        left.resize(std::max<size_t>(left.size() + 2, 24), ' ');
        text += left + HelpOf(o) + "\n";
    }
    text += "XScreenSaver's -mono, -install, -noinstall, -visual V, -fps, -no-fps, -geometry G\n"
            "and -pair are accepted and ignored; its options take one dash or two.\n";
    return text;
}

std::string XScreenSaverConfig()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n\n"
                      "<screensaver name=\"dovrelin\" _label=\"Dovrelin\">\n\n"
                      "  <command arg=\"--root\"/>\n\n";
    for (const Option& o : Table()) {
        const Offer& f = o.offer;
        if (f.kind == Offer::Slider)
            xml += std::string("  <number id=\"") + f.id + "\" type=\"slider\" arg=\"" + o.name + " %\"\n" +
                   "          _label=\"" + f.label + "\" _low-label=\"" + f.lowLabel + "\" _high-label=\"" +
                   f.highLabel + "\"\n" + "          low=\"" + Number(f.low) + "\" high=\"" + Number(f.high) +
                   "\" default=\"" + Number(o.numbers->initial.value_or(f.low)) + "\"/>\n\n";
        else if (f.kind == Offer::File)
            xml += std::string("  <file id=\"") + f.id + "\" _label=\"" + f.label + "\" arg=\"" + o.name + " %\"/>\n\n";
    }
    xml += "  <_description>\n" +
           Xml("Quotations of the Sages: each quotation's characters are strewn along the bottom of "
               "a black screen and glide, one by one, into centred lines of English, Hebrew and "
               "the source. A Windows 3.1 screen saver, rebuilt for Linux.") +
           "\n  </_description>\n</screensaver>\n";
    return xml;
}

std::string ManualPage(const std::string& version)
{
    std::string man = ".TH DOVRELIN 6 \"\" \"Dovrelin " + version + "\" \"Screen savers\"\n.nh\n" +
                      ".SH NAME\ndovrelin \\- quotations of the Sages, gliding into place\n" +
                      ".SH SYNOPSIS\n.B dovrelin\n[\\fIhost options\\fR] [\\fIsaver command line\\fR]\n" +
                      ".SH DESCRIPTION\n" +
                      Roff("Each quotation's characters are strewn along the bottom of a black screen and glide, "
                           "one by one, into centred lines: English, then Hebrew, then the source. Four seconds "
                           "later the picture scrolls up and the next quotation comes. A key press or a mouse "
                           "move ends it. The saver command line is the Windows one: /c or -c shows the About "
                           "box; anything else runs the saver.") +
                      "\n.SH OPTIONS\n";
    for (const Option& o : Table()) {
        if (!o.help)
            continue;
        man += ".TP\n.B " + Roff(o.name) + (o.value ? " \\fI" + Roff(o.value) + "\\fR" : "") + "\n" + Roff(HelpOf(o)) +
               "\n";
    }
    man += ".PP\n" +
           Roff("XScreenSaver's -mono, -install, -noinstall, -visual, -fps, -no-fps, -geometry and -pair are "
                "accepted and ignored; its options take one dash or two.") +
           "\n";
    const auto entry = [](const char* term, const char* text) {
        return ".TP\n.B " + Roff(term) + "\n" + Roff(text) + "\n";
    };
    man += ".SH EXIT STATUS\n" +
           entry("0", "the saver ended, showed its About box, or found a copy already running for the same screen") +
           entry("2", "the host could not run it (a bad option, no display to reach, the display gone), or the saver "
                      "could not start (after a line that says why)") +
           entry("3", "one of its diagnostic checks failed (after a message box that says which)");
    man += ".SH ENVIRONMENT\n" + entry("DISPLAY, WAYLAND_DISPLAY", "the display to run on; X11 is tried first") +
           entry("XSCREENSAVER_WINDOW", "with --root, the window to draw into") +
           entry("XDG_RUNTIME_DIR", "holds the folder for the saver's font files when it is the user's own (else "
                                    "/tmp/dovrelin-UID, or ~/.cache/dovrelin-HOST where someone else has that name)") +
           entry("DOVRELIN_SYSTEM_DIR", "a folder to use instead of $XDG_RUNTIME_DIR/dovrelin") +
           entry("TMPDIR", "where the quotation file is written while the saver runs (else /tmp; the private folder "
                           "when every name there is taken)") +
           entry("DOVRELIN_TRACE", "a file to write a line to for each read of the screen, each write to it and each "
                                   "frame shown, with the time in microseconds (for benchmarks)");
    man += ".SH FILES\n" +
           entry("$XDG_RUNTIME_DIR/dovrelin/",
                 "a folder of its own for each screen (each XScreenSaver window) holds dvhebrew.ttf and dvhebtmp.fot "
                 "while the saver runs") +
           entry("$TMPDIR/~dvtXXXX.TMP", "the quotation file while the saver runs") + ".PP\n" +
           Roff("The saver removes all of them when it ends.") + "\n" +
           entry("$XDG_STATE_HOME/dovrelin/show-HASH",
                 "where the last show stopped (~/.local/state/dovrelin/ without XDG_STATE_HOME): the next record and "
                 "the scatter's random state, one file for each quotation file; --from-start neither reads nor writes "
                 "it");
    return man + ".SH SEE ALSO\n.BR xscreensaver (1),\n.BR xscreensaver\\-settings (1)\n";
}

} // namespace platform::host
