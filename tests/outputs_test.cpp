// The files the host writes for the user (snapshots, recordings): never
// through a planted link, whole or not at all, whatever ends the run.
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

// Runs the host as a separate process in a Sandbox and judges it by its exit code, its messages
// and the files it leaves. The tests put something in its way, such as a link, a lock or a
// directory, or end it with a signal at a chosen moment. A recording grows under its name with
// ".part" added and takes the final name when finished, so the tests watch for the partial file to
// know when to strike. Each Sandbox is declared before the programs that use it and so is
// destroyed after them.
TEST(Outputs, SnapshotNeverWritesThroughAPlantedLink)
{
    Sandbox box;
    const fs::path shots = box.root / "shots", victim = box.root / "victim";
    fs::create_directory(shots);
    {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the program starts.
        std::ofstream(victim) << "keep";
    }
    // Planted under the partial name of the first cycle's snapshot: opening it for writing in the
    // ordinary way would follow the link and overwrite the victim.
    fs::create_symlink(victim, shots / "cycle-0001.png.part");
    const Outcome o = RunProgram(Headless({"--cycles", "1", "--speed", "0", "--snapshot", shots.string()}), box);
    EXPECT_EQ(ReadBytes(victim), "keep");
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_TRUE(OneLine(o.err)) << o.err;
    EXPECT_FALSE(fs::exists(shots / "cycle-0001.png"));
    EXPECT_TRUE(Sandbox::Files(box.system).empty());
    EXPECT_TRUE(Sandbox::Files(box.temp).empty());
}

TEST(Outputs, ARecordingsPartialFileIsHeldByItsCopyAndTakenOverFromAKilledOne)
{
    {
        SCOPED_TRACE("held by a copy that writes it");
        Sandbox box;
        const fs::path gif = box.root / "run.gif", partial = box.root / "run.gif.part";
        {
            std::ofstream(partial) << "another copy's frames";
        }
        // A descriptor open for reading is enough to hold an exclusive flock. O_CLOEXEC keeps a
        // started program from inheriting it, and the lock with it.
        const int held = open(partial.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(held, LOCK_EX), 0);
        const Outcome o = RunProgram(Headless({"--cycles", "1", "--speed", "0", "--record", gif.string()}), box);
        // Closing releases the lock, so it has to wait until the run is over.
        close(held);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_TRUE(OneLine(o.err)) << o.err;
        EXPECT_NE(o.err.find("run.gif.part"), std::string::npos) << o.err;
        // The old contents must survive, so the program may not truncate the file before it has
        // the lock.
        EXPECT_EQ(ReadBytes(partial), "another copy's frames");
        EXPECT_FALSE(fs::exists(gif));
    }
    {
        SCOPED_TRACE("left by a killed copy");
        Sandbox box;
        const fs::path gif = box.root / "run.gif", partial = box.root / "run.gif.part";
        Program killed(Headless({"--record", gif.string()}), box.Environment());
        // Waits for the saver's installed files as well as the partial recording, so that the kill
        // leaves both behind for the next run to deal with.
        ASSERT_TRUE(WaitFor([&] { return fs::exists(partial) && Installed(box.system); }));
        // SIGKILL cannot be caught, so the program gets no chance to tidy up, while the kernel
        // drops its locks.
        killed.Signal(SIGKILL);
        killed.Wait();
        // Without a leftover file the second run would have nothing to take over and would prove
        // nothing.
        ASSERT_TRUE(fs::exists(partial));
        const Outcome o = RunProgram(Headless({"--cycles", "1", "--speed", "0", "--record", gif.string()}), box);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        EXPECT_EQ(o.err, "");
        EXPECT_FALSE(fs::exists(partial));
        int code = 0;
        GifFileType* file = DGifOpenFileName(gif.c_str(), &code);
        ASSERT_NE(file, nullptr) << "a recording of this run";
        EXPECT_EQ(DGifSlurp(file), GIF_OK);
        DGifCloseFile(file, &code);
    }
}

TEST(Outputs, NoRecordingIsLeftByAFailedCheck)
{
    Sandbox box;
    // A directory stands where the saver puts a file of this name, and the run fails on it.
    fs::create_directories(box.system / "dvhebtmp.fot");
    fs::permissions(box.system, fs::perms::owner_all);
    const Outcome o = RunProgram(Headless({"--cycles", "1", "--record", (box.root / "run.gif").string()}), box);
    EXPECT_EQ(o.exitCode, 3);
    // Neither run.gif nor its partial file may appear. The system folder remains, having been made
    // by the test.
    EXPECT_EQ(Sandbox::Files(box.root), (std::vector<std::string>{"system", "temp"}));
}

// Whether the file is a whole GIF: every frame, the trailer last.
bool WholeGif(const fs::path& path)
{
    int code = 0;
    GifFileType* file = DGifOpenFileName(path.c_str(), &code);
    if (!file)
        return false;
    // DGifSlurp reads up to the trailer and fails on a file cut short; the count also rules out a
    // GIF without a picture.
    const bool whole = DGifSlurp(file) == GIF_OK && file->ImageCount >= 1;
    DGifCloseFile(file, &code);
    return whole;
}

