/* FreeType's options as Debian builds them, less the features that need a
   module this build leaves out (the gzip and LZW streams, WOFF through
   zlib, OT-SVG glyphs). None of them changes how a TrueType glyph is
   hinted or rendered. */
#include <freetype/config/ftoption.h>

#undef FT_CONFIG_OPTION_USE_LZW
#undef FT_CONFIG_OPTION_USE_ZLIB
#undef FT_CONFIG_OPTION_SVG
