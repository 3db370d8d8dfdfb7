// dovrelin.scr as today's Windows shows it, read from the built file and the
// settings dialog's template:
//   look_test SAVER
// - the manifest asks for Common Controls 6 (the controls in the current
//   style) and for Per-Monitor v2 awareness, system-aware where Windows knows
//   no better;
// - the icon has eight sizes from 16 to 256 pixels in 32-bit colour, the 256
//   a PNG, as Explorer and Settings show it at every scale;
// - the dialog template is the extended one in the shell's font (DS_SHELLFONT,
//   "MS Shell Dlg 2", 8 pt), and at each scale from 100 to 200 % every control
//   lies inside the dialog, none covers another, and every text fits its
//   control with a tenth to spare, measured in that font as Windows lays the
//   dialog out; and so a dialog with an option of each kind (a slider, a
//   number, a file, a check box), as new options make it.
// Each finding is one line on stdout; the exit code is 0 when all held.
#include "platform/host/win32/settings.h"
#include "platform/host/win32/settings_dialog.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool g_ok = true;

void Expect(bool held, const std::string& what)
{
    std::printf("%s: %s\n", held ? "ok" : "FAIL", what.c_str());
    g_ok = g_ok && held;
}

// The text of the element `name` (its first one after `from`), and where it
// ends; empty when there is none.
std::string Element(const std::string& xml, const std::string& name, size_t& from)
{
    const size_t open = xml.find("<" + name, from);
    if (open == std::string::npos)
        return "";
    const size_t end = xml.find('>', open);
    if (end == std::string::npos)
        return "";
    if (xml[end - 1] == '/') {
        from = end + 1;
        return xml.substr(open, end + 1 - open);
    }
    const size_t close = xml.find("</" + name + ">", end);
    from = close == std::string::npos ? xml.size() : close;
    return xml.substr(open, from - open);
}

bool HasAttribute(const std::string& element, const std::string& name, const std::string& value)
{
    return element.find(" " + name + "=\"" + value + "\"") != std::string::npos;
}

// The text between an element's tags.
std::string Content(const std::string& element)
{
    const size_t start = element.find('>');
    return start == std::string::npos ? "" : element.substr(start + 1);
}

void CheckManifest(HMODULE module)
{
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    Expect(bytes != nullptr, "the program has a manifest");
    if (!bytes)
        return;
    const std::string xml(bytes, SizeofResource(module, found));

    bool controls = false;
    for (size_t at = 0;;) {
        const std::string dependency = Element(xml, "dependentAssembly", at);
        if (dependency.empty())
            break;
        size_t inner = 0;
        const std::string identity = Element(dependency, "assemblyIdentity", inner);
        controls = controls || (HasAttribute(identity, "name", "Microsoft.Windows.Common-Controls") &&
                                HasAttribute(identity, "version", "6.0.0.0") &&
                                HasAttribute(identity, "publicKeyToken", "6595b64144ccf1df"));
    }
    Expect(controls, "the manifest depends on Microsoft.Windows.Common-Controls 6.0.0.0");

    size_t at = 0;
    const std::string awareness = Content(Element(xml, "dpiAwareness", at));
    Expect(awareness.rfind("PerMonitorV2", 0) == 0, "DPI awareness \"" + awareness + "\", Per-Monitor v2 first");
    at = 0;
    const std::string aware = Content(Element(xml, "dpiAware", at));
    Expect(aware == "true", "the fallback of older Windows \"" + aware + "\": system-aware");
}

void CheckIcon(HMODULE module)
{
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* group = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    const DWORD bytes = found ? SizeofResource(module, found) : 0;
    Expect(group && bytes >= 6, "the program has an icon");
    if (!group || bytes < 6)
        return;
    const auto word = [&](DWORD at) { return WORD(group[at] | group[at + 1] << 8); };
    std::string sizes, wrong;
    bool png = false;
    // Each image's entry: width, height, colours, a reserved byte, planes,
    // bits per pixel, its length and its number.
    for (DWORD i = 0, at = 6; i < word(4) && at + 14 <= bytes; ++i, at += 14) {
        const int size = group[at] ? group[at] : 256;
        sizes.append(sizes.empty() ? "" : " ").append(std::to_string(size));
        if (word(at + 6) != 32)
            wrong.append(" ")
                .append(std::to_string(size))
                .append(" px in ")
                .append(std::to_string(word(at + 6)))
                .append("-bit colour;");
        if (size == 256) {
            const HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(word(at + 12)), MAKEINTRESOURCEW(3)); // RT_ICON
            const HGLOBAL data = image ? LoadResource(module, image) : nullptr;
            const auto* p = data ? static_cast<const BYTE*>(LockResource(data)) : nullptr;
            png = p && SizeofResource(module, image) > 8 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0;
        }
    }
    Expect(sizes == "16 20 24 32 40 48 64 256" && wrong.empty(),
           "the icon's images: " + sizes + " px, each in 32-bit colour" + wrong);
    Expect(png, "its 256 px image is a PNG");
}

// The dialog template, read as Windows reads it.
struct Control {
    DWORD style;
    short x, y, cx, cy;
    DWORD id;
    WORD atom; // 0: a class by name
    std::wstring className, text;
};

