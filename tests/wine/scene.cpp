// The saver's pictures with no host around them, for holding the Windows
// build's glyphs against the Linux build's: the saver installs its files and
// its Hebrew font as it does when it runs, then its own cycle shows each
// record of the quotation file on an emulated 640 x 480 screen, and after
// each record the screen's palette indices are written out. Built for Linux
// and for Windows from this one file; where the faces are the same font
// files, the two write the same bytes.
//   scene OUTPUT [RECORDS]       RECORDS: how many (all the file's records)
#include "platform/display.h"
#include "platform/instance.h"
#include "platform/resources.h"
#include "platform/win31.h"
#include "presentation/presentation.h"
#include "resources/resources.h"
#include "shell/shell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

HWND g_hwnd = nullptr;

// The saver's own window procedure, with the window noted as it is made.
LRESULT CALLBACK SceneProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
        g_hwnd = hwnd;
    return MAINWNDPROC(hwnd, message, wParam, lParam);
}

// The records of the program's quotation file: its lines that begin with NEW.
int RecordCount()
{
    int records = 0;
    for (const platform::Resource& r : ProgramResources())
        if (r.type == RT_QUOTATIONS)
            for (size_t i = 0; i + 3 <= r.size; ++i)
                if ((i == 0 || r.data[i - 1] == '\n') && std::memcmp(r.data + i, "NEW", 3) == 0)
                    ++records;
    return records;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: scene OUTPUT [RECORDS]\n");
        return 2;
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::fprintf(stderr, "scene: cannot write %s\n", argv[1]);
        return 2;
    }
    const int records = argc == 3 ? std::atoi(argv[2]) : RecordCount();

    platform::InstallResources(ProgramResources());
    platform::InstallDisplay(640, 480);
    platform::ClaimSingleInstance();
    const HINSTANCE hInstance = reinterpret_cast<HINSTANCE>(uintptr_t(1));
    WNDCLASS wc{};
    wc.lpfnWndProc = SceneProc;
    wc.hInstance = hInstance;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = szAppName;
    if (!RegisterClass(&wc) || !InitSaver(hInstance, SW_SHOWNORMAL) || !g_hwnd) {
        std::fprintf(stderr, "scene: the saver did not start\n");
        platform::ReleaseSingleInstance();
        return 1;
    }

    const platform::Display& display = *platform::ActiveDisplay();
    const int width = display.Width(), height = display.Height();
    bool written = true;
    for (int record = 0; record < records; ++record) {
        ShowNextQuotation(g_hwnd, fileInp);
        for (int y = 0; y < height; ++y)
            written = std::fwrite(display.Row(y), 1, size_t(width), out) == size_t(width) && written;
    }
    written = std::fclose(out) == 0 && written;

    DestroyWindow(g_hwnd);
    platform::ReleaseSingleInstance();
    platform::RemoveDisplay();
    if (!written) {
        std::fprintf(stderr, "scene: %s was not written in full\n", argv[1]);
        return 1;
    }
    std::printf("%d records, %d x %d\n", records, width, height);
    return 0;
}
