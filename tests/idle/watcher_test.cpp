// dovrelin-idle's rules: when the saver comes and goes, as sequences of what
// the desktop reports; and its options.
#include "idle/display_name.h"
#include "idle/options.h"
#include "idle/watcher.h"
#include "tests/option_rows_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using idle::Hold;
using idle::Watcher;

// Each table row becomes a list of these events, and the test turns each event into one call on a
// single Watcher and compares the returned Actions with what the row expects. On and Off share the
// method Set and differ only in the flag passed to it.
enum class Event { Idle, Active, On, Off, Ended, Grace };

// Steps are brace-initialised by position, so the order of the fields matters. A step written as
// just {Event::Ended} expects the default Actions, that is, that the watcher asks for nothing. The
// {} in {Event::Idle, {}, kStart} is only a placeholder to reach the third field: hold is read for
// On and Off alone.
struct Step {
    Event event;
    Hold hold = Hold::ServiceInhibit; // for On and Off
    Watcher::Actions expect = {};
};

// Filled by position, so a change in the order of the fields of Watcher::Actions changes what
// these three mean.
constexpr Watcher::Actions kStart{true, false, false};
constexpr Watcher::Actions kStop{false, true, false};
constexpr Watcher::Actions kGrace{false, false, true};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the object's bytes. It must stay in the same namespace as Case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WatcherRules : public testing::TestWithParam<Case> {};

TEST_P(WatcherRules, StartAndStopTheSaver)
{
    // One watcher lives through the whole sequence, since each answer depends on the events before
    // it.
    Watcher watcher;
    int number = 0;
    for (const Step& step : GetParam().steps) {
        Watcher::Actions got;
        switch (step.event) {
        case Event::Idle: got = watcher.Idle(); break;
        case Event::Active: got = watcher.Active(); break;
        case Event::On: got = watcher.Set(step.hold, true); break;
        case Event::Off: got = watcher.Set(step.hold, false); break;
        case Event::Ended: got = watcher.SaverEnded(); break;
        case Event::Grace: got = watcher.GraceOver(); break;
        }
        // Counted before the checks, so the first step is reported as step 1. All three flags are
        // compared at every step, so an action too many fails just as a missing one does, and
        // later steps still run after a mismatch.
        ++number;
        EXPECT_EQ(got.start, step.expect.start) << "step " << number;
        EXPECT_EQ(got.stop, step.expect.stop) << "step " << number;
        EXPECT_EQ(got.armGrace, step.expect.armGrace) << "step " << number;
    }
}

