// The Windows 3.1 programming interface as Dovrelin uses it: types, constants
// and calls of USER, GDI and KERNEL, implemented by this folder on Linux.
// The saver includes this header and the C++ standard library, nothing else.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- basic types
typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef uint16_t WPARAM;
// Wide enough for a pointer, which the program passes as an LPARAM; a 16-bit
// Windows far pointer was 32 bits, ours are 64.
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef DWORD COLORREF;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;

#define TRUE 1
#define FALSE 0
#define CALLBACK

// Each handle kind is a distinct pointer type, so that one cannot be passed
// where another is expected.
#define DOVRELIN_HANDLE(name)                                                                                          \
    struct name##__ {                                                                                                  \
        int unused;                                                                                                    \
    };                                                                                                                 \
    typedef name##__* name
DOVRELIN_HANDLE(HWND);
DOVRELIN_HANDLE(HINSTANCE);
DOVRELIN_HANDLE(HDC);
DOVRELIN_HANDLE(HBITMAP);
DOVRELIN_HANDLE(HPALETTE);
DOVRELIN_HANDLE(HFONT);
DOVRELIN_HANDLE(HBRUSH);
DOVRELIN_HANDLE(HICON);
DOVRELIN_HANDLE(HCURSOR);
DOVRELIN_HANDLE(HMENU);
DOVRELIN_HANDLE(HRSRC);
DOVRELIN_HANDLE(HGLOBAL);
#undef DOVRELIN_HANDLE
typedef void* HGDIOBJ;

struct POINT {
    int x;
    int y;
};
struct RECT {
    int left;
    int top;
    int right;
    int bottom;
};

// ---------------------------------------------------------------- colours
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16); }
// What the colour calls return for a handle that is not a DC.
constexpr COLORREF CLR_INVALID = 0x80000000u;
constexpr COLORREF PALETTEINDEX(WORD i) { return 0x01000000u | i; }
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE(c >> 8); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE(c >> 16); }

// ---------------------------------------------------------------- GDI: bitmaps and DCs
struct BITMAP {
    int bmType;
    int bmWidth;
    int bmHeight;
    int bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    void* bmBits;
};

// Raster operations: the high word is the Boolean function's truth table.
constexpr DWORD SRCCOPY = 0x00CC0020;  // D = S
constexpr DWORD SRCPAINT = 0x00EE0086; // D = D | S
constexpr DWORD SRCAND = 0x008800C6;   // D = D & S

HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
BOOL DeleteObject(HGDIOBJ obj);
int GetObject(HGDIOBJ obj, int size, void* out);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF SetTextColor(HDC hdc, COLORREF color);
// The program never reads or writes a bitmap's bits itself; tests make and
// read their fixtures through these two.
LONG SetBitmapBits(HBITMAP hbm, DWORD count, const void* bits);
LONG GetBitmapBits(HBITMAP hbm, LONG count, void* bits);
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, DWORD rop);

constexpr int BLACK_BRUSH = 4;
HGDIOBJ GetStockObject(int object);
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);

// ---------------------------------------------------------------- GDI: palettes
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
constexpr BYTE PC_RESERVED = 0x01;
constexpr BYTE PC_EXPLICIT = 0x02;
constexpr BYTE PC_NOCOLLAPSE = 0x04;

HPALETTE CreatePalette(const LOGPALETTE* lplgpl);
HPALETTE SelectPalette(HDC hdc, HPALETTE hpal, BOOL bForceBackground);
UINT RealizePalette(HDC hdc);
void AnimatePalette(HPALETTE hpal, UINT start, UINT count, const PALETTEENTRY* entries);
// Tests read what the program set a palette to through it.
UINT GetPaletteEntries(HPALETTE hpal, UINT start, UINT count, PALETTEENTRY* entries);

// ---------------------------------------------------------------- GDI: fonts and text
constexpr int LF_FACESIZE = 32;
struct LOGFONT {
    int lfHeight;
    int lfWidth;
    int lfEscapement;
    int lfOrientation;
    int lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};

struct TEXTMETRIC {
    int tmHeight;
    int tmAscent;
    int tmDescent;
    int tmInternalLeading;
    int tmExternalLeading;
    int tmAveCharWidth;
    int tmMaxCharWidth;
    int tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int tmOverhang;
    int tmDigitizedAspectX;
    int tmDigitizedAspectY;
};

// What EnumFontFamilies hands its callback: a LOGFONT and a TEXTMETRIC with
// more behind them.
struct ENUMLOGFONT {
    LOGFONT elfLogFont;
    char elfFullName[64];
    char elfStyle[32];
};
struct NEWTEXTMETRIC {
    TEXTMETRIC tm;
    DWORD ntmFlags;
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
};

constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_STROKE_PRECIS = 3;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_STROKE_PRECIS = 2;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;
// tmPitchAndFamily bits; TMPF_FIXED_PITCH set means a variable pitch.
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;
constexpr int TRUETYPE_FONTTYPE = 0x0004;

