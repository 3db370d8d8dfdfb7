// What the web back end asks of the page it runs in (page.cpp, in
// JavaScript): the canvas, the browser's timer, full screen, and the lines
// it shows. Internal to the web back end.
#pragma once

#include "platform/host/placement.h"

#include <cstdint>
#include <string>

namespace platform::host::web {

// Milliseconds on the page's clock.
double PageNowMs();
// The browser's window, in device pixels.
void WindowSize(int& width, int& height);
// Makes the canvas as large as the desktop and has the browser show it in
// `view` of the window (device pixels): each pixel a crisp block, or
// `smooth`ly scaled down.
void PlaceCanvas(Extent desktop, const ScreenRect& view, bool smooth);
// Sends `width` x `height` pixels at (x, y) of the RGBA picture `pixels`,
// `canvasWidth` pixels a row, to the canvas.
void PutPixels(const uint32_t* pixels, int canvasWidth, int canvasHeight, int x, int y, int width, int height);
// Waits on the browser's timer for `ms` milliseconds, or until WakeSoon is
// called; the program's stack is kept meanwhile (Asyncify).
void SleepMs(double ms);
// Ends the current SleepMs once the page's event handler has returned.
void WakeSoon();
// Whether the page fills the screen already (full screen, or a kiosk).
bool FillsScreen();
// Asks for full screen; the answer comes to the back end's
// FullScreenAnswered.
void AskFullScreen();
void ShowCursor(bool shown);
// A line for the reader of the page.
void SayOnPage(const std::string& line);
// The program finished picture `count`, `us` microseconds after it started.
void TellPicture(uint64_t count, int64_t us);
// The program ended with `code`: the page says what comes next.
void TellEnded(int code);

} // namespace platform::host::web
