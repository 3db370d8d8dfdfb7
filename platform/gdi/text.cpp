#include "platform/gdi/font.h"
#include "platform/gdi/surface.h"
#include "platform/rect.h"

#include <algorithm>

using namespace platform::gdi;
using platform::Intersect;
using platform::IsEmpty;
using platform::RectAt;

// Text at its cell's top-left corner. In opaque mode each character's cell,
// its advance by the font's height, is filled with the background colour;
// the glyph's pixels take the text colour, and whatever of the glyph falls
// outside its cell is cut.
BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count)
{
    const Dc* dc = FindDc(hdc);
    if (!dc || (!text && count > 0))
        return FALSE;
    std::shared_ptr<const FontFace> face = FaceOf(*dc);
    const Surface s = SurfaceOf(*dc);
    if (!face || !s)
        return FALSE;
    const TEXTMETRIC& tm = face->Metrics();
    const uint8_t fg = SolidValue(*dc, s, dc->textColor);
    const uint8_t bg = SolidValue(*dc, s, dc->bkColor);
    int pen = x;
    for (int i = 0; i < count; ++i) {
        const Glyph& g = face->GlyphOf(static_cast<uint8_t>(text[i]));
        const RECT cell = Intersect(RectAt(pen, y, g.advance, tm.tmHeight), s.Bounds());
        if (!IsEmpty(cell)) // text is drawn on its background, opaque
            for (int row = cell.top; row < cell.bottom; ++row)
                std::fill(s.Row(row) + cell.left, s.Row(row) + cell.right, bg);
        const int gx = pen + g.left, gy = y + tm.tmAscent - g.top;
        for (int j = 0; j < g.height; ++j) {
            const int row = gy + j;
            if (row < cell.top || row >= cell.bottom)
                continue;
            uint8_t* out = s.Row(row);
            const uint8_t* bits = g.bits.data() + ptrdiff_t(j) * g.width;
            for (int k = 0; k < g.width; ++k) {
                const int col = gx + k;
                if (bits[k] && col >= cell.left && col < cell.right)
                    out[col] = fg;
            }
        }
        pen += g.advance;
    }
    s.Wrote(Intersect(RECT{x, y, pen, y + tm.tmHeight}, s.Bounds()));
    return TRUE;
}