// Two kinds of hold behave differently here. Releasing the last inhibitor after an Idle came
// during the hold asks for the grace, and GraceOver then starts the saver; with two inhibitors on,
// the first release asks for nothing. Releasing DesktopBlank or ServerBlank asks for no grace, and
// the saver starts again only after Active and a new Idle. The last argument names each test after
// its case, so names must be unique and keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sequences, WatcherRules,
    testing::Values(
        Case{"idle_starts_it_input_ends_it_idle_brings_it_back",
             {{Event::Idle, {}, kStart}, {Event::Active, {}, kStop}, {Event::Ended}, {Event::Idle, {}, kStart}}},
        Case{"a_saver_that_ended_by_itself_waits_for_input_and_idle",
             {{Event::Idle, {}, kStart}, {Event::Ended}, {Event::Idle}, {Event::Active}, {Event::Idle, {}, kStart}}},
        Case{"an_inhibitor_keeps_it_away_and_its_release_waits_one_more_wait",
             {{Event::On},
              {Event::Idle},
              {Event::Off, Hold::ServiceInhibit, kGrace},
              {Event::Idle},
              {Event::Grace, {}, kStart}}},
        Case{"an_inhibitor_while_it_shows_ends_it_and_it_comes_again_after_the_release",
             {{Event::Idle, {}, kStart},
              {Event::On, Hold::SessionInhibit, kStop},
              {Event::Ended},
              {Event::Off, Hold::SessionInhibit, kGrace},
              {Event::Grace, {}, kStart}}},
        Case{"input_during_the_grace_waits_for_idle_again",
             {{Event::On},
              {Event::Idle},
              {Event::Off, Hold::ServiceInhibit, kGrace},
              {Event::Active},
              {Event::Grace},
              {Event::Idle, {}, kStart}}},
        Case{"only_the_last_inhibitor_to_let_go_counts",
             {{Event::On, Hold::ServiceInhibit},
              {Event::On, Hold::SessionInhibit},
              {Event::Idle},
              {Event::Off, Hold::ServiceInhibit},
              {Event::Grace},
              {Event::Off, Hold::SessionInhibit, kGrace},
              {Event::Grace, {}, kStart}}},
        Case{"the_desktop_blanking_ends_it_and_has_the_rest_of_the_idle_spell",
             {{Event::Idle, {}, kStart},
              {Event::On, Hold::DesktopBlank, kStop},
              {Event::Ended},
              {Event::Off, Hold::DesktopBlank},
              {Event::Active},
              {Event::Idle, {}, kStart}}},
        Case{"a_blank_before_the_wait_gives_the_idle_spell_to_the_desktop",
             {{Event::On, Hold::ServerBlank},
              {Event::Idle},
              {Event::Off, Hold::ServerBlank},
              {Event::Active},
              {Event::Idle, {}, kStart}}},
        Case{"it_is_told_to_end_once",
             {{Event::Idle, {}, kStart},
              {Event::Active, {}, kStop},
              {Event::On, Hold::DesktopBlank},
              {Event::Ended},
              {Event::Off, Hold::DesktopBlank}}}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// For a refused command line waitMs and saver are not compared, so those rows hold fillers.
struct OptionCase {
    std::vector<std::string> args;
    bool ok;
    unsigned waitMs;
    std::vector<std::string> saver;
};

TEST(IdleOptions, WaitsAndSaverArguments)
{
    // Minutes become milliseconds: 0.1 gives 0.1 * 60000 = 6000. The shortest wait accepted here
    // is 0.05, or 3000 ms, while 0.01 is refused. The saver's own arguments count only after "--":
    // the same "--speed 2" without it is an error.
    const std::vector<OptionCase> cases = {
        {{}, true, 120000, {}},
        {{"--minutes", "0.1"}, true, 6000, {}},
        {{"--minutes=2.5"}, true, 150000, {}},
        {{"--minutes", "0.05", "--", "--speed", "2"}, true, 3000, {"--speed", "2"}},
        {{"--minutes", "0.01"}, false, 0, {}},
        {{"--minutes", "1441"}, false, 0, {}},
        {{"--minutes", "1e3"}, false, 0, {}},
        {{"--minutes", "-1"}, false, 0, {}},
        {{"--minutes"}, false, 0, {}},
        {{"--help=yes"}, false, 0, {}},
        {{"--speed", "2"}, false, 0, {}},
    };
    for (const OptionCase& c : cases) {
        std::string error, line;
        for (const std::string& a : c.args)
            line += a + " ";
        const auto options = idle::ParseOptions(c.args, error);
        // A mismatch ends the whole test here, so the rows after it are not tried.
        ASSERT_EQ(options.has_value(), c.ok) << line << error;
        // A refusal must also explain itself: its message has to contain "--", as an option's name
        // does.
        if (options) {
            EXPECT_EQ(options->WaitMs(), c.waitMs) << line;
            EXPECT_EQ(options->saverArgs, c.saver) << line;
        } else
            EXPECT_NE(error.find("--"), std::string::npos) << line << ": " << error;
    }
}

TEST(IdleOptions, LockAfter)
{
    const struct {
        std::vector<std::string> args;
        bool ok;
        // Empty means no lock was asked for, which differs from 0, a lock with no delay. The
        // longest value, 1440 minutes, is 86400000 ms and fits a 32-bit unsigned.
        std::optional<unsigned> lockMs;
    } cases[] = {
        {{}, true, std::nullopt},
        {{"--lock-after", "0.2"}, true, 12000},
        {{"--lock-after=0"}, true, 0},
        {{"--lock-after", "1440"}, true, 86400000},
        {{"--lock-after", "1441"}, false, std::nullopt},
        {{"--lock-after", "-1"}, false, std::nullopt},
        {{"--lock-after"}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto options = idle::ParseOptions(c.args, error);
        // The first row has no arguments, and back() on an empty vector is undefined, hence the
        // test for empty.
        ASSERT_EQ(options.has_value(), c.ok) << (c.args.empty() ? "" : c.args.back()) << error;
        if (options) {
            EXPECT_EQ(options->LockAfterMs(), c.lockMs);
        }
    }
}

TEST(DisplayName, OneNameHoweverSpelled)
{
    // The screen number after the dot and a "unix" host are dropped, while another host stays part
    // of the name: "unix:120.1" becomes ":120", but "remote:10.0" becomes "remote:10".
    const struct {
        const char* display;
        const char* name;
    } x11[] = {
        {":120", ":120"},       {":120.0", ":120"},           {"unix:120", ":120"},
        {"unix:120.1", ":120"}, {"remote:10.0", "remote:10"}, {":1", ":1"},
    };
    for (const auto& c : x11)
        EXPECT_EQ(idle::X11DisplayName(c.display), c.name) << c.display;
    // One display number being the start of another must not make them the same display.
    EXPECT_NE(idle::X11DisplayName(":1"), idle::X11DisplayName(":10"));

    // The process id keeps test processes running at the same time out of each other's directory;
    // mkdir fails if the directory already exists.
    const std::string runtime = testing::TempDir() + "idle-display-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    const std::string socket = runtime + "/wayland-1";
    // An ordinary empty file stands in for the socket. If open fails it returns -1, close(-1)
    // fails in turn, and the one check catches both.
    ASSERT_EQ(close(open(socket.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
    ASSERT_EQ(symlink(socket.c_str(), (runtime + "/link").c_str()), 0);
    // Bare names are looked up in the runtime directory, and doubled slashes, "." and symbolic
    // links are seen through. The expected name is made from the full path with an unrelated
    // directory, so that argument must not affect an absolute path.
    for (const std::string& spelled :
         {std::string("wayland-1"), socket, runtime + "//./wayland-1", std::string("link"), runtime + "/link"})
        EXPECT_EQ(idle::WaylandDisplayName(spelled, runtime), idle::WaylandDisplayName(socket, "/elsewhere"))
            << spelled;
    // No file called wayland-2 exists, so a display that is not there must still get a name of its
    // own.
    EXPECT_NE(idle::WaylandDisplayName("wayland-2", runtime), idle::WaylandDisplayName("wayland-1", runtime));
    // The directory goes last, because rmdir removes only an empty one.
    unlink((runtime + "/link").c_str());
    unlink(socket.c_str());
    rmdir(runtime.c_str());
}

TEST(IdleOptions, EachNumberRowHoldsItsRangeAndDefault)
{
    testing_rows::CheckNumberRows<idle::Options>(idle::OptionRows(), idle::ParseOptions);
}

TEST(IdleOptions, HelpAndManualShowTheVersion)
{
    EXPECT_NE(idle::HelpText().find(DOVRELIN_VERSION), std::string::npos);
    // The std::string is needed for the joining, as two C strings cannot be added with +.
    EXPECT_NE(idle::ManualPage().find(std::string("Dovrelin ") + DOVRELIN_VERSION), std::string::npos);
    EXPECT_NE(idle::HelpText().find("--minutes M"), std::string::npos);
}

} // namespace
