// host/BitmapFile.cpp -- loading a BMP file: read as far as the picture needs, then decoded.
#include "host/BitmapFile.h"

#include <algorithm>
#include <vector>

#include "host/Errors.h"
#include "host/Files.h"
#include "image/ImageErrors.h"

namespace Host {
namespace {

// File contents, read straight into a buffer that is not zeroed first.
using FileBytes = std::vector<std::uint8_t, Image::UninitializedAllocator<std::uint8_t>>;

// Reads the part of a file the picture needs: the headers first, which tell how much more there
// is to read; a file that is not a BMP is rejected once its first bytes are seen.
FileBytes ReadBitmapFile(const std::string& path) {
  InputFile file(path);
  if (!file.IsOpen()) throw BitmapOpenError(path);
  FileBytes bytes;
  std::uint64_t wanted = Image::kBmpPrefixBytes;
  for (;;) {
    const std::size_t used = bytes.size();
    const auto target = static_cast<std::size_t>(std::min(wanted, std::max<std::uint64_t>(file.Size(), used)));
    bytes.resize(target);
    long long got = file.Read(std::span(bytes).subspan(used));
    if (got < 0) throw StreamReadError();
    bytes.resize(used + static_cast<std::size_t>(got));
    if (bytes.size() < wanted) break;  // the file ends here
    std::uint64_t needed = Image::BytesNeeded(bytes);
    if (needed <= bytes.size() || bytes.size() >= Image::kMaxBmpFileBytes) break;
    wanted = std::min(needed, Image::kMaxBmpFileBytes);
  }
  return bytes;
}

}  // namespace

void LoadBitmapFile(Image::TBitmap& bitmap, const std::string& path, Image::KeptArea kept) {
  try {
    FileBytes bytes = ReadBitmapFile(path);
    Image::DecodedBitmap picture = Image::DecodeBmp(bytes, kept);
    bitmap.Adopt(picture.width, picture.height, std::move(picture.rows), picture.format);
  } catch (const Image::InvalidBitmap&) {
    throw InvalidBitmapError();
  } catch (const Image::TruncatedBitmap&) {
    throw StreamReadError();
  }
}

}  // namespace Host