struct Template {
    DWORD style = 0;
    short cx = 0, cy = 0;
    WORD points = 0;
    std::wstring face;
    std::vector<Control> controls;
};

class Reader {
public:
    explicit Reader(const std::vector<unsigned short>& words) : words_(words) {}
    WORD Word() { return at_ < words_.size() ? words_[at_++] : WORD(0); }
    DWORD Dword()
    {
        const DWORD low = Word();
        return low | DWORD(Word()) << 16;
    }
    short Short() { return short(Word()); }
    // A string, or the number of a class or resource (0xFFFF, then the number).
    std::wstring String(WORD* number = nullptr)
    {
        std::wstring s;
        WORD w = Word();
        if (w == 0xFFFF && number) {
            *number = Word();
            return s;
        }
        for (; w; w = Word())
            s += wchar_t(w);
        return s;
    }
    void AlignDword() { at_ += at_ % 2; }
    bool Done() const { return at_ >= words_.size(); }

private:
    const std::vector<unsigned short>& words_;
    size_t at_ = 0;
};

bool ReadTemplate(const std::vector<unsigned short>& words, Template& t)
{
    Reader r(words);
    if (r.Word() != 1 || r.Word() != 0xFFFF) {
        Expect(false, "the dialog template is the extended one (DLGTEMPLATEEX)");
        return false;
    }
    r.Dword(); // help
    r.Dword(); // extended style
    t.style = r.Dword();
    const WORD count = r.Word();
    r.Short();
    r.Short();
    t.cx = r.Short();
    t.cy = r.Short();
    const bool plain = r.Word() == 0 && r.Word() == 0; // no menu, the dialog class
    r.String();                                        // the title
    if (t.style & DS_SETFONT) {
        t.points = r.Word();
        r.Word(); // weight
        r.Word(); // italic, character set
        t.face = r.String();
    }
    for (WORD i = 0; i < count; ++i) {
        r.AlignDword();
        Control c{};
        r.Dword(); // help
        r.Dword(); // extended style
        c.style = r.Dword();
        c.x = r.Short();
        c.y = r.Short();
        c.cx = r.Short();
        c.cy = r.Short();
        c.id = r.Dword();
        c.className = r.String(&c.atom);
        WORD resource = 0;
        c.text = r.String(&resource);
        for (WORD extra = r.Word(); extra > 0; extra = WORD(extra - 2))
            r.Word();
        t.controls.push_back(c);
    }
    return plain;
}

constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082;

// The text a control shows, its '&' marks taken out.
std::wstring Shown(const std::wstring& text)
{
    std::wstring shown;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != L'&' || (i + 1 < text.size() && text[i + 1] == L'&' && ++i))
            shown += text[i];
    return shown;
}

// The text the dialog writes into its About box at run time.
constexpr DWORD kAboutId = platform::host::win32::kAboutText;
const wchar_t kAbout[] =
    L"Dovrelin -- Screen Saver From the Sages\r\n\u00A9 2026 the Dovrelin developers; Hebrew letters from Culmus";

