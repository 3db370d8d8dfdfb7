/*
 * Runs the saver window by messages: a timer shows one quotation after another, and a key, a mouse
 * movement or a click away from the starting point closes the window. WM_CREATE makes the palette
 * and hides the cursor; WM_DESTROY undoes both and removes the installed files.
 */
#include "shell/shell.h"

#include "presentation/presentation.h"

namespace {

const WORD ID_TIMER = 1;
POINT ptCursor;

// The reserved palette as it starts: red, green and yellow, each entry free
// to be animated.
const struct {
    LOGPALETTE lp;
    // LOGPALETTE has room for one entry; these two follow it directly in memory and make up the
    // three it announces.
    PALETTEENTRY pe[2];
} lpQuotes = {{0x300, 3, {{255, 0, 0, PC_RESERVED}}}, {{0, 255, 0, PC_RESERVED}, {255, 255, 0, PC_RESERVED}}};

} // namespace

LRESULT CALLBACK MAINWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    PAINTSTRUCT ps;

    switch (message) {
    case WM_CREATE:
        hpalQuotes = CreatePalette(&lpQuotes.lp);
        GetCursorPos(&ptCursor);
        ShowCursor(FALSE);
        // Posted by hand, so the first quotation does not wait for a timer.
        PostMessage(hwnd, WM_TIMER, ID_TIMER, 0);
        return DefWindowProc(hwnd, message, wParam, lParam);

    case WM_DESTROY:
        KillTimer(hwnd, ID_TIMER);
        DeleteObject(hpalQuotes);
        ShowCursor(TRUE);
        RemoveInstalled();
        PostQuitMessage(0);
        return 0;

    case WM_PAINT:
        // The empty pair marks the window as painted; without it WM_PAINT would keep coming.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;

    case WM_TIMER:
        // Stopped during the cycle, so the 4000 ms count from its end.
        KillTimer(hwnd, ID_TIMER);
        ShowNextQuotation(hwnd, fileInp);
        SetTimer(hwnd, ID_TIMER, 4000, nullptr);
        return 0;

    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: PostMessage(hwnd, WM_CLOSE, 0, 0); return 0;

    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // Windows can send WM_MOUSEMOVE without a movement, hence the comparison with the position
        // at creation.
        if (short(LOWORD(lParam)) != short(ptCursor.x) || short(HIWORD(lParam)) != short(ptCursor.y))
            PostMessage(hwnd, WM_CLOSE, 0, 0);
        return 0;

    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
