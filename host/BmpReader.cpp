// host/BmpReader.cpp -- the BMP reader.
#include "host/Bitmap.h"
#include "host/Errors.h"

namespace Host {

void LoadBitmapFile(TBitmap&, const std::string&) { throw InvalidBitmapError(); }

}  // namespace Host