std::string Utf8(const std::wstring& wide)
{
    std::string s(size_t(WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, s.data(), int(s.size()), nullptr, nullptr);
    s.pop_back();
    return s;
}

std::string NameOf(const Control& c)
{
    return "control " + std::to_string(int(short(c.id))) + " (" + Utf8(Shown(c.text)) + ")";
}

bool IsGroup(const Control& c) { return c.atom == kButton && (c.style & 0xF) == BS_GROUPBOX; }

bool IsCheckBox(const Control& c)
{
    return c.atom == kButton && ((c.style & 0xF) == BS_AUTOCHECKBOX || (c.style & 0xF) == BS_CHECKBOX);
}

bool Overlap(const Control& a, const Control& b)
{
    return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
}

// Whether `outer` covers the whole of `inner`.
bool Holds(const Control& outer, const Control& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.cx <= outer.x + outer.cx &&
           inner.y + inner.cy <= outer.y + outer.cy;
}

struct Pixels {
    int x, y, cx, cy;
};

// The dialog laid out in the face at `dpi`, as Windows lays it out: dialog
// units from the font's average width of the letters and its height.
void CheckLayout(const Template& t, const std::vector<std::pair<int, std::wstring>>& written, int dpi)
{
    const int scale = dpi * 100 / 96;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HFONT font = CreateFontW(-MulDiv(t.points, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, t.face.c_str());
    const HGDIOBJ before = SelectObject(dc, font);
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    SIZE letters;
    const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    GetTextExtentPoint32W(dc, kLetters, 52, &letters);
    const int unitX = (letters.cx / 26 + 1) / 2, unitY = metrics.tmHeight;
    const auto pixels = [&](const Control& c) {
        return Pixels{MulDiv(c.x, unitX, 4), MulDiv(c.y, unitY, 8), MulDiv(c.cx, unitX, 4), MulDiv(c.cy, unitY, 8)};
    };
    const int margin = MulDiv(4, dpi, 96); // a button's text from its edges, a box's caption from its corner
    const int check = MulDiv(13 + 4, dpi, 96);

    std::vector<std::string> wrong;
    for (size_t i = 0; i < t.controls.size(); ++i) {
        const Control& c = t.controls[i];
        if (c.x < 0 || c.y < 0 || c.x + c.cx > t.cx || c.y + c.cy > t.cy)
            wrong.push_back(NameOf(c) + " reaches out of the dialog");
        // Controls meet only in a group box, which holds them whole.
        for (size_t j = i + 1; j < t.controls.size(); ++j) {
            const Control& o = t.controls[j];
            if (Overlap(c, o) && !(IsGroup(c) && Holds(c, o)) && !(IsGroup(o) && Holds(o, c)))
                wrong.push_back(NameOf(c) + " and " + NameOf(o) + " overlap");
        }
        // The template's text, and each the dialog writes there later.
        std::vector<std::wstring> texts = {Shown(c.text)};
        if (c.id == kAboutId)
            texts.push_back(kAbout);
        for (const auto& [id, text] : written)
            if (DWORD(id) == c.id)
                texts.push_back(text);
        if (c.atom != kButton && c.atom != kStatic)
            continue;
        for (const std::wstring& text : texts) {
            if (text.empty())
                continue;
            // The room for the text, a tenth to spare across: the face
            // measured here is Wine's, and the shell's face of some Windows
            // versions is wider.
            const Pixels p = pixels(c);
            int room = p.cx, tall = p.cy;
            UINT format = DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE;
            if (c.atom == kStatic) {
                format = DT_CALCRECT | DT_NOPREFIX | DT_WORDBREAK;
            } else if (IsGroup(c)) {
                room -= 4 * margin;
                tall = metrics.tmHeight;
            } else if (IsCheckBox(c)) {
                room -= check;
            } else {
                room -= 2 * margin;
            }
            room = room * 9 / 10;
            RECT r{0, 0, room, 0};
            DrawTextW(dc, text.c_str(), int(text.size()), &r, format);
            if (r.right > room || r.bottom > tall)
                wrong.push_back(NameOf(c) + " needs " + std::to_string(r.right) + " x " + std::to_string(r.bottom) +
                                " pixels for \"" + Utf8(text) + "\"; it has " + std::to_string(room) + " x " +
                                std::to_string(tall));
        }
    }
    std::string said;
    for (const std::string& w : wrong)
        said += "; " + w;
    Expect(wrong.empty(), "at " + std::to_string(scale) + " % (" + std::to_string(dpi) + " dpi, dialog units of " +
                              std::to_string(unitX) + " x " + std::to_string(unitY) +
                              " pixels): every control in the dialog, none over another, every text fits" + said);
    SelectObject(dc, before);
    DeleteObject(font);
    DeleteDC(dc);
}

using platform::host::Offer;
using platform::host::OptionRow;
using platform::host::Options;

// A dialog with an option of each kind the dialog offers, as new options
// would have them.
const std::vector<OptionRow<Options>> kEachKind = {
    {"--slider", "F", "", nullptr, false,
     Offer{Offer::Slider, nullptr, "Slider", "Speed", "Slow", "Fast",
           "2 is twice as fast, 0.5 half as fast, 0 draws at once; from {range}."},
     platform::host::kSpeedNumbers},
    {"--number", "MS", "", nullptr, false,
     Offer{Offer::Number, nullptr, "Number", "Hold", nullptr, nullptr, "ms each quotation stays, {range}."},
     platform::host::OptionNumbers{500, 60000, 4000}},
    {"--file", "FILE", "", nullptr, false, Offer{Offer::File, nullptr, "File", "Your own quotations"}},
    {"--check", nullptr, "", nullptr, false,
     Offer{Offer::Check, nullptr, "Check", "&Start every show with the first quotation"}},
};

void CheckDialog(const std::vector<const OptionRow<Options>*>& rows, const std::string& what)
{
    std::printf("%s:\n", what.c_str());
    Template t;
    if (!ReadTemplate(platform::host::win32::SettingsDialogTemplate(rows), t))
        return;
    Expect((t.style & DS_SHELLFONT) == DS_SHELLFONT, "the dialog is in the shell's font (DS_SHELLFONT)");
    Expect(t.face == L"MS Shell Dlg 2" && t.points == 8,
           "its font: " + Utf8(t.face) + ", " + std::to_string(t.points) + " pt");
    const auto written = platform::host::win32::SettingsDialogLaterTexts(rows);
    for (const int dpi : {96, 120, 144, 168, 192})
        CheckLayout(t, written, dpi);
}

} // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc != 2) {
        std::fprintf(stderr, "usage: look_test SAVER\n");
        return 2;
    }
    const HMODULE module = LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) {
        std::printf("cannot open %s (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    CheckManifest(module);
    CheckIcon(module);
    FreeLibrary(module);
    CheckDialog(platform::host::win32::SettingRows(), "the settings dialog");
    std::vector<const OptionRow<Options>*> each;
    for (const OptionRow<Options>& row : kEachKind)
        each.push_back(&row);
    CheckDialog(each, "a dialog with an option of each kind");
    return g_ok ? 0 : 1;
}
