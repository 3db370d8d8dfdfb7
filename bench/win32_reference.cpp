// The floor of a live picture under Wine: a full-screen window whose
// program only wakes 60 times a second, copies one pixel of a picture of
// its own to it and reads its queue, as every Windows program that shows
// frames does at the least. bench/wine_bench.py sets the saver beside it.
// With "keystate" the queue is read every third frame and the pixel sent on
// by GetAsyncKeyState, Wine's look at input that seldom asks its server.
// Ends at a key, a click or a close.
#include <windows.h>

#include <cstring>

namespace {

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_CLOSE: PostQuitMessage(0); return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    const bool keyState = std::strcmp(commandLine, "keystate") == 0;
    WNDCLASSW wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = Procedure;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = L"DovrelinReference";
    if (!RegisterClassW(&wc))
        return 2;
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    HWND window = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"reference", WS_POPUP | WS_VISIBLE, 0, 0, width,
                                  height, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 2;
    HDC dc = GetDC(window);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = -1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP picture = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!picture || !bits)
        return 2;
    SelectObject(memory, picture);
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    const LONGLONG frame = frequency.QuadPart / 60;
    LONGLONG next = now.QuadPart;
    for (unsigned n = 1;; ++n) {
        next += frame;
        QueryPerformanceCounter(&now);
        if (next > now.QuadPart)
            Sleep(DWORD((next - now.QuadPart) * 1000 / frequency.QuadPart));
        *static_cast<DWORD*>(bits) = n & 0xFFFFFF;
        BitBlt(dc, 0, 0, 1, 1, memory, 0, 0, SRCCOPY);
        if (keyState) {
            GetAsyncKeyState(VK_LBUTTON);
            if (n % 3)
                continue;
        }
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ReleaseDC(window, dc);
                DestroyWindow(window);
                return 0;
            }
            DispatchMessageW(&msg);
        }
    }
}
