/*
 * Runs the saver in two ways and checks what it shows, says and leaves behind. Some tests start it
 * as a separate program with a Sandbox's folders and judge exit code, output and remaining files.
 * The others call RunInProcess inside a child process, where an idle hook can look at the saver's
 * globals, files and fonts in mid-run, or feed it input. Exit code 0 stands for a normal end, 2
 * for a start or an output that failed, 3 for a failed assertion. The in-process runs change the
 * environment and the saver's globals, so they need a child of their own.
 */
#include "platform/host/cost.h"
#include "platform/host/headless/headless.h"
#include "platform/input.h"
#include "platform/system.h"
#include "resources/resources.h"
#include "shell/shell.h"
#include "tests/child.h"
#include "tests/process.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <set>
#include <tuple>
#include <unistd.h>

namespace {

const std::string kAbout = "Dovrelin: Dovrelin -- Screen Saver From the Sages\n"
                           "      \xC2\xA9 2026 the Dovrelin developers; Hebrew letters from Culmus\n";

TEST(SaverProgram, AboutBoxForTheConfigurationSwitch)
{
    // Slash or dash, either case, and further characters after the letter must all lead to the
    // same box.
    for (const char* line : {"/c", "-C", "/cx"}) {
        SCOPED_TRACE(line);
        Sandbox box;
        const Outcome o = RunProgram(Headless({line}), box);
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_EQ(o.out, kAbout);
        EXPECT_EQ(o.err, "");
        EXPECT_TRUE(Sandbox::Files(box.system).empty()) << "nothing is installed";
        EXPECT_TRUE(Sandbox::Files(box.temp).empty());
    }
}

TEST(SaverProgram, OtherCommandLinesRunTheSaver)
{
    // The first element spells out its type because the loop deduces the list's type from it; the
    // bare braces after it then become vectors too, the last one an empty command line.
    for (std::vector<std::string> line : {std::vector<std::string>{"/s"}, {"-S"}, {"x"}, {}}) {
        SCOPED_TRACE(line.empty() ? "empty" : line[0]);
        Sandbox box;
        // One cycle makes the run end by itself; without a number of cycles the headless saver
        // goes on until it is signalled. The saver's own arguments are appended after the host's
        // options.
        std::vector<std::string> args = {"--cycles", "1", "--speed", "0", "--snapshot", (box.root / "shots").string()};
        args.insert(args.end(), line.begin(), line.end());
        const Outcome o = RunProgram(Headless(args), box);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        EXPECT_EQ(o.out + o.err, "");
        EXPECT_EQ(Sandbox::Files(box.root / "shots"), std::vector<std::string>{"cycle-0001.png"});
        EXPECT_TRUE(Sandbox::Files(box.system).empty()) << "nothing is left";
        EXPECT_TRUE(Sandbox::Files(box.temp).empty());
    }
}

TEST(SaverProgram, BadHostOptionsSayWhyInOneLine)
{
    Sandbox box;
    // A plain file where a snapshot folder is asked for further down. It stays in the temporary
    // folder for the whole test, which is why the last check there expects exactly this one name.
    const std::string notAFolder = (box.temp / "file").string();
    {
        std::ofstream(notAFolder) << "x";
    }
    // One sandbox serves all these runs, so the check at the end that the system folder does not
    // exist covers every refused command line together.
    for (std::vector<std::string> args : {std::vector<std::string>{"--size", "10x10"},
                                          {"--cycles"},
                                          {"--speed", "fast"},
                                          {"--record", "out.png"},
                                          {"--frobnicate"},
                                          {"--snapshot", notAFolder},
                                          {"--record", (box.root / "no" / "such.gif").string()},
                                          {"--", "/c"}}) {
        SCOPED_TRACE(args[0]);
        const Outcome o = RunProgram(Headless(args), box);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        // Searching backwards from position 0 can match only at position 0, so this asks whether
        // the message starts with the prefix.
        EXPECT_EQ(o.err.rfind("dovrelin: ", 0), 0u) << o.err;
    }
    // A back end is picked by its name, never against the options.
    std::string rows;
    // The expected list is built from the back end table instead of being written out, so the
    // message follows what the build contains. Each name brings its own leading space: two rows a
    // and b give "(it has a b)".
    for (const platform::host::BackendRow& row : platform::host::Backends())
        rows += std::string(" ") + row.name;
    const std::string unknown = "dovrelin: no back end teletype in this build (it has" + rows + ")\n";
    // The last case has two faults, an unknown name and an option that belongs to the headless
    // back end. It must give the message about the name, so the name is judged before the options.
    const std::pair<std::vector<std::string>, std::string> named[] = {
        {{"--backend", "teletype"}, unknown},
        {{"--backend", "sdl2", "--record", "out.gif"},
         "dovrelin: these options are for the headless back end, not sdl2\n"},
        {{"--backend", "sdl2", "--probe-display"}, "dovrelin: these options are for the headless back end, not sdl2\n"},
        {{"--backend", "teletype", "--probe-display"}, unknown}};
    for (const auto& [args, said] : named) {
        SCOPED_TRACE(args[1]);
        const Outcome o = RunProgram(Headless(args), box);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_EQ(o.err, said);
    }
    const Outcome help = RunProgram({"--help"}, box);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--snapshot DIR"), std::string::npos);
    const Outcome version = RunProgram({"--version"}, box);
    EXPECT_NE(version.out.find("SCRNSAVE :Dovrelin-from the Sages"), std::string::npos);
    // Neither the refused runs nor help and version may get as far as making the system folder, so
    // its mere existence is a failure here.
    EXPECT_FALSE(std::filesystem::exists(box.system));
    EXPECT_EQ(Sandbox::Files(box.temp), std::vector<std::string>{"file"});
}

// What the user asked to see (help, the version, the About box) is written to
// standard output as a stream: a reader that left is a normal end; lost to a
// full disk, it is a failure, said.
TEST(SaverProgram, AnswersIntoAPipeWhoseReaderLeftOrOntoAFullDisk)
{
    // The read end is closed at once, so whatever a program writes into the pipe meets a broken
    // pipe. The write end has to stay open here until the last run, because each program's set-up
    // duplicates it onto its standard output.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    close(pipeEnds[0]);
    const struct {
        const char* name;
        std::function<void()> setUp;
        int exitCode;
        const char* err;
    } sinks[] = {
        {"a pipe whose reader left", [&] { dup2(pipeEnds[1], 1); }, 0, ""},
        {"a full disk", [] { dup2(open("/dev/full", O_WRONLY), 1); }, 2,
         "dovrelin: cannot write to standard output: No space left on device\n"},
    };
    // Every option meets both sinks, six runs in all. A write to /dev/full fails with "No space
    // left on device", which gives the full disk without filling one.
    for (const char* option : {"--help", "--version", "/c"})
        for (const auto& sink : sinks) {
            SCOPED_TRACE(std::string(option) + " into " + sink.name);
            Sandbox box;
            Program p(Headless({option}), box.Environment(), sink.setUp);
            const Outcome o = p.Wait();
            EXPECT_EQ(o.exitCode, sink.exitCode);
            EXPECT_EQ(o.err, sink.err);
            EXPECT_TRUE(Sandbox::Files(box.temp).empty());
        }
    close(pipeEnds[1]);
    // The temporary Sandbox lives until the end of this full expression, so its folders outlast
    // the run.
    const Outcome version = RunProgram({"--version"}, Sandbox());
    EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 1) << version.out;
}

