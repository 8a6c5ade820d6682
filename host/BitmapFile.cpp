// host/BitmapFile.cpp -- loading a BMP file: decoded as it is read, only as far as the picture needs.
#include "host/BitmapFile.h"

#include <algorithm>

#include "host/Errors.h"
#include "host/Files.h"
#include "image/ImageErrors.h"

namespace Host {
namespace {

// An opened file as the picture reader's source: no further than its size when it was opened, so
// a file that grows meanwhile reads as it was; a failing read is the stream read error.
class FileSource : public Image::ByteSource {
 public:
  explicit FileSource(InputFile& file) : file_(file), left_(file.Size()) {}

  std::size_t Read(std::span<std::uint8_t> buffer) override {
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), left_));
    const long long got = file_.Read(buffer.first(count));
    if (got < 0) throw StreamReadError();
    left_ -= static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
  }

  void Skip(std::uint64_t count) override {
    const std::uint64_t step = std::min(count, left_);
    if (!file_.Skip(step)) throw StreamReadError();
    left_ -= step;
  }

 private:
  InputFile& file_;
  std::uint64_t left_;  // bytes up to the size the file had when it was opened
};

}  // namespace

void LoadBitmapFile(Image::TBitmap& bitmap, const std::string& path, Image::KeptArea kept) {
  try {
    InputFile file(path);
    if (!file.IsOpen()) throw BitmapOpenError(path);
    FileSource source(file);
    Image::DecodedBitmap picture = Image::DecodeBmp(source, kept);
    bitmap.Adopt(picture.width, picture.height, std::move(picture.rows), picture.format);
  } catch (const Image::InvalidBitmap&) {
    throw InvalidBitmapError();
  } catch (const Image::TruncatedBitmap&) {
    throw StreamReadError();
  }
}

}  // namespace Host
