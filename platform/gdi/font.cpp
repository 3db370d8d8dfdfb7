/*
 * Maps a LOGFONT to a face, and answers metric, width and enumeration calls from such faces.
 * CreateFontIndirect stores the request and its sized face together in the shared font table, so
 * drawing and measuring need no second mapping. The DC calls go from handle to Dc to FaceOf, which
 * also covers a selected font without a face. Enumeration reads the family table instead and
 * ignores its DC.
 */
#include "platform/gdi/font.h"

#include "platform/gdi/font_table.h"
#include "platform/testing.h"

#include <cstring>

namespace platform::gdi {

std::shared_ptr<const FontFace> FaceOf(const Dc& dc)
{
    // Relies on the DC having a font object selected, if only the stock one, whose face is null
    // because its constructor sets just the LOGFONT.
    if (const Font* font = dc.font.object; font->face)
        return font->face;
    // A DC without a font of the program's draws with the default face.
    static const std::shared_ptr<const FontFace> standard = [] {
        // Runs once, on the first call that gets here, and a null result is kept too, so a failed
        // mapping is not tried again.
        LOGFONT lf{};
        std::shared_ptr<const FaceInfo> info = MapFont(lf);
        return info ? FontFace::At(info, info->PixelsPerEm64(16)) : nullptr;
    }();
    return standard;
}

} // namespace platform::gdi

using namespace platform::gdi;

HFONT CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf)
        return nullptr;
    std::shared_ptr<const FaceInfo> info = MapFont(*lf);
    if (!info)
        return nullptr;
    std::shared_ptr<const FontFace> face = FontFace::At(info, info->PixelsPerEm64(lf->lfHeight));
    if (!face)
        return nullptr;
    // The slot is taken after the mapping steps, so their failure leaves no half-made font in the
    // table.
    auto [h, font] = State().fonts.Allocate();
    if (!font)
        return nullptr;
    font->logFont = *lf;
    font->face = std::move(face);
    font->selections = 0;
    return ToHandle<HFONT>(h);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                 BYTE strikeOut, BYTE charSet, BYTE outputPrecision, BYTE clipPrecision, BYTE quality,
                 BYTE pitchAndFamily, LPCSTR face)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outputPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    // The LOGFONT starts zeroed and at most LF_FACESIZE - 1 characters are copied, so a longer
    // name is cut but still terminated.
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm)
{
    const Dc* dc = FindDc(hdc);
    if (!dc || !tm)
        return FALSE;
    std::shared_ptr<const FontFace> face = FaceOf(*dc);
    if (!face)
        return FALSE;
    *tm = face->Metrics();
    return TRUE;
}

BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int* widths)
{
    const Dc* dc = FindDc(hdc);
    // The limit of 255 keeps the uint8_t cast below lossless. The caller's array needs last -
    // first + 1 entries: codes 65 to 67 fill widths[0] to widths[2].
    if (!dc || !widths || first > last || last > 255)
        return FALSE;
    std::shared_ptr<const FontFace> face = FaceOf(*dc);
    if (!face)
        return FALSE;
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = face->GlyphOf(uint8_t(c)).advance;
    return TRUE;
}

int EnumFontFamilies(HDC, LPCSTR family, FONTENUMPROC proc, LPARAM lParam)
{
    if (!proc)
        return 0;
    // Without a family name, one face of every family (its regular one);
    // with one, every face of that family. The callback may add or remove
    // fonts, so the faces are gathered first.
    struct Found {
        // Shared ownership keeps the face readable even if the callback removes its font.
        std::shared_ptr<const FaceInfo> info;
        std::string family; // as the table lists it
        std::string style;
    };
    std::vector<Found> faces;
    for (const Family& f : Families()) {
        if (family && f.name != family)
            continue;
        if (family) {
            // Info() must come before the copy of `info`, which stays null until the face is first
            // read; unreadable faces are left out.
            for (const FaceEntry& face : f.faces)
                if (face.Info())
                    faces.push_back({face.info, f.name, face.style});
        } else if (const FaceEntry* face = ClosestFace(f, FW_NORMAL, false); face && face->Info()) {
            faces.push_back({face->info, f.name, face->style});
        }
    }
    int result = 0;
    for (const auto& [info, name, style] : faces) {
        ENUMLOGFONT elf{};
        elf.elfLogFont = info->EnumeratedLogFont();
        // The strncpy below stops one byte short of the field, so this clearing is what ends the
        // longest names.
        std::memset(elf.elfLogFont.lfFaceName, 0, LF_FACESIZE);
        std::strncpy(elf.elfLogFont.lfFaceName, name.c_str(), LF_FACESIZE - 1);
        std::strncpy(elf.elfFullName, elf.elfLogFont.lfFaceName, sizeof elf.elfFullName - 1);
        std::strncpy(elf.elfStyle, style.c_str(), sizeof elf.elfStyle - 1);
        // The metrics of the font that CreateFontIndirect makes of this LOGFONT.
        NEWTEXTMETRIC ntm{};
        ntm.tm = info->Metrics(info->PixelsPerEm64(elf.elfLogFont.lfHeight));
        // These three are in the font's design units and do not vary with the height, unlike the
        // pixel values in tm.
        ntm.ntmSizeEM = UINT(info->unitsPerEm);
        ntm.ntmCellHeight = UINT(info->winAscent + info->winDescent);
        ntm.ntmAvgWidth = UINT(info->avgCharWidth);
        result = proc(&elf.elfLogFont, &ntm.tm, TRUETYPE_FONTTYPE, lParam);
        if (result == 0)
            break;
    }
    return result;
}

namespace platform {

// An unknown handle, a font with no face of its own and a missing glyph all give 0.
unsigned GlyphIndex(HFONT font, uint8_t code)
{
    const Font* f = State().fonts.Find(FromHandle(font));
    return f && f->face ? f->face->GlyphOf(code).index : 0;
}

} // namespace platform
