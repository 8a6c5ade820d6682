// tools/preview/Output.h -- the files vestrel-preview writes: JSON strings, HTML text, BMP pictures.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "host/Bitmap.h"

namespace Preview {

// A JSON string literal, quotes included, for UTF-8 text: quote, backslash and every control
// character are escaped.
std::string JsonString(std::string_view utf8);

// Text safe to place in HTML element content and in quoted attribute values.
std::string HtmlEscape(std::string_view utf8);

// Writes the bitmap as an uncompressed 24-bit BMP (bottom-up rows, 96 dots per inch).
// Throws std::runtime_error naming the file when it cannot be written.
void WriteBitmapFile(const std::filesystem::path& path, const Host::TBitmap& bitmap);

// Writes text to a file, replacing it; throws std::runtime_error naming the file on failure.
void WriteTextFile(const std::filesystem::path& path, std::string_view text);

}  // namespace Preview
