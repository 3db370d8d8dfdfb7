// A saver room reaching into a platform internal, which the include check
// must refuse.
#include "platform/gdi/objects.h"
#include "platform/win31.h"
#include <ft2build.h>
