/*
 * Keeps Windows types behind plain integers: each handle leaves as a uintptr_t and is cast back to
 * HWND on the way in. A window from Make has only default behaviour, and EveryTick adds a timer to
 * it whose callback runs one function shared by the whole process. Pixels copies from the screen,
 * not from the window, so anything lying over the window shows in the result.
 */
#include "tests/wine/test_window.h"

#include <windows.h>

namespace test_window {
namespace {

// A timer callback gets no user pointer, so OnTimer fetches its function here.
std::function<void()>& Tick()
{
    static std::function<void()> tick;
    return tick;
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (Tick())
        Tick()();
}

HWND Handle(uintptr_t window) { return reinterpret_cast<HWND>(window); }

} // namespace

uintptr_t Make(const char* title, int width, int height)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "DovrelinTestWindow";
    // A second Make finds the class already registered; the result is ignored because that class
    // serves again.
    RegisterClassA(&wc);
    RECT r{0, 0, width, height};
    // Grows the rectangle by the frame and caption, leaving left and top negative, so the outer
    // size is a difference of edges.
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND hwnd = CreateWindowA(wc.lpszClassName, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, r.right - r.left,
                              r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    if (hwnd)
        UpdateWindow(hwnd);
    return reinterpret_cast<uintptr_t>(hwnd);
}

void EveryTick(uintptr_t window, int milliseconds, std::function<void()> tick)
{
    Tick() = std::move(tick);
    // The timer id is fixed, so a further call for the same window replaces its timer.
    SetTimer(Handle(window), 1, UINT(milliseconds), OnTimer);
}

std::vector<uint32_t> Pixels(uintptr_t window, int& width, int& height)
{
    RECT client;
    GetClientRect(Handle(window), &client);
    POINT origin{0, 0};
    ClientToScreen(Handle(window), &origin);
    width = client.right;
    height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height stores the top row first.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<uint32_t> pixels;
    // Without a bitmap the result is empty, though width and height are already set.
    if (bitmap && bits) {
        HGDIOBJ before = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
        // GDI may batch the copy; flushing completes it before the bits are read directly.
        GdiFlush();
        const auto* p = static_cast<const uint32_t*>(bits);
        pixels.assign(p, p + size_t(width) * size_t(height));
        for (uint32_t& c : pixels)
            c &= 0xFFFFFF;
        // A bitmap cannot be deleted while selected into a device context.
        SelectObject(memory, before);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

void Destroy(uintptr_t window) { DestroyWindow(Handle(window)); }

} // namespace test_window
