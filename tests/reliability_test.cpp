// The program against a hostile or unlucky environment: planted links and
// files, a second copy, signals at awkward moments, a full disk.
#include "platform/host/headless.h"
#include "platform/resources.h"
#include "resources/resources.h"
#include "tests/child.h"
#include "tests/process.h"

#include <gtest/gtest.h>

#include <gif_lib.h>
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace {

namespace fs = std::filesystem;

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
    std::error_code ignored;
    return fs::exists(system / "dvhebtmp.fot", ignored);
}

bool OneLine(const std::string& err) { return std::count(err.begin(), err.end(), '\n') == 1; }

TEST(Outputs, SnapshotNeverWritesThroughAPlantedLink)
{
    Sandbox box;
    const fs::path shots = box.root / "shots", victim = box.root / "victim";
    fs::create_directory(shots);
    {
        std::ofstream(victim) << "keep";
    }
    fs::create_symlink(victim, shots / "cycle-0001.png.part");
    const Outcome o = RunProgram({"--cycles", "1", "--speed", "0", "--snapshot", shots.string()}, box);
    EXPECT_EQ(ReadBytes(victim), "keep");
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_TRUE(OneLine(o.err)) << o.err;
    EXPECT_FALSE(fs::exists(shots / "cycle-0001.png"));
    EXPECT_TRUE(Sandbox::Files(box.system).empty());
    EXPECT_TRUE(Sandbox::Files(box.temp).empty());
}

TEST(Outputs, RecordingTakesItsPartialFileExclusively)
{
    Sandbox box;
    const fs::path gif = box.root / "run.gif";
    {
        std::ofstream(box.root / "run.gif.part") << "another copy's frames";
    }
    const Outcome o = RunProgram({"--cycles", "1", "--speed", "0", "--record", gif.string()}, box);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_TRUE(OneLine(o.err)) << o.err;
    EXPECT_NE(o.err.find("run.gif.part"), std::string::npos) << o.err;
    EXPECT_EQ(ReadBytes(box.root / "run.gif.part"), "another copy's frames");
    EXPECT_FALSE(fs::exists(gif));
}

TEST(Outputs, NoRecordingIsLeftByAFailedCheckOrARefusedStart)
{
    {
        SCOPED_TRACE("failed check");
        Sandbox box;
        fs::create_directories(box.system / "dvhebtmp.fot");
        fs::permissions(box.system, fs::perms::owner_all);
        const Outcome o = RunProgram({"--cycles", "1", "--record", (box.root / "run.gif").string()}, box);
        EXPECT_EQ(o.exitCode, 3);
        EXPECT_EQ(Sandbox::Files(box.root), (std::vector<std::string>{"system", "temp"}));
    }
    {
        SCOPED_TRACE("second copy");
        Sandbox box;
        Program first({}, box.Environment());
        ASSERT_TRUE(WaitFor([&] { return Installed(box.system); }));
        const Outcome second = RunProgram({"--record", (box.root / "run.gif").string()}, box);
        EXPECT_EQ(second.exitCode, 0);
        EXPECT_EQ(Sandbox::Files(box.root), (std::vector<std::string>{"system", "temp"}));
        first.Signal(SIGTERM);
        EXPECT_EQ(first.Wait(20).exitCode, 0);
    }
}

TEST(Outputs, SigtermAsTheRecordingStartsLeavesNothing)
{
    // At this size setting up the display takes long enough to be hit.
    Sandbox box;
    const fs::path gif = box.root / "big.gif";
    Program p({"--size", "8192x8192", "--record", gif.string()}, box.Environment());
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
            const auto size = fs::file_size(box.root / "big.gif.part", missing);
            return !missing && size > 10000 && Installed(box.system);
        },
        60));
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
    for (const bool hard : {true, false}) {
        SCOPED_TRACE(hard ? "hard links" : "symbolic links");
        Sandbox box;
        const fs::path victim = box.root / "victim";
        {
            std::ofstream(victim) << "keep";
        }
        fs::create_directory(box.system);
        fs::permissions(box.system, fs::perms::owner_all);
        for (const char* name : {"dvhebrew.ttf", "dvhebtmp.fot", "dovrelin.lock"})
            hard ? fs::create_hard_link(victim, box.system / name) : fs::create_symlink(victim, box.system / name);
        const Outcome o = RunProgram({"--cycles", "1", "--speed", "0"}, box);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        EXPECT_EQ(ReadBytes(victim), "keep");
        EXPECT_TRUE(Sandbox::Files(box.system).empty());
    }
}