TEST(SaverProgram, AHeadlessCopyRunsBesideAnotherAndSigtermEndsTheFirstCleanly)
{
    Sandbox box;
    Program first(Headless({}), box.Environment()); // runs until it is told to stop
    // The first copy installs its files at its own pace, so the test polls every 5 ms for up to 20
    // s. The loop only counts files; the assertion after it checks their names and also ends the
    // test if time ran out.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Sandbox::Files(box.system).size() < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(Sandbox::Files(box.system), (std::vector<std::string>{"dovrelin.lock", "dvhebrew.ttf", "dvhebtmp.fot"}));

    // Neither shows the saver on a screen: the second is no second copy of it.
    const Outcome second =
        RunProgram(Headless({"--cycles", "1", "--speed", "0", "--snapshot", (box.root / "shots").string()}), box);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.out + second.err, "");
    EXPECT_EQ(Sandbox::Files(box.root / "shots"), std::vector<std::string>{"cycle-0001.png"});
    // The second copy was given the same system folder setting, yet the first one's three files
    // must survive its end. A count of 0 would mean that the second cleaned up files which were
    // not its own.
    EXPECT_EQ(Sandbox::Files(box.system).size(), 3u) << "the first copy goes on, and the second took its folder away";
    EXPECT_EQ(Sandbox::Files(box.temp).size(), 1u);

    // The first copy has no number of cycles, so the signal is what ends it. Exit code 0 and empty
    // folders show that SIGTERM goes through the normal clean-up and does not just kill the
    // process.
    first.Signal(SIGTERM);
    const Outcome o = first.Wait(20);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_TRUE(Sandbox::Files(box.system).empty());
    EXPECT_TRUE(Sandbox::Files(box.temp).empty());
}

