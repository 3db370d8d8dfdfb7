// The program against a hostile or unlucky environment: planted links and
// files, a second copy, signals at awkward moments, a full disk.
#include "platform/host/headless.h"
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

// Polls the condition about every 2 ms until it holds or the time is up. The condition is tried
// before the clock, so one that already holds gives true whatever the limit. A timeout is told by
// the result alone, which callers have to check.
bool WaitFor(const std::function<bool()>& done, double seconds = 20)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The saver's own files while it runs in a system folder.
bool Installed(const fs::path& system)
{
    // With an error code the call does not throw, so a folder that is not there yet, or cannot be
    // looked into, reads as not installed and a WaitFor around it goes on polling.
    std::error_code ignored;
    return fs::exists(system / "dvhebtmp.fot", ignored);
}

// Exactly one line: an empty message fails as much as a message of two lines or one without its
// newline.
bool OneLine(const std::string& err) { return std::count(err.begin(), err.end(), '\n') == 1; }

TEST(Outputs, SnapshotNeverWritesThroughAPlantedLink)
{
    Sandbox box;
    const fs::path shots = box.root / "shots", victim = box.root / "victim";
    fs::create_directory(shots);
    {
        // The stream is a temporary, closed at the end of the statement, so the bytes are in the
        // file before the program starts.
        std::ofstream(victim) << "keep";
    }
    // The link has the name the snapshot is written under before it gets its final one. Opening it
    // without care would truncate the victim through it; the run has to fail with exit code 2
    // instead, and leave no finished picture.
    fs::create_symlink(victim, shots / "cycle-0001.png.part");
    const Outcome o = RunProgram({"--cycles", "1", "--speed", "0", "--snapshot", shots.string()}, box);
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
        // The test itself plays the other copy. flock needs no write access, and the lock lasts as
        // long as this open file does. O_CLOEXEC keeps the descriptor out of the program under
        // test, which would otherwise inherit it together with the lock.
        const int held = open(partial.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(held, LOCK_EX), 0);
        const Outcome o = RunProgram({"--cycles", "1", "--speed", "0", "--record", gif.string()}, box);
        close(held);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_TRUE(OneLine(o.err)) << o.err;
        EXPECT_NE(o.err.find("run.gif.part"), std::string::npos) << o.err;
        // The refused run must leave the other copy's bytes as they were, neither truncating the
        // file before it tries the lock nor removing it on the way out.
        EXPECT_EQ(ReadBytes(partial), "another copy's frames");
        EXPECT_FALSE(fs::exists(gif));
    }
    {
        SCOPED_TRACE("left by a killed copy");
        Sandbox box;
        const fs::path gif = box.root / "run.gif", partial = box.root / "run.gif.part";
        // Without --cycles the copy goes on until it is signalled, so it is still recording when
        // the kill comes.
        Program killed({"--record", gif.string()}, box.Environment());
        ASSERT_TRUE(WaitFor([&] { return fs::exists(partial) && Installed(box.system); }));
        // SIGKILL cannot be caught: no clean-up code runs, while the kernel drops the locks of the
        // dead process. Waiting for it makes sure that both have happened before the next run
        // starts.
        killed.Signal(SIGKILL);
        killed.Wait();
        // The premise of this half: without a leftover file the next run would have nothing to
        // take over, and would pass for the wrong reason.
        ASSERT_TRUE(fs::exists(partial));
        const Outcome o = RunProgram({"--cycles", "1", "--speed", "0", "--record", gif.string()}, box);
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
    // A folder stands where the saver wants to put a file, so its installation fails after the
    // recording was asked for. Such a failure has an exit code of its own, 3, where the output
    // errors in these tests give 2.
    fs::create_directories(box.system / "dvhebtmp.fot");
    fs::permissions(box.system, fs::perms::owner_all);
    const Outcome o = RunProgram({"--cycles", "1", "--record", (box.root / "run.gif").string()}, box);
    EXPECT_EQ(o.exitCode, 3);
    // The list is compared in full, so neither run.gif nor run.gif.part may be there.
    EXPECT_EQ(Sandbox::Files(box.root), (std::vector<std::string>{"system", "temp"}));
}

// Whether the file is a whole GIF: every frame, the trailer last.
bool WholeGif(const fs::path& path)
{
    int code = 0;
    GifFileType* file = DGifOpenFileName(path.c_str(), &code);
    if (!file)
        return false;
    // DGifSlurp reads through to the trailer and fails on a file cut short, so opening the file,
    // which reads just its head, would not be enough.
    const bool whole = DGifSlurp(file) == GIF_OK && file->ImageCount >= 1;
    DGifCloseFile(file, &code);
    return whole;
}

