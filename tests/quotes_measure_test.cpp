// The width a line of the user's file is measured at: the face and height
// the saver draws each kind of line in, as the platform draws them. A line
// just wider than the desktop is a warning; one character less is none.
#include "platform/font_probe.h"
#include "quotes/check.h"
#include "quotes/measure.h"
#include "tests/process.h"
#include "tests/screen.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace quotes;

const std::string kHebrewFont = DOVRELIN_SOURCE_DIR "/resources/dvhebrew.ttf";

// The family of exactly this name, as enumeration gives it.
struct Family {
    std::string name;
    std::optional<LOGFONT> found;
};

int CALLBACK FindFamily(const LOGFONT* lf, const TEXTMETRIC*, int, LPARAM data)
{
    Family& f = *reinterpret_cast<Family*>(data);
    if (f.name != lf->lfFaceName)
        return 1;
    f.found = *lf;
    return 0;
}

// The width of `text` in the font the saver makes for a line of this kind.
int DrawnWidth(HDC hdc, TextKind kind, const std::string& face, const std::string& text)
{
    LOGFONT lf{};
    lf.lfCharSet = ANSI_CHARSET;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face.c_str());
    lf.lfHeight = kind == TextKind::English ? -36 : -16;
    // A Hebrew line: the family of exactly its name as enumerated, else Arial.
    if (kind == TextKind::Hebrew) {
        Family family{face, std::nullopt};
        EnumFontFamilies(hdc, nullptr, FindFamily, LPARAM(&family));
        lf.lfHeight = -24;
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Arial");
        lf = family.found.value_or(lf);
    }
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(hdc, font);
    int width = 0;
    for (const char c : text) {
        const UINT code = static_cast<unsigned char>(c);
        int w = 0;
        GetCharWidth(hdc, code, code, &w);
        width += w;
    }
    SelectObject(hdc, old);
    DeleteObject(font);
    return width;
}

TEST(QuotationWidths, ALineJustWiderThanTheDesktopIsAWarning)
{
    TestScreen screen(640, 480);
    ASSERT_EQ(AddFontResource(kHebrewFont.c_str()), 1);
    const std::string font = ReadBytes(kHebrewFont);
    const platform::FontProbe fonts(std::span(reinterpret_cast<const unsigned char*>(font.data()), font.size()));
    const struct {
        const char* name;
        TextKind kind;
        size_t line; // of the file below
        std::string face;
        char letter;
    } cases[] = {
        {"an English line", TextKind::English, 4, "Arial", 'W'},
        {"a source line", TextKind::Source, 10, "Arial", 'W'},
        {"a Hebrew line in the program's font", TextKind::Hebrew, 7, "dvhebrew", 'a'},
        {"a Hebrew line in a face no font has", TextKind::Hebrew, 7, "No Such Face", 'W'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t n = 1;
        while (DrawnWidth(screen.hdc, c.kind, c.face, std::string(n, c.letter)) <= 640)
            ++n;
        ASSERT_LE(n, kTextLimit);
        for (const size_t length : {n - 1, n}) {
            std::vector<std::string> lines = {"NEW", "Arial", "1 1 1 1", "a", "dvhebrew", "1 1 1 1",
                                              "a",   "Arial", "1 1 1",   "a", "END"};
            lines[c.line - 1] = std::string(length, c.letter);
            lines[c.line - 3] = c.face; // its face line
            std::string file;
            for (const std::string& line : lines)
                file += line + "\n";
            QuotationCheck check = CheckQuotations(file, fonts.OwnGlyphs());
            ASSERT_FALSE(check.Refused()) << check.problems[0].what;
            WarnOfWideLines(check, fonts);
            std::vector<std::string> warnings;
            for (const QuotationProblem& p : check.problems)
                warnings.push_back(std::to_string(p.line) + ": " + p.what);
            const int width = DrawnWidth(screen.hdc, c.kind, c.face, lines[c.line - 1]);
            if (length < n)
                EXPECT_EQ(warnings, std::vector<std::string>{});
            else
                EXPECT_EQ(warnings, std::vector<std::string>{std::to_string(c.line) + ": the " + KindName(c.kind) +
                                                             " line is " + std::to_string(width) +
                                                             " pixels wide in its font; the desktop is 640"});
        }
    }
    RemoveFontResource(kHebrewFont.c_str());
}

} // namespace
