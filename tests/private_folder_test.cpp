// The private folder and the files in it: planted links, killed copies,
// another user's names, and the one-copy lock however the folder is spelt.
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

// Three names are planted as links to one victim file, first hard, then symbolic. Opening such a
// name for writing would change the victim through it, so its bytes are compared after the run.
TEST(PrivateFiles, LinksInTheSystemFolderKeepTheirTargets)
{
    for (const bool hard : {true, false}) {
        SCOPED_TRACE(hard ? "hard links" : "symbolic links");
        Sandbox box;
        const fs::path victim = box.root / "victim";
        {
            std::ofstream(victim) << "keep";
        }
        // Sandbox only names the system folder and does not make it, so a test that plants files
        // there has to make it first.
        fs::create_directory(box.system);
        // create_directory leaves the mode to the umask; this sets it to 0700 whatever the umask
        // is.
        fs::permissions(box.system, fs::perms::owner_all);
        for (const char* name : {"dvhebrew.ttf", "dvhebtmp.fot", "dovrelin.lock"})
            hard ? fs::create_hard_link(victim, box.system / name) : fs::create_symlink(victim, box.system / name);
        const Outcome o = RunProgram(Headless({"--cycles", "1", "--speed", "0"}), box);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        EXPECT_EQ(ReadBytes(victim), "keep");
        // Files ignores errors, so a folder that has been removed counts as empty too.
        EXPECT_TRUE(Sandbox::Files(box.system).empty());
    }
}

// SIGKILL gives a copy no chance to clean up, so its temporary file stays behind with nobody
// holding it. The test then tells that file from one a live copy holds, with both copies sharing
// one temporary folder.
TEST(PrivateFiles, TemporaryFileOfAKilledCopyIsRemovedHoweverYoungNotOneInUse)
{
    Sandbox box;
    Program killed(Headless({}), box.Environment());
    // The kill has to wait until the files are made, or there would be nothing left behind to
    // sweep.
    ASSERT_TRUE(WaitFor([&] { return Installed(box.system); }));
    killed.Signal(SIGKILL);
    // Once the wait returns, the dead process's descriptors are closed and any lock held through
    // them is free.
    killed.Wait();
    ASSERT_EQ(Sandbox::Files(box.temp).size(), 1u);
    const fs::path stale = box.temp / Sandbox::Files(box.temp)[0];

    // Another copy, in a system folder of its own, starts at once with the
    // same temporary folder.
    Sandbox other;
    Program running(Headless({}), {"DOVRELIN_SYSTEM_DIR=" + other.system.string(), "TMPDIR=" + box.temp.string()});
    ASSERT_TRUE(WaitFor([&] { return Installed(other.system); }));
    EXPECT_FALSE(fs::exists(stale)) << "no copy holds it";
    // One file again, but another one: the stale file is gone and the running copy's has come.
    ASSERT_EQ(Sandbox::Files(box.temp).size(), 1u);

    // This run goes back to the killed copy's system folder while the other copy is still running,
    // so it meets leftovers in one folder and a file in use in the other.
    const Outcome o = RunProgram(Headless({"--cycles", "1", "--speed", "0"}), box);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_TRUE(Sandbox::Files(box.system).empty()) << "the killed copy's files there were replaced, then removed";
    EXPECT_EQ(Sandbox::Files(box.temp).size(), 1u) << "the running copy's file stays";
    running.Signal(SIGTERM);
    EXPECT_EQ(running.Wait(20).exitCode, 0);
    EXPECT_TRUE(Sandbox::Files(box.temp).empty());
}

