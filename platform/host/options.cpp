#include "platform/host/options.h"

#include <cerrno>
#include <cstdlib>
#include <functional>

namespace platform::host {
namespace {

struct Option {
    const char* name;
    const char* value; // null for a switch
    const char* help;
    // Stores the value; false when it is not a valid one.
    std::function<bool(Options&, const std::string&)> set;
};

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

// A whole number or one with a decimal point: 2, 0.5, 12.25.
bool Decimal(const std::string& s, double low, double high, double& out)
{
    const size_t point = s.find('.');
    if (!Digits(s.substr(0, point)) || (point != std::string::npos && !Digits(s.substr(point + 1))))
        return false;
    out = std::strtod(s.c_str(), nullptr);
    return out >= low && out <= high;
}

const std::vector<Option>& Table()
{
    static const std::vector<Option> table = {
        {"--size", "WxH", "the emulated desktop's size, 16x16 to 8192x8192 (default 640x480)",
         [](Options& o, const std::string& v) {
             const size_t x = v.find('x');
             long w, h;
             if (x == std::string::npos || !Whole(v.substr(0, x), 16, 8192, w) || !Whole(v.substr(x + 1), 16, 8192, h))
                 return false;
             o.width = int(w);
             o.height = int(h);
             return true;
         }},
        {"--cycles", "N", "after N quotations, press a key for the user, so the saver ends by its own path",
         [](Options& o, const std::string& v) {
             long n;
             if (!Whole(v, 1, 1000000, n))
                 return false;
             o.cycles = n;
             return true;
         }},
        {"--snapshot", "DIR", "write a PNG of the screen into DIR at the end of each quotation",
         [](Options& o, const std::string& v) {
             o.snapshotDir = v;
             return !v.empty();
         }},
        {"--record", "FILE.gif", "record the screen as an animated GIF",
         [](Options& o, const std::string& v) {
             o.recordFile = v;
             return v.size() > 4 && v.compare(v.size() - 4, 4, ".gif") == 0;
         }},
        {"--speed", "F", "display speed from 0.01 to 1000: 2 is twice as fast; 0 draws at once (default 1)",
         [](Options& o, const std::string& v) {
             double f;
             if (!Decimal(v, 0, 1000, f) || (f > 0 && f < 0.01))
                 return false;
             o.speed = f;
             return true;
         }},
        {"--quotes", "FILE", "show the quotations in FILE (written as the shipped file is) in place of the shipped ones",
         [](Options& o, const std::string& v) {
             o.quotesFile = v;
             return !v.empty();
         }},
        {"--help", nullptr, "show these lines", [](Options& o, const std::string&) { return o.help = true; }},
        {"--version", nullptr, "show the program's version and module description",
         [](Options& o, const std::string&) { return o.version = true; }},
    };
    return table;
}

} // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error)
{
    Options options;
    size_t i = 0;
    for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
        std::string name = args[i], value;
        const size_t eq = name.find('=');
        if (eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const Option* option = nullptr;
        for (const Option& o : Table())
            if (name == o.name)
                option = &o;
        if (!option) {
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
        std::string left = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
        left.resize(std::max<size_t>(left.size() + 2, 24), ' ');
        text += left + o.help + "\n";
    }
    return text;
}

} // namespace platform::host
