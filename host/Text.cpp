// host/Text.cpp -- text drawing with FreeType and fontconfig.
#include "host/Bitmap.h"

namespace Host {

void PutText(TBitmap&, int, int, const std::string&) {}
int TextWidth(const TFont&, const std::string&) { return 0; }
int TextHeight(const TFont&) { return 19; }

}  // namespace Host