TEST(Outputs, HeadlessRunsStartedAtOnceEachWriteTheirOwn)
{
    // As a script or a CI job runs them, beside a headless copy of the same
    // user's that holds the user's folder: none is a second screen saver.
    Sandbox box;
    Program holder({}, box.Environment());
    ASSERT_TRUE(WaitFor([&] { return Installed(box.system); }));
    std::vector<std::unique_ptr<Program>> runs;
    // All eight are started before the first is waited for, so that they overlap with one another
    // and with the holder.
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
    // Compared in full while the holder still runs: a folder left by one of the eight runs would
    // show up here as an extra name, and a file of the holder's that one of them removed would be
    // missing.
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
    Program p({"--size", "8192x8192", "--record", gif.string()}, box.Environment());
    // Waits for the partial file alone and not for the installed fonts, so that the signal comes
    // as early as the recording can be seen from outside.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(box.root / "big.gif.part"); }, 5));
    p.Signal(SIGTERM);
    const Outcome o = p.Wait(30);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_FALSE(fs::exists(box.root / "big.gif.part"));
    EXPECT_TRUE(Sandbox::Files(box.system).empty());
    EXPECT_TRUE(Sandbox::Files(box.temp).empty());
}

TEST(Outputs, SigtermWhileRecordingALargeScreenEndsSoonWithAWholeGif)
{
    Sandbox box;
    const fs::path gif = box.root / "big.gif";
    Program p({"--size", "8192x8192", "--record", gif.string()}, box.Environment());
    // Into the first cycle, once the first whole frame is in the file.
    ASSERT_TRUE(WaitFor(
        [&] {
            std::error_code missing;
            // On an error file_size returns the largest value of its type, which would pass for a
            // big file. The error code has to be checked along with the size.
            const auto size = fs::file_size(box.root / "big.gif.part", missing);
            return !missing && size > 10000 && Installed(box.system);
        },
        60));
    // Taken before the signal is sent, so the time measured covers the whole way from the request
    // to the end of the process. The 60 seconds given to Wait are just a bound against hanging;
    // the limit that counts is the 2 seconds below.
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

TEST(PrivateFiles, LinksInTheSystemFolderKeepTheirTargets)
{
    // The two kinds need separate runs: a symbolic link can be refused when the file is opened,
    // but a hard link looks like any plain file, and a write in place would change the victim
    // through it.
    for (const bool hard : {true, false}) {
        SCOPED_TRACE(hard ? "hard links" : "symbolic links");
        Sandbox box;
        const fs::path victim = box.root / "victim";
        {
            std::ofstream(victim) << "keep";
        }
        fs::create_directory(box.system);
        fs::permissions(box.system, fs::perms::owner_all);
        // These are the names that a running copy has in its system folder, so each file the saver
        // is about to make finds its name taken by a link.
        for (const char* name : {"dvhebrew.ttf", "dvhebtmp.fot", "dovrelin.lock"})
            hard ? fs::create_hard_link(victim, box.system / name) : fs::create_symlink(victim, box.system / name);
        const Outcome o = RunProgram({"--cycles", "1", "--speed", "0"}, box);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        EXPECT_EQ(ReadBytes(victim), "keep");
        // The links are gone and the victim is whole, so removing a name must not have touched
        // what it led to.
        EXPECT_TRUE(Sandbox::Files(box.system).empty());
    }
}

TEST(PrivateFiles, TemporaryFileOfAKilledCopyIsRemovedHoweverYoungNotOneInUse)
{
    Sandbox box;
    Program killed({}, box.Environment());
    ASSERT_TRUE(WaitFor([&] { return Installed(box.system); }));
    killed.Signal(SIGKILL);
    killed.Wait();
    ASSERT_EQ(Sandbox::Files(box.temp).size(), 1u);
    // The one file in the temporary folder can only be the killed copy's, as nothing else has run
    // in this sandbox yet.
    const fs::path stale = box.temp / Sandbox::Files(box.temp)[0];

    // Another copy, in a system folder of its own, starts at once with the
    // same temporary folder.
    Sandbox other;
    // The environment is spelt out and not taken from a sandbox, because it mixes two: the system
    // folder of one and the temporary folder of the other. The copies thus meet in the temporary
    // folder alone.
    Program running({}, {"DOVRELIN_SYSTEM_DIR=" + other.system.string(), "TMPDIR=" + box.temp.string()});
    ASSERT_TRUE(WaitFor([&] { return Installed(other.system); }));
    EXPECT_FALSE(fs::exists(stale)) << "no copy holds it";
    ASSERT_EQ(Sandbox::Files(box.temp).size(), 1u);

    // Now a third copy starts in the system folder where the killed one left its files, while the
    // second still runs and holds its temporary file. It has to clear up the first and spare the
    // second.
    const Outcome o = RunProgram({"--cycles", "1", "--speed", "0"}, box);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_TRUE(Sandbox::Files(box.system).empty()) << "the killed copy's files there were replaced, then removed";
    EXPECT_EQ(Sandbox::Files(box.temp).size(), 1u) << "the running copy's file stays";
    running.Signal(SIGTERM);
    EXPECT_EQ(running.Wait(20).exitCode, 0);
    EXPECT_TRUE(Sandbox::Files(box.temp).empty());
}

TEST(PrivateFiles, EveryStaleScopeIsSweptNotOneInUse)
{
    Sandbox box;
    fs::create_directory(box.system);
    fs::permissions(box.system, fs::perms::owner_all);
    // Makes the folder if it is missing and puts a one-byte file under each name. For a folder
    // that exists already, such as box.temp, create_directory just returns false and the files are
    // added to it.
    auto make = [](const fs::path& dir, std::initializer_list<const char*> names) {
        fs::create_directory(dir);
        for (const char* name : names)
            std::ofstream(dir / name) << "x";
    };
    // A killed copy's scope (its lock free), a running copy's (its lock
    // held), one that a copy is just making (no lock yet); in the temporary
    // folder, a killed copy's file, however young, and a running copy's.
    const fs::path killed = box.system / "window-0x400001", running = box.system / "display-_7",
                   starting = box.system / "display-_8";
    // This scope also holds a temporary file, so sweeping it takes more than removing the lock and
    // the two font files: the folder itself has to be gone afterwards.
    make(killed, {"dovrelin.lock", "dvhebrew.ttf", "dvhebtmp.fot", "~dvt1234.TMP"});
    make(running, {"dovrelin.lock", "dvhebrew.ttf"});
    make(starting, {});
    // Files of names the program never makes stay, however like its own.
    make(box.temp, {"~dvt00AB.TMP", "~dvt00CD.TMP", "~dvt00ab.TMP", "~dvt00GH.TMP", "~dvt000AB.TMP", "~dvt0AB.TMP",
                    "~dvt00AB.TMP.keep", "~dvq00AB.TMP"});
    // The test holds both locks in place of a running copy. They must be held until the program
    // has ended, since closing a descriptor frees its lock and would make the file or scope look
    // stale.
    const int heldLock = open((running / "dovrelin.lock").c_str(), O_RDONLY | O_CLOEXEC);
    const int heldTemp = open((box.temp / "~dvt00CD.TMP").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(heldLock, LOCK_EX), 0);
    ASSERT_EQ(flock(heldTemp, LOCK_EX), 0);
    const Outcome o = RunProgram({"--cycles", "1", "--speed", "0"}, box);
    close(heldLock);
    close(heldTemp);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err, "");
    // The killed copy's scope is gone. The one whose lock is held stays, and so does the empty
    // one, because a folder without a lock may belong to a copy that is just starting.
    EXPECT_EQ(Sandbox::Files(box.system), (std::vector<std::string>{"display-_7", "display-_8"}));
    EXPECT_EQ(Sandbox::Files(running), (std::vector<std::string>{"dovrelin.lock", "dvhebrew.ttf"}));
    // Of the eight names just ~dvt00AB.TMP goes: four upper-case hexadecimal digits and no lock.
    // ~dvt00CD.TMP has the same form but is held. The others differ in one point each: lower case,
    // digits that are not hexadecimal, five or three digits, a longer ending, another prefix.
    EXPECT_EQ(Sandbox::Files(box.temp),
              (std::vector<std::string>{"~dvq00AB.TMP", "~dvt000AB.TMP", "~dvt00AB.TMP.keep", "~dvt00CD.TMP",
                                        "~dvt00GH.TMP", "~dvt00ab.TMP", "~dvt0AB.TMP"}));
}

