#include "platform/font_probe.h"

#include "platform/gdi/font_face.h"
#include "platform/gdi/font_table.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

// The program's own font, read from memory: a file that is no file, gone
// with its descriptor.
struct FontProbe::Own {
    int fd = -1;
    std::shared_ptr<const gdi::FaceInfo> info;
};

FontProbe::FontProbe(std::span<const unsigned char> ownFont) : own_(std::make_unique<Own>())
{
    own_->fd = memfd_create("dovrelin-font", MFD_CLOEXEC);
    if (own_->fd < 0 || write(own_->fd, ownFont.data(), ownFont.size()) != ssize_t(ownFont.size()))
        return;
    own_->info = gdi::FaceInfo::Read("/proc/self/fd/" + std::to_string(own_->fd), 0);
}

FontProbe::~FontProbe()
{
    if (own_->fd >= 0)
        close(own_->fd);
}

std::bitset<256> FontProbe::OwnGlyphs() const
{
    std::bitset<256> glyphs;
    if (own_->info)
        if (const auto face = gdi::FontFace::At(own_->info, own_->info->PixelsPerEm64(-36)))
            for (int b = 0; b < 256; ++b)
                glyphs[size_t(b)] = face->GlyphOf(uint8_t(b)).index != 0;
    return glyphs;
}

namespace {

std::shared_ptr<const gdi::FaceInfo> Exactly(const std::string& family, const std::shared_ptr<const gdi::FaceInfo>& own)
{
    if (own && family == own->family)
        return own;
    for (const gdi::Family& f : gdi::Families())
        if (f.name == family)
            if (const gdi::FaceEntry* entry = gdi::ClosestFace(f, FW_NORMAL, false); entry && entry->Info())
                return entry->info;
    return nullptr;
}

} // namespace

std::optional<int> FontProbe::EnumeratedHeight(const std::string& family) const
{
    const auto info = Exactly(family, own_->info);
    if (!info)
        return std::nullopt;
    return info->EnumeratedLogFont().lfHeight;
}

int FontProbe::Width(const std::string& face, int height, std::string_view text) const
{
    std::shared_ptr<const gdi::FaceInfo> info = own_->info && face == own_->info->family ? own_->info : nullptr;
    if (!info) {
        LOGFONT lf{};
        lf.lfHeight = height;
        lf.lfCharSet = ANSI_CHARSET;
        std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        info = gdi::MapFont(lf);
    }
    const auto at = info ? gdi::FontFace::At(info, info->PixelsPerEm64(height)) : nullptr;
    int width = 0;
    for (const char c : text)
        width += at ? at->GlyphOf(static_cast<unsigned char>(c)).advance : 0;
    return width;
}

} // namespace platform
