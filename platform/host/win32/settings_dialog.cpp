/*
 * Builds the settings dialog in memory from the option rows, runs it modally and saves what the
 * user chose. The row's index ties everything together: it numbers the controls, finds the row in
 * SettingRows() and finds the value in SaverSettings. Open() fills the controls from the loaded
 * settings, DialogProc() keeps sliders and number boxes in step, and Take() checks a quotation
 * file as soon as it is chosen. Nothing reaches the disk or the registry until OK, when Save()
 * reads the controls, writes a converted file if there is one, then the registry, and closes the
 * dialog only if all of that worked.
 */
#include "platform/host/win32/settings_dialog.h"

#include "platform/host/win32/broken_quotes.h"
#include "platform/host/win32/dialog_template.h"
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
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace platform::host::win32 {
namespace {

// Each offered option's controls are numbered from here, ten to an option,
// in the rows' order.
constexpr int kFirstOptionControl = 200, kPerOption = 10;

// Option 2's part p is control 200 + 2 * 10 + p. PartOf() undoes this, so a SettingPart must stay
// below kPerOption.
int IdOf(size_t option, SettingPart part) { return kFirstOptionControl + int(option) * kPerOption + int(part); }

const OptionRowOf& RowOf(size_t option) { return *SettingRows()[option]; }
// Only for rows that have numbers, as the pointer is not tested.
const OptionNumbers& NumbersOf(size_t option) { return *RowOf(option).numbers; }

// A slider runs over the row's range by tenfolds, so that its small numbers
// get as much of it as its large ones; below the range (0, where the row
// takes it) is its left end.
constexpr int kStepsPerTenfold = 100;

int PositionOf(const OptionNumbers& n, double value)
{
    // This also keeps 0 and negative numbers away from the logarithm; `low` itself must be above
    // 0.
    if (value <= n.low)
        return 0;
    // With a range of 1 to 1000 the slider has the places 0 to 300, and the value 50 stands at
    // log10(50) * 100 = 169.9, so at 170.
    return int(std::lround(std::log10(std::min(value, n.high) / n.low) * kStepsPerTenfold));
}

// The number at a place on the slider, to three significant digits.
double ValueAt(const OptionNumbers& n, int position)
{
    const double value = n.low * std::pow(10.0, double(position) / kStepsPerTenfold);
    // How many decimals leave three significant digits; negative for numbers of 1000 and more.
    // Place 170 with a low of 1 is 50.118..., which gets 1 decimal and becomes 50.1; 12345 gets -2
    // and becomes 12300.
    const int digits = 2 - int(std::floor(std::log10(value)));
    double scale = 1;
    for (int i = 0; i < std::abs(digits); ++i)
        scale *= 10;
    const double rounded = digits >= 0 ? std::round(value * scale) / scale : std::round(value / scale) * scale;
    // Rounding can step over an end of the range: a low of 1.234 would become 1.23, which the row
    // might then refuse.
    return std::clamp(rounded, n.low, n.high);
}

std::wstring HintOf(const OptionRowOf& row)
{
    return row.offer.hint ? ToWide(HelpWithNumbers(row.offer.hint, row.numbers)) : L"";
}

// What the number box of an option says of a value it does not take.
std::string RefusalOf(const OptionRowOf& row)
{
    const OptionNumbers& n = *row.numbers;
    return std::string(row.offer.label) + ": a number from " + NumberText(n.low) + " to " + NumberText(n.high) +
           (n.zero ? ", or 0." : ".");
}

// The About text's lines, without the blanks that centred them in a box.
std::wstring AboutLines(std::string_view about)
{
    std::string lines;
    // `<=` lets a text that ends in a line break yield its last, empty line, and makes one pass
    // over an empty text.
    for (size_t start = 0; start <= about.size();) {
        const size_t end = std::min(about.find('\n', start), about.size());
        std::string_view line = about.substr(start, end - start);
        // A line of blanks alone finds no other character, and the min() then removes the whole
        // line instead of running past it.
        line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        // The break goes before a line and only once there is text, so empty lines at the very top
        // are dropped while later ones stay. The edit and static controls of Windows want "\r\n".
        lines.append(lines.empty() ? "" : "\r\n").append(line);
        start = end + 1;
    }
    return ToWide(lines);
}

// What one run of the dialog works on. It lives on the stack of RunSettingsDialog(), and the
// window holds a bare pointer to it; the font's bytes are only viewed, so their owner must outlast
// the dialog.
struct Dialog {
    std::wstring caption, about;
    std::span<const unsigned char> hebrewFont;
    SaverSettings settings;
    // The saver's file made from a chosen UTF-8 file, where it goes and its
    // bytes, written on OK.
    std::optional<std::pair<std::string, std::string>> converted;
    // Set while the dialog writes a number's text itself.
    bool placing = false;
};

std::wstring TextOf(HWND dialog, int id)
{
    // One more than the length, for the null that GetDlgItemTextW writes; the count it returns
    // leaves the null out, and the text is cut to that.
    std::wstring text(size_t(GetWindowTextLengthW(GetDlgItem(dialog, id))) + 1, L'\0');
    text.resize(size_t(GetDlgItemTextW(dialog, id, text.data(), int(text.size()))));
    return text;
}

void SetText(HWND dialog, int id, const std::string& utf8) { SetDlgItemTextW(dialog, id, ToWide(utf8).c_str()); }

// The number an option's box shows, and where its slider stands.
void ShowNumber(HWND dialog, Dialog& d, size_t option, const std::string& text)
{
    // Setting an edit box's text sends EN_CHANGE back to DialogProc() before the call returns, so
    // the flag need only be up around it.
    d.placing = true;
    SetText(dialog, IdOf(option, SettingPart::Value), text);
    d.placing = false;
    // An empty text counts as 0 here and puts the slider at its left end.
    if (RowOf(option).offer.kind == Offer::Slider)
        SendDlgItemMessageW(dialog, IdOf(option, SettingPart::Slider), TBM_SETPOS, TRUE,
                            PositionOf(NumbersOf(option), std::strtod(text.c_str(), nullptr)));
}

constexpr const char* kBuiltIn = "The built-in quotations.";

// The file is the quotation file, the one file an option names: checked
// whole as the saver reads it, and made from UTF-8 into the saver's format.
void ShowFile(HWND dialog, const Dialog& d, size_t option)
{
    const Setting& file = d.settings.values[option];
    // The user's own file is shown, not the setting, which for a UTF-8 file names the converted
    // copy.
    SetText(dialog, IdOf(option, SettingPart::Value), file ? "Your file: " + d.settings.quotesSource : kBuiltIn);
}

// The chosen file's problems, when it has become broken since it was chosen.
void ShowIfBroken(HWND dialog, const Dialog& d, size_t option)
{
    std::vector<std::string> report;
    if (!QuotationsBroken(d.settings.values[option].value_or(""), d.hebrewFont, report))
        return;
    std::string text = BrokenSinceChosen();
    for (const std::string& line : report)
        text += "\r\n" + line;
    SetText(dialog, IdOf(option, SettingPart::Report), text);
}

// Checks a file the user chose; it is taken only when it passes.
void Take(HWND dialog, Dialog& d, size_t option, const std::string& path)
{
    using quotes::QuotationFormat;
    // Without a separator, npos + 1 wraps round to 0 and the whole path is the name.
    const std::string name = path.substr(path.find_last_of("\\/") + 1);
    const QuotationFormat format = quotes::FormatOfName(path);
    quotes::TakenQuotations file = quotes::TakeQuotationFile(path, name, format, d.hebrewFont);
    // The file the saver will read: the converted copy for UTF-8, else the chosen file where it
    // is.
    const std::string kept = format == QuotationFormat::Utf8 ? ConvertedQuotationsPath() : path;
    std::string text;
    // Only the case of a taken file changes the settings; after the others an earlier choice still
    // stands, and ShowFile() below shows it again.
    if (!file.unreadable.empty()) {
        text = file.unreadable;
    } else if (kept.empty()) {
        text = "Windows names no application data folder to keep the saver's file in.";
    } else if (file.taken) {
        d.settings.quotesSource = path;
        d.settings.values[option] = kept;
        if (format == QuotationFormat::Utf8)
            d.converted.emplace(kept, std::move(file.bytes));
        else
            d.converted.reset();
        text = file.report.empty() ? "The saver takes " + name + "."
                                   : "The saver takes " + name + ", with these warnings:";
    } else {
        text = "The saver cannot take " + name + "; correct these lines and choose it again:";
    }
    const std::vector<std::string>& report = file.report;
    // A file that is no quotation file at all is not listed line by line.
    constexpr size_t kMostShown = 200;
    // A report of 250 lines shows 200 of them and then "and 50 lines more."
    for (size_t i = 0; i < std::min(report.size(), kMostShown); ++i)
        text += "\r\n" + report[i];
    if (report.size() > kMostShown)
        text += "\r\nand " + std::to_string(report.size() - kMostShown) + " lines more.";
    SetText(dialog, IdOf(option, SettingPart::Report), text);
    ShowFile(dialog, d, option);
}

void Choose(HWND dialog, Dialog& d, size_t option)
{
    // Filled with nulls, since the dialog takes text already in the buffer as the file name to
    // start with.
    std::wstring path(32768, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    // Pairs of a name and its patterns, each ended by a null; the literal's own null makes the
    // second one that ends the list.
    ofn.lpstrFilter = L"Quotations in UTF-8 or the saver's format (*.txt, *.inp)\0*.txt;*.inp\0All files\0*.*\0";
    ofn.lpstrFile = path.data();
    ofn.nMaxFile = DWORD(path.size());
    ofn.lpstrTitle = L"Choose a quotation file";
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    // c_str() ends the path at its first null and leaves the rest of the buffer behind. When the
    // user cancels, nothing changes.
    if (GetOpenFileNameW(&ofn))
        Take(dialog, d, option, FromWide(path.c_str()));
}

void Restore(HWND dialog, Dialog& d, size_t option)
{
    // All three go together: the setting, the name shown for it and any bytes still waiting to be
    // written. The registry follows only on OK.
    d.settings.values[option].reset();
    d.settings.quotesSource.clear();
    d.converted.reset();
    SetText(dialog, IdOf(option, SettingPart::Report), "");
    ShowFile(dialog, d, option);
}

// Each option as its controls show it; the first number refused is said
// under it and has the focus.
bool Read(HWND dialog, Dialog& d)
{
    // Options before a refused one are already in d.settings by then, which does no harm: Save()
    // stops there, and the next OK reads them all again.
    for (size_t option = 0; option < SettingRows().size(); ++option) {
        const int value = IdOf(option, SettingPart::Value);
        switch (RowOf(option).offer.kind) {
        case Offer::Check:
            d.settings.values[option] = IsDlgButtonChecked(dialog, value) == BST_CHECKED ? Setting("") : std::nullopt;
            break;
        case Offer::Slider:
        case Offer::Number: {
            const std::string text = FromWide(TextOf(dialog, value));
            // The text is passed as a setting even when it is empty, so the row decides whether an
            // empty box will do. A number the program supplied in Open() is read back like a typed
            // one and so becomes a stored setting.
            if (!Takes(RowOf(option), text)) {
                SetText(dialog, IdOf(option, SettingPart::Hint), RefusalOf(RowOf(option)));
                SetFocus(GetDlgItem(dialog, value));
                return false;
            }
            d.settings.values[option] = text;
            break;
        }
        default: break; // a file is taken when it is chosen
        }
    }
    return true;
}

// Says why the settings were not saved: under the file where the dialog
// offers one, else in a box of its own.
void SayNotSaved(HWND dialog, const std::string& why)
{
    for (size_t option = 0; option < SettingRows().size(); ++option)
        if (RowOf(option).offer.kind == Offer::File) {
            SetText(dialog, IdOf(option, SettingPart::Report), why);
            return;
        }
    MessageBoxW(dialog, ToWide(why).c_str(), nullptr, MB_OK | MB_ICONERROR);
}

void Save(HWND dialog, Dialog& d)
{
    if (!Read(dialog, d))
        return;
    std::string error;
    // The file goes before the registry, so that the settings are not pointed at a copy that could
    // not be written. A failure at either step leaves the dialog open with its choices.
    if (d.converted && !WriteWholeFile(d.converted->first, d.converted->second, error)) {
        SayNotSaved(dialog, error);
        return;
    }
    if (!SaveSettings(d.settings)) {
        SayNotSaved(dialog, "The settings could not be saved in the registry.");
        return;
    }
    EndDialog(dialog, IDOK);
}

void Open(HWND dialog, Dialog& d)
{
    SetWindowTextW(dialog, d.caption.c_str());
    SetDlgItemTextW(dialog, kAboutText, d.about.c_str());
    for (size_t option = 0; option < SettingRows().size(); ++option) {
        const OptionRowOf& row = RowOf(option);
        const Setting& value = d.settings.values[option];
        // The stored setting, else the row's initial number, else an empty box.
        const std::string number =
            value.value_or(row.numbers && row.numbers->initial ? NumberText(*row.numbers->initial) : std::string());
        const int slider = IdOf(option, SettingPart::Slider);
        switch (row.offer.kind) {
        case Offer::Check:
            CheckDlgButton(dialog, IdOf(option, SettingPart::Value), value ? BST_CHECKED : BST_UNCHECKED);
            break;
        case Offer::Slider:
            // The range must be set before ShowNumber() places the slider, because a trackbar
            // holds its position within its range; hence the fall through to the number's case.
            SendDlgItemMessageW(dialog, slider, TBM_SETRANGE, TRUE,
                                MAKELPARAM(0, PositionOf(NumbersOf(option), NumbersOf(option).high)));
            SendDlgItemMessageW(dialog, slider, TBM_SETTICFREQ, kStepsPerTenfold, 0);
            // A page is a tenth of a tenfold, which multiplies the number by about 1.26.
            SendDlgItemMessageW(dialog, slider, TBM_SETPAGESIZE, 0, kStepsPerTenfold / 10);
            [[fallthrough]];
        case Offer::Number: ShowNumber(dialog, d, option, number); break;
        case Offer::File:
            ShowFile(dialog, d, option);
            ShowIfBroken(dialog, d, option);
            break;
        case Offer::None: break;
        }
    }
}

// A control's option and part, when it is one of an option's.
std::optional<std::pair<size_t, SettingPart>> PartOf(int id)
{
    const int n = id - kFirstOptionControl;
    // Negative numbers are turned away before the division, which rounds towards zero and would
    // make -5 a part of option 0. Control 213 gives n = 13, so option 1, part 3.
    if (n < 0 || size_t(n / kPerOption) >= SettingRows().size())
        return std::nullopt;
    return std::pair(size_t(n / kPerOption), SettingPart(n % kPerOption));
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // Stored before Open(), whose writes to the edit boxes send WM_COMMAND back into this
        // procedure.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        Open(dialog, *reinterpret_cast<Dialog*>(lParam));
        return TRUE;
    }
    Dialog* d = reinterpret_cast<Dialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    // Windows sends a dialog some messages before WM_INITDIALOG, when there is no pointer yet.
    if (!d)
        return FALSE;
    if (message == WM_HSCROLL) {
        const auto part = PartOf(GetDlgCtrlID(HWND(lParam)));
        if (!part || part->second != SettingPart::Slider)
            return FALSE;
        const size_t option = part->first;
        const int position = int(SendMessageW(HWND(lParam), TBM_GETPOS, 0, 0));
        // Keeps the EN_CHANGE of this text from setting the slider while the user is dragging it.
        d->placing = true;
        SetText(dialog, IdOf(option, SettingPart::Value), NumberText(ValueAt(NumbersOf(option), position)));
        d->placing = false;
        // Puts the hint back where Read() may have left a refusal.
        SetDlgItemTextW(dialog, IdOf(option, SettingPart::Hint), HintOf(RowOf(option)).c_str());
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    const int id = LOWORD(wParam);
    if (id == IDOK) {
        Save(dialog, *d);
        return TRUE;
    }
    // Esc and the window's close box arrive here as well, as the dialog manager turns them into
    // IDCANCEL.
    if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    const auto part = PartOf(id);
    if (!part)
        return FALSE;
    const size_t option = part->first;
    switch (part->second) {
    case SettingPart::Value:
        // A number typed that the option takes moves its slider there.
        if (HIWORD(wParam) == EN_CHANGE && !d->placing && RowOf(option).offer.kind == Offer::Slider) {
            // The box itself is not rewritten, so typing is not disturbed. Text the row refuses,
            // such as a half-typed number, leaves the slider where it was until OK judges it.
            const std::string text = FromWide(TextOf(dialog, id));
            if (Takes(RowOf(option), text)) {
                SendDlgItemMessageW(dialog, IdOf(option, SettingPart::Slider), TBM_SETPOS, TRUE,
                                    PositionOf(NumbersOf(option), std::strtod(text.c_str(), nullptr)));
                SetDlgItemTextW(dialog, IdOf(option, SettingPart::Hint), HintOf(RowOf(option)).c_str());
            }
        }
        return TRUE;
    case SettingPart::Choose: Choose(dialog, *d, option); return TRUE;
    case SettingPart::Restore: Restore(dialog, *d, option); return TRUE;
    default: return FALSE;
    }
}

// The controls of each option, the dialog's width across, from the top in
// the rows' order; then the About text and the buttons. In dialog units.
constexpr short kWidth = 280, kBox = 7, kBoxWidth = 266, kInside = 14, kInsideWidth = 252;
constexpr DWORD kTab = WS_TABSTOP;

// Where the controls of the option of `row`, the dialog's option number
// `option`, go, from `y`: where the next go.
short AddOption(DialogTemplate& t, const OptionRowOf& row, size_t option, short y)
{
    // Controls are added in the order Tab visits them. The fixed labels and frames have the number
    // -1, as nothing looks them up later.
    const std::wstring label = ToWide(row.offer.label ? row.offer.label : "");
    const auto id = [option](SettingPart part) { return IdOf(option, part); };
    switch (row.offer.kind) {
    case Offer::Check:
        t.Add(id(SettingPart::Value), kButton, nullptr, label, BS_AUTOCHECKBOX | kTab, kBox + 3, y, kBoxWidth - 3, 12);
        // What is returned is the control's or frame's height and a small gap: 12 + 4 here, 50 + 5
        // for a slider's frame.
        return short(y + 16);
    case Offer::Slider:
        t.Add(-1, kButton, nullptr, label, BS_GROUPBOX, kBox, y, kBoxWidth, 50);
        t.Add(-1, kStatic, nullptr, ToWide(row.offer.lowLabel), SS_RIGHT, 12, short(y + 16), 22, 8);
        // A trackbar has no predefined class number as buttons and edit boxes have, so its class
        // is given by name.
        t.Add(id(SettingPart::Slider), 0, TRACKBAR_CLASSW, L"", TBS_HORZ | TBS_AUTOTICKS | kTab, 36, short(y + 12), 150,
              18);
        t.Add(-1, kStatic, nullptr, ToWide(row.offer.highLabel), SS_LEFT, 188, short(y + 16), 22, 8);
        t.Add(id(SettingPart::Value), kEdit, nullptr, L"", ES_AUTOHSCROLL | WS_BORDER | kTab, 216, short(y + 13), 50,
              13);
        t.Add(id(SettingPart::Hint), kStatic, nullptr, HintOf(row), SS_LEFT, kInside, short(y + 34), kInsideWidth, 10);
        return short(y + 55);
    case Offer::Number:
        t.Add(-1, kButton, nullptr, label, BS_GROUPBOX, kBox, y, kBoxWidth, 34);
        t.Add(id(SettingPart::Value), kEdit, nullptr, L"", ES_AUTOHSCROLL | WS_BORDER | kTab, kInside, short(y + 13),
              50, 13);
        t.Add(id(SettingPart::Hint), kStatic, nullptr, HintOf(row), SS_LEFT, 70, short(y + 15), 196, 10);
        return short(y + 39);
    case Offer::File:
        t.Add(-1, kButton, nullptr, label, BS_GROUPBOX, kBox, y, kBoxWidth, 106);
        // SS_NOPREFIX shows an `&` in a file's path as it is, instead of underlining the next
        // letter.
        t.Add(id(SettingPart::Value), kStatic, nullptr, L"", SS_LEFT | SS_NOPREFIX, kInside, short(y + 13),
              kInsideWidth, 17);
        t.Add(id(SettingPart::Choose), kButton, nullptr, L"&Choose a file...", BS_PUSHBUTTON | kTab, kInside,
              short(y + 32), 80, 14);
        t.Add(id(SettingPart::Restore), kButton, nullptr, L"&Restore the built-in quotations", BS_PUSHBUTTON | kTab,
              100, short(y + 32), 130, 14);
        t.Add(id(SettingPart::Report), kEdit, nullptr, L"",
              ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | kTab, kInside, short(y + 51),
              kInsideWidth, 49);
        return short(y + 111);
    case Offer::None: break;
    }
    return y;
}

DialogTemplate SettingsTemplate(const std::wstring& caption, const std::vector<const OptionRowOf*>& rows)
{
    // The height is not known until the rows are laid out, so it starts at 0 and is set at the
    // end. With a single check box y goes from 7 to 23, the buttons stand at 58, and the height is
    // 78.
    DialogTemplate t(caption, kWidth, 0);
    short y = kBox;
    for (size_t option = 0; option < rows.size(); ++option)
        y = AddOption(t, *rows[option], option, y);
    t.Add(-1, kButton, nullptr, L"About", BS_GROUPBOX, kBox, y, kBoxWidth, 30);
    t.Add(kAboutText, kStatic, nullptr, L"", SS_LEFT | SS_NOPREFIX, kInside, short(y + 11), kInsideWidth, 16);
    y = short(y + 35);
    t.Add(IDOK, kButton, nullptr, L"OK", BS_DEFPUSHBUTTON | kTab, 162, y, 50, 14);
    t.Add(IDCANCEL, kButton, nullptr, L"Cancel", BS_PUSHBUTTON | kTab, 216, y, 50, 14);
    t.SetHeight(short(y + 20));
    return t;
}

} // namespace

int SettingControl(const char* option, SettingPart part)
{
    const size_t i = SettingIndex(option);
    return i < SettingRows().size() ? IdOf(i, part) : -1;
}

// The texts that controls can get after the template is built. The numbers come from the place in
// `rows`, as in SettingsDialogTemplate(), so both must be given the same rows for the numbers to
// match.
std::vector<std::pair<int, std::wstring>> SettingsDialogLaterTexts(const std::vector<const OptionRow<Options>*>& rows)
{
    std::vector<std::pair<int, std::wstring>> texts;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Offer::Kind kind = rows[i]->offer.kind;
        if (kind == Offer::File)
            texts.emplace_back(IdOf(i, SettingPart::Value), ToWide(kBuiltIn));
        if (kind == Offer::Slider || kind == Offer::Number)
            texts.emplace_back(IdOf(i, SettingPart::Hint), ToWide(RefusalOf(*rows[i])));
    }
    return texts;
}

std::vector<unsigned short> SettingsDialogTemplate(const std::vector<const OptionRow<Options>*>& rows)
{
    return SettingsTemplate(L"Dovrelin", rows).Words();
}

int RunSettingsDialog(void* owner, std::string_view caption, std::string_view about,
                      std::span<const unsigned char> hebrewFont)
{
    // Registers the trackbar's window class; a dialog with a control of an unknown class is not
    // created.
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    Dialog d{ToWide(caption), AboutLines(about), hebrewFont, LoadSettings(), std::nullopt};

    // The rows must be SettingRows() here, since the dialog's procedure looks up a control's
    // option in them.
    const DialogTemplate t = SettingsTemplate(d.caption, SettingRows());
    // A handle that no longer names a window is dropped, and the dialog opens without an owner.
    const HWND ownerWindow = owner && IsWindow(HWND(owner)) ? HWND(owner) : nullptr;
    // Returns only once the dialog has ended, so `d` outlives the pointer the window keeps.
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), ownerWindow, DialogProc,
                                                   reinterpret_cast<LPARAM>(&d));
    // Failure to open gives 0 or -1, and both become -1.
    return result == IDOK || result == IDCANCEL ? int(result) : -1;
}

} // namespace platform::host::win32
