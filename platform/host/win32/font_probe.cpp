// The font probe (platform/font_probe.h) on Windows' own GDI, for a Windows
// build that checks quotation files without the platform's rasterizer: the
// program's own font is added from memory for this process alone, and text is
// measured in the faces GDI gives for each name and height. Bytes select
// glyphs as the platform's GDI selects them (a symbol font's codes at 0xF000).
#include "platform/font_probe.h"

#include "platform/codepage.h"

#include <windows.h>

namespace platform {
namespace {

// A TrueType font's family name: name 1 of its name table, the Windows
// record (UTF-16) first, else the Macintosh one.
std::wstring FamilyOf(std::span<const unsigned char> font)
{
    const auto u16 = [&](size_t at) { return at + 2 <= font.size() ? unsigned(font[at] << 8 | font[at + 1]) : 0u; };
    const auto u32 = [&](size_t at) { return size_t(u16(at)) << 16 | u16(at + 2); };
    for (unsigned i = 0; i < u16(4); ++i) {
        const size_t record = 12 + 16 * size_t(i);
        if (record + 16 > font.size() || std::string_view(reinterpret_cast<const char*>(&font[record]), 4) != "name")
            continue;
        const size_t table = u32(record + 8), strings = table + u16(table + 4);
        std::wstring mac;
        for (unsigned k = 0; k < u16(table + 2); ++k) {
            const size_t entry = table + 6 + 12 * size_t(k);
            const unsigned platformId = u16(entry), nameId = u16(entry + 6), length = u16(entry + 8);
            const size_t at = strings + u16(entry + 10);
            if (nameId != 1 || at + length > font.size())
                continue;
            std::wstring name;
            if (platformId == 3) {
                for (unsigned j = 0; j + 1 < length; j += 2)
                    name += wchar_t(u16(at + j));
                return name;
            }
            if (platformId == 1 && mac.empty())
                for (unsigned j = 0; j < length; ++j)
                    mac += wchar_t(font[at + j]);
        }
        return mac;
    }
    return L"";
}

// A font of a name and height selected into the probe's DC while it lives.
class Selected {
public:
    Selected(HDC dc, const std::wstring& face, int height, BYTE charSet) : dc_(dc)
    {
        LOGFONTW lf{};
        lf.lfHeight = height;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = charSet;
        lf.lfQuality = NONANTIALIASED_QUALITY;
        face.copy(lf.lfFaceName, LF_FACESIZE - 1);
        font_ = CreateFontIndirectW(&lf);
        old_ = SelectObject(dc_, font_);
    }
    ~Selected()
    {
        SelectObject(dc_, old_);
        DeleteObject(font_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

    // Whether GDI gave the family of exactly this name.
    bool IsExactly(const std::wstring& family) const
    {
        wchar_t face[LF_FACESIZE] = L"";
        GetTextFaceW(dc_, LF_FACESIZE, face);
        return family == face;
    }
    // The character that byte `b` selects in this font.
    wchar_t CharacterOf(unsigned char b) const
    {
        return GetTextCharset(dc_) == SYMBOL_CHARSET ? wchar_t(0xF000 + b) : wchar_t(Cp1252ToUnicode(b));
    }

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ old_;
};

// A face name of a quotation file (Windows-1252) as GDI takes it.
std::wstring Widen(const std::string& s)
{
    std::wstring wide;
    for (const char c : s)
        wide += wchar_t(Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return wide;
}

} // namespace

struct FontProbe::Own {
    HDC dc = nullptr;
    HANDLE added = nullptr;
    std::wstring family;
};

FontProbe::FontProbe(std::span<const unsigned char> ownFont) : own_(std::make_unique<Own>())
{
    own_->dc = CreateCompatibleDC(nullptr);
    DWORD faces = 0;
    if (!ownFont.empty())
        own_->added =
            AddFontMemResourceEx(const_cast<unsigned char*>(ownFont.data()), DWORD(ownFont.size()), nullptr, &faces);
    if (own_->added)
        own_->family = FamilyOf(ownFont);
}

FontProbe::~FontProbe()
{
    if (own_->added)
        RemoveFontMemResourceEx(own_->added);
    DeleteDC(own_->dc);
}

std::bitset<256> FontProbe::OwnGlyphs() const
{
    std::bitset<256> glyphs;
    if (own_->family.empty())
        return glyphs;
    const Selected font(own_->dc, own_->family, -36, DEFAULT_CHARSET);
    if (!font.IsExactly(own_->family))
        return glyphs;
    for (unsigned b = 0; b < 256; ++b) {
        const wchar_t c = font.CharacterOf(static_cast<unsigned char>(b));
        WORD index = 0;
        if (GetGlyphIndicesW(own_->dc, &c, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == 1)
            glyphs[b] = index != 0 && index != 0xFFFF;
    }
    return glyphs;
}

std::optional<int> FontProbe::EnumeratedHeight(const std::string& family) const
{
    // Font enumeration gives a TrueType family at an em of 32 pixels, its
    // cell height as the height.
    const Selected font(own_->dc, Widen(family), -32, DEFAULT_CHARSET);
    TEXTMETRICW metrics;
    if (!font.IsExactly(Widen(family)) || !GetTextMetricsW(own_->dc, &metrics))
        return std::nullopt;
    return int(metrics.tmHeight);
}

int FontProbe::Width(const std::string& face, int height, std::string_view text) const
{
    const bool own = !own_->family.empty() && Widen(face) == own_->family;
    const Selected font(own_->dc, Widen(face), height, own ? DEFAULT_CHARSET : ANSI_CHARSET);
    std::wstring characters;
    for (const char c : text)
        characters += font.CharacterOf(static_cast<unsigned char>(c));
    SIZE size{};
    GetTextExtentPoint32W(own_->dc, characters.c_str(), int(characters.size()), &size);
    return int(size.cx);
}

} // namespace platform
