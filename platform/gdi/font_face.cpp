/*
 * Reads TrueType faces with FreeType and turns them into Windows-style metrics and one-bit glyphs.
 * FaceInfo::Read takes the tables out of a font once, in design units, and the size and metric
 * calculations work from those numbers alone. FontFace::At then opens the face at one size, caches
 * it for the process and draws glyphs as they are first asked for. Sizes travel as ppem64, the em
 * in 64ths of a pixel. The caches and lazily filled glyphs have no lock, so callers must not use
 * them from several threads at once.
 */
#include "platform/gdi/font_face.h"

#include "platform/codepage.h"
#include "platform/kernel/files.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <map>

namespace platform::gdi {
namespace {

FT_Library Library()
{
    static FT_Library library = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return library;
}

// n / d for d > 0, rounded half away from zero.
long long Round(long long n, long long d)
{
    // Works on the magnitude and puts the sign back: -5 / 2 gives (10 + 2) / 4 = 3, so -3.
    const long long q = (2 * (n < 0 ? -n : n) + d) / (2 * d);
    return n < 0 ? -q : q;
}

// Design units to whole pixels at an em of ppem64 / 64 pixels.
int Scale(int v, int ppem64, int unitsPerEm) { return int(Round((long long)v * ppem64, 64LL * unitsPerEm)); }

BYTE FamilyOf(const TT_OS2* os2)
{
    if (!os2)
        return FF_DONTCARE;
    // The PANOSE digits come before the family class, so a monospaced face is FF_MODERN even when
    // its class says sans serif.
    if (os2->panose[0] == 2 && os2->panose[3] == 9)
        return FF_MODERN; // monospaced text face
    if (os2->panose[0] == 3)
        return FF_SCRIPT;
    if (os2->panose[0] == 4 || os2->panose[0] == 5)
        return FF_DECORATIVE;
    // The class is in the high byte and the subclass in the low one: 0x0805 gives 8, FF_SWISS.
    switch (os2->sFamilyClass >> 8) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7: return FF_ROMAN;
    case 8: return FF_SWISS;
    case 10: return FF_SCRIPT;
    case 9:
    case 12: return FF_DECORATIVE;
    default: return FF_DONTCARE;
    }
}

FT_Face OpenFace(const FontSource& source, int index)
{
    FT_Face face = nullptr;
    // FreeType does not copy a font given in memory, so the bytes must stay in place until
    // FT_Done_Face.
    const FT_Error error = source.InMemory() ? FT_New_Memory_Face(Library(), source.memory.data(),
                                                                  FT_Long(source.memory.size()), index, &face)
                                             : FT_New_Face(Library(), source.path.c_str(), index, &face);
    return error == 0 ? face : nullptr;
}

// A font file's bytes, read once for every size of its face (kept, as the
// sizes are, with the face's tables). The file is not kept open, so that the
// program may remove it while the face is in use.
FontSource Loaded(const std::shared_ptr<const FaceInfo>& info)
{
    // The shared pointer in the key keeps the tables alive, so their address cannot come to stand
    // for another face.
    static std::map<std::shared_ptr<const FaceInfo>, FontSource> loaded;
    FontSource& source = loaded[info];
    if (!source.keep) {
        auto bytes =
            std::make_shared<const std::vector<unsigned char>>(platform::kernel::ReadWholeFile(info->source.path));
        // The source views the vector's bytes, and its `keep` owns them. A set `keep` also marks
        // the file as read.
        source = FontSource{"", *bytes, bytes};
    }
    return source;
}

} // namespace

