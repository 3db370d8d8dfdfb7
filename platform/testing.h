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