TEST(SaverProgram, FailingCheckReportsAbortsAndLeavesNothing)
{
    Sandbox box;
    // A folder where the font resource file should go: it cannot be written.
    std::filesystem::create_directories(box.system / "dvhebtmp.fot");
    // Replaces whatever mode the umask left with 0700, so the folder made by the test is open to
    // its owner alone.
    std::filesystem::permissions(box.system, std::filesystem::perms::owner_all);
    const Outcome o = RunProgram(Headless({"--cycles", "1"}), box);
    EXPECT_EQ(o.exitCode, 3);
    EXPECT_EQ(o.err, "dovrelin: Assertion failed: CreateScalableFontResource(0, szDvhebrewFOT, szDvhebrewTTF, NULL), "
                     "file DOVSAVER, line 143\n"
                     "dovrelin: Program Aborted\n");
    // The run aborts half way through its installation and must still remove what it had put
    // there. The folder is the test's own and has to stay.
    EXPECT_EQ(Sandbox::Files(box.system), std::vector<std::string>{"dvhebtmp.fot"}) << "only the test's own folder";
    EXPECT_TRUE(Sandbox::Files(box.temp).empty());
}

// The colours of a PNG image, and which of its rows are black.
struct Picture {
    std::set<std::tuple<int, int, int>> colours;
    // Three bytes a pixel, red, green and blue, row after row from the top without padding.
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    std::set<int> blackRows;
};

// Decodes the whole image to RGB and sorts it by colour and by black row in one pass. A file that
// cannot be opened or is no PNG gives an empty Picture of width 0, so a test that looks for a size
// or a colour in it fails.
Picture ReadPng(const std::filesystem::path& path)
{
    Picture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return p;
    // The format has to be set before the size is asked for, since PNG_IMAGE_SIZE works from it:
    // 640 x 480 in RGB takes 640 * 480 * 3 = 921600 bytes.
    image.format = PNG_FORMAT_RGB;
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr);
    p.width = int(image.width);
    p.height = int(image.height);
    for (int y = 0; y < p.height; ++y) {
        bool black = true;
        for (int x = 0; x < p.width; ++x) {
            // Pixel (2, 1) of an image 640 wide is number 642 and starts at byte 1926. One pixel
            // that is not black is enough to keep its row out of blackRows.
            const uint8_t* c = &p.rgb[size_t(y * p.width + x) * 3];
            p.colours.insert({c[0], c[1], c[2]});
            black = black && c[0] == 0 && c[1] == 0 && c[2] == 0;
        }
        if (black)
            p.blackRows.insert(y);
    }
    return p;
}

