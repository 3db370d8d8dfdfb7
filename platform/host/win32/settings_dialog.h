// The saver's settings dialog on Windows, for /c and /c:HWND: the speed, the
// user's own quotation file (chosen, checked whole, refused with every problem
// shown until it passes), the built-in quotations back, whether every show
// starts from the first quotation, and the About text.
// OK saves the settings (settings.h); Cancel leaves them as they were.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace platform::host::win32 {

// The dialog's controls, for programs that drive it.
enum SettingsControl : int {
    kSpeedSlider = 101,
    kSpeedText = 102,
    kSpeedHint = 103,
    kQuotesName = 104,
    kChooseQuotes = 105,
    kBuiltInQuotes = 106,
    kQuotesReport = 107,
    kAboutText = 108,
    kFromStart = 109,
};

// Shows the dialog and returns once it is closed: 1 (IDOK) when the settings
// were saved, 2 (IDCANCEL) when they were left alone, -1 when it could not be
// shown. `owner` is the window /c:HWND names (an HWND; null for none), which
// it keeps disabled meanwhile. `caption` and `about` are the program's own
// title and About text, in UTF-8, lines parted by '\n'. `hebrewFont`
// is the program's Hebrew font, for checking the user's Hebrew lines.
int RunSettingsDialog(void* owner, std::string_view caption, std::string_view about,
                      std::span<const unsigned char> hebrewFont);

// The dialog's template (DLGTEMPLATEEX), captioned "Dovrelin", as the dialog
// is made from it: for tests that read it.
std::vector<unsigned short> SettingsDialogTemplate();

} // namespace platform::host::win32
