// TrueType faces through FreeType: what a face's tables say, its metrics at a
// pixel size, and its glyphs rendered bi-level and hinted. Internal to platform/.
#pragma once

#include "platform/gdi/font_source.h"
#include "platform/win31.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

struct FT_FaceRec_;

namespace platform::gdi {

// One face of a font file, read once from its tables.
struct FaceInfo {
    FontSource source;
    int index = 0;
    std::string family;
    std::string style;
    int unitsPerEm = 2048;
    int winAscent = 0;
    int winDescent = 0;
    int avgCharWidth = 0;
    int maxAdvance = 0;
    int hheaAscender = 0;
    int hheaDescender = 0;
    int hheaLineGap = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool symbol = false; // a Windows symbol cmap: byte b is the glyph at 0xF000 + b
    bool fixedPitch = false;
    BYTE pitchFamily = FF_DONTCARE; // the family bits: FF_ROMAN, FF_SWISS, ...

    // The face's tables, or null when the font holds no usable TrueType face.
    static std::shared_ptr<const FaceInfo> Read(const FontSource& source, int index);

    // The em, in 64ths of a pixel, that a LOGFONT height asks for: a negative
    // height is the em itself, a positive one the cell height.
    int PixelsPerEm64(int logicalHeight) const;
    // GDI's metrics for this face at an em of ppem64 / 64 pixels.
    TEXTMETRIC Metrics(int ppem64) const;
    // The LOGFONT that Windows reports for this face when it enumerates it.
    LOGFONT EnumeratedLogFont() const;
};

struct Glyph {
    int advance = 0; // whole pixels
    int left = 0;    // from the pen to the bitmap's left edge
    int top = 0;     // from the baseline up to the bitmap's top row
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits; // one byte a pixel, 1 where the glyph is
    unsigned index = 0;        // glyph index in the font; 0 is the missing glyph
};

// A face at one size, with its rendered glyphs cached.
class FontFace {
public:
    static std::shared_ptr<const FontFace> At(std::shared_ptr<const FaceInfo> info, int ppem64);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const FaceInfo& Info() const { return *info_; }
    int PixelsPerEm64() const { return ppem_; }
    const TEXTMETRIC& Metrics() const { return metrics_; }
    // The glyph that the byte `code` selects.
    const Glyph& GlyphOf(uint8_t code) const;

private:
    FontFace(std::shared_ptr<const FaceInfo> info, int ppem, std::shared_ptr<const void> bytes, FT_FaceRec_* face);

    std::shared_ptr<const FaceInfo> info_;
    int ppem_;
    // What holds a font file's bytes while the face reads them.
    std::shared_ptr<const void> bytes_;
    TEXTMETRIC metrics_;
    FT_FaceRec_* face_;
    mutable std::array<std::unique_ptr<Glyph>, 256> glyphs_;
};

} // namespace platform::gdi
