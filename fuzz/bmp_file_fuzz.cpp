// fuzz/bmp_file_fuzz.cpp -- the picture reader as the player uses it: the fuzzer's bytes written to
// a file and loaded through the host's files, which open, read and skip only as far as the kept
// corner needs, must give what decoding the same bytes in memory gives: the same pixels, or the
// same error.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "host/BitmapFile.h"
#include "host/Errors.h"
#include "image/BmpReader.h"
#include "image/ImageErrors.h"
#include "runtime/FormLayout.h"

namespace {

namespace fs = std::filesystem;

std::string folder;
std::string picture;

void RemoveFolder() {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// A folder of its own, in memory where the machine has /dev/shm.
bool Prepare() {
  const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "vestrel-bmp-file-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  folder = pattern;
  picture = folder + "/picture.bmp";
  std::atexit(RemoveFolder);
  return true;
}

enum class Outcome { picture, invalid, truncated };

struct Result {
  Outcome outcome;
  Image::DecodedBitmap decoded;
};

Result FromMemory(std::span<const std::uint8_t> bytes, Image::KeptArea kept) {
  try {
    return {Outcome::picture, Image::DecodeBmp(bytes, kept)};
  } catch (const Image::InvalidBitmap&) {
    return {Outcome::invalid, {}};
  } catch (const Image::TruncatedBitmap&) {
    return {Outcome::truncated, {}};
  }
}

Result FromFile(Image::KeptArea kept) {
  try {
    Image::TBitmap bitmap;
    Host::LoadBitmapFile(bitmap, picture, kept);
    Result result{Outcome::picture, {}};
    result.decoded.width = bitmap.Width();
    result.decoded.height = bitmap.Height();
    result.decoded.format = bitmap.PixelFormat();
    result.decoded.rows.assign(bitmap.Pixels(), bitmap.Pixels() + bitmap.Stride() * static_cast<std::size_t>(bitmap.Height()));
    return result;
  } catch (const Host::InvalidBitmapError&) {
    return {Outcome::invalid, {}};
  } catch (const Host::StreamReadError&) {
    return {Outcome::truncated, {}};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = Prepare();
  (void)ready;
  std::FILE* file = std::fopen(picture.c_str(), "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) std::abort();

  const std::span<const std::uint8_t> bytes(data, size);
  for (const Image::KeptArea kept : {Image::KeptArea{Runtime::kPictureWidth, Runtime::kPictureHeight},
                                     Image::KeptArea{static_cast<int>(size % 7) + 1, static_cast<int>(size % 5) + 1}}) {
    const Result memory = FromMemory(bytes, kept);
    const Result loaded = FromFile(kept);
    if (memory.outcome != loaded.outcome) std::abort();
    if (memory.outcome != Outcome::picture) continue;
    const Image::DecodedBitmap& a = memory.decoded;
    const Image::DecodedBitmap& b = loaded.decoded;
    if (a.width != b.width || a.height != b.height || a.format != b.format || a.rows.size() != b.rows.size() ||
        (!a.rows.empty() && std::memcmp(a.rows.data(), b.rows.data(), a.rows.size()) != 0)) {
      std::abort();
    }
  }
  return 0;
}