TEST(PrivateFiles, TemporaryFileOfAKilledCopyIsRemovedNotOneInUse)
{
    Sandbox box;
    Program killed({}, box.Environment());
    ASSERT_TRUE(WaitFor([&] { return Installed(box.system); }));
    killed.Signal(SIGKILL);
    killed.Wait();
    ASSERT_EQ(Sandbox::Files(box.temp).size(), 1u);
    const fs::path stale = box.temp / Sandbox::Files(box.temp)[0];

    // Another copy, in a system folder of its own, runs with the same
    // temporary folder.
    Sandbox other;
    Program running({}, {"DOVRELIN_SYSTEM_DIR=" + other.system.string(), "TMPDIR=" + box.temp.string()});
    ASSERT_TRUE(WaitFor([&] { return Installed(other.system); }));
    ASSERT_EQ(Sandbox::Files(box.temp).size(), 2u);
    // Both files look a minute old, past any doubt about a copy just starting.
    const auto past = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    for (const std::string& name : Sandbox::Files(box.temp))
        fs::last_write_time(box.temp / name, past);

    const Outcome o = RunProgram({"--cycles", "1", "--speed", "0"}, box);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_FALSE(fs::exists(stale)) << "no copy holds it";
    EXPECT_TRUE(Sandbox::Files(box.system).empty()) << "the killed copy's files there were replaced, then removed";
    EXPECT_EQ(Sandbox::Files(box.temp).size(), 1u) << "the running copy's file stays";
    running.Signal(SIGTERM);
    EXPECT_EQ(running.Wait(20).exitCode, 0);
    EXPECT_TRUE(Sandbox::Files(box.temp).empty());
}

TEST(Clock, CyclesGoOnAcrossTheTickWrap)
{
    Sandbox box;
    InChild([&] {
        alarm(60); // a clock that stopped would spin for ever
        setenv("DOVRELIN_SYSTEM_DIR", box.system.c_str(), 1);
        setenv("TMPDIR", box.temp.c_str(), 1);
        platform::InstallResources(ProgramResources());
        platform::host::Options options;
        options.cycles = 4;
        platform::host::HeadlessHost host(options);
        host.StartClockAt((uint64_t(1) << 32) - 10000);
        std::vector<uint32_t> ticks;
        host.SetIdleHook([&] { ticks.push_back(GetTickCount()); });
        std::string error;
        EXPECT_EQ(host.Run(error), 0) << error;
        EXPECT_EQ(ticks.size(), 4u);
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
    Program first({}, {"DOVRELIN_SYSTEM_DIR=", xdg, tmp});
    const fs::path folder = runtime / "dovrelin";
    ASSERT_TRUE(WaitFor([&] { return Installed(folder); }));
    for (const std::string& spelling : {folder.string(), folder.string() + "/", box.root.string() + "/run//dovrelin",
                                        box.root.string() + "/run/./dovrelin"}) {
        SCOPED_TRACE(spelling);
        Program second({"--cycles", "1", "--speed", "0"}, {"DOVRELIN_SYSTEM_DIR=" + spelling, xdg, tmp});
        const Outcome o = second.Wait();
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_EQ(o.out + o.err, "");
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
    for (const char c : key)
        hash = (hash ^ uint8_t(c)) * 1099511628211ull;
    char name[64];
    const int n = std::snprintf(name, sizeof name, "dovrelin-%016llx", static_cast<unsigned long long>(hash));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name, size_t(n));
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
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
        Program p({"--speed", "20"}, box.Environment());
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
                      setrlimit(RLIMIT_FSIZE, &r);
                  });
        const Outcome o = p.Wait();
        EXPECT_EQ(o.exitCode, 2) << o.err;
        EXPECT_EQ(o.err, "Dovrelin: Dovrelin cannot write its files in full: the disk may be full.\n");
        EXPECT_TRUE(Sandbox::Files(box.system).empty());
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
        {(file / "system").string(), box.temp.string(), "cannot make its private folder"},
        {box.system.string(), (box.root / "missing").string(), "cannot make its file in the temporary folder"},
        {box.system.string(), file.string(), "cannot make its file in the temporary folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system + " " + c.temp);
        Program p({"--cycles", "1", "--speed", "0"}, {"DOVRELIN_SYSTEM_DIR=" + c.system, "TMPDIR=" + c.temp});
        const Outcome o = p.Wait();
        EXPECT_EQ(o.exitCode, 2) << "a start that failed is not a success";
        EXPECT_TRUE(OneLine(o.err)) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_TRUE(Sandbox::Files(box.system).empty());
        EXPECT_TRUE(Sandbox::Files(box.temp).empty());
        EXPECT_FALSE(fs::exists(box.root / "missing"));
    }
}

// How many pixels of a PNG image are not black.
size_t LitPixels(const fs::path& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return 0;
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    return size_t(std::count_if(pixels.begin(), pixels.end(), [](uint8_t v) { return v != 0; }));
}

TEST(Resources, WithoutTheLiberationFontsTheFacesFallBack)
{
    // A font configuration that offers the Culmus faces alone.
    Sandbox box;
    const fs::path conf = box.root / "fonts.conf";
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts/truetype/culmus</dir>"
                           "<cachedir>"
                        << (box.root / "cache").string() << "</cachedir></fontconfig>\n";
    std::vector<std::string> env = box.Environment();
    env.push_back("FONTCONFIG_FILE=" + conf.string());
    Program p({"--cycles", "2", "--speed", "0", "--snapshot", (box.root / "shots").string()}, env);
    const Outcome o = p.Wait();
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(Sandbox::Files(box.root / "shots"), (std::vector<std::string>{"cycle-0001.png", "cycle-0002.png"}));
    EXPECT_GT(LitPixels(box.root / "shots" / "cycle-0002.png"), 2000u) << "a quotation was drawn";
}

} // namespace
