#include "platform/host/win32/dialog_template.h"

namespace platform::host::win32 {
namespace {

constexpr WORD kFontPoints = 8;
constexpr wchar_t kFontFace[] = L"MS Shell Dlg 2";

} // namespace

DialogTemplate::DialogTemplate(const std::wstring& title, short cx, short cy)
{
    Word(1);      // the extended template's version
    Word(0xFFFF); // and its signature
    Dword(0);     // no help
    Dword(0);     // no extended style
    Dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT | DS_CENTER);
    count_ = words_.size();
    Word(0);
    for (const short n : {short(0), short(0), cx, cy})
        Word(WORD(n));
    Word(0); // no menu
    Word(0); // the dialog class
    String(title);
    Word(kFontPoints);
    Word(FW_NORMAL);
    Word(MAKEWORD(FALSE, DEFAULT_CHARSET)); // not italic
    String(kFontFace);
}

void DialogTemplate::Add(int id, WORD atom, const wchar_t* className, const std::wstring& text, DWORD style, short x,
                         short y, short cx, short cy)
{
    if (words_.size() % 2)
        Word(0); // each control starts on a DWORD
    Dword(0);    // no help
    Dword(0);    // no extended style
    Dword(style | WS_CHILD | WS_VISIBLE);
    for (const short n : {x, y, cx, cy})
        Word(WORD(n));
    Dword(DWORD(id));
    if (className) {
        String(className);
    } else {
        Word(0xFFFF);
        Word(atom);
    }
    String(text);
    Word(0); // no creation data
    ++words_[count_];
}

// The height follows the count of controls, x, y and the width.
void DialogTemplate::SetHeight(short cy) { words_[count_ + 4] = WORD(cy); }

void DialogTemplate::Dword(DWORD d)
{
    Word(LOWORD(d));
    Word(HIWORD(d));
}

void DialogTemplate::String(const std::wstring& s)
{
    words_.insert(words_.end(), s.begin(), s.end());
    Word(0);
}

} // namespace platform::host::win32
