// The Win32 back end's own system calls, behind names free of <windows.h>
// (whose types clash with the program's Windows 3.1 ones): the monitors,
// the clock, the saver's windows and their input, a 32-bit picture that is
// copied to the window, and message boxes.
#pragma once

#include "platform/host/event.h"
#include "platform/host/placement.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::host::win32 {

// The monitors' places on the virtual screen, the primary first.
std::vector<ScreenRect> Monitors();
// The primary monitor's refresh rate in Hz (60 when it cannot be told).
int RefreshRate();
int64_t ClockUs();
// Where the pointer stands on the virtual screen.
Spot CursorOnScreen();
// Whether a window number names a window, and the size of its client area.
bool WindowExists(uintptr_t window);
Extent ClientSize(uintptr_t window);
// A message box in UTF-8, owned by `owner` (0 for none).
int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style, uintptr_t owner);

class Screen {
public:
    // Full screen on `saver`, every area of `black` covered in black, topmost,
    // with `notice` (UTF-8; empty for none) in a small box at its top left;
    // or, with a `parent`, a child filling its client area that takes no
    // input and ends with it (a preview). Nothing (with a reason) on failure.
    static std::unique_ptr<Screen> Open(const ScreenRect& saver, const std::vector<ScreenRect>& black, uintptr_t parent,
                                        const std::string& notice, std::string& error);
    virtual ~Screen() = default;

    // The saver window's picture: 32-bit pixels (blue in the low byte),
    // top-down rows of `Pitch()` bytes, as large as the window.
    virtual uint8_t* Pixels() = 0;
    virtual int Pitch() const = 0;
    virtual Extent Size() const = 0;
    // Copies the parts of the picture that changed to the window; what the
    // system asks to be painted again is painted from the picture.
    virtual void Show(const std::vector<ScreenRect>& changed) = 0;

    // Hands over the input and closes that came, in the saver window's
    // real pixels.
    virtual void Pump(std::vector<Event>& events) = 0;
    // Sleeps until `untilUs` on ClockUs() (-1: without end), waking for any
    // message.
    virtual void Sleep(int64_t untilUs) = 0;
    // Whether the window (or a preview's parent, or its program) is gone, or
    // every copy is asked to end (the uninstaller asks).
    virtual bool Gone() = 0;
    virtual void ShowCursor(bool shown) = 0;
};

} // namespace platform::host::win32