TEST(SaverProgram, SnapshotsOfTwoCycles)
{
    // Holds the bytes of both snapshots of each run, joined, so that one comparison at the end
    // shows whether two separate runs drew the same.
    std::string first[2];
    for (int run = 0; run < 2; ++run) {
        Sandbox box;
        const Outcome o = RunProgram(Headless({"--cycles", "2", "--snapshot", (box.root / "shots").string()}), box);
        ASSERT_EQ(o.exitCode, 0) << o.err;
        ASSERT_EQ(Sandbox::Files(box.root / "shots"), (std::vector<std::string>{"cycle-0001.png", "cycle-0002.png"}));
        const Picture credits = ReadPng(box.root / "shots" / "cycle-0001.png");
        EXPECT_EQ(credits.width, 640);
        EXPECT_TRUE(credits.colours.count({255, 0, 102})) << "the credits' English colour";
        EXPECT_TRUE(credits.colours.count({255, 255, 255})) << "its Hebrew colour";
        EXPECT_TRUE(credits.colours.count({220, 220, 220})) << "its source colour";
        // The band is the bottom 60 rows, 420 to 479. The quotation is centred in the 420 rows
        // above it, which is where the 420 in the sum further down comes from.
        for (int y = 480 - 60; y < 480; ++y)
            EXPECT_TRUE(credits.blackRows.count(y)) << "row " << y << " of the band";
        const Picture next = ReadPng(box.root / "shots" / "cycle-0002.png");
        EXPECT_TRUE(next.colours.count({255, 255, 0})) << "the second record's English colour";
        EXPECT_TRUE(next.colours.count({153, 153, 102})) << "its Hebrew colour";
        EXPECT_FALSE(next.colours.count({255, 0, 102})) << "nothing of the credits is left";
        // Record 2's block is one English line of 41 rows, one Hebrew line of
        // 34 and the source line of 17: 92 rows from (420 - 92) / 2 = 164.
        // Every other row is black.
        std::vector<int> lit;
        // Looks at rows 0 to 163 and 256 to 479. The offending rows are gathered instead of
        // checked one at a time, so a failure prints them all in one list.
        for (int y = 0; y < 480; ++y)
            if ((y < 164 || y >= 164 + 92) && !next.blackRows.count(y))
                lit.push_back(y);
        EXPECT_EQ(lit, std::vector<int>{}) << "rows outside the new quotation's lines";
        first[run] =
            ReadBytes(box.root / "shots" / "cycle-0001.png") + ReadBytes(box.root / "shots" / "cycle-0002.png");
    }
    EXPECT_EQ(first[0], first[1]) << "two runs draw the same";
}

TEST(SaverProgram, RecordsAnAnimatedGif)
{
    Sandbox box;
    const auto gif = box.root / "run.gif";
    const Outcome o = RunProgram(Headless({"--cycles", "1", "--size", "320x240", "--record", gif.string()}), box);
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const std::string bytes = ReadBytes(gif);
    EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
    EXPECT_GT(std::count(bytes.begin(), bytes.end(), '\x2C'), 50) << "many frames (image separators)";
    EXPECT_EQ(Sandbox::Files(box.root), (std::vector<std::string>{"run.gif", "temp"}))
        << "no partial file, and the system folder this copy made is gone";
}

// In-process: the saver on the headless host in a child process, with the
// test looking in whenever the program waits; `beforeLoop` runs between the
// window's creation and the message loop.
int RunInProcess(const Sandbox& box, platform::host::Options options, std::function<void()> idle,
                 std::function<void(platform::host::HeadlessHost&)> beforeLoop = nullptr, uint64_t* pictures = nullptr)
{
    // Both folders must be in the environment before anything is installed or started below. The
    // change lasts as long as the process, another reason to call this in a child.
    setenv("DOVRELIN_SYSTEM_DIR", box.system.c_str(), 1);
    setenv("TMPDIR", box.temp.c_str(), 1);
    platform::InstallResources(ProgramResources());
    platform::host::HeadlessHost host(std::move(options));
    host.SetIdleHook(std::move(idle));
    std::string error;
    if (!host.Start(error))
        return 2;
    int result = 0;
    // Without a hook WinMain does everything. With one, its steps are taken singly, so that the
    // hook finds the window made and the quotations open but no message handled by the loop yet.
    if (!beforeLoop) {
        // WinMain takes a writable command line, so it gets a local array and not a string
        // literal.
        char line[] = "";
        result = WinMain(host.Instance(), host.PreviousInstance(), line, SW_SHOWNORMAL);
    } else if (RegisterSaverClass(host.Instance()) && InitSaver(host.Instance(), SW_SHOWNORMAL)) {
        beforeLoop(host);
        result = RunSaver();
    }
    if (pictures)
        *pictures = host.Pictures();
    return host.Finish(result, error);
}

