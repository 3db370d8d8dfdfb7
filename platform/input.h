// How a host hands the user's keyboard and mouse to the program: as the
// input messages of Windows, with their wParam and lParam layouts, posted
// to the window that takes them.
#pragma once

#include "platform/win31.h"

#include <cstdint>

namespace platform::input {

enum class Button { Left, Right, Middle };

// A key pressed or released; with Alt held it is a system key.
void Key(WPARAM virtualKey, bool down, bool alt);
// The mouse moved to (x, y) on the screen.
void MouseMove(int x, int y);
// A button pressed or released at (x, y); a second press soon after the
// first, at the same place, is a double-click for a class that asks for it.
void MouseButton(Button button, bool down, int x, int y);
// Where the cursor stands before any move is reported.
void PlaceCursor(int x, int y);
int CursorDisplayCount();
// Asks every window of the program to close, as a user closing it would;
// false when it has none yet.
bool CloseAllWindows();

} // namespace platform::input
