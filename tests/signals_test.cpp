// Signals at awkward moments: the program ends cleanly, or as it was told.
#include "platform/host/headless/headless.h"
#include "platform/resources.h"
#include "resources/resources.h"
#include "tests/child.h"
#include "tests/process.h"
#include "tests/users.h"

#include <gtest/gtest.h>

#include <gif_lib.h>
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <linux/fs.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace {

namespace fs = std::filesystem;

TEST(Signals, AnIgnoredInterruptStaysIgnored)
{
    Sandbox box;
    Program p(Headless({}), box.Environment(),
              [] { signal(SIGINT, SIG_IGN); }); // as nohup or a background job starts it
    ASSERT_TRUE(WaitFor([&] { return Installed(box.system); }));
    p.Signal(SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(p.Running());
    p.Signal(SIGTERM);
    EXPECT_EQ(p.Wait(20).exitCode, 0);
    EXPECT_TRUE(Sandbox::Files(box.system).empty());
}

TEST(Signals, SigtermAtAnyMomentEndsCleanly)
{
    // Over many runs, the signal falls into start-up, resource installation
    // and every phase of the first cycles.
    for (int run = 0; run < 24; ++run) {
        SCOPED_TRACE(run);
        Sandbox box;
        Program p(Headless({"--speed", "20"}), box.Environment());
        std::this_thread::sleep_for(std::chrono::microseconds(run * run * 700));
        p.Signal(SIGTERM);
        const Outcome o = p.Wait(20);
        // Killed before the handlers were in place, the program had made nothing.
        if (o.exitCode != -1) {
            EXPECT_EQ(o.exitCode, 0) << o.err;
        }
        EXPECT_TRUE(Sandbox::Files(box.system).empty());
        EXPECT_TRUE(Sandbox::Files(box.temp).empty());
    }
}

} // namespace