// Callback for EnumFontFamilies: 1 asks for the next font, 0 stops at the first match. lParam
// carries the address of a bool that is set on a match and otherwise left alone, so the caller
// must start it at false.
int CALLBACK FindHebrew(const LOGFONT* lf, const TEXTMETRIC*, int, LPARAM lParam)
{
    if (std::strcmp(lf->lfFaceName, "dvhebrew") != 0)
        return 1;
    *reinterpret_cast<bool*>(lParam) = true;
    return 0;
}

// A quotation stream that reads and seeks its file but fails to close it.
FILE* FailingToClose(FILE* file)
{
    // The original FILE serves as the cookie, and each callback passes its work on to it. The
    // write callback stays null, as the stream is opened for reading.
    cookie_io_functions_t io{};
    io.read = [](void* c, char* buffer, size_t size) {
        return ssize_t(std::fread(buffer, 1, size, static_cast<FILE*>(c)));
    };
    // A cookie's seek must also store the position it arrived at through the pointer, counted from
    // the start of the file, hence the ftello after the move.
    io.seek = [](void* c, off64_t* at, int whence) {
        FILE* f = static_cast<FILE*>(c);
        if (fseeko(f, *at, whence) != 0)
            return -1;
        *at = ftello(f);
        return 0;
    };
    // The real file is closed before the failure is returned, so the caller's fclose reports an
    // error although no descriptor stays open.
    io.close = [](void* c) {
        std::fclose(static_cast<FILE*>(c));
        return -1;
    };
    return fopencookie(file, "r", io);
}

// A failed close of the quotation stream at the end is reported and its
// clean-up takes everything away without closing the stream again.
TEST(SaverInProcessDeathTest, FailedCloseOfTheQuotationsIsReportedOnce)
{
    Sandbox box;
    platform::host::Options options;
    options.cycles = 1;
    // The statement runs in a process of its own, which has to exit by itself with code 3; if
    // RunInProcess returned, the death test would fail. The expected text is a regular expression,
    // so the parentheses are escaped.
    EXPECT_EXIT(
        RunInProcess(box, options, nullptr, [](platform::host::HeadlessHost&) { fileInp = FailingToClose(fileInp); }),
        ::testing::ExitedWithCode(3), "Assertion failed: !fclose\\(fileInp\\), file DOVSAVER, line 184");
    EXPECT_TRUE(Sandbox::Files(box.system).empty());
    EXPECT_TRUE(Sandbox::Files(box.temp).empty());
}

