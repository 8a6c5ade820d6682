// host/BitmapFile.h -- loading a BMP file named by a program path into a bitmap.
#pragma once

#include <string>

#include "image/Bitmap.h"
#include "image/BmpReader.h"

namespace Host {

// Replaces the picture with that of a BMP file at the program path (cp932, "dat\" style), or with
// the kept area of it, reading the file only as far as the picture needs. Raises BitmapOpenError,
// InvalidBitmapError or StreamReadError; on error the bitmap is unchanged.
void LoadBitmapFile(Image::TBitmap& bitmap, const std::string& path, Image::KeptArea kept = {});

}  // namespace Host
