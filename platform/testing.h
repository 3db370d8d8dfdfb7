// What tests and benchmarks may ask the platform beyond the Windows calls.
#pragma once

#include <cstddef>

namespace platform {

enum class GdiKind { Dc, Bitmap, Palette, Font, Brush };

// Live GDI objects of one kind that the program created and has not deleted
// (stock objects are not counted).
std::size_t LiveGdiObjects(GdiKind kind);
std::size_t LiveGdiObjects();

} // namespace platform

#include "platform/win31.h"

#include <cstdint>

namespace platform {

// The index, in the font file, of the glyph that a byte selects in a font;
// 0 is the font's missing-glyph box.
unsigned GlyphIndex(HFONT font, uint8_t code);

// A window over the whole display that handles no messages, for code that
// draws on a window before the program's own window exists.
HWND CreateTestWindow(HINSTANCE instance);
void DestroyTestWindow(HWND hwnd);

} // namespace platform