TEST(SaverInProcess, FilesAndFontWhileItRunsNoneAfter)
{
    Sandbox box;
    InChild([&] {
        // Everything the hook counts is declared inside the child's function. Variables of the
        // parent would be copies there, and changes to them would be lost when the child ends.
        platform::host::Options options;
        options.cycles = 3;
        int looks = 0;
        uint64_t pictures = 0;
        const int result = RunInProcess(
            box, options,
            [&] {
                ++looks;
                EXPECT_EQ(Sandbox::Files(box.system),
                          (std::vector<std::string>{"dovrelin.lock", "dvhebrew.ttf", "dvhebtmp.fot"}));
                EXPECT_EQ(Sandbox::Files(box.temp).size(), 1u);
                // The saver's global path can be read because the saver runs in this same process.
                // It must start with the temporary folder and "/~dvt" and, by the next check, end
                // in ".TMP".
                EXPECT_EQ(std::string(szDovrelinInp).rfind(box.temp.string() + "/~dvt", 0), 0u) << szDovrelinInp;
                EXPECT_EQ(std::string(szDovrelinInp).substr(std::strlen(szDovrelinInp) - 4), ".TMP");
                bool found = false;
                EnumFontFamilies(nullptr, nullptr, FindHebrew, reinterpret_cast<LPARAM>(&found));
                EXPECT_TRUE(found) << "dvhebrew is in the font table";
                // Byte for byte what the resources hold, zero fill and all.
                for (auto [type, path] : {std::pair{RT_QUOTATIONS, std::string(szDovrelinInp)},
                                          std::pair{RT_HEBREW_FONT, std::string(szDvhebrewTTF)}}) {
                    HRSRC r = FindResource(nullptr, MAKEINTRESOURCE(1), MAKEINTRESOURCE(type));
                    HGLOBAL g = LoadResource(nullptr, r);
                    // Copies the resource before FreeResource gives its memory up. GlobalSize
                    // counts the fill as well: 1000 bytes of content in blocks of 512 would come
                    // to 1024.
                    const std::string resource(static_cast<const char*>(LockResource(g)), GlobalSize(g));
                    FreeResource(g);
                    EXPECT_EQ(resource.size() % 512, 0u);
                    EXPECT_EQ(ReadBytes(path), resource) << path;
                }
            },
            nullptr, &pictures);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(looks, 3) << "one look after each cycle";
        EXPECT_EQ(pictures, 3u);
        EXPECT_TRUE(Sandbox::Files(box.system).empty());
        EXPECT_TRUE(Sandbox::Files(box.temp).empty());
        bool found = false;
        EnumFontFamilies(nullptr, nullptr, FindHebrew, reinterpret_cast<LPARAM>(&found));
        EXPECT_FALSE(found) << "the font is out of the table again";
        EXPECT_EQ(platform::input::CursorDisplayCount(), 0) << "hidden once, shown once";
        return std::string();
    });
}

// Input while the saver runs: what closes it after the first cycle, and what
// leaves it to the key the host presses after the third.
struct InputCase {
    const char* name;
    // When true, the input is given between the window's creation and the message loop; when
    // false, at the first wait of the running saver.
    bool beforeFlush;
    // Receives the saver's window and the cursor position at that moment, so a case can place the
    // mouse relative to it.
    std::function<void(HWND, POINT)> give;
    // Decides the expected number of pictures: 1 if the input ends the run, 3 if all its cycles
    // are drawn.
    bool closes;
};

// Finds the window without its handle being passed out, by trying the values 1 to 63 and taking
// the first that is a window. It relies on handles being small numbers and gives null if none
// fits.
HWND SaverWindow()
{
    for (uintptr_t h = 1; h < 64; ++h)
        if (IsWindow(reinterpret_cast<HWND>(h)))
            return reinterpret_cast<HWND>(h);
    return nullptr;
}

