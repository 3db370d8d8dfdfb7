// The face a DC draws text with. Internal to platform/.
#pragma once

#include "platform/gdi/font_face.h"
#include "platform/gdi/objects.h"

namespace platform::gdi {

std::shared_ptr<const FontFace> FaceOf(const Dc& dc);

} // namespace platform::gdi
