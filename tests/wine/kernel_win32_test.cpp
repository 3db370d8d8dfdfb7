// KERNEL on Windows, run under Wine: the system folder of each copy, swept
// when a killed copy left it (even one named after this copy's own process
// number), the temporary file inside it, the single-copy mutex, files made
// without writing through links, and nothing left when the copies end.
// Prints a line for each check and exits 1 if one failed.
//   kernel_win32_test SCRATCH    SCRATCH: a folder where the test's caller
//                                made hard.ttf a hard link of outside.txt
// (A symbolic link cannot be tried under Wine, which shows a Unix link as
// the file it leads to and cannot make a Windows one.)
// The copies it starts run it as "probe OUT" (claim, make the folder, end),
// "leave OUT" (the same, with a temporary file left behind) or "hold OUT"
// (claim, make the folder and a temporary file, wait to be killed); each
// writes what it got to OUT.
#include "platform/instance.h"
#include "platform/win31.h"
#include "resources/resources.h"
#include "tests/wine/copies_win32.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

int g_failed = 0;

void Check(bool held, const std::string& what)
{
    std::printf("%s: %s\n", held ? "ok" : "FAIL", what.c_str());
    std::fflush(stdout);
    g_failed += held ? 0 : 1;
}

std::string SystemFolder()
{
    char dir[144] = "";
    return GetSystemDirectory(dir, sizeof dir) > 0 ? dir : "";
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// What a copy wrote: key=value lines, written whole before they are read.
using Report = std::map<std::string, std::string>;

int Tell(const char* out, const Report& report)
{
    std::string text;
    for (const auto& [key, value] : report)
        text += key + "=" + value + "\n";
    Write(std::string(out) + ".part", text);
    fs::rename(std::string(out) + ".part", out);
    return 0;
}

std::string Of(const Report& report, const std::string& key)
{
    const auto it = report.find(key);
    return it == report.end() ? "" : it->second;
}

Report Heard(const fs::path& out)
{
    Report report;
    for (int i = 0; i < 200 && !fs::exists(out); ++i)
        copies::Pause(50);
    std::istringstream lines(Read(out));
    for (std::string line; std::getline(lines, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            report[line.substr(0, eq)] = line.substr(eq + 1);
    return report;
}

int Copy(const std::string& mode, const char* out)
{
    const bool claimed = platform::ClaimSingleInstance();
    const std::string folder = SystemFolder();
    char temp[144] = "";
    if (mode != "probe")
        GetTempFileName(0, "dvt", 0, temp);
    const Report report = {{"claimed", claimed ? "1" : "0"}, {"folder", folder}, {"temp", temp}};
    if (mode == "hold") {
        Tell(out, report);
        copies::PauseForever();
    }
    platform::ReleaseSingleInstance();
    return Tell(out, report);
}

// A copy that ends by itself: what it reported.
Report Run(const std::string& mode, const fs::path& out)
{
    const int copy = copies::Start(mode + " \"" + out.string() + "\"");
    const int code = copies::Wait(copy, 30);
    Check(code == 0, "a " + mode + " copy ran and ended, exit " + std::to_string(code));
    return Heard(out);
}

// A copy that is killed once it has made its folder: what it reported.
Report Killed(const fs::path& out)
{
    const int copy = copies::Start("hold \"" + out.string() + "\"");
    Report report = Heard(out);
    copies::Kill(copy);
    copies::Wait(copy, 30);
    return report;
}

// A folder as a copy killed from outside leaves it: its lock file, which no
// one holds now, and the saver's files.
void PlantKilledCopy(const fs::path& folder, std::initializer_list<const char*> files)
{
    fs::create_directories(folder);
    Write(folder / "dovrelin.lock", "");
    for (const char* name : files)
        Write(folder / name, "left by a killed copy");
}

bool Installs(const std::string& folder)
{
    const std::string ttf = folder + "/dvhebrew.ttf", fot = folder + "/dvhebtmp.fot";
    for (const platform::Resource& r : ProgramResources())
        if (r.type == RT_HEBREW_FONT) {
            const HFILE file = _lcreat(ttf.c_str(), 0);
            const bool whole = _hwrite(file, r.data, LONG(r.size)) == LONG(r.size);
            if (_lclose(file) != 0 || !whole)
                return false;
        }
    if (!CreateScalableFontResource(0, fot.c_str(), ttf.c_str(), nullptr) || AddFontResource(fot.c_str()) == 0)
        return false;
    // A glyph drawn from the file, so that the face is in use as the files go.
    HFONT font = CreateFont(-28, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "dvhebrew");
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    int width = 0;
    GetCharWidth(dc, 'a', 'a', &width);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    return width > 0 && RemoveFontResource(fot.c_str()) && std::remove(fot.c_str()) == 0 &&
           std::remove(ttf.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 &&
        (std::string(argv[1]) == "probe" || std::string(argv[1]) == "leave" || std::string(argv[1]) == "hold"))
        return Copy(argv[1], argv[2]);
    if (argc != 2 || !std::getenv("LOCALAPPDATA")) {
        std::fprintf(stderr, "usage: kernel_win32_test SCRATCH (with LOCALAPPDATA set)\n");
        return 2;
    }
    const fs::path scratch = argv[1];
    const fs::path user = fs::path(std::getenv("LOCALAPPDATA")) / "Dovrelin";
    const fs::path own = user / std::to_string(copies::ProcessId());

    // Killed copies' folders, one under this copy's own process number, and
    // a folder that is no copy's.
    PlantKilledCopy(own, {"dvhebrew.ttf", "dvhebtmp.fot", "~dvt0001.TMP"});
    PlantKilledCopy(user / "4000000", {"dvhebtmp.fot"});
    fs::create_directories(user / "notes");
    Write(user / "notes" / "readme.txt", "the user's own");

    Check(platform::ClaimSingleInstance(), "this copy claims the single-copy mutex");
    const std::string folder = SystemFolder();
    Check(fs::path(folder) == own, "the system folder is this copy's own: " + folder);
    Check(!fs::exists(own / "dvhebrew.ttf") && !fs::exists(own / "~dvt0001.TMP"),
          "a killed copy's files under this copy's own process number are gone");
    Check(!fs::exists(user / "4000000"), "another killed copy's folder is gone");
    Check(fs::exists(user / "notes" / "readme.txt"), "a folder with no lock file, no copy's, stays");
    Check(Installs(folder), "the Hebrew font installs there, and its files go while its face is in use");

    char temp[144] = "", second[144] = "";
    const UINT unique = GetTempFileName(0, "dvt", 0, temp);
    GetTempFileName(0, "dvt", 0, second);
    const std::string name = fs::path(temp).filename().string();
    Check(unique != 0 && fs::path(temp).parent_path() == own && name.size() == 12 && name.rfind("~dvt", 0) == 0 &&
              name.substr(8) == ".TMP" && fs::is_regular_file(temp) && fs::file_size(temp) == 0,
          std::string("a temporary file, empty, in this copy's folder: ") + temp);
    Check(std::string(temp) != second && fs::exists(second), "a second temporary file has a name of its own");
    std::remove(second);

    const Report probe = Run("probe", scratch / "probe.txt");
    Check(Of(probe, "claimed") == "0", "a second copy does not get the mutex while this one holds it");
    Check(!Of(probe, "folder").empty() && fs::path(Of(probe, "folder")) != own && !fs::exists(Of(probe, "folder")),
          "it had a folder of its own, gone when it ended: " + Of(probe, "folder"));
    Check(fs::exists(temp) && fs::exists(own / "dovrelin.lock"), "its start left this copy's folder alone");

    const Report killed = Killed(scratch / "killed.txt");
    Check(!Of(killed, "folder").empty() && fs::exists(Of(killed, "temp")),
          "a copy killed from outside leaves its folder and file: " + Of(killed, "temp"));
    Run("probe", scratch / "after-kill.txt");
    Check(!fs::exists(Of(killed, "folder")), "the next copy to start removes the killed copy's folder");

    const Report leaving = Run("leave", scratch / "leave.txt");
    Check(fs::exists(Of(leaving, "temp")),
          "a copy that ends with a file left keeps its folder: " + Of(leaving, "temp"));
    Run("probe", scratch / "after-leave.txt");
    Check(!fs::exists(Of(leaving, "folder")), "the next copy to start removes that folder too");

    const HFILE file = _lcreat((scratch / "hard.ttf").string().c_str(), 0);
    const bool written = _hwrite(file, "new", 3) == 3 && _lclose(file) == 0;
    Check(written && Read(scratch / "hard.ttf") == "new" && Read(scratch / "outside.txt") == "outside",
          "a file made over a hard link to another file: that file is unchanged");
    Check(_lcreat(scratch.string().c_str(), 0) == HFILE_ERROR, "a folder's name is not made a file");

    std::remove(temp);
    fs::remove_all(user / "notes");
    platform::ReleaseSingleInstance();
    Check(!fs::exists(user), "released: this copy's folder and the user's folder are gone");

    Check(Killed(scratch / "holder.txt").at("claimed") == "1", "once released, another copy gets the mutex");
    Check(Run("probe", scratch / "next.txt").at("claimed") == "1",
          "after that copy was killed, the next gets the mutex it left");
    Check(!fs::exists(user), "the killed copy's folder went with the next copy: nothing is left");

    std::printf("%d checks failed\n", g_failed);
    return g_failed ? 1 : 0;
}
