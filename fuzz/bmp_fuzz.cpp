// fuzz/bmp_fuzz.cpp -- feeds arbitrary bytes to the BMP reader; only its own errors may come out.
#include <cstddef>
#include <cstdint>
#include <span>

#include "host/BmpReader.h"
#include "host/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    Host::DecodedBitmap picture = Host::DecodeBmp(std::span<const std::uint8_t>(data, size));
    // Touch the last byte so a short buffer shows up under AddressSanitizer.
    if (!picture.rows.empty()) {
      [[maybe_unused]] volatile std::uint8_t last = picture.rows.back();
    }
  } catch (const Host::InvalidBitmapError&) {
  } catch (const Host::StreamReadError&) {
  }
  return 0;
}
