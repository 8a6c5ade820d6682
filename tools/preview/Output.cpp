// tools/preview/Output.cpp -- what vestrel-preview writes: JSON strings, HTML text, BMP pictures, error lines.
#include "tools/preview/Output.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "host/CodePage.h"
#include "host/Errors.h"
#include "tools/BmpWriter.h"

namespace Preview {
namespace {

// errno is read before the message is built so that the string work cannot change it. The system's
// reason is added only when errno is nonzero.
[[noreturn]] void ThrowWriteError(const std::filesystem::path& path) {
  const int error = errno;
  std::string message = "cannot write " + path.string();
  if (error != 0) message += std::string(": ") + std::strerror(error);
  throw std::runtime_error(message);
}

// errno is cleared first so that a stale value is never reported as the cause.
void WriteFileBytes(const std::filesystem::path& path, const char* bytes, std::size_t size) {
  errno = 0;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) ThrowWriteError(path);
  file.write(bytes, static_cast<std::streamsize>(size));
  // Closing flushes the stream; the check after it catches failures of opening, writing or
  // flushing.
  file.close();
  if (!file) ThrowWriteError(path);
}

}  // namespace

std::string ErrorText(const std::exception& error) {
  // A host error's Message() is code page 932 and is converted to UTF-8.
  if (const auto* hostError = dynamic_cast<const Host::HostError*>(&error)) return Host::Utf8FromCp932(hostError->Message());
  return error.what();
}

std::string JsonString(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(utf8.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < utf8.size();) {
    // Walks one UTF-8 character at a time, so multi-byte characters are copied whole.
    const std::size_t length = Host::Utf8CharacterLength(utf8.substr(i));
    const long codePoint = Host::DecodeUtf8(utf8.substr(i), length);
    switch (codePoint) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // A negative code point marks bytes that are not UTF-8; they become the escaped
        // replacement character.
        if (codePoint < 0) {
          out += "\\ufffd";
        } else if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0)) {
          out += "\\u00";
          out += kHex[codePoint >> 4];
          out += kHex[codePoint & 0x0F];
        } else {
          // Everything else is copied as its original bytes.
          out.append(utf8.substr(i, length));
        }
    }
    i += length;
  }
  out += '"';
  return out;
}

std::string TerminalText(std::string_view utf8) { return Host::VisibleText(utf8, false); }

std::string HtmlEscape(std::string_view utf8) {
  // Control characters are made visible first, with line feeds kept, so only the five markup
  // characters remain to escape.
  const std::string visible = Host::VisibleText(utf8, true);
  std::string out;
  out.reserve(visible.size());
  for (const char c : visible) {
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

void WriteBitmapFile(const std::filesystem::path& path, const Image::TBitmap& bitmap) {
  // The bitmap becomes the 24-bit bottom-up field set and is then encoded to file bytes.
  const std::vector<std::uint8_t> bytes = BmpWriter::EncodeBmp(BmpWriter::Bmp24Fields(bitmap));
  WriteFileBytes(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void WriteTextFile(const std::filesystem::path& path, std::string_view text) {
  WriteFileBytes(path, text.data(), text.size());
}

}  // namespace Preview
