#include "platform/host/quotes_file.h"

#include "platform/font_probe.h"
#include "platform/host/quotes_check.h"
#include "platform/host/quotes_utf8.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#ifdef _WIN32
#include <filesystem>
#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform::host {
namespace {

// The desktop the lines are laid out on, and the character heights the saver
// draws each kind of line with.
constexpr int kDesktopWidth = 640;
constexpr int kEnglishHeight = 36, kSourceHeight = 16, kFallbackHebrewHeight = 24;

// A line's width in the face the saver picks for it: English and source
// lines by name at their heights; Hebrew lines in the family of exactly that
// name at the size its enumeration gives, else in Arial.
int WidthOf(const QuotationText& t, const FontProbe& fonts)
{
    if (t.kind == TextKind::English)
        return fonts.Width(t.face, -kEnglishHeight, t.text);
    if (t.kind == TextKind::Source)
        return fonts.Width(t.face, -kSourceHeight, t.text);
    if (const std::optional<int> height = fonts.EnumeratedHeight(t.face))
        return fonts.Width(t.face, *height, t.text);
    return fonts.Width("arial", -kFallbackHebrewHeight, t.text);
}

std::string KindName(TextKind kind)
{
    return kind == TextKind::English ? "English" : kind == TextKind::Hebrew ? "Hebrew" : "source";
}

void SortByLine(std::vector<QuotationProblem>& problems)
{
    std::stable_sort(problems.begin(), problems.end(),
                     [](const QuotationProblem& a, const QuotationProblem& b) { return a.line < b.line; });
}

// "NAME:LINE: what", or "NAME: what" for the file as a whole.
std::string Reported(const std::string& name, const QuotationProblem& p)
{
    std::string line = name;
    if (p.line)
        line.append(":").append(std::to_string(p.line));
    line += p.warning ? ": warning: " : ": ";
    return line + p.what;
}

// The check, and the width of each line when the file passes it; the
// problems in line order.
QuotationCheck CheckMeasured(std::string_view bytes, std::span<const unsigned char> hebrewFont)
{
    const FontProbe fonts(hebrewFont);
    QuotationCheck check = CheckQuotations(bytes, fonts.OwnGlyphs());
    if (!check.Refused())
        for (const QuotationText& t : check.texts)
            if (const int width = WidthOf(t, fonts); width > kDesktopWidth)
                check.problems.push_back({t.line, true,
                                          "the " + KindName(t.kind) + " line is " + std::to_string(width) +
                                              " pixels wide in its font; the desktop is " +
                                              std::to_string(kDesktopWidth)});
    SortByLine(check.problems);
    return check;
}

} // namespace

bool CheckQuotationBytes(const std::string& name, std::string_view bytes, std::span<const unsigned char> hebrewFont,
                         std::vector<std::string>& report)
{
    const QuotationCheck check = CheckMeasured(bytes, hebrewFont);
    for (const QuotationProblem& p : check.problems)
        report.push_back(Reported(name, p));
    return !check.Refused();
}

namespace {

// Reads a quotation file of at most the size the saver takes, and only a
// regular one: a device or a FIFO could be read for ever, and one byte past
// the limit tells a file too large whatever its size says (it may grow while
// it is read).
bool ReadQuotationFile(const std::string& path, std::string& bytes, std::vector<std::string>& report)
{
#ifdef _WIN32
    // A UTF-8 path opens as one on Windows too.
    const std::filesystem::path name(std::u8string(path.begin(), path.end()));
    std::error_code why;
    if (!std::filesystem::is_regular_file(name, why)) {
        report.push_back("dovrelin: cannot read the quotation file " + path + ": " +
                         (why ? why.message() : std::string("not a regular file")));
        return false;
    }
    std::ifstream in(name, std::ios::binary);
    bytes.resize(kMaxQuotationBytes + 1);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    if (in.bad() || (!in && !in.eof())) {
        report.push_back("dovrelin: cannot read the quotation file " + path + ": " + std::strerror(errno));
        return false;
    }
    bytes.resize(size_t(in.gcount()));
    if (bytes.size() > kMaxQuotationBytes) {
        report.push_back(path + ": " + TooLargeAFile(bytes.size()));
        return false;
    }
    return true;
#else
    const std::string cannot = "dovrelin: cannot read the quotation file " + path + ": ";
    // Opened without waiting (a FIFO with no writer would block), and taken
    // only as a regular file: a device or a FIFO can be read for ever.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        report.push_back(cannot + (fd < 0 ? std::strerror(errno) : "not a regular file"));
        if (fd >= 0)
            close(fd);
        return false;
    }
    // At most one byte past the limit is read: enough to tell a file too
    // large, whatever its size says (it may grow while it is read).
    const size_t most = kMaxQuotationBytes + 1;
    bytes.resize(st.st_size > off_t(most) ? 0 : most);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            report.push_back(cannot + std::strerror(errno));
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    close(fd);
    bytes.resize(done);
    if (st.st_size > off_t(kMaxQuotationBytes) || done > kMaxQuotationBytes) {
        report.push_back(path + ": " + TooLargeAFile(std::max(uintmax_t(st.st_size), uintmax_t(done))));
        return false;
    }
    return true;
#endif
}

} // namespace

bool LoadQuotations(const std::string& path, std::span<const unsigned char> hebrewFont, std::string& bytes,
                    std::vector<std::string>& report)
{
    return ReadQuotationFile(path, bytes, report) && CheckQuotationBytes(path, bytes, hebrewFont, report);
}

QuotationFormat FormatOfName(const std::string& name)
{
    const std::string ending = ".inp";
    const bool saver = name.size() >= ending.size() &&
                       std::equal(ending.begin(), ending.end(), name.end() - ptrdiff_t(ending.size()),
                                  [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    return saver ? QuotationFormat::Saver : QuotationFormat::Utf8;
}

bool TakeQuotations(const std::string& name, std::string_view fileBytes, QuotationFormat format,
                    std::span<const unsigned char> hebrewFont, std::string& bytes, std::vector<std::string>& report)
{
    if (format == QuotationFormat::Saver) {
        bytes = fileBytes;
        return CheckQuotationBytes(name, bytes, hebrewFont, report);
    }
    Utf8Conversion made = QuotationsFromUtf8(fileBytes);
    bytes = std::move(made.file);
    // The check of what could be made finds the rest; a line that could not
    // be made is said once, as the conversion says it. The check reads the
    // zero fill after the last line as a line: when the source ends inside a
    // record, the conversion has said all there is of the end.
    const QuotationCheck check = CheckMeasured(bytes, hebrewFont);
    const int lastLine = int(std::count(bytes.begin(), bytes.end(), '\n'));
    const auto said = [&](const QuotationProblem& p) {
        return std::any_of(made.problems.begin(), made.problems.end(), [&](const QuotationProblem& m) {
            return m.line == p.line || (m.line > lastLine && p.line > lastLine);
        });
    };
    std::vector<QuotationProblem> problems = made.problems;
    for (const QuotationProblem& p : check.problems)
        if (!said(p))
            problems.push_back(p);
    SortByLine(problems);
    for (const QuotationProblem& p : problems)
        report.push_back(Reported(name, p));
    return made.problems.empty() && !check.Refused();
}

} // namespace platform::host