typedef int(CALLBACK* FONTENUMPROC)(const LOGFONT* lf, const TEXTMETRIC* tm, int fontType, LPARAM lParam);

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                 BYTE strikeOut, BYTE charSet, BYTE outputPrecision, BYTE clipPrecision, BYTE quality,
                 BYTE pitchAndFamily, LPCSTR face);
HFONT CreateFontIndirect(const LOGFONT* lf);
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm);
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int* widths);
BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count);
int EnumFontFamilies(HDC hdc, LPCSTR family, FONTENUMPROC proc, LPARAM lParam);
// Adds the fonts of a font resource file to the font table; the number added.
int AddFontResource(LPCSTR file);
BOOL RemoveFontResource(LPCSTR file);

// ---------------------------------------------------------------- USER: message boxes
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr int IDOK = 1;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);

// ---------------------------------------------------------------- KERNEL
typedef int HFILE;
constexpr HFILE HFILE_ERROR = -1;

// Resources: a name or type is a number cast to a string pointer.
inline LPCSTR MAKEINTRESOURCE(WORD id) { return reinterpret_cast<LPCSTR>(uintptr_t(id)); }
HRSRC FindResource(HINSTANCE hinst, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HINSTANCE hinst, HRSRC resource);
void* LockResource(HGLOBAL block);
DWORD GlobalSize(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
BOOL FreeResource(HGLOBAL block);

// Files. Paths are joined with '/'. Files are made for the user alone and
// never through a link planted where they are made.
UINT GetTempFileName(BYTE drive, LPCSTR prefix, UINT unique, LPSTR tempFile);
UINT GetSystemDirectory(LPSTR buffer, UINT size);
HFILE _lcreat(LPCSTR path, int attribute);
LONG _hwrite(HFILE file, const void* buffer, LONG count);
HFILE _lclose(HFILE file);

BOOL CreateScalableFontResource(UINT hidden, LPCSTR fontResourceFile, LPCSTR trueTypeFile, LPCSTR currentPath);

// A procedure of any type, as the compiler's generic function pointer.
typedef void(CALLBACK* FARPROC)();
// A callback's procedure instance; on this platform, the procedure itself.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE hinst);
void FreeProcInstance(FARPROC proc);

// The full path of the running program's file.
int GetModuleFileName(HINSTANCE hinst, LPSTR buffer, int size);

// ---------------------------------------------------------------- C runtime
// The run-time library's assertion routine: reports a failed check in two
// message boxes and ends the program with exit code 3, without clean-up.
[[noreturn]] void _assert(const char* expression, const char* file, unsigned line);
// What a failed check runs before the program ends: the program's way to
// leave nothing it installed behind.
void SetAbortCleanup(void (*cleanup)());

// The program's checks report the expression text, source file stem and line
// number that the program documents for them, not positions in this source.
#define CHECK_AT(condition, text, file, line) ((condition) ? (void)0 : _assert(text, file, line))

// ---------------------------------------------------------------- USER: windows
typedef LRESULT(CALLBACK* WNDPROC)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
typedef WORD ATOM;
constexpr int GWW_HINSTANCE = -6;

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

ATOM RegisterClass(const WNDCLASS* wc);
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int show);
void UpdateWindow(HWND hwnd);
HWND GetDesktopWindow();
void GetWindowRect(HWND hwnd, RECT* rect);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// A window's instance handle is a 16-bit value, as it was on Windows 3.1.
WORD GetWindowWord(HWND hwnd, int index);
// The instance handle of a window's program, in the form windowsx.h gives
// it on every Windows: a 16-bit one here, a pointer-wide one on Win32.
inline HINSTANCE GetWindowInstance(HWND hwnd) { return (HINSTANCE)(uintptr_t)GetWindowWord(hwnd, GWW_HINSTANCE); }
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL IsWindow(HWND hwnd);

void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);
void ValidateRect(HWND hwnd, const RECT* rect);

// ---------------------------------------------------------------- USER: messages
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSELAST = 0x0209;
constexpr UINT WM_USER = 0x0400;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

constexpr WORD LOWORD(LPARAM l) { return WORD(DWORD(l) & 0xFFFF); }
constexpr WORD HIWORD(LPARAM l) { return WORD((DWORD(l) >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return LPARAM(DWORD(low) | (DWORD(high) << 16)); }

constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr WPARAM VK_BACK = 0x08;
constexpr WPARAM VK_TAB = 0x09;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_MENU = 0x12;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_SPACE = 0x20;

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove);
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int exitCode);

typedef void(CALLBACK* TIMERPROC)(HWND hwnd, UINT message, UINT id, DWORD time);
UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);
DWORD GetTickCount();

// ---------------------------------------------------------------- USER: the cursor
BOOL GetCursorPos(POINT* point);
int ShowCursor(BOOL show);

// ---------------------------------------------------------------- the program
// The program's entry, which the host calls.
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);

// ---------------------------------------------------------------- USER: device contexts of windows
// GetDC(NULL) gives a DC on the whole screen.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
