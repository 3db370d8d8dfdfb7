/*
 * Answers questions about fonts: which bytes the program's own font draws, the height a family
 * reports when enumerated, and how wide a text runs. The own font is read once, at construction,
 * and is matched by name before the font table is asked. Widths are sums of whole-pixel advances,
 * and come to 0 when no face can be had.
 */
#include "platform/font_probe.h"

#include "platform/gdi/font_face.h"
#include "platform/gdi/font_table.h"

#include <cstring>
#include <vector>

namespace platform {

// The program's own font, read from a copy of its bytes: no file is made
// for it.
struct FontProbe::Own {
    std::shared_ptr<const gdi::FaceInfo> info;
};

FontProbe::FontProbe(std::span<const unsigned char> ownFont) : own_(std::make_unique<Own>())
{
    // The source's span points into this copy, so the shared pointer goes along as its keep; the
    // caller's bytes may go once the constructor returns.
    auto bytes = std::make_shared<const std::vector<unsigned char>>(ownFont.begin(), ownFont.end());
    own_->info = gdi::FaceInfo::Read(gdi::FontSource{"", *bytes, bytes}, 0);
}

FontProbe::~FontProbe() = default;

std::bitset<256> FontProbe::OwnGlyphs() const
{
    std::bitset<256> glyphs;
    // Index 0 is the missing glyph, so its bit stays clear; an unreadable font leaves all 256
    // clear.
    if (own_->info)
        if (const auto face = gdi::FontFace::At(own_->info, own_->info->PixelsPerEm64(-36)))
            for (int b = 0; b < 256; ++b)
                glyphs[size_t(b)] = face->GlyphOf(uint8_t(b)).index != 0;
    return glyphs;
}

namespace {

// Matches letter case exactly and never substitutes, unlike MapFont.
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
        // lf is zeroed and its last byte is left alone, so a name cut short still ends in a null.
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
