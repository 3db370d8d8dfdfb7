// Options as rows of data: each row carries its spelling, its value's
// name, its help, its range and default, and how a settings dialog offers
// it, once. One reader takes a program's command line by its rows, and
// everything that shows the options (help, manual pages, settings files
// and dialogs) walks the same rows. The host's options and the idle
// watcher's are both such tables.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::host {

// A number an option takes: its range and, where it has one, its default.
struct OptionNumbers {
    double low, high;
    std::optional<double> initial;
    bool zero = false; // 0 is taken too, below the range
};

// How the settings dialogs offer an option: XScreenSaver's, where the row
// has an `id`, and the Windows settings, where it has a `key`, the name the
// value is kept by (text as the option takes it; a switch as 1 or 0). Each
// dialog lays its controls out in the rows' order.
struct Offer {
    enum Kind {
        None,
        Check,  // a check box that gives the switch
        Slider, // XScreenSaver: over the range; Windows: over its tenfolds, the number beside it
        Number, // a box for the number
        File,   // a file to choose
    } kind = None;
    const char* id = nullptr;  // XScreenSaver's name for it; null: not in its settings
    const char* key = nullptr; // the Windows settings' name for it; null: not in them
    const char* label = nullptr;
    const char* lowLabel = nullptr; // a slider's ends
    const char* highLabel = nullptr;
    const char* hint = nullptr; // Windows: a line under a number, with {range}
};

template <class Settings>
struct OptionRow {
    const char* name;  // with two dashes
    const char* value; // what the value is called; null for a switch
    const char* help;  // with {range} and {default} for the numbers; null: accepted and ignored, not listed
    // Stores the value; false when it is not a valid one.
    std::function<bool(Settings&, const std::string&)> set;
    bool oneDash = false; // the spelling with one dash is taken too (XScreenSaver's)
    Offer offer = {};
    std::optional<OptionNumbers> numbers = {};
};

// A number as the options write it: 1, 0.25, 1000.
std::string NumberText(double n);
// An option's help with its numbers written in for {range} and {default}.
std::string HelpWithNumbers(const char* help, const std::optional<OptionNumbers>& numbers);
// The one-line reason for a value an option refused: what it expects, and
// the range where it has one.
std::string BadValue(const char* name, const char* valueName, const std::optional<OptionNumbers>& numbers,
                     const std::string& value);
// Text for man(7): dashes and backslashes marked.
std::string Roff(const std::string& text);

// The row an argument names, given as --name or, where the row allows it,
// -name; null when none does.
template <class Settings>
const OptionRow<Settings>* FindOption(const std::vector<OptionRow<Settings>>& rows, const std::string& name)
{
    for (const OptionRow<Settings>& row : rows)
        if (name == row.name || (row.oneDash && name == row.name + 1))
            return &row;
    return nullptr;
}

// Reads `args` from the first as options of `rows` (--name, --name=value,
// --name value) into `settings`, up to the first word that is not one: a
// word without a dash, "--", or one dash and no row's. Returns the index of
// that word; nothing, with a one-line reason, for an unknown option or a
// bad value.
template <class Settings>
std::optional<size_t> ReadOptions(const std::vector<OptionRow<Settings>>& rows, const std::vector<std::string>& args,
                                  Settings& settings, std::string& error)
{
    size_t i = 0;
    for (; i < args.size() && args[i].size() > 1 && args[i][0] == '-' && args[i] != "--"; ++i) {
        std::string name = args[i], value;
        const size_t eq = name.find('=');
        if (eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const OptionRow<Settings>* row = FindOption(rows, name);
        if (!row) {
            if (name.rfind("--", 0) != 0)
                break;
            error = "unknown option " + name + " (see --help)";
            return std::nullopt;
        }
        if (row->value && eq == std::string::npos) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value: " + row->value;
                return std::nullopt;
            }
            value = args[++i];
        } else if (!row->value && eq != std::string::npos) {
            error = name + " takes no value";
            return std::nullopt;
        }
        if (!row->set(settings, value)) {
            error = BadValue(name.c_str(), row->value, row->numbers, value);
            return std::nullopt;
        }
    }
    return i;
}

} // namespace platform::host