// Locks, not ages, decide here: the test holds flock locks itself to play the running copies, and
// leaves the killed copy's files unlocked.
TEST(PrivateFiles, EveryStaleScopeIsSweptNotOneInUse)
{
    Sandbox box;
    fs::create_directory(box.system);
    fs::permissions(box.system, fs::perms::owner_all);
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
    make(killed, {"dovrelin.lock", "dvhebrew.ttf", "dvhebtmp.fot", "~dvt1234.TMP"});
    make(running, {"dovrelin.lock", "dvhebrew.ttf"});
    make(starting, {});
    // Files of names the program never makes stay, however like its own.
    make(box.temp, {"~dvt00AB.TMP", "~dvt00CD.TMP", "~dvt00ab.TMP", "~dvt00GH.TMP", "~dvt000AB.TMP", "~dvt0AB.TMP",
                    "~dvt00AB.TMP.keep", "~dvq00AB.TMP"});
    // A flock lock belongs to the open file, so it bars the program although no second saver runs,
    // and a read-only descriptor is enough to take it. O_CLOEXEC keeps the started program from
    // inheriting the descriptor, and the lock with it.
    const int heldLock = open((running / "dovrelin.lock").c_str(), O_RDONLY | O_CLOEXEC);
    const int heldTemp = open((box.temp / "~dvt00CD.TMP").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(heldLock, LOCK_EX), 0);
    ASSERT_EQ(flock(heldTemp, LOCK_EX), 0);
    const Outcome o = RunProgram(Headless({"--cycles", "1", "--speed", "0"}), box);
    // The locks go with the descriptors, so these may be closed only after the run has ended.
    close(heldLock);
    close(heldTemp);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err, "");
    // The killed copy's scope is gone as a whole. display-_8 stays though it is empty, since
    // without a lock file it may belong to a copy that is still starting.
    EXPECT_EQ(Sandbox::Files(box.system), (std::vector<std::string>{"display-_7", "display-_8"}));
    EXPECT_EQ(Sandbox::Files(running), (std::vector<std::string>{"dovrelin.lock", "dvhebrew.ttf"}));
    // Only ~dvt00AB.TMP is removed: four upper-case hex digits and no lock. ~dvt00CD.TMP has the
    // right form but is locked; the others have lower-case letters, G and H, five or three digits,
    // a suffix or another prefix. The list is in byte order, as Files sorts it, so 00GH comes
    // before 00ab.
    EXPECT_EQ(Sandbox::Files(box.temp),
              (std::vector<std::string>{"~dvq00AB.TMP", "~dvt000AB.TMP", "~dvt00AB.TMP.keep", "~dvt00CD.TMP",
                                        "~dvt00GH.TMP", "~dvt00ab.TMP", "~dvt0AB.TMP"}));
}

// The name the user's folder has in the home folder: one per machine.
std::string HostName()
{
    // The zeroed buffer and the length one short keep the name terminated even where gethostname
    // cuts a long one off.
    char name[256] = "";
    gethostname(name, sizeof name - 1);
    return name;
}

// Makes a folder for a user of the test's.
void MakeFolderOf(const fs::path& dir, uid_t user, mode_t mode)
{
    // A folder that is already there is taken over with the new owner and mode. chmod sets the
    // mode exactly, which the umask would not allow at creation. A failed ASSERT leaves only this
    // function; the calling test goes on.
    fs::create_directory(dir);
    ASSERT_EQ(chown(dir.c_str(), user, user), 0);
    ASSERT_EQ(chmod(dir.c_str(), mode), 0);
}

