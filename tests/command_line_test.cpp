// The screen saver command line as Windows 10 and 11 pass it to dovrelin.scr.
#include "names.h"
#include "platform/host/win32/command_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace {

using platform::host::win32::Mode;

// One row of the table below: the text handed to the parser and the mode and window it must yield.
// The text must outlive the tests, which string literals do.
struct Case {
    const char* name;
    const char* line;
    Mode mode;
    // Zero wherever no window is expected, as in "/A 1234", where the number is not passed on.
    uintptr_t window;
};

// googletest finds this by argument-dependent lookup and prints the quoted line when a case fails,
// so that blanks at either end show.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.line << '"'; }

// Each case's name is its line, spelt out.
const Case kCases[] = {
    {"nothing", "", Mode::Configure, 0},
    {"blanks", "   ", Mode::Configure, 0},
    {"slash s", "/s", Mode::Run, 0},
    {"slash capital S", "/S", Mode::Run, 0},
    {"dash s", "-s", Mode::Run, 0},
    {"blanks then slash s", "  /s", Mode::Run, 0},
    {"slash c", "/c", Mode::Configure, 0},
    {"dash capital C", "-C", Mode::Configure, 0},
    {"slash c colon window", "/c:1234", Mode::Configure, 1234},
    {"slash c blank window", "/c 1234", Mode::Configure, 1234},
    {"slash c colon letter", "/c:x", Mode::Configure, 0},
    {"slash p window", "/p 65816", Mode::Preview, 65816},
    {"slash capital P colon window", "/P:65816", Mode::Preview, 65816},
    {"dash p window blank", "-p 65816 ", Mode::Preview, 65816},
    {"slash p alone", "/p", Mode::Invalid, 0},
    {"slash p zero", "/p 0", Mode::Invalid, 0},
    {"slash p number then letter", "/p 12x", Mode::Invalid, 0},
    {"slash p negative", "/p -5", Mode::Invalid, 0},
    {"slash p too large", "/p 99999999999999999999999", Mode::Invalid, 0},
    {"slash a", "/a", Mode::ChangePassword, 0},
    {"slash capital A window", "/A 1234", Mode::ChangePassword, 0},
    {"slash x", "/x", Mode::Run, 0},
    {"slash install", "/install", Mode::Install, 0},
    {"dash capital install blank", "-INSTALL ", Mode::Install, 0},
    {"slash install then more", "/install now", Mode::Run, 0},
    {"slash installs", "/installs", Mode::Run, 0},
    {"slash i", "/i", Mode::Run, 0},
    {"a word", "saver", Mode::Run, 0},
};

// Empty, as the cases need no set-up: it only gives TEST_P the parameter type and the suite its
// name.
class CommandLine : public testing::TestWithParam<Case> {};

// Both fields are compared in every case, so a mode that takes no window must report 0. A bad
// number matters differently by switch: "/p 12x" turns Preview into Invalid, while "/c:x" stays
// Configure with window 0.
TEST_P(CommandLine, ReadsAsWindowsMeansIt)
{
    const Case& c = GetParam();
    const platform::host::win32::SaverCommand command = platform::host::win32::ParseCommandLine(c.line);
    EXPECT_EQ(command.mode, c.mode);
    EXPECT_EQ(command.window, c.window);
}

// Makes one test of each row. googletest wants the generated names distinct, so a new row needs a
// name of its own.
INSTANTIATE_TEST_SUITE_P(Windows, CommandLine, testing::ValuesIn(kCases), NameOfCase());

} // namespace