TEST(SaverInProcess, KeysAndMouse)
{
    using platform::input::Button;
    // A move or press counts by its distance from the starting position: none is ignored, 3
    // columns or a single row closes. A double-click does not close even 9 columns away. The same
    // key that closes the running saver has no effect before the loop, because input waiting at
    // that point is thrown away.
    const InputCase cases[] = {
        {"key down", false, [](HWND, POINT) { platform::input::Key('A', true, false); }, true},
        {"alt key", false, [](HWND, POINT) { platform::input::Key('X', true, true); }, true},
        {"key up", false, [](HWND, POINT) { platform::input::Key('A', false, false); }, false},
        {"character", false, [](HWND w, POINT) { PostMessage(w, WM_CHAR, 'a', 1); }, false},
        {"move at the start position", false,
         [](HWND w, POINT p) { PostMessage(w, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(p.x), WORD(p.y))); }, false},
        {"press at the start position", false,
         [](HWND, POINT p) { platform::input::MouseButton(Button::Right, true, p.x, p.y); }, false},
        {"move away", false, [](HWND, POINT p) { platform::input::MouseMove(p.x + 3, p.y); }, true},
        {"press away", false,
         [](HWND w, POINT p) { PostMessage(w, WM_MBUTTONDOWN, 0, MAKELPARAM(WORD(p.x), WORD(p.y + 1))); }, true},
        {"double-click away", false,
         [](HWND w, POINT p) { PostMessage(w, WM_LBUTTONDBLCLK, 0, MAKELPARAM(WORD(p.x + 9), WORD(p.y))); }, false},
        {"key before the flush", true, [](HWND, POINT) { platform::input::Key('A', true, false); }, false},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        InChild([&] {
            platform::host::Options options;
            options.cycles = 3;
            options.speed = 0;
            POINT start{};
            bool given = false;
            uint64_t pictures = 0;
            // The cursor is read at the moment of giving, so "at the start position" means exactly
            // where it stands then.
            auto give = [&] {
                GetCursorPos(&start);
                c.give(SaverWindow(), start);
                given = true;
            };
            const int result = RunInProcess(
                box, options,
                [&] {
                    // The hook is called at every wait, and the flag keeps the input to one time.
                    // In a case given before the flush it is already set, so the hook does
                    // nothing.
                    if (!given)
                        give();
                },
                c.beforeFlush ? std::function<void(platform::host::HeadlessHost&)>([&](auto&) { give(); }) : nullptr,
                &pictures);
            EXPECT_EQ(result, 0);
            EXPECT_EQ(pictures, c.closes ? 1u : 3u);
            EXPECT_TRUE(Sandbox::Files(box.system).empty());
            return std::string();
        });
    }
}

TEST(SaverInProcess, TimingOfTheCycles)
{
    // At speed 1 on 640 x 480: a whole scroll-off takes about 2 s, and the
    // 101 characters of Proverbs 6:6 (record 14) assemble in 4 to 8 s.
    const platform::host::CostModel model(1);
    // A scroll-off is counted as 480 steps, each costing a copy of the full window. To take 2.0 s,
    // one step must cost about 4167 microseconds, and the tolerance allows roughly 4063 to 4271.
    EXPECT_NEAR(double(480 * model.CostUs(RECT{0, 0, 640, 480})) / 1e6, 2.0, 0.05);
    Sandbox box;
    InChild([&] {
        platform::host::Options options;
        options.cycles = 14;
        std::vector<uint32_t> ends;
        // One tick count is noted at the end of each cycle, so the difference of two neighbours is
        // the length of one cycle in milliseconds.
        RunInProcess(box, options, [&] { ends.push_back(GetTickCount()); });
        EXPECT_EQ(ends.size(), 14u);
        // An EXPECT does not stop the test, so this keeps a short run from reading past the end of
        // the vector.
        if (ends.size() == 14) {
            // The last cycle is the one that shows record 14. With a gap of 12000 ms, cycle is
            // (12000 - 4000) / 1000 = 8.0; less 2.0 for the scroll-off and, say, 0.5 for drawing
            // the characters, 5.5 s remain, inside the limits of 4 and 8.
            const double cycle = double(ends[13] - ends[12] - 4000) / 1000.0;
            const double scatter = double(101 * model.CostUs(RECT{0, 0, 16, 41})) / 1e6;
            EXPECT_GT(cycle - 2.0 - scatter, 4.0) << cycle;
            EXPECT_LT(cycle - 2.0 - scatter, 8.0) << cycle;
        }
        return std::string();
    });
}

TEST(SaverProgram, SystemFolderTooLongIsSaidAndNothingInstalled)
{
    // A name of 140 characters is still valid for a Linux file system, so the refusal comes from
    // the program's own limit on the path. The environment is written out by hand, as the
    // sandbox's own would name its usual system folder.
    Sandbox box;
    Program p(Headless({"--cycles", "1"}),
              {"DOVRELIN_SYSTEM_DIR=" + (box.root / std::string(140, 'd')).string(), "TMPDIR=" + box.temp.string()});
    const Outcome o = p.Wait();
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.err, "Dovrelin: Dovrelin's private folder has too long a path.\n");
    EXPECT_TRUE(Sandbox::Files(box.temp).empty());
    EXPECT_TRUE(Sandbox::Files(box.root / std::string(140, 'd')).empty());
}

} // namespace
