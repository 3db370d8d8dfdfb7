/*
 * Shows a text in a child window laid over the saver's window. The text, its font and the padding
 * live in one heap object, which is measured before the window exists, handed over through the
 * creation parameter, kept in the window's user data for painting, and freed when the window is
 * destroyed. Measuring and painting must use the same font and wrapping, or the text no longer
 * fits its box.
 */
#include "platform/host/win32/notice.h"

#include "platform/host/win32/wide.h"

#include <windows.h>

#include <algorithm>

namespace platform::host::win32 {
namespace {

constexpr wchar_t kClassName[] = L"DovrelinNotice";
constexpr COLORREF kText = RGB(230, 230, 230), kBox = RGB(32, 32, 32);

struct Notice {
    std::wstring text;
    // Deleted by hand wherever the Notice is, as the struct has no destructor.
    HFONT font;
    int pad; // around the text, in pixels
};

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_NCCREATE has stored the pointer, and again once WM_NCDESTROY has cleared it.
    auto* notice = reinterpret_cast<Notice*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        // On to DefWindowProcW, whose TRUE lets the creation continue.
        break;
    case WM_NCHITTEST: return HTTRANSPARENT; // the pointer is the saver's
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        const HBRUSH box = CreateSolidBrush(kBox);
        FillRect(dc, &r, box);
        DeleteObject(box);
        InflateRect(&r, -notice->pad, -notice->pad);
        const HGDIOBJ before = SelectObject(dc, notice->font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kText);
        DrawTextW(dc, notice->text.c_str(), int(notice->text.size()), &r, DT_WORDBREAK | DT_NOPREFIX);
        // The font must be out of the DC before it can be deleted.
        SelectObject(dc, before);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // The last message a window gets, so no painting can follow the delete.
    case WM_NCDESTROY:
        if (notice) {
            DeleteObject(notice->font);
            delete notice;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        }
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

bool OpenNotice(void* window, const std::string& text)
{
    const HWND owner = static_cast<HWND>(window);
    // Runs once per process, and a failure is remembered too: each later call then returns false.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClassName;
        return RegisterClassW(&wc) != 0;
    }();
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!registered || !SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return false;
    // The padding stays 0 until the font's height is known.
    auto* notice = new Notice{ToWide(text), CreateFontIndirectW(&metrics.lfMessageFont), 0};
    // Laid out in its font: at most 40 of its lines' heights wide, and two
    // thirds of the screen.
    const HDC dc = GetDC(owner);
    const HGDIOBJ before = SelectObject(dc, notice->font);
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    RECT client;
    GetClientRect(owner, &client);
    notice->pad = std::max<int>(tm.tmHeight / 2, 1);
    RECT r{0, 0, std::min<int>(40 * tm.tmHeight, int(client.right) * 2 / 3), 0};
    DrawTextW(dc, notice->text.c_str(), int(notice->text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, before);
    ReleaseDC(owner, dc);
    // A character to spare across: the text is drawn in the font it was
    // measured in, but not always to the same pixel.
    const int margin = 2 * notice->pad;
    // For text of 300 x 32 in that font, with an average character of 7, the padding is 8 and the
    // box 323 x 48, placed at 16, 16 in the owner's client area. Painting takes the padding off
    // again and has 307 pixels for the 300 measured.
    const HWND hwnd = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, margin, margin,
                                      r.right + 2 * notice->pad + tm.tmAveCharWidth, r.bottom + 2 * notice->pad, owner,
                                      nullptr, GetModuleHandleW(nullptr), notice);
    if (!hwnd) {
        DeleteObject(notice->font);
        delete notice;
    }
    return hwnd != nullptr;
}

} // namespace platform::host::win32
