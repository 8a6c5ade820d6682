/* host/web/freetype/vestrel_ftoption.h -- FreeType's options for the web build: Debian's, without the
   compressed and SVG font formats, whose modules the web build leaves out. */
#include <freetype/config/ftoption.h>
#undef FT_CONFIG_OPTION_USE_ZLIB
#undef FT_CONFIG_OPTION_SVG
