#include "platform/host/win32/settings_dialog.h"

#include "platform/host/options.h"
#include "platform/host/win32/broken_quotes.h"
#include "platform/host/win32/files.h"
#include "platform/host/win32/settings.h"
#include "platform/host/win32/wide.h"
#include "quotes/quotes.h"

// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace platform::host::win32 {
namespace {

constexpr WORD kFontPoints = 8;
constexpr wchar_t kFontFace[] = L"MS Shell Dlg 2";

// A dialog template made in memory, so that the dialog needs no resource in
// the program's file: the extended form, in the shell's own font (Segoe UI on
// Windows 10 and 11), its sizes in dialog units, which grow with that font at
// every scale.
class DialogTemplate {
public:
    DialogTemplate(const std::wstring& title, short cx, short cy)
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

    // A control of a predefined class (an atom) or of a class by name.
    void Add(int id, WORD atom, const wchar_t* className, const std::wstring& text, DWORD style, short x, short y,
             short cx, short cy)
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

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }
    const std::vector<WORD>& Words() const { return words_; }

private:
    void Word(WORD w) { words_.push_back(w); }
    void Dword(DWORD d)
    {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    void String(const std::wstring& s)
    {
        words_.insert(words_.end(), s.begin(), s.end());
        Word(0);
    }

    std::vector<WORD> words_;
    size_t count_ = 0;
};

constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082;

// The slider runs over the speeds that --speed takes, from its row, by
// tenfolds, so that slow speeds get as much of it as fast ones.
constexpr int kStepsPerTenfold = 100;

const OptionNumbers& Speeds() { return *FindOption(HostOptionRows(), "--speed")->numbers; }

int PositionOf(double speed)
{
    if (speed <= Speeds().low)
        return 0;
    return int(std::lround(std::log10(std::min(speed, Speeds().high) / Speeds().low) * kStepsPerTenfold));
}

// The speed at a place on the slider, to three significant digits.
double SpeedAt(int position)
{
    const double speed = Speeds().low * std::pow(10.0, double(position) / kStepsPerTenfold);
    const int digits = 2 - int(std::floor(std::log10(speed)));
    double scale = 1;
    for (int i = 0; i < std::abs(digits); ++i)
        scale *= 10;
    const double rounded = digits >= 0 ? std::round(speed * scale) / scale : std::round(speed / scale) * scale;
    return std::clamp(rounded, Speeds().low, Speeds().high);
}

std::wstring SpeedHint()
{
    return L"2 is twice as fast, 0.5 half as fast, 0 draws at once; from " + ToWide(SpeedText(Speeds().low)) + L" to " +
           ToWide(SpeedText(Speeds().high)) + L".";
}

// The About text's lines, without the blanks that centred them in a box.
std::wstring AboutLines(std::string_view about)
{
    std::string lines;
    for (size_t start = 0; start <= about.size();) {
        const size_t end = std::min(about.find('\n', start), about.size());
        std::string_view line = about.substr(start, end - start);
        line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        lines.append(lines.empty() ? "" : "\r\n").append(line);
        start = end + 1;
    }
    return ToWide(lines);
}

struct Dialog {
    std::wstring caption, about;
    std::span<const unsigned char> hebrewFont;
    SaverSettings settings;
    // The saver's file made from a chosen UTF-8 file, written on OK.
    std::optional<std::string> converted;
    // Set while the dialog writes the speed's text itself.
    bool placing = false;
};

std::wstring TextOf(HWND dialog, int id)
{
    std::wstring text(size_t(GetWindowTextLengthW(GetDlgItem(dialog, id))) + 1, L'\0');
    text.resize(size_t(GetDlgItemTextW(dialog, id, text.data(), int(text.size()))));
    return text;
}

void SetText(HWND dialog, int id, const std::string& utf8) { SetDlgItemTextW(dialog, id, ToWide(utf8).c_str()); }

void ShowQuotations(HWND dialog, const Dialog& d)
{
    SetText(dialog, kQuotesName,
            d.settings.quotesFile.empty() ? "The built-in quotations." : "Your file: " + d.settings.quotesSource);
}

// The chosen file's problems, when it has become broken since it was chosen.
void ShowIfBroken(HWND dialog, const Dialog& d)
{
    std::vector<std::string> report;
    if (!QuotationsBroken(d.settings.quotesFile, d.hebrewFont, report))
        return;
    std::string text = BrokenSinceChosen();
    for (const std::string& line : report)
        text += "\r\n" + line;
    SetText(dialog, kQuotesReport, text);
}

void ShowSpeed(HWND dialog, Dialog& d, double speed)
{
    d.placing = true;
    SetText(dialog, kSpeedText, SpeedText(speed));
    d.placing = false;
    SendDlgItemMessageW(dialog, kSpeedSlider, TBM_SETPOS, TRUE, PositionOf(speed));
}

// Checks a file the user chose; it is taken only when it passes.
void Take(HWND dialog, Dialog& d, const std::string& path)
{
    using quotes::QuotationFormat;
    const std::string name = path.substr(path.find_last_of("\\/") + 1);
    const QuotationFormat format = quotes::FormatOfName(path);
    quotes::TakenQuotations file = quotes::TakeQuotationFile(path, name, format, d.hebrewFont);
    const std::string kept = format == QuotationFormat::Utf8 ? ConvertedQuotationsPath() : path;
    std::string text;
    if (!file.unreadable.empty()) {
        text = file.unreadable;
    } else if (kept.empty()) {
        text = "Windows names no application data folder to keep the saver's file in.";
    } else if (file.taken) {
        d.settings.quotesSource = path;
        d.settings.quotesFile = kept;
        d.converted = format == QuotationFormat::Utf8 ? std::optional(std::move(file.bytes)) : std::nullopt;
        text = file.report.empty() ? "The saver takes " + name + "."
                                   : "The saver takes " + name + ", with these warnings:";
    } else {
        text = "The saver cannot take " + name + "; correct these lines and choose it again:";
    }
    const std::vector<std::string>& report = file.report;
    // A file that is no quotation file at all is not listed line by line.
    constexpr size_t kMostShown = 200;
    for (size_t i = 0; i < std::min(report.size(), kMostShown); ++i)
        text += "\r\n" + report[i];
    if (report.size() > kMostShown)
        text += "\r\nand " + std::to_string(report.size() - kMostShown) + " lines more.";
    SetText(dialog, kQuotesReport, text);
    ShowQuotations(dialog, d);
}

void Choose(HWND dialog, Dialog& d)
{
    std::wstring path(32768, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    ofn.lpstrFilter = L"Quotations in UTF-8 or the saver's format (*.txt, *.inp)\0*.txt;*.inp\0All files\0*.*\0";
    ofn.lpstrFile = path.data();
    ofn.nMaxFile = DWORD(path.size());
    ofn.lpstrTitle = L"Choose a quotation file";
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (GetOpenFileNameW(&ofn))
        Take(dialog, d, FromWide(path.c_str()));
}

void Save(HWND dialog, Dialog& d)
{
    const std::optional<double> speed = ParseSpeed(FromWide(TextOf(dialog, kSpeedText)));
    if (!speed) {
        SetText(dialog, kSpeedHint,
                "The speed is a number from " + SpeedText(Speeds().low) + " to " + SpeedText(Speeds().high) +
                    ", or 0: 2 is twice as fast.");
        SetFocus(GetDlgItem(dialog, kSpeedText));
        return;
    }
    d.settings.speed = *speed;
    d.settings.fromStart = IsDlgButtonChecked(dialog, kFromStart) == BST_CHECKED;
    std::string error;
    if (d.converted && !WriteWholeFile(d.settings.quotesFile, *d.converted, error)) {
        SetText(dialog, kQuotesReport, error);
        return;
    }
    if (!SaveSettings(d.settings)) {
        SetText(dialog, kQuotesReport, "The settings could not be saved in the registry.");
        return;
    }
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        Dialog& d = *reinterpret_cast<Dialog*>(lParam);
        SetWindowTextW(dialog, d.caption.c_str());
        SetDlgItemTextW(dialog, kAboutText, d.about.c_str());
        SendDlgItemMessageW(dialog, kSpeedSlider, TBM_SETRANGE, TRUE, MAKELPARAM(0, PositionOf(Speeds().high)));
        SendDlgItemMessageW(dialog, kSpeedSlider, TBM_SETTICFREQ, kStepsPerTenfold, 0);
        SendDlgItemMessageW(dialog, kSpeedSlider, TBM_SETPAGESIZE, 0, kStepsPerTenfold / 10);
        ShowSpeed(dialog, d, d.settings.speed);
        ShowQuotations(dialog, d);
        CheckDlgButton(dialog, kFromStart, d.settings.fromStart ? BST_CHECKED : BST_UNCHECKED);
        ShowIfBroken(dialog, d);
        return TRUE;
    }
    Dialog* d = reinterpret_cast<Dialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!d)
        return FALSE;
    if (message == WM_HSCROLL && HWND(lParam) == GetDlgItem(dialog, kSpeedSlider)) {
        const int position = int(SendDlgItemMessageW(dialog, kSpeedSlider, TBM_GETPOS, 0, 0));
        d->placing = true;
        SetText(dialog, kSpeedText, SpeedText(SpeedAt(position)));
        d->placing = false;
        SetDlgItemTextW(dialog, kSpeedHint, SpeedHint().c_str());
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wParam)) {
    case kSpeedText:
        if (HIWORD(wParam) == EN_CHANGE && !d->placing)
            if (const std::optional<double> speed = ParseSpeed(FromWide(TextOf(dialog, kSpeedText)))) {
                SendDlgItemMessageW(dialog, kSpeedSlider, TBM_SETPOS, TRUE, PositionOf(*speed));
                SetDlgItemTextW(dialog, kSpeedHint, SpeedHint().c_str());
            }
        return TRUE;
    case kChooseQuotes: Choose(dialog, *d); return TRUE;
    case kBuiltInQuotes:
        d->settings.quotesFile.clear();
        d->settings.quotesSource.clear();
        d->converted.reset();
        SetText(dialog, kQuotesReport, "");
        ShowQuotations(dialog, *d);
        return TRUE;
    case IDOK: Save(dialog, *d); return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
    }
}

