// What every option table must hold, walked row by row so that a new row is
// checked without a new test: each number's range is what the parser takes
// and what its refusal says, and its default is what the program does
// without the option.
#pragma once

#include "platform/host/option_rows.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace testing_rows {

using platform::host::NumberText;
using platform::host::OptionRow;

// A value as the row's value name writes it ("WxH" takes a side twice).
template <class Settings>
std::string ValueFor(const OptionRow<Settings>& row, double n)
{
    const std::string text = NumberText(n);
    return std::string(row.value) == "WxH" ? text + "x" + text : text;
}

// The nearest number past an end of a range, as the options write numbers.
double Beyond(double end, int direction)
{
    const bool whole = std::floor(end) == end;
    if (end == 0)
        return direction;
    return whole ? end + direction : end * (direction < 0 ? 0.9 : 1.1);
}

template <class Settings>
using Parse = std::function<std::optional<Settings>(const std::vector<std::string>&, std::string&)>;

// What a settings dialog needs of a row it offers: a check box gives a
// switch, a slider or a number box a number the row has the range of, a file
// a value; each with its label, and a hint with its numbers written in. A
// check box that is ticked changes what the program does.
template <class Settings>
void CheckOfferedRows(const std::vector<OptionRow<Settings>>& rows, const Parse<Settings>& parse)
{
    using platform::host::Offer;
    std::string error;
    const std::optional<Settings> none = parse({}, error);
    ASSERT_TRUE(none) << error;
    for (const OptionRow<Settings>& row : rows) {
        const Offer& f = row.offer;
        if (f.kind == Offer::None)
            continue;
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(f.id || f.key) << "offered in no dialog";
        EXPECT_TRUE(f.label);
        EXPECT_EQ(f.kind == Offer::Check, row.value == nullptr) << "a check box gives a switch, the rest a value";
        if (f.kind == Offer::Check) {
            const std::optional<Settings> ticked = parse({row.name}, error);
            EXPECT_TRUE(ticked && !(*ticked == *none)) << "a ticked box changes nothing";
        }
        if (f.kind == Offer::Slider || f.kind == Offer::Number) {
            EXPECT_TRUE(row.numbers) << "a number has its range";
        }
        if (f.kind == Offer::Slider) {
            EXPECT_TRUE(f.lowLabel && f.highLabel);
        }
        if (f.hint) {
            EXPECT_EQ(platform::host::HelpWithNumbers(f.hint, row.numbers).find('{'), std::string::npos);
        }
    }
}

template <class Settings>
void CheckNumberRows(const std::vector<OptionRow<Settings>>& rows, const Parse<Settings>& parse)
{
    std::string error;
    const std::optional<Settings> none = parse({}, error);
    ASSERT_TRUE(none) << error;
    for (const OptionRow<Settings>& row : rows) {
        if (!row.numbers)
            continue;
        SCOPED_TRACE(row.name);
        const platform::host::OptionNumbers& n = *row.numbers;
        for (const double end : {n.low, n.high})
            EXPECT_TRUE(parse({row.name, ValueFor(row, end)}, error)) << NumberText(end) << ": " << error;
        const std::string range = NumberText(n.low) + " to " + NumberText(n.high);
        for (const double beyond : {Beyond(n.low, -1), Beyond(n.high, 1)}) {
            if (beyond == 0 && n.zero)
                continue;
            error.clear();
            EXPECT_FALSE(parse({row.name, ValueFor(row, beyond)}, error)) << NumberText(beyond);
            EXPECT_NE(error.find(range), std::string::npos) << error;
        }
        if (row.help) {
            const std::string help = platform::host::HelpWithNumbers(row.help, row.numbers);
            EXPECT_EQ(help.find('{'), std::string::npos) << help;
        }
        if (n.initial) {
            const std::optional<Settings> given = parse({row.name, ValueFor(row, *n.initial)}, error);
            ASSERT_TRUE(given) << error;
            EXPECT_TRUE(*given == *none) << "the default " << NumberText(*n.initial) << " is not the program's own";
        }
        if (row.offer.kind == platform::host::Offer::Slider) {
            EXPECT_TRUE(n.initial) << "a slider starts at the default";
        }
    }
}

} // namespace testing_rows
