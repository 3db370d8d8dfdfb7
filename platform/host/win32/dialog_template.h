// A dialog template made in memory, so that a dialog needs no resource in
// the program's file: the extended form (DLGTEMPLATEEX), in the shell's own
// font (MS Shell Dlg 2, 8 pt: Segoe UI on Windows 10 and 11), its sizes in
// dialog units, which grow with that font at every scale.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace platform::host::win32 {

class DialogTemplate {
public:
    DialogTemplate(const std::wstring& title, short cx, short cy);

    // A control of a predefined class (an atom) or of a class by name.
    void Add(int id, WORD atom, const wchar_t* className, const std::wstring& text, DWORD style, short x, short y,
             short cx, short cy);
    // The dialog's height, once its controls are placed.
    void SetHeight(short cy);

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }
    const std::vector<WORD>& Words() const { return words_; }

private:
    void Word(WORD w) { words_.push_back(w); }
    void Dword(DWORD d);
    void String(const std::wstring& s);

    std::vector<WORD> words_;
    size_t count_ = 0;
};

// The predefined classes' atoms.
constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082;

} // namespace platform::host::win32
