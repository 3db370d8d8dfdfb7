// The saver's settings dialog on Windows, for /c and /c:HWND: a control for
// each option the settings offer (settings.h), made from its row and placed
// in the rows' order (the speed, the user's own quotation file, chosen,
// checked whole and refused with every problem shown until it passes, and
// whether every show starts from the first quotation), then the About text.
// OK saves the settings; Cancel leaves them as they were.
#pragma once

#include "platform/host/options.h"

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::host::win32 {

// The About text's control, for programs that drive the dialog.
constexpr int kAboutText = 108;

// The parts of an option's controls, for programs that drive the dialog.
enum class SettingPart : int {
    Value,   // a check box, the box with a number, or the text naming a file
    Slider,  // a slider's trackbar
    Hint,    // the line under a number
    Choose,  // a file's button that opens the file picker
    Restore, // a file's button that goes back to the program's own
    Report,  // what was found in a chosen file
};

// The id of a part of the controls of `option` (its name, with the dashes);
// -1 when the dialog does not offer that option.
int SettingControl(const char* option, SettingPart part);

// Shows the dialog and returns once it is closed: 1 (IDOK) when the settings
// were saved, 2 (IDCANCEL) when they were left alone, -1 when it could not be
// shown. `owner` is the window /c:HWND names (an HWND; null for none), which
// it keeps disabled meanwhile. `caption` and `about` are the program's own
// title and About text, in UTF-8, lines parted by '\n'. `hebrewFont`
// is the program's Hebrew font, for checking the user's Hebrew lines.
int RunSettingsDialog(void* owner, std::string_view caption, std::string_view about,
                      std::span<const unsigned char> hebrewFont);

// The dialog's template (DLGTEMPLATEEX), captioned "Dovrelin", as the dialog
// is made from its rows (SettingRows(), or others): for tests that read it.
std::vector<unsigned short> SettingsDialogTemplate(const std::vector<const OptionRow<Options>*>& rows);

// The texts such a dialog writes into its controls once shown, by control id
// (the longest of each kind: a file's name line before a file is chosen, a
// number's refusal under it): for tests that lay it out.
std::vector<std::pair<int, std::wstring>> SettingsDialogLaterTexts(const std::vector<const OptionRow<Options>*>& rows);

} // namespace platform::host::win32
