/*
 * Spells the numbers and texts of option rows for people: the help and the refusal builders both
 * write numbers through NumberText, so a range reads alike in either.
 */
#include "platform/host/option_rows.h"

#include <cstdio>

namespace platform::host {

std::string NumberText(double n)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", n);
    return text;
}

std::string HelpWithNumbers(const char* help, const std::optional<OptionNumbers>& numbers)
{
    std::string text = help;
    // Replaces the first occurrence of a mark alone; a help without the mark stays as it is. With
    // 0 and 15, "{range}" becomes "0 to 15".
    const auto put = [&text](const std::string& mark, const std::string& with) {
        if (const size_t at = text.find(mark); at != std::string::npos)
            text.replace(at, mark.size(), with);
    };
    if (numbers) {
        put("{range}", NumberText(numbers->low) + " to " + NumberText(numbers->high));
        if (numbers->initial)
            put("{default}", NumberText(*numbers->initial));
    }
    return text;
}

std::string BadValue(const char* name, const char* valueName, const std::optional<OptionNumbers>& numbers,
                     const std::string& value)
{
    std::string expected = valueName;
    if (numbers)
        expected += std::string(numbers->zero ? ": 0, or " : ", ") + NumberText(numbers->low) + " to " +
                    NumberText(numbers->high);
    return std::string("bad value for ") + name + ": '" + value + "' (expected " + expected + ")";
}

std::string Roff(const std::string& text)
{
    std::string out;
    // Each source character is mapped once, so the backslash put before a dash is not itself
    // escaped again.
    for (const char c : text)
        out += c == '-' ? "\\-" : c == '\\' ? "\\e" : std::string(1, c);
    return out;
}

} // namespace platform::host