std::shared_ptr<const FaceInfo> FaceInfo::Read(const FontSource& source, int index)
{
    FT_Face face = OpenFace(source, index);
    if (!face)
        return nullptr;
    auto info = std::make_shared<FaceInfo>();
    // Both table pointers belong to the open face, so their values are copied out before it is
    // closed.
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const bool trueType = FT_IS_SFNT(face) && FT_IS_SCALABLE(face) && hhea && face->units_per_EM > 0;
    if (!trueType) {
        FT_Done_Face(face);
        return nullptr;
    }
    info->source = source;
    info->index = index;
    info->family = face->family_name ? face->family_name : "";
    info->style = face->style_name ? face->style_name : "";
    info->unitsPerEm = face->units_per_EM;
    info->hheaAscender = hhea->Ascender;
    info->hheaDescender = hhea->Descender;
    info->hheaLineGap = hhea->Line_Gap;
    info->maxAdvance = hhea->advance_Width_Max;
    // FreeType marks a missing OS/2 table with version 0xFFFF; the hhea table and the style flags
    // then stand in.
    if (os2 && os2->version != 0xFFFF) {
        info->winAscent = os2->usWinAscent;
        info->winDescent = os2->usWinDescent;
        info->avgCharWidth = os2->xAvgCharWidth;
        info->weight = os2->usWeightClass;
        info->italic = (os2->fsSelection & 1) != 0;
    } else {
        info->winAscent = hhea->Ascender;
        // hhea counts depth below the baseline as negative, the Windows descent as positive.
        info->winDescent = -hhea->Descender;
        info->avgCharWidth = hhea->advance_Width_Max / 2;
        info->weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? FW_BOLD : FW_NORMAL;
        info->italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    }
    info->fixedPitch = FT_IS_FIXED_WIDTH(face);
    info->pitchFamily = FamilyOf(os2);
    // Platform 3 with encoding 0 is the Microsoft symbol character map, whose codes GlyphOf looks
    // up differently.
    for (int i = 0; i < face->num_charmaps; ++i)
        if (face->charmaps[i]->platform_id == 3 && face->charmaps[i]->encoding_id == 0)
            info->symbol = true;
    FT_Done_Face(face);
    return info;
}

int FaceInfo::PixelsPerEm64(int logicalHeight) const
{
    // The default is a 16-pixel cell. A cell height gives a fractional em,
    // which FreeType scales and hints as it is.
    const int cell = logicalHeight == 0 ? 16 : logicalHeight;
    // A cell of 16 at 2048 units an em, with ascent and descent adding up to 2560, gives 1024 *
    // 2048 / 2560 = 819, an em of about 12.8 pixels. A height of -12 is the em itself, 768. The
    // max keeps a face with zero heights from dividing by zero.
    const long long ppem64 =
        cell < 0 ? -64LL * cell : Round(64LL * cell * unitsPerEm, std::max(1, winAscent + winDescent));
    // Keeps the em between 1 and 2048 pixels.
    return int(std::clamp(ppem64, 64LL, 64LL * 2048));
}

TEXTMETRIC FaceInfo::Metrics(int ppem64) const
{
    TEXTMETRIC tm{};
    tm.tmAscent = Scale(winAscent, ppem64, unitsPerEm);
    tm.tmDescent = Scale(winDescent, ppem64, unitsPerEm);
    // The sum of the two rounded parts, so that ascent and descent always fill the cell exactly.
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = Scale(winAscent + winDescent - unitsPerEm, ppem64, unitsPerEm);
    const int hheaHeight = hheaAscender - hheaDescender;
    // The line gap counts only as far as the Windows cell has not used it up: a gap of 100, with a
    // cell of 2400 over an hhea height of 2350, leaves 50 units.
    tm.tmExternalLeading = std::max(0, Scale(hheaLineGap - (winAscent + winDescent - hheaHeight), ppem64, unitsPerEm));
    tm.tmAveCharWidth = Scale(avgCharWidth, ppem64, unitsPerEm);
    tm.tmMaxCharWidth = Scale(maxAdvance, ppem64, unitsPerEm);
    tm.tmWeight = weight;
    tm.tmItalic = italic ? 1 : 0;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = symbol ? 0x20 : 0x1F;
    tm.tmBreakChar = 0x20;
    // Despite its name, TMPF_FIXED_PITCH is set for fonts of variable pitch.
    tm.tmPitchAndFamily = BYTE(pitchFamily | TMPF_TRUETYPE | TMPF_VECTOR | (fixedPitch ? 0 : TMPF_FIXED_PITCH));
    tm.tmCharSet = symbol ? SYMBOL_CHARSET : ANSI_CHARSET;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    return tm;
}