DialogTemplate SettingsTemplate(const std::wstring& caption)
{
    DialogTemplate t(caption, 280, 244);
    const DWORD tab = WS_TABSTOP;
    t.Add(-1, kButton, nullptr, L"Speed", BS_GROUPBOX, 7, 7, 266, 50);
    t.Add(-1, kStatic, nullptr, L"Slow", SS_RIGHT, 12, 23, 22, 8);
    t.Add(kSpeedSlider, 0, TRACKBAR_CLASSW, L"", TBS_HORZ | TBS_AUTOTICKS | tab, 36, 19, 150, 18);
    t.Add(-1, kStatic, nullptr, L"Fast", SS_LEFT, 188, 23, 22, 8);
    t.Add(kSpeedText, kEdit, nullptr, L"", ES_AUTOHSCROLL | WS_BORDER | tab, 216, 20, 50, 13);
    t.Add(kSpeedHint, kStatic, nullptr, SpeedHint(), SS_LEFT, 14, 41, 252, 10);
    t.Add(-1, kButton, nullptr, L"Your own quotations", BS_GROUPBOX, 7, 62, 266, 106);
    t.Add(kQuotesName, kStatic, nullptr, L"", SS_LEFT | SS_NOPREFIX, 14, 75, 252, 17);
    t.Add(kChooseQuotes, kButton, nullptr, L"&Choose a file...", BS_PUSHBUTTON | tab, 14, 94, 80, 14);
    t.Add(kBuiltInQuotes, kButton, nullptr, L"&Restore the built-in quotations", BS_PUSHBUTTON | tab, 100, 94, 130, 14);
    t.Add(kQuotesReport, kEdit, nullptr, L"",
          ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | tab, 14, 113, 252, 49);
    t.Add(kFromStart, kButton, nullptr, L"&Start every show with the first quotation", BS_AUTOCHECKBOX | tab, 10, 173,
          263, 12);
    t.Add(-1, kButton, nullptr, L"About", BS_GROUPBOX, 7, 189, 266, 30);
    t.Add(kAboutText, kStatic, nullptr, L"", SS_LEFT | SS_NOPREFIX, 14, 200, 252, 16);
    t.Add(IDOK, kButton, nullptr, L"OK", BS_DEFPUSHBUTTON | tab, 162, 224, 50, 14);
    t.Add(IDCANCEL, kButton, nullptr, L"Cancel", BS_PUSHBUTTON | tab, 216, 224, 50, 14);
    return t;
}

} // namespace

std::vector<unsigned short> SettingsDialogTemplate() { return SettingsTemplate(L"Dovrelin").Words(); }

int RunSettingsDialog(void* owner, std::string_view caption, std::string_view about,
                      std::span<const unsigned char> hebrewFont)
{
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    Dialog d{ToWide(caption), AboutLines(about), hebrewFont, LoadSettings(), std::nullopt};

    const DialogTemplate t = SettingsTemplate(d.caption);
    const HWND ownerWindow = owner && IsWindow(HWND(owner)) ? HWND(owner) : nullptr;
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), ownerWindow, DialogProc,
                                                   reinterpret_cast<LPARAM>(&d));
    return result == IDOK || result == IDCANCEL ? int(result) : -1;
}

} // namespace platform::host::win32
