#include "platform/host/quotes_file.h"

#include "platform/font_probe.h"
#include "platform/host/quotes_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace

bool LoadQuotations(const std::string& path, std::span<const unsigned char> hebrewFont, std::string& bytes,
                    std::vector<std::string>& report)
{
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
    const FontProbe fonts(hebrewFont);
    QuotationCheck check = CheckQuotations(bytes, fonts.OwnGlyphs());
    if (!check.Refused())
        for (const QuotationText& t : check.texts)
            if (const int width = WidthOf(t, fonts); width > kDesktopWidth)
                check.problems.push_back({t.line, true,
                                          "the " + KindName(t.kind) + " line is " + std::to_string(width) +
                                              " pixels wide in its font; the desktop is " +
                                              std::to_string(kDesktopWidth)});
    std::stable_sort(check.problems.begin(), check.problems.end(),
                     [](const QuotationProblem& a, const QuotationProblem& b) { return a.line < b.line; });
    for (const QuotationProblem& p : check.problems) {
        std::string line = path; // appended to: GCC 12 takes "..." + std::string for an overlap (-Wrestrict)
        if (p.line)
            line.append(":").append(std::to_string(p.line));
        report.push_back(line.append(p.warning ? ": warning: " : ": ").append(p.what));
    }
    return !check.Refused();
}

bool ResourcesWithQuotations(const std::string& quotesFile, std::span<const Resource> shipped,
                             std::vector<Resource>& resources, std::string& storage)
{
    resources.assign(shipped.begin(), shipped.end());
    if (quotesFile.empty())
        return true;
    std::span<const unsigned char> font;
    for (const Resource& r : shipped)
        if (r.type == ProgramUserText().fontType)
            font = std::span(r.data, r.size);
    std::vector<std::string> report;
    const bool taken = LoadQuotations(quotesFile, font, storage, report);
    for (const std::string& line : report)
        std::fprintf(stderr, "%s\n", line.c_str());
    for (Resource& r : resources)
        if (r.type == ProgramUserText().textType) {
            r.data = reinterpret_cast<const unsigned char*>(storage.data());
            r.size = storage.size();
        }
    return taken;
}

} // namespace platform::host
