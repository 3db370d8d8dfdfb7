#include "platform/host/quotes_file.h"

#include "platform/gdi/font_table.h"
#include "platform/host/quotes_check.h"
#include "resources/resources.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/mman.h>
#include <unistd.h>

namespace platform::host {
namespace {

using gdi::FaceInfo;
using gdi::FontFace;

// The desktop the lines are laid out on, and the character heights the saver
// draws each kind of line with.
constexpr int kDesktopWidth = 640;
constexpr int kEnglishHeight = 36, kSourceHeight = 16, kFallbackHebrewHeight = 24;

// The Hebrew font, read from memory: a file that is no file, gone with the
// descriptor.
class MemoryFont {
public:
    explicit MemoryFont(std::span<const unsigned char> bytes) : fd_(memfd_create("dvhebrew", MFD_CLOEXEC))
    {
        if (fd_ < 0 || write(fd_, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
            return;
        info_ = FaceInfo::Read("/proc/self/fd/" + std::to_string(fd_), 0);
    }
    ~MemoryFont()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    MemoryFont(const MemoryFont&) = delete;
    MemoryFont& operator=(const MemoryFont&) = delete;
    const std::shared_ptr<const FaceInfo>& Info() const { return info_; }

private:
    int fd_;
    std::shared_ptr<const FaceInfo> info_;
};

std::shared_ptr<const FontFace> Mapped(const char* face, int height)
{
    LOGFONT lf{};
    lf.lfHeight = -height;
    lf.lfCharSet = ANSI_CHARSET;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    std::shared_ptr<const FaceInfo> info = gdi::MapFont(lf);
    return info ? FontFace::At(info, info->PixelsPerEm64(lf.lfHeight)) : nullptr;
}

// The face a line is drawn with, as the saver picks it: English and source
// lines by name at their heights; Hebrew lines in the family of exactly that
// name at the size its enumeration gives, else in Arial.
std::shared_ptr<const FontFace> FaceFor(const QuotationText& t, const MemoryFont& hebrew)
{
    if (t.kind == TextKind::English)
        return Mapped(t.face.c_str(), kEnglishHeight);
    if (t.kind == TextKind::Source)
        return Mapped(t.face.c_str(), kSourceHeight);
    std::shared_ptr<const FaceInfo> info;
    if (hebrew.Info() && t.face == hebrew.Info()->family) {
        info = hebrew.Info();
    } else {
        for (const gdi::Family& family : gdi::Families())
            if (family.name == t.face)
                if (const gdi::FaceEntry* entry = gdi::ClosestFace(family, FW_NORMAL, false); entry && entry->Info())
                    info = entry->info;
    }
    if (!info)
        return Mapped("arial", kFallbackHebrewHeight);
    return FontFace::At(info, info->PixelsPerEm64(info->EnumeratedLogFont().lfHeight));
}

std::string KindName(TextKind kind)
{
    return kind == TextKind::English ? "English" : kind == TextKind::Hebrew ? "Hebrew" : "source";
}

} // namespace

bool LoadQuotations(const std::string& path, std::span<const unsigned char> hebrewFont, std::string& bytes,
                    std::vector<std::string>& report)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report.push_back("dovrelin: cannot read the quotation file " + path + ": " + std::strerror(errno));
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        report.push_back("dovrelin: cannot read the quotation file " + path);
        return false;
    }
    const MemoryFont hebrew(hebrewFont);
    std::bitset<256> glyphs;
    if (hebrew.Info())
        if (const auto face = FontFace::At(hebrew.Info(), hebrew.Info()->PixelsPerEm64(-kEnglishHeight)))
            for (int b = 0; b < 256; ++b)
                glyphs[size_t(b)] = face->GlyphOf(uint8_t(b)).index != 0;

    QuotationCheck check = CheckQuotations(bytes, glyphs);
    if (!check.Refused())
        for (const QuotationText& t : check.texts) {
            const auto face = FaceFor(t, hebrew);
            int width = 0;
            for (const char c : t.text)
                width += face ? face->GlyphOf(static_cast<unsigned char>(c)).advance : 0;
            if (width > kDesktopWidth)
                check.problems.push_back({t.line, true,
                                          "the " + KindName(t.kind) + " line is " + std::to_string(width) +
                                              " pixels wide in its font; the desktop is " +
                                              std::to_string(kDesktopWidth)});
        }
    std::stable_sort(check.problems.begin(), check.problems.end(),
                     [](const QuotationProblem& a, const QuotationProblem& b) { return a.line < b.line; });
    for (const QuotationProblem& p : check.problems)
        report.push_back(path + (p.line ? ":" + std::to_string(p.line) : "") + ": " + (p.warning ? "warning: " : "") +
                         p.what);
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
        if (r.type == RT_HEBREW_FONT)
            font = std::span(r.data, r.size);
    std::vector<std::string> report;
    const bool taken = LoadQuotations(quotesFile, font, storage, report);
    for (const std::string& line : report)
        std::fprintf(stderr, "%s\n", line.c_str());
    for (Resource& r : resources)
        if (r.type == RT_QUOTATIONS) {
            r.data = reinterpret_cast<const unsigned char*>(storage.data());
            r.size = storage.size();
        }
    return taken;
}

} // namespace platform::host
