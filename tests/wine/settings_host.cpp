// A stand-in for the saver's Win32 back end on /c and /c:HWND: it opens the
// settings dialog as the back end does, owned by the window the command line
// names, with the saver's title and About text and its Hebrew font.
//   settings_host FONT [/c | /c:HWND]
// Exit code 0 when the dialog closed with OK, 1 with Cancel, 2 when it could
// not be shown.
#include "platform/host/win32/files.h"
#include "platform/host/win32/settings_dialog.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// What the saver's /c hands to its message box (shell/winmain.cpp).
const char kCaption[] = "Dovrelin";
const char kAbout[] = "Dovrelin -- Screen Saver From the Sages\n"
                      "      \xC2\xA9 2026 the Dovrelin developers; Hebrew letters from Culmus";

} // namespace

int main(int argc, char** argv)
{
    void* owner = nullptr;
    if (argc == 3 && std::strncmp(argv[2], "/c:", 3) == 0)
        owner = reinterpret_cast<void*>(uintptr_t(std::strtoull(argv[2] + 3, nullptr, 10)));
    else if (argc != 2 && !(argc == 3 && std::strcmp(argv[2], "/c") == 0)) {
        std::fprintf(stderr, "usage: settings_host FONT [/c | /c:HWND]\n");
        return 2;
    }
    std::string font, error;
    if (!platform::host::win32::ReadWholeFile(argv[1], 1 << 20, font, error)) {
        std::fprintf(stderr, "settings_host: %s\n", error.c_str());
        return 2;
    }
    const int result = platform::host::win32::RunSettingsDialog(
        owner, kCaption, kAbout, std::span(reinterpret_cast<const unsigned char*>(font.data()), font.size()));
    return result == 1 ? 0 : result == 2 ? 1 : 2;
}
