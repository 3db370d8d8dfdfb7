/*
 * Declares the option table and reads the command line with it. Each row's function converts and
 * stores its own value and returns whether it was accepted; ParseOptions deals with the words at
 * which the table's reader stops.
 */
#include "idle/options.h"

#include <cstdlib>

namespace idle {
namespace {

// Empty text is refused, which is what rules out "5." and ".5" below.
bool Digits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// Minutes, whole or with a decimal point (0.1 is six seconds), in their range.
bool Minutes(const std::string& s, const platform::host::OptionNumbers& range, double& out)
{
    // Without a point, substr takes the whole text. "1.5" passes, while "-1", "1e3" and "nan"
    // fail, so strtod sees plain decimals only.
    const size_t point = s.find('.');
    if (!Digits(s.substr(0, point)) || (point != std::string::npos && !Digits(s.substr(point + 1))))
        return false;
    // Stored before the range test, so out changes even when the answer is false: 0.04 for
    // --minutes is written, then refused as below 0.05.
    out = std::strtod(s.c_str(), nullptr);
    return out >= range.low && out <= range.high;
}

} // namespace

const std::vector<OptionRow>& OptionRows()
{
    // Built on the first call and shared from then on, so the returned reference stays valid.
    static const std::vector<OptionRow> table = {
        {"--minutes",
         "M",
         "start the saver once the session has been idle M minutes, {range}, fractions allowed (default {default})",
         [](Options& o, const std::string& v) { return Minutes(v, kMinutesNumbers, o.minutes); },
         false,
         {},
         kMinutesNumbers},
        {"--lock-after",
         "M",
         "once the saver has shown M minutes, {range}, fractions allowed, ask the session to lock (logind's "
         "LockSession, which GNOME, KDE, xss-lock and swayidle answer); by default it does not",
         [](Options& o, const std::string& v) { return Minutes(v, kLockAfterNumbers, o.lockAfter.emplace()); },
         false,
         {},
         kLockAfterNumbers},
        {"--help", nullptr, "show this help and end", [](Options& o, const std::string&) { return o.help = true; }},
        {"--version", nullptr, "show the version and end",
         [](Options& o, const std::string&) { return o.version = true; }},
    };
    return table;
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error)
{
    Options options;
    // The index of the first word not read as an option. For "--minutes 5 -- -x" it is 2, and the
    // saver gets "-x".
    const std::optional<size_t> first = platform::host::ReadOptions(OptionRows(), args, options, error);
    if (!first)
        return std::nullopt;
    if (*first < args.size() && args[*first] == "--") {
        options.saverArgs.assign(args.begin() + long(*first) + 1, args.end());
    } else if (*first < args.size()) {
        error = "unknown option " + args[*first] + " (see --help)";
        return std::nullopt;
    }
    return options;
}

std::string VersionLine() { return std::string("dovrelin-idle (Dovrelin) ") + DOVRELIN_VERSION; }

} // namespace idle
