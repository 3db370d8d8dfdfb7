// Installing the program's resources against an unlucky system: a full disk,
// folders that cannot be written, a write that fails.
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

TEST(Resources, AFullDiskIsSaidAndNothingIsLeft)
{
    // Room for part of the quotation file or of the font file only (and for
    // the line on stderr, a file here too).
    for (rlim_t limit : {rlim_t(512), rlim_t(4096), rlim_t(10000)}) {
        SCOPED_TRACE(limit);
        Sandbox box;
        Program p(Headless({"--cycles", "1", "--speed", "0", "--snapshot", (box.root / "shots").string()}),
                  box.Environment(), [limit] {
                      const rlimit r{limit, limit};
                      setrlimit(RLIMIT_FSIZE, &r);
                  });
        const Outcome o = p.Wait();
        EXPECT_EQ(o.exitCode, 2) << o.err;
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
    for (const rlim_t limit : {rlim_t(5), rlim_t(6), rlim_t(8)}) {
        SCOPED_TRACE(limit);
        Sandbox box;
        Program p(Headless({"--cycles", "1", "--speed", "0", "--snapshot", (box.root / "shots").string()}),
                  box.Environment(), [limit] {
                      close_range(3, ~0u, 0); // as a shell starts it: stdin, stdout and stderr only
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
        Program p(Headless({"--cycles", "1", "--speed", "0"}), {"DOVRELIN_SYSTEM_DIR=" + c.system, "TMPDIR=" + c.temp});
        const Outcome o = p.Wait();
        EXPECT_EQ(o.exitCode, 2) << "a start that failed is not a success";
        EXPECT_TRUE(OneLine(o.err)) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_TRUE(Sandbox::Files(box.system).empty());
        EXPECT_TRUE(Sandbox::Files(box.temp).empty());
        EXPECT_FALSE(fs::exists(box.root / "missing"));
    }
}

// Whether this process may mount a file system in a mount namespace of a
// child's own, which goes with the child.
bool CanMountPrivately()
{
    const pid_t pid = fork();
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
    const bool immutable = SetImmutable(fixed, true);
    const std::vector<std::string> run = {"--cycles", "1", "--speed", "0"};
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
             const rlimit r{17408, 17408}; // room for the saver's files, not for the recording
             setrlimit(RLIMIT_FSIZE, &r);
         },
         "dovrelin: cannot write " + gif.string() + ": File too large\n"},
        {"a full disk", CanMountPrivately(), with({"--size", "1280x960", "--snapshot", shots.string()}),
         [&] {
             if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 mount("tmpfs", shots.c_str(), "tmpfs", 0, "size=4k") != 0)
                 _exit(125);
         },
         "dovrelin: cannot write " + (shots / "cycle-0001.png").string() + ": No space left on device\n"},
        {"an immutable file in the way", immutable, with({"--record", fixed.string()}), nullptr,
         "dovrelin: cannot write " + fixed.string() + ": Operation not permitted\n"},
        {"too few descriptors", !kSanitizedBuild, run,
         [] {
             close_range(3, ~0u, 0);
             const rlimit r{6, 6};
             setrlimit(RLIMIT_NOFILE, &r);
         },
         ": Too many open files.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.possible) {
            std::printf("%s: skipped, the file system, the user or the build does not allow it\n", c.what);
            continue;
        }
        Program p(Headless(c.args), box.Environment(), c.setUp);
        const Outcome o = p.Wait();
        EXPECT_TRUE(OneLine(o.err)) << o.err;
        EXPECT_TRUE(o.err.ends_with(c.says)) << o.err;
        EXPECT_TRUE(Sandbox::Files(box.system).empty());
        EXPECT_TRUE(Sandbox::Files(box.temp).empty());
        EXPECT_EQ(Sandbox::Files(box.root), (std::vector<std::string>{"fixed.gif", "shots", "temp"}));
    }
    if (immutable)
        SetImmutable(fixed, false);
}

} // namespace