// The name the user's folder has in the home folder: one per machine.
std::string HostName()
{
    char name[256] = "";
    // One byte is held back and the buffer starts out zeroed, so a name cut to fit still ends in a
    // zero. If the call fails, the result is an empty string.
    gethostname(name, sizeof name - 1);
    return name;
}

// Makes a folder for a user of the test's.
void MakeFolderOf(const fs::path& dir, uid_t user, mode_t mode)
{
    fs::create_directory(dir);
    ASSERT_EQ(chown(dir.c_str(), user, user), 0);
    // The mode is set by a call of its own because create_directory's is cut down by the umask,
    // and a mode such as 0770 or 01777 would not come out as asked.
    ASSERT_EQ(chmod(dir.c_str(), mode), 0);
}

TEST(PrivateFolder, OneThatIsNotTheUsersGivesWayToOneThatIs)
{
    const std::optional<TestUser> user = TestUser::Make(0), other = TestUser::Make(1);
    if (!user || !other)
        GTEST_SKIP() << kNeedsTwoUsers;
    Sandbox box;
    // Other users may pass through the root without listing it. Otherwise the program, once it
    // runs as the test user, could not reach the home, runtime and temporary folders inside.
    fs::permissions(box.root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path home = box.root / "home", runtime = box.root / "run";
    MakeFolderOf(home, user->id, 0700);
    ASSERT_EQ(chown(box.temp.c_str(), user->id, user->id), 0);
    const fs::path inTmp = "/tmp/dovrelin-" + std::to_string(user->id);
    // The last resort, where the program goes when the name in /tmp belongs to someone else. The
    // host name is part of it, so machines that share a home folder do not meet there.
    const fs::path inHome = home / ".cache" / ("dovrelin-" + HostName());
    enum class Runtime { None, Own, Others };
    // Each row sets up who owns the runtime folder, its mode, and whether the name in /tmp is
    // taken, then names the folder the program must settle on. In none of them is the runtime
    // folder fit for use: it is absent, another user's, not writable, or writable by more than its
    // owner.
    const struct {
        const char* what;
        Runtime runtime;
        mode_t mode; // the runtime folder's
        bool tmpTaken;
        fs::path expected;
    } cases[] = {
        {"no runtime folder", Runtime::None, 0, false, inTmp},
        {"a read-only runtime folder", Runtime::Own, 0500, false, inTmp},
        {"a runtime folder the user's group may write to", Runtime::Own, 0770, false, inTmp},
        {"a runtime folder anyone may write to", Runtime::Own, 0703, false, inTmp},
        {"another user's runtime folder, as su and sudo leave it", Runtime::Others, 0700, false, inTmp},
        {"another user's runtime folder that anyone may write to", Runtime::Others, 01777, false, inTmp},
        {"/tmp/dovrelin-UID made first by another user", Runtime::None, 0, true, inHome},
        {"another user's runtime folder, /tmp/dovrelin-UID made by another", Runtime::Others, 0700, true, inHome},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> env = {"DOVRELIN_SYSTEM_DIR=", "XDG_RUNTIME_DIR=", "HOME=" + home.string(),
                                        "TMPDIR=" + box.temp.string()};
        if (c.runtime != Runtime::None) {
            MakeFolderOf(runtime, c.runtime == Runtime::Own ? user->id : other->id, c.mode);
            // The index relies on the order of the list above: entry 1 must stay XDG_RUNTIME_DIR,
            // as the path is appended to it.
            env[1] += runtime.string();
        }
        if (c.tmpTaken)
            MakeFolderOf(inTmp, other->id, 0755);
        // The function runs in the new process before the program does, so the change of user is
        // confined to that process and the test keeps the rights it needs to make folders for
        // others.
        Program p({}, env, [&] { user->Become(); });
        // Ends early if the program has exited, so that a failed start does not use up the whole
        // time limit. The checks that follow then tell what went wrong.
        EXPECT_TRUE(WaitFor([&] { return Installed(c.expected) || !p.Running(); }));
        struct stat st {};
        // lstat does not follow links, so a symbolic link put under the expected name is examined
        // itself and not mistaken for the folder it leads to.
        EXPECT_EQ(lstat(c.expected.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, user->id);
        // The mask takes in the set-ID and sticky bits too, so the mode has to be 0700 and nothing
        // more.
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        p.Signal(SIGTERM);
        const Outcome o = p.Wait(20);
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_EQ(o.err, "");
        EXPECT_FALSE(fs::exists(c.expected)) << "made by this copy, and taken away";
        if (c.tmpTaken) {
            EXPECT_TRUE(Sandbox::Files(inTmp).empty()) << "another user's folder is not written in";
            fs::remove(inTmp);
        }
        std::error_code ignored;
        // The cases share these two paths, and a folder left from one would change the next. The
        // one in /tmp also lies outside the sandbox, so it has to be removed here.
        fs::remove_all(runtime, ignored);
        fs::remove_all(inTmp, ignored);
    }
}

TEST(PrivateFiles, AnotherUsersFloodOfTemporaryNamesIsNoBar)
{
    const std::optional<TestUser> user = TestUser::Make(0), other = TestUser::Make(1);
    if (!user || !other)
        GTEST_SKIP() << kNeedsTwoUsers;
    Sandbox box;
    fs::permissions(box.root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(box.temp, fs::perms::all | fs::perms::sticky_bit); // shared, as /tmp is
    const fs::path own = box.root / "own";
    MakeFolderOf(own, user->id, 0700);
    // Every name the saver's temporary file can have, taken by another user.
    InChild([&] {
        // The switch of user is made in a child process because the test still needs its own
        // rights afterwards, to start the program as the first user.
        other->Become();
        char name[32];
        // 65535 names, from ~dvt0001.TMP to ~dvtFFFF.TMP.
        for (unsigned n = 1; n <= 0xFFFF; ++n) {
            std::snprintf(name, sizeof name, "/~dvt%04X.TMP", n);
            // Each file is closed at once and so carries no lock, which by itself would mark it as
            // stale. The sticky bit on the folder is what keeps the first user from removing files
            // of the second.
            close(open((box.temp.string() + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        }
        return std::string();
    });
    // Checks the premise: a single name left free would give the program its ordinary way out.
    ASSERT_EQ(Sandbox::Files(box.temp).size(), 0xFFFFu);
    Program p({"--cycles", "1", "--speed", "0"},
              {"DOVRELIN_SYSTEM_DIR=" + (own / "system").string(), "TMPDIR=" + box.temp.string()},
              [&] { user->Become(); });
    const Outcome o = p.Wait();
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(Sandbox::Files(own / "system").empty());
    // Nothing removed and nothing added; the run got by without a name of the usual form.
    EXPECT_EQ(Sandbox::Files(box.temp).size(), 0xFFFFu) << "the other user's files stay, and no file of this copy's";
}

TEST(Clock, CyclesGoOnAcrossTheTickWrap)
{
    Sandbox box;
    // Run in a child process because the alarm, the environment and the installed resources belong
    // to a whole process and would carry over into the tests that follow.
    InChild([&] {
        alarm(60); // a clock that stopped would spin for ever
        setenv("DOVRELIN_SYSTEM_DIR", box.system.c_str(), 1);
        setenv("TMPDIR", box.temp.c_str(), 1);
        platform::InstallResources(ProgramResources());
        platform::host::Options options;
        options.cycles = 4;
        platform::host::HeadlessHost host(options);
        // The 32-bit tick count is 10000 milliseconds short of its wrap, at 4294957296, so it
        // returns to 0 ten seconds into the run, and the cycles on the far side have to be timed
        // across the jump.
        host.StartClockAt((uint64_t(1) << 32) - 10000);
        std::vector<uint32_t> ticks;
        // Notes the tick each time the hook is called; four cycles are expected to give four
        // entries.
        host.SetIdleHook([&] { ticks.push_back(GetTickCount()); });
        std::string error;
        EXPECT_EQ(host.Run(error), 0) << error;
        EXPECT_EQ(ticks.size(), 4u);
        // With no wrap the ticks would rise from first to last. A last value below the first
        // proves that the run did cross it, and that the test was not passed by ending too early.
        EXPECT_LT(ticks.back(), ticks.front()) << "the tick wrapped on the way";
        return std::string();
    });
}

// The one-copy lock: one per system folder, however the folder is spelt, and
// no one else's to take.
TEST(SingleCopy, OneLockForEverySpellingOfTheFolder)
{
    Sandbox box;
    const fs::path runtime = box.root / "run";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    const std::string xdg = "XDG_RUNTIME_DIR=" + runtime.string(), tmp = "TMPDIR=" + box.temp.string();
    // The first copy finds its folder through the runtime folder, the later ones are given that
    // same folder outright, so the test also shows that the lock does not depend on how the folder
    // was arrived at.
    Program first({}, {"DOVRELIN_SYSTEM_DIR=", xdg, tmp});
    const fs::path folder = runtime / "dovrelin";
    ASSERT_TRUE(WaitFor([&] { return Installed(folder); }));
    // Plain, with a slash at the end, with a doubled slash and with a dot: four strings for one
    // folder. A lock keyed on the text of the path would take them for four folders.
    for (const std::string& spelling : {folder.string(), folder.string() + "/", box.root.string() + "/run//dovrelin",
                                        box.root.string() + "/run/./dovrelin"}) {
        SCOPED_TRACE(spelling);
        Program second({"--cycles", "1", "--speed", "0"}, {"DOVRELIN_SYSTEM_DIR=" + spelling, xdg, tmp});
        const Outcome o = second.Wait();
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_EQ(o.out + o.err, "");
        // Checked after each later copy has ended, since its clean-up is the moment at which the
        // first copy's files could be lost.
        EXPECT_TRUE(Installed(folder)) << "the first copy's files stay";
    }
    first.Signal(SIGTERM);
    const Outcome o = first.Wait(20);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(Sandbox::Files(folder).empty());
}

TEST(SingleCopy, AnAbstractSocketOfTheLockName)
{
    // Any local user can bind a name in the abstract namespace; one named as
    // the lock once was must not stop the saver.
    Sandbox box;
    const std::string key = std::to_string(geteuid()) + ":" + box.system.string();
    uint64_t hash = 14695981039346656037ull;
    // Each byte is xored in first and then multiplied, modulo 2^64; the other order would give
    // another name. The cast keeps a character above 0x7F from being widened with its sign and
    // changing the upper bits.
    for (const char c : key)
        hash = (hash ^ uint8_t(c)) * 1099511628211ull;
    char name[64];
    const int n = std::snprintf(name, sizeof name, "dovrelin-%016llx", static_cast<unsigned long long>(hash));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A zero as the first byte of the path marks an abstract name, which has no file in the file
    // system. The zero comes from the initialisation of the address, and the name follows it.
    std::memcpy(address.sun_path + 1, name, size_t(n));
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    // In an abstract name every byte within the given length counts, so the length has to stop at
    // the last character. Here that is 2 + 1 + 25 = 28 bytes; with the size of the whole structure
    // the trailing zeros would make it another name.
    ASSERT_EQ(
        bind(fd, reinterpret_cast<sockaddr*>(&address), socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(n))), 0);
    const Outcome o = RunProgram({"--cycles", "1", "--speed", "0", "--snapshot", (box.root / "shots").string()}, box);
    close(fd);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(Sandbox::Files(box.root / "shots"), std::vector<std::string>{"cycle-0001.png"});
}

TEST(Signals, AnIgnoredInterruptStaysIgnored)
{
    Sandbox box;
    Program p({}, box.Environment(), [] { signal(SIGINT, SIG_IGN); }); // as nohup or a background job starts it
    // By now the start is over, so whatever the program does about signals when it starts has been
    // done before the interrupt is sent.
    ASSERT_TRUE(WaitFor([&] { return Installed(box.system); }));
    p.Signal(SIGINT);
    // A signal that was taken would end the program shortly after, not at once; without the pause,
    // Running could still say true for a program on its way out.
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
        Program p({"--speed", "20"}, box.Environment());
        // The delay grows with the square of the run: 0 for the first, 0.7 ms for the second, 70
        // ms for run 10 and about 370 ms for the last. That puts many signals into the short start
        // and still reaches the cycles.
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

TEST(Signals, EachRequestToEndKeepsTheRecordingWholeAndLeavesNothingElse)
{
    // A closed terminal or a dropped ssh hangs up; Ctrl+C interrupts.
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        Sandbox box;
        const fs::path gif = box.root / "run.gif", partial = box.root / "run.gif.part";
        // Started as a terminal starts it, whatever this test was started with.
        Program p({"--record", gif.string()}, box.Environment(), [sig] { signal(sig, SIG_DFL); });
        ASSERT_TRUE(WaitFor([&] {
            std::error_code missing;
            // The error code is filled in by the call on the left, so it must be read after it. It
            // is needed because a missing file gives a huge size and not 0.
            return fs::file_size(partial, missing) > 1000 && !missing && Installed(box.system);
        }));
        p.Signal(sig);
        const Outcome o = p.Wait(20);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        EXPECT_EQ(o.out + o.err, "");
        EXPECT_TRUE(WholeGif(gif));
        // The finished recording and the temporary folder are what remains: the partial file has
        // gone, and the system folder has been removed with its contents.
        EXPECT_EQ(Sandbox::Files(box.root), (std::vector<std::string>{"run.gif", "temp"}));
        EXPECT_TRUE(Sandbox::Files(box.temp).empty());
    }
}

TEST(Resources, AFullDiskIsSaidAndNothingIsLeft)
{
    // Room for part of the quotation file or of the font file only (and for
    // the line on stderr, a file here too).
    for (rlim_t limit : {rlim_t(512), rlim_t(4096), rlim_t(10000)}) {
        SCOPED_TRACE(limit);
        Sandbox box;
        Program p({"--cycles", "1", "--speed", "0", "--snapshot", (box.root / "shots").string()}, box.Environment(),
                  [limit] {
                      const rlimit r{limit, limit};
                      // A write beyond this limit fails with EFBIG and also raises SIGXFSZ, whose
                      // default is to kill the process. An exit code of 2 with a message therefore
                      // shows that the program outlives the signal and sees the error.
                      setrlimit(RLIMIT_FSIZE, &r);
                  });
        const Outcome o = p.Wait();
        EXPECT_EQ(o.exitCode, 2) << o.err;
        // The whole text is compared, so it must be the only output on stderr, and the system's
        // own reason must close it.
        EXPECT_EQ(o.err, "Dovrelin: Dovrelin cannot write its files in full: File too large.\n");
        EXPECT_TRUE(Sandbox::Files(box.system).empty());
        EXPECT_TRUE(Sandbox::Files(box.temp).empty());
    }
}

TEST(Resources, TooFewFileDescriptorsAreSaidAndNothingIsLeft)
{
    // ulimit -n: each limit runs out at another step (the quotation file, the
    // font files, the snapshot), each says the system's reason.
    if (kSanitizedBuild)
        GTEST_SKIP() << "the sanitizers' own descriptors take the few there are";
    // The limit is one above the highest descriptor number allowed. With 0, 1 and 2 in use, these
    // leave two, three and five numbers free.
    for (const rlim_t limit : {rlim_t(5), rlim_t(6), rlim_t(8)}) {
        SCOPED_TRACE(limit);
        Sandbox box;
        Program p({"--cycles", "1", "--speed", "0", "--snapshot", (box.root / "shots").string()}, box.Environment(),
                  [limit] {
                      // Descriptors inherited from the test runner would take up the few low
                      // numbers, and the point at which the program runs out would depend on how
                      // the test was started.
                      for (int fd = 3; fd < 1024; ++fd)
                          close(fd); // as a shell starts it: stdin, stdout and stderr only
                      const rlimit r{limit, limit};
                      setrlimit(RLIMIT_NOFILE, &r);
                  });
        const Outcome o = p.Wait();
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_TRUE(OneLine(o.err)) << o.err;
        EXPECT_NE(o.err.find("Too many open files"), std::string::npos) << o.err;
        EXPECT_EQ(Sandbox::Files(box.root), std::vector<std::string>{"temp"}) << "not even the snapshots' folder";
        EXPECT_TRUE(Sandbox::Files(box.temp).empty());
    }
}

TEST(Resources, FoldersThatCannotBeWrittenAreSaid)
{
    // Made so that even the superuser cannot write there: a path through a
    // plain file, a folder that does not exist.
    Sandbox box;
    const fs::path file = box.root / "file";
    {
        std::ofstream(file) << "x";
    }
    // The first two fields go into the program's environment and the third must appear in its
    // message. The rows tell the two folders apart, and a missing folder from a path that leads
    // through a file.
    const struct {
        std::string system, temp, says;
    } cases[] = {
        {(file / "system").string(), box.temp.string(),
         "cannot make its private folder for the font files: Not a directory."},
        {box.system.string(), (box.root / "missing").string(),
         "cannot make its file in the temporary folder: No such file or directory."},
        {box.system.string(), file.string(), "cannot make its file in the temporary folder: Not a directory."},
        {file.string(), box.temp.string(), "cannot make its private folder for the font files: Not a directory."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system + " " + c.temp);
        Program p({"--cycles", "1", "--speed", "0"}, {"DOVRELIN_SYSTEM_DIR=" + c.system, "TMPDIR=" + c.temp});
        const Outcome o = p.Wait();
        EXPECT_EQ(o.exitCode, 2) << "a start that failed is not a success";
        EXPECT_TRUE(OneLine(o.err)) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        // For the cases in which the temporary folder is at fault: the system folder could be made
        // there, and must not keep anything after the failure.
        EXPECT_TRUE(Sandbox::Files(box.system).empty());
        EXPECT_TRUE(Sandbox::Files(box.temp).empty());
        // A temporary folder that does not exist is reported and not made.
        EXPECT_FALSE(fs::exists(box.root / "missing"));
    }
}

// Whether this process may mount a file system in a mount namespace of a
// child's own, which goes with the child.
bool CanMountPrivately()
{
    // The trial is made in a child because unshare would move the calling process itself into a
    // new namespace, and the rest of the tests with it.
    const pid_t pid = fork();
    // _exit ends the child without running the exit handlers or flushing the buffered output it
    // has copied from the test process, which would otherwise appear twice.
    if (pid == 0)
        _exit(unshare(CLONE_NEWNS) == 0 ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Sets or clears a file's immutable flag; false where the file system or
// the user cannot.
bool SetImmutable(const fs::path& file, bool immutable)
{
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    // The present flags are read first, so that the change below touches one bit and writes the
    // others back as they were. Once a step has failed, done stays false and the flags are not
    // written.
    bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        close(fd);
    return done;
}

TEST(Resources, AFailedWriteSaysTheSystemsReason)
{
    Sandbox box;
    const fs::path gif = box.root / "run.gif", shots = box.root / "shots", fixed = box.root / "fixed.gif";
    fs::create_directory(shots);
    {
        std::ofstream(fixed) << "keep";
    }
    // Has to come after the file is written, as an immutable file cannot be changed even by the
    // superuser. The result decides below whether the case that needs it is run.
    const bool immutable = SetImmutable(fixed, true);
    const std::vector<std::string> run = {"--cycles", "1", "--speed", "0"};
    // Puts the common arguments in front of a case's own, so {"--record", f} becomes {"--cycles",
    // "1", "--speed", "0", "--record", f}.
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), run.begin(), run.end());
        return more;
    };
    const struct {
        const char* what;
        bool possible;
        std::vector<std::string> args;
        std::function<void()> setUp;
        std::string says;
    } cases[] = {
        {"a size limit",
         true,
         {"--cycles", "8", "--speed", "0", "--record", gif.string()},
         [] {
             // This case asks for eight cycles where the others ask for one, to let the recording
             // outgrow the limit.
             const rlimit r{17408, 17408}; // room for the saver's files, not for the recording
             setrlimit(RLIMIT_FSIZE, &r);
         },
         "dovrelin: cannot write " + gif.string() + ": File too large\n"},
        {"a full disk", CanMountPrivately(), with({"--size", "1280x960", "--snapshot", shots.string()}),
         [&] {
             // The mounts are made private, all the way down, before the small file system is
             // mounted, or the new mount could spread to the rest of the machine. If a step fails,
             // the child exits with 125 and no message, so the case fails and does not go on to
             // write to the real disk.
             if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 mount("tmpfs", shots.c_str(), "tmpfs", 0, "size=4k") != 0)
                 _exit(125);
         },
         "dovrelin: cannot write " + (shots / "cycle-0001.png").string() + ": No space left on device\n"},
        {"an immutable file in the way", immutable, with({"--record", fixed.string()}), nullptr,
         "dovrelin: cannot write " + fixed.string() + ": Operation not permitted\n"},
        {"too few descriptors", !kSanitizedBuild, run,
         [] {
             // Everything above stderr is closed first, which leaves exactly the numbers 3, 4 and
             // 5 under the limit of 6.
             close_range(3, ~0u, 0);
             const rlimit r{6, 6};
             setrlimit(RLIMIT_NOFILE, &r);
         },
         ": Too many open files.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Passes over this case alone; GTEST_SKIP would leave the whole test, the remaining cases
        // and the clearing of the immutable flag included.
        if (!c.possible) {
            std::printf("%s: skipped, the file system, the user or the build does not allow it\n", c.what);
            continue;
        }
        Program p(c.args, box.Environment(), c.setUp);
        const Outcome o = p.Wait();
        EXPECT_TRUE(OneLine(o.err)) << o.err;
        // The end of the line is compared because the case of too few descriptors gives just the
        // system's reason, with no file name before it.
        EXPECT_TRUE(o.err.ends_with(c.says)) << o.err;
        EXPECT_TRUE(Sandbox::Files(box.system).empty());
        EXPECT_TRUE(Sandbox::Files(box.temp).empty());
        // The same list must hold after each case: no recording, partial or whole, and no system
        // folder. The file in the way and the folder for the snapshots were made by the test.
        EXPECT_EQ(Sandbox::Files(box.root), (std::vector<std::string>{"fixed.gif", "shots", "temp"}));
    }
    // An immutable file cannot be deleted, so the flag must be cleared before the sandbox is taken
    // away.
    if (immutable)
        SetImmutable(fixed, false);
}

// How many pixels of a PNG image are not black.
size_t LitPixels(const fs::path& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // A picture that cannot be read counts as 0 lit pixels, which fails a check for a minimum
    // without a separate test for the file.
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return 0;
    // Must be set before the size is computed, because PNG_IMAGE_SIZE depends on the format. This
    // one has a byte per pixel, so libpng converts the colours to grey and the vector holds width
    // times height entries.
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    // A grey of 1 counts as much as one of 255, so the soft edges of letters are included.
    return size_t(std::count_if(pixels.begin(), pixels.end(), [](uint8_t v) { return v != 0; }));
}

TEST(Resources, WithoutTheLiberationFontsTheFacesFallBack)
{
    // A font configuration that offers the Culmus faces alone.
    Sandbox box;
    const fs::path conf = box.root / "fonts.conf";
    // The cache is placed inside the sandbox, so that the run neither uses nor changes the font
    // cache of the user who runs the tests.
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts/truetype/culmus</dir>"
                           "<cachedir>"
                        << (box.root / "cache").string() << "</cachedir></fontconfig>\n";
    std::vector<std::string> env = box.Environment();
    env.push_back("FONTCONFIG_FILE=" + conf.string());
    Program p({"--cycles", "2", "--speed", "0", "--snapshot", (box.root / "shots").string()}, env);
    const Outcome o = p.Wait();
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(Sandbox::Files(box.root / "shots"), (std::vector<std::string>{"cycle-0001.png", "cycle-0002.png"}));
    // An exit code of 0 and a picture file would also come from a blank screen, so the pixels are
    // counted to show that the fallback faces do draw.
    EXPECT_GT(LitPixels(box.root / "shots" / "cycle-0002.png"), 2000u) << "a quotation was drawn";
}

} // namespace

namespace {

// With no font on the system for the English face, the saver does not draw
// it with the only font it has, its Hebrew one: it says so and ends.
TEST(Fonts, AFaceNoFontDrawsIsSaidNotDrawnWithAnotherScript)
{
    Sandbox box;
    const fs::path config = box.root / "fonts.conf";
    // The configuration names no folder, so fontconfig has no font to offer, whatever is installed
    // on the machine.
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig/>\n";
    std::vector<std::string> env = box.Environment();
    env.push_back("FONTCONFIG_FILE=" + config.string());
    Program p({"--cycles", "1", "--speed", "0", "--snapshot", (box.root / "shots").string()}, env);
    const Outcome o = p.Wait();
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_TRUE(OneLine(o.err)) << o.err;
    // The message has to name the face, which sets this failure apart from others that end with
    // the same exit code.
    EXPECT_NE(o.err.find("no font on this system draws the face \"Arial\""), std::string::npos) << o.err;
    EXPECT_TRUE(Sandbox::Files(box.system).empty());
    EXPECT_TRUE(Sandbox::Files(box.temp).empty());
}

} // namespace
