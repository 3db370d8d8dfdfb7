// The screen saver command line as Windows 10 and 11 pass it, read by the
// adapter. Run under Wine; prints each case that fails, exit code 1 if any.
#include "platform/win32/command_line.h"

#include <cstdint>
#include <cstdio>

// Parses each line of the table and compares mode and window, the handle being turned into a
// number for that. A mismatch is printed and counted without stopping, so one run shows every
// failure.
int main()
{
    using win32::Mode;
    struct Case {
        const char* szLine;
        Mode mode;
        uintptr_t hwnd;
    };
    // A bad window number is treated differently by mode: /c:x still configures, with no window,
    // while a preview needs a whole, positive number that fits, so 12x, 0, -5 and the 23 nines are
    // invalid. A trailing blank is allowed. An empty line configures, an unknown switch or word
    // runs the saver, and /A drops its number.
    const Case cases[] = {
        {"", Mode::Configure, 0},
        {"   ", Mode::Configure, 0},
        {"/s", Mode::Run, 0},
        {"/S", Mode::Run, 0},
        {"-s", Mode::Run, 0},
        {"  /s", Mode::Run, 0},
        {"/c", Mode::Configure, 0},
        {"-C", Mode::Configure, 0},
        {"/c:1234", Mode::Configure, 1234},
        {"/c 1234", Mode::Configure, 1234},
        {"/c:x", Mode::Configure, 0},
        {"/p 65816", Mode::Preview, 65816},
        {"/P:65816", Mode::Preview, 65816},
        {"-p 65816 ", Mode::Preview, 65816},
        {"/p", Mode::Invalid, 0},
        {"/p 0", Mode::Invalid, 0},
        {"/p 12x", Mode::Invalid, 0},
        {"/p -5", Mode::Invalid, 0},
        {"/p 99999999999999999999999", Mode::Invalid, 0},
        {"/a", Mode::ChangePassword, 0},
        {"/A 1234", Mode::ChangePassword, 0},
        {"/x", Mode::Run, 0},
        {"saver", Mode::Run, 0},
    };
    int nFailed = 0;
    for (const Case& c : cases) {
        const win32::SaverCommand command = win32::ParseCommandLine(c.szLine);
        if (command.mode != c.mode || reinterpret_cast<uintptr_t>(command.hwnd) != c.hwnd) {
            std::printf("\"%s\": mode %d window %llu, expected mode %d window %llu\n", c.szLine, int(command.mode),
                        static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(command.hwnd)), int(c.mode),
                        static_cast<unsigned long long>(c.hwnd));
            nFailed++;
        }
    }
    std::printf("%d of %d command lines read as expected\n", int(sizeof cases / sizeof cases[0]) - nFailed,
                int(sizeof cases / sizeof cases[0]));
    return nFailed ? 1 : 0;
}