TEST(Outputs, HeadlessRunsStartedAtOnceEachWriteTheirOwn)
{
    // As a script or a CI job runs them, beside a headless copy of the same
    // user's that holds the user's folder: none is a second screen saver.
    Sandbox box;
    Program holder(Headless({}), box.Environment());
    // The holder must have the user's folder before the others start, or one of them could get
    // there first.
    ASSERT_TRUE(WaitFor([&] { return Installed(box.system); }));
    std::vector<std::unique_ptr<Program>> runs;
    // All eight are started before the first is waited for, so that they overlap.
    for (int i = 0; i < 8; ++i)
        runs.push_back(std::make_unique<Program>(
            std::vector<std::string>{"--cycles", "1", "--record",
                                     (box.root / ("run" + std::to_string(i) + ".gif")).string()},
            box.Environment()));
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const Outcome o = runs[size_t(i)]->Wait();
        EXPECT_EQ(o.exitCode, 0) << o.err;
        EXPECT_EQ(o.out + o.err, "");
        EXPECT_TRUE(WholeGif(box.root / ("run" + std::to_string(i) + ".gif")));
    }
    EXPECT_TRUE(Installed(box.system)) << "the holder's files stay";
    // Exactly the holder's own three files: more would be another run's leavings, fewer would mean
    // a run had removed what was not its own.
    EXPECT_EQ(Sandbox::Files(box.system), (std::vector<std::string>{"dovrelin.lock", "dvhebrew.ttf", "dvhebtmp.fot"}))
        << "each run took its own folder away";
    holder.Signal(SIGTERM);
    const Outcome o = holder.Wait(20);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_TRUE(Sandbox::Files(box.system).empty());
    EXPECT_TRUE(Sandbox::Files(box.temp).empty());
}

TEST(Outputs, SigtermAsTheRecordingStartsLeavesNothing)
{
    // At this size setting up the display takes long enough to be hit.
    Sandbox box;
    const fs::path gif = box.root / "big.gif";
    Program p(Headless({"--size", "8192x8192", "--record", gif.string()}), box.Environment());
    // The partial file's appearance marks the start of the recording; the signal follows at once,
    // without waiting for a frame.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(box.root / "big.gif.part"); }, 5));
    p.Signal(SIGTERM);
    const Outcome o = p.Wait(30);
    // A request to end counts as a normal end, so the exit code is 0.
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_FALSE(fs::exists(box.root / "big.gif.part"));
    EXPECT_TRUE(Sandbox::Files(box.system).empty());
    EXPECT_TRUE(Sandbox::Files(box.temp).empty());
}

TEST(Outputs, SigtermWhileRecordingALargeScreenEndsSoonWithAWholeGif)
{
    Sandbox box;
    const fs::path gif = box.root / "big.gif";
    Program p(Headless({"--size", "8192x8192", "--record", gif.string()}), box.Environment());
    // Into the first cycle, once the first whole frame is in the file.
    ASSERT_TRUE(WaitFor(
        [&] {
            // With an error code, file_size does not throw while the file is still absent, but
            // returns the largest possible number. That would pass the size test, so the error has
            // to be checked too.
            std::error_code missing;
            const auto size = fs::file_size(box.root / "big.gif.part", missing);
            return !missing && size > 10000 && Installed(box.system);
        },
        60));
    // Taken before the signal is sent, so that the whole reaction is measured, and from a clock
    // that changes to the system time do not move.
    const auto signalled = std::chrono::steady_clock::now();
    p.Signal(SIGTERM);
    const Outcome o = p.Wait(60);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_LT(seconds, 2.0) << "the frame being written is not waited for";
    int code = 0;
    GifFileType* file = DGifOpenFileName(gif.c_str(), &code);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(DGifSlurp(file), GIF_OK) << "every frame whole, the trailer last";
    EXPECT_GE(file->ImageCount, 1);
    DGifCloseFile(file, &code);
    EXPECT_FALSE(fs::exists(box.root / "big.gif.part"));
}

TEST(Outputs, EachRequestToEndKeepsTheRecordingWholeAndLeavesNothingElse)
{
    // A closed terminal or a dropped ssh hangs up; Ctrl+C interrupts.
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        // A new sandbox for each signal, so that leavings from one round cannot hide or cause a
        // failure in the next.
        Sandbox box;
        const fs::path gif = box.root / "run.gif", partial = box.root / "run.gif.part";
        // Started as a terminal starts it, whatever this test was started with.
        Program p(Headless({"--record", gif.string()}), box.Environment(), [sig] { signal(sig, SIG_DFL); });
        ASSERT_TRUE(WaitFor([&] {
            std::error_code missing;
            // The call fills in the error before it is tested, so a missing file's huge size is
            // still turned down.
            return fs::file_size(partial, missing) > 1000 && !missing && Installed(box.system);
        }));
        p.Signal(sig);
        const Outcome o = p.Wait(20);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        EXPECT_EQ(o.out + o.err, "");
        EXPECT_TRUE(WholeGif(gif));
        // Unlike after the failed check above, the system folder itself must be gone: here the
        // test did not make it.
        EXPECT_EQ(Sandbox::Files(box.root), (std::vector<std::string>{"run.gif", "temp"}));
        EXPECT_TRUE(Sandbox::Files(box.temp).empty());
    }
}

} // namespace
