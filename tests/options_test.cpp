// The host options: one rule for numbers, and the ranges of the values.
#include "platform/host/options.h"
#include "platform/host/speed.h"
#include "tests/option_rows_check.h"

#include <gtest/gtest.h>

namespace {

using platform::host::Options;

// Checks how the host reads option values: the spelling of numbers, their ranges and defaults,
// window ids, and the words left over for the saver. Parse drops the refusal's text and suits
// tests that ask only whether a value is taken; those that need the text hand ParseOptions itself
// to the check or call it directly. The row tests walk HostOptionRows, while the others keep their
// own tables of texts and expected values.
std::optional<platform::host::Options> Parse(std::vector<std::string> args)
{
    std::string error;
    return platform::host::ParseOptions(args, error);
}

TEST(HostOptions, NumbersAreDecimalDigitsOnly)
{
    // Many of these, such as " 1", "+1", "0x10", "1e2", "inf" and ".5", are numbers to strtod, so
    // a parser that simply trusted it would fail here.
    for (const char* bad : {" 1", "1 ", "+1", "-1", "0x10", "1e2", "1e-301", "inf", "nan", ".5", "5.", "1..2", ""}) {
        // The quotes make a space or an empty text visible in a failure.
        SCOPED_TRACE(std::string("'") + bad + "'");
        EXPECT_FALSE(Parse({"--speed", bad}));
        EXPECT_FALSE(Parse({"--cycles", bad}));
        // Each side of the size is spoiled in turn while the other stays good, so both sides are
        // shown to follow the rule.
        EXPECT_FALSE(Parse({"--size", std::string(bad) + "x480"}));
        EXPECT_FALSE(Parse({"--size", std::string("640x") + bad}));
    }
}

TEST(HostOptions, SpeedIsZeroOrFromAHundredthToAThousand)
{
    // Zero is taken on its own, and the range proper starts at 0.01. The last value is tiny but
    // not zero, so it has to be refused as too small and not rounded down to a valid 0.
    const struct {
        const char* value;
        double speed; // -1: refused
    } cases[] = {
        {"0", 0},         {"0.0", 0},     {"0.01", 0.01},
        {"1", 1},         {"2.5", 2.5},   {"1000", 1000},
        {"1000.0", 1000}, {"0.009", -1},  {"0.001", -1},
        {"1000.5", -1},   {"100000", -1}, {"0.0000000000000000000000000000000000000000000000000000000001", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const auto options = Parse({"--speed", c.value});
        if (c.speed < 0) {
            EXPECT_FALSE(options);
        } else {
            ASSERT_TRUE(options);
            // Exact comparison is meant: the text must give the same double as the literal in the
            // table.
            EXPECT_EQ(options->speed, c.speed);
        }
    }
}

// XScreenSaver's slider gives slow speeds as much room as fast ones.
TEST(HostOptions, SpeedStepsAreDoublings)
{
    // The speed is 2 to the power of the value: 4 gives 16, -4 gives 1 / 16 = 0.0625 and 0.5 gives
    // the square root of 2. A minus sign is allowed here, unlike in --speed, but a plus sign or an
    // exponent is not.
    const struct {
        const char* value;
        double speed; // -1: refused
    } cases[] = {{"0", 1},
                 {"1", 2},
                 {"-1", 0.5},
                 {"4", 16},
                 {"-4", 0.0625},
                 {"0.5", 1.4142135623730951},
                 {"-0.5", 0.70710678118654757},
                 {"4.5", -1},
                 {"+1", -1},
                 {"--1", -1},
                 {"1e0", -1},
                 {"", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const auto options = Parse({"--speed-steps", c.value});
        // Speeds that are taken are above zero, so the sign alone tells them from the -1 of a
        // refusal.
        ASSERT_EQ(options.has_value(), c.speed >= 0);
        if (options) {
            // Fractional powers may differ in the last bits between maths libraries, so this
            // allows a few units of rounding.
            EXPECT_DOUBLE_EQ(options->speed, c.speed);
        }
    }
}

// The Windows settings read and write the speed by the shared rule: it takes
// what --speed takes, and its range and default are the option's.
TEST(HostOptions, TheSharedSpeedRuleIsTheOptions)
{
    using namespace platform::host;
    // The list mixes literals with strings from SpeedText, so the element type has to be spelled
    // out.
    for (const std::string& text : std::vector<std::string>{"0",
                                                            "0.0",
                                                            "0.01",
                                                            "0.009",
                                                            "1",
                                                            "2.5",
                                                            "12.25",
                                                            "1000",
                                                            "1000.0",
                                                            "1000.01",
                                                            " 1",
                                                            "+1",
                                                            "-1",
                                                            "1e2",
                                                            ".5",
                                                            "5.",
                                                            "1..2",
                                                            "",
                                                            "inf",
                                                            "0x10",
                                                            SpeedText(kSpeedSlowest),
                                                            SpeedText(kSpeedFastest),
                                                            SpeedText(0.0398)}) {
        SCOPED_TRACE("'" + text + "'");
        const auto options = Parse({"--speed", text});
        const std::optional<double> speed = ParseSpeed(text);
        // The table holds no expected results: the two parsers are held to each other, and a text
        // added here needs none either.
        ASSERT_EQ(speed.has_value(), options.has_value());
        if (speed) {
            EXPECT_EQ(*speed, options->speed);
        }
    }
    // Writing a speed and reading it back must give the very same double. An empty result compares
    // unequal to a number, so a refusal fails here too.
    for (const double speed : {0.0, kSpeedSlowest, 0.0398, kSpeedDefault, 2.5, kSpeedFastest})
        EXPECT_EQ(ParseSpeed(SpeedText(speed)), speed) << SpeedText(speed);
    // SpeedText must keep enough digits for these, or a value just past an end would be rounded
    // back into the range.
    EXPECT_FALSE(Parse({"--speed", SpeedText(kSpeedSlowest * 0.9)}));
    EXPECT_FALSE(Parse({"--speed", SpeedText(kSpeedFastest * 1.001)}));
}

TEST(HostOptions, WholeNumbersInTheirRanges)
{
    // One size tries the upper limit on its width and the lower limit on its height.
    const auto options = Parse({"--size", "8192x16", "--cycles", "1000000", "/s"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->width, 8192);
    EXPECT_EQ(options->height, 16);
    EXPECT_EQ(options->cycles, 1000000);
    EXPECT_EQ(options->commandLine, "/s");
    // One step past each limit, then a number too large for 64 bits, which must be refused and not
    // wrapped into the range. The first entry names its type because the bare braces after it give
    // none to deduce.
    for (std::vector<std::string> bad : {std::vector<std::string>{"--size", "8193x480"},
                                         {"--size", "15x480"},
                                         {"--cycles", "0"},
                                         {"--cycles", "1000001"},
                                         {"--cycles", "99999999999999999999"}})
        EXPECT_FALSE(Parse(bad)) << bad[1];
}

// Every row with a number: its ends taken, beyond them refused with the
// range said, its default the program's own, its slider's ends taken.
TEST(HostOptions, EachNumberRowHoldsItsRangeAndDefault)
{
    // The check reads the refusal's text, so it gets ParseOptions and not Parse. It steps just
    // past each end: a low end of 0.01 is tried at 0.009, a high end of 1000 at 1001. Options is
    // named because it cannot be deduced through std::function.
    testing_rows::CheckNumberRows<Options>(platform::host::HostOptionRows(), platform::host::ParseOptions);
}

// Every row a settings dialog offers: what its control needs.
TEST(HostOptions, EachOfferedRowHasWhatItsControlNeeds)
{
    // Rows that are offered in no dialog are skipped. A ticked box is judged by comparing whole
    // Options values with those of an empty command line, so a new field matters here only if the
    // comparison includes it.
    testing_rows::CheckOfferedRows<Options>(platform::host::HostOptionRows(), platform::host::ParseOptions);
}

TEST(HostOptions, XScreenSaverSpellingsAndTheSaversCommandLine)
{
    // A single dash on an unknown word passes it to the saver, while a double dash makes it an
    // error. From the first word left to the saver, the rest follows joined by spaces, so "/s
    // -root" leaves root false.
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::optional<unsigned long> windowId;
        bool root;
        std::string commandLine;
    } cases[] = {
        {{"-root"}, true, {}, true, ""},
        {{"--root", "-mono", "--fps"}, true, {}, true, ""},
        {{"-window-id", "0x2a00007"}, true, 0x2a00007ul, false, ""},
        {{"--window-id=44040199"}, true, 44040199ul, false, ""},
        {{"-window-id", "0"}, false, {}, false, ""},
        {{"-window-id", "0xZZ"}, false, {}, false, ""},
        {{"-visual", "default", "-geometry", "640x480+0+0", "-root"}, true, {}, true, ""},
        {{"-c"}, true, {}, false, "-c"},
        {{"--speed", "2", "/s", "-root"}, true, {}, false, "/s -root"},
        {{"-bogus"}, true, {}, false, "-bogus"}, // the saver's to make sense of
        {{"--bogus"}, false, {}, false, ""},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<Options> o = platform::host::ParseOptions(c.args, error);
        SCOPED_TRACE(c.args.front());
        ASSERT_EQ(o.has_value(), c.ok) << error;
        // The fields are compared only when parsing succeeded; a refused row is finished once the
        // refusal itself is confirmed.
        if (!o)
            continue;
        EXPECT_EQ(o->windowId, c.windowId);
        EXPECT_EQ(o->root, c.root);
        EXPECT_EQ(o->commandLine, c.commandLine);
    }
}

// -window-id and XSCREENSAVER_WINDOW are read by one parser: an X id is 32 bits.
TEST(HostOptions, WindowIdsAreThirtyTwoBitsWithoutASign)
{
    // 0x100000000 and 4294967296 are both 2 to the 32nd, one past the largest id. The negative
    // texts matter because strtoul takes a minus sign and wraps the value to a positive one.
    for (const char* bad : {"-1", "0x100000000", "-4294967295", "4294967296", "0", "0x", "12x", " 5", ""})
        EXPECT_FALSE(platform::host::ParseWindowId(bad)) << bad;
    // 0x400001 is 4194304 + 1, so this line and the next read one id in both notations.
    EXPECT_EQ(platform::host::ParseWindowId("0x400001"), 0x400001ul);
    EXPECT_EQ(platform::host::ParseWindowId("4194305"), 0x400001ul);
    EXPECT_EQ(platform::host::ParseWindowId("0xFFFFFFFF"), 0xFFFFFFFFul);
}

} // namespace