LOGFONT FaceInfo::EnumeratedLogFont() const
{
    // Windows reports a TrueType family at an em of 32 pixels, as its cell height.
    LOGFONT lf{};
    // With 2560 units of height at 2048 an em this is 40, which PixelsPerEm64 turns back into an
    // em of 32 pixels.
    lf.lfHeight = Scale(winAscent + winDescent, 32 * 64, unitsPerEm);
    lf.lfWidth = Scale(avgCharWidth, 32 * 64, unitsPerEm);
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = symbol ? SYMBOL_CHARSET : ANSI_CHARSET;
    lf.lfOutPrecision = OUT_STROKE_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = DRAFT_QUALITY;
    lf.lfPitchAndFamily = BYTE(pitchFamily | (fixedPitch ? FIXED_PITCH : VARIABLE_PITCH));
    std::strncpy(lf.lfFaceName, family.c_str(), LF_FACESIZE - 1);
    return lf;
}

std::shared_ptr<const FontFace> FontFace::At(std::shared_ptr<const FaceInfo> info, int ppem64)
{
    // Sizes stay loaded for the life of the process: the program uses a few.
    // Keyed by the face's tables, which each entry keeps alive: a file added
    // again later is read again.
    static std::map<std::pair<const FaceInfo*, int>, std::shared_ptr<const FontFace>> cache;
    // The key is taken before `info` is moved into the new face. A failed opening is not cached
    // and is tried again next time.
    const auto key = std::make_pair(info.get(), ppem64);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    const FontSource source = info->source.InMemory() ? info->source : Loaded(info);
    FT_Face face = OpenFace(source, info->index);
    if (!face)
        return nullptr;
    FT_Set_Char_Size(face, ppem64, ppem64, 72, 72); // points at 72 dpi are pixels
    if (info->symbol)
        FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
    else
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    std::shared_ptr<const FontFace> sized(new FontFace(std::move(info), ppem64, source.keep, face));
    cache.emplace(key, sized);
    return sized;
}

FontFace::FontFace(std::shared_ptr<const FaceInfo> info, int ppem64, std::shared_ptr<const void> bytes,
                   FT_FaceRec_* face)
    : info_(std::move(info)), ppem_(ppem64), bytes_(std::move(bytes)), metrics_(info_->Metrics(ppem64)), face_(face)
{
}

// The face closes before the members go, so the font bytes it reads are still there.
FontFace::~FontFace() { FT_Done_Face(face_); }

const Glyph& FontFace::GlyphOf(uint8_t code) const
{
    // The reference handed out stays good as long as this face, since a filled slot is never
    // replaced. A glyph that fails to load is kept too, empty, and not tried again.
    std::unique_ptr<Glyph>& slot = glyphs_[code];
    if (slot)
        return *slot;
    slot = std::make_unique<Glyph>();
    Glyph& g = *slot;
    // Symbol fonts keep their characters from U+F000 up, so code 0x41 is looked up as 0xF041.
    g.index = FT_Get_Char_Index(face_, info_->symbol ? 0xF000u + code : platform::Cp1252ToUnicode(code));
    // Bi-level and hinted, as the era's rasteriser drew TrueType.
    if (FT_Load_Glyph(face_, g.index, FT_LOAD_TARGET_MONO) != 0)
        return g;
    // The advance is in 64ths of a pixel and is rounded to the nearest whole one: 500 becomes 532
    // >> 6 = 8.
    g.advance = int((face_->glyph->advance.x + 32) >> 6);
    if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_MONO) != 0)
        return g;
    const FT_Bitmap& bm = face_->glyph->bitmap;
    g.left = face_->glyph->bitmap_left;
    g.top = face_->glyph->bitmap_top;
    g.width = int(bm.width);
    g.height = int(bm.rows);
    g.bits.resize(size_t(g.width) * size_t(g.height));
    for (int y = 0; y < g.height; ++y) {
        // Rows are `pitch` bytes apart, which may be more than the width needs. The leftmost pixel
        // is the high bit, so x = 10 is bit 5 of byte 1; each becomes a byte of 0 or 1.
        const unsigned char* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
        for (int x = 0; x < g.width; ++x)
            g.bits[size_t(y * g.width + x)] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    return g;
}

} // namespace platform::gdi
