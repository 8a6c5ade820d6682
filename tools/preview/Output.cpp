// tools/preview/Output.cpp -- the files vestrel-preview writes: JSON strings, HTML text, BMP pictures.
#include "tools/preview/Output.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace Preview {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPixelsPerMetre = 3780;  // 96 dots per inch
constexpr std::uint16_t kBitsPerPixel = 24;

void PutU16(std::vector<char>& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void PutU32(std::vector<char>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

[[noreturn]] void ThrowWriteError(const std::filesystem::path& path) {
  const int error = errno;
  std::string message = "cannot write " + path.string();
  if (error != 0) message += std::string(": ") + std::strerror(error);
  throw std::runtime_error(message);
}

}  // namespace

std::string JsonString(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(utf8.size() + 2);
  out += '"';
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0x0F];
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string HtmlEscape(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

void WriteBitmapFile(const std::filesystem::path& path, const Host::TBitmap& bitmap) {
  const auto width = static_cast<std::size_t>(bitmap.Width());
  const auto height = static_cast<std::size_t>(bitmap.Height());
  const std::size_t rowBytes = width * 3;
  const std::size_t paddedRow = (rowBytes + 3) / 4 * 4;
  const std::size_t imageSize = paddedRow * height;
  const std::size_t fileSize = kFileHeaderSize + kInfoHeaderSize + imageSize;

  std::vector<char> out;
  out.reserve(fileSize);
  out.push_back('B');
  out.push_back('M');
  PutU32(out, static_cast<std::uint32_t>(fileSize));
  PutU32(out, 0);  // reserved
  PutU32(out, static_cast<std::uint32_t>(kFileHeaderSize + kInfoHeaderSize));
  PutU32(out, static_cast<std::uint32_t>(kInfoHeaderSize));
  PutU32(out, static_cast<std::uint32_t>(width));
  PutU32(out, static_cast<std::uint32_t>(height));  // positive: rows stored bottom-up
  PutU16(out, 1);                                   // planes
  PutU16(out, kBitsPerPixel);
  PutU32(out, 0);  // no compression
  PutU32(out, static_cast<std::uint32_t>(imageSize));
  PutU32(out, kPixelsPerMetre);
  PutU32(out, kPixelsPerMetre);
  PutU32(out, 0);  // colours used
  PutU32(out, 0);  // important colours

  const auto* pixels = reinterpret_cast<const char*>(bitmap.Pixels());
  for (std::size_t row = height; row-- > 0;) {
    const char* source = pixels + row * bitmap.Stride();
    out.insert(out.end(), source, source + rowBytes);
    out.insert(out.end(), paddedRow - rowBytes, '\0');
  }

  errno = 0;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) ThrowWriteError(path);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  file.close();
  if (!file) ThrowWriteError(path);
}

void WriteTextFile(const std::filesystem::path& path, std::string_view text) {
  errno = 0;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) ThrowWriteError(path);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.close();
  if (!file) ThrowWriteError(path);
}

}  // namespace Preview