// The folders are tried in order: the runtime folder, then /tmp/dovrelin-UID, then the one in the
// home folder. Each case spoils one or two of them by owner or mode and expects the next that is
// left.
TEST(PrivateFolder, OneThatIsNotTheUsersGivesWayToOneThatIs)
{
    const std::optional<TestUser> user = TestUser::Make(0), other = TestUser::Make(1);
    if (!user || !other)
        GTEST_SKIP() << kNeedsTwoUsers;
    Sandbox box;
    // mkdtemp makes the root with mode 0700. The other users need search permission on it to reach
    // the folders inside; they still cannot list it.
    fs::permissions(box.root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path home = box.root / "home", runtime = box.root / "run";
    MakeFolderOf(home, user->id, 0700);
    ASSERT_EQ(chown(box.temp.c_str(), user->id, user->id), 0);
    const fs::path inTmp = "/tmp/dovrelin-" + std::to_string(user->id);
    const fs::path inHome = home / ".cache" / ("dovrelin-" + HostName());
    enum class Runtime { None, Own, Others };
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
            // Completes the XDG_RUNTIME_DIR entry, which therefore has to stay second in the list.
            env[1] += runtime.string();
        }
        if (c.tmpTaken)
            MakeFolderOf(inTmp, other->id, 0755);
        // The change of user happens in the new process just before the program starts, so the
        // test keeps the rights it needs for chown and for clearing up.
        Program p(Headless({}), env, [&] { user->Become(); });
        // A program that has already ended stops the wait at once, rather than after the full 20
        // seconds.
        EXPECT_TRUE(WaitFor([&] { return Installed(c.expected) || !p.Running(); }));
        struct stat st {};
        // lstat does not follow links, so a symbolic link in the folder's place would show as
        // itself.
        EXPECT_EQ(lstat(c.expected.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, user->id);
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
        fs::remove_all(runtime, ignored);
        // This folder lies outside the sandbox, whose destructor would not remove it, and one left
        // over would change the next case.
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
    // With the sticky bit, the saver's user cannot delete the other user's files to free a name.
    fs::permissions(box.temp, fs::perms::all | fs::perms::sticky_bit); // shared, as /tmp is
    const fs::path own = box.root / "own";
    MakeFolderOf(own, user->id, 0700);
    // Every name the saver's temporary file can have, taken by another user.
    InChild([&] {
        other->Become();
        char name[32];
        // %04X turns 1 to 0xFFFF into 0001 to FFFF, 65535 names in all. A failed open is not
        // reported here; the count after the child has ended shows it.
        for (unsigned n = 1; n <= 0xFFFF; ++n) {
            std::snprintf(name, sizeof name, "/~dvt%04X.TMP", n);
            close(open((box.temp.string() + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        }
        return std::string();
    });
    ASSERT_EQ(Sandbox::Files(box.temp).size(), 0xFFFFu);
    Program p(Headless({"--cycles", "1", "--speed", "0"}),
              {"DOVRELIN_SYSTEM_DIR=" + (own / "system").string(), "TMPDIR=" + box.temp.string()},
              [&] { user->Become(); });
    const Outcome o = p.Wait();
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(Sandbox::Files(own / "system").empty());
    EXPECT_EQ(Sandbox::Files(box.temp).size(), 0xFFFFu) << "the other user's files stay, and no file of this copy's";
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
    Program first(Headless({}), {"DOVRELIN_SYSTEM_DIR=", xdg, tmp});
    const fs::path folder = runtime / "dovrelin";
    ASSERT_TRUE(WaitFor([&] { return Installed(folder); }));
    // Each spelling leads to the folder the first copy found through XDG_RUNTIME_DIR: as it is,
    // with a slash at the end, with a doubled slash and with a dot step.
    for (const std::string& spelling : {folder.string(), folder.string() + "/", box.root.string() + "/run//dovrelin",
                                        box.root.string() + "/run/./dovrelin"}) {
        SCOPED_TRACE(spelling);
        Program second(Headless({"--cycles", "1", "--speed", "0"}), {"DOVRELIN_SYSTEM_DIR=" + spelling, xdg, tmp});
        const Outcome o = second.Wait();
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_EQ(o.out + o.err, "");
        // Exit code 0 and no output would also fit a copy that ran its cycle; but such a copy
        // removes its files at the end, and the first copy's would go with them.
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
    // Each byte is mixed in before the multiplication, which wraps at 64 bits. The cast keeps a
    // byte above 0x7F from being sign-extended.
    for (const char c : key)
        hash = (hash ^ uint8_t(c)) * 1099511628211ull;
    char name[64];
    const int n = std::snprintf(name, sizeof name, "dovrelin-%016llx", static_cast<unsigned long long>(hash));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path[0] stays zero, which is what puts the name in the abstract namespace.
    std::memcpy(address.sun_path + 1, name, size_t(n));
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    // The length is part of an abstract name: the leading zero and 25 characters, 9 of prefix and
    // 16 hex digits. Passing the whole structure's size would bind a different name, padded with
    // zeros.
    ASSERT_EQ(
        bind(fd, reinterpret_cast<sockaddr*>(&address), socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(n))), 0);
    const Outcome o =
        RunProgram(Headless({"--cycles", "1", "--speed", "0", "--snapshot", (box.root / "shots").string()}), box);
    close(fd);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    // The picture proves that the saver ran: a copy that took itself for a second one would also
    // end with exit code 0, but without drawing.
    EXPECT_EQ(Sandbox::Files(box.root / "shots"), std::vector<std::string>{"cycle-0001.png"});
}

} // namespace
