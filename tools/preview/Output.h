// tools/preview/Output.h -- what vestrel-preview writes: JSON strings, HTML text, BMP pictures, error lines.
#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "image/Bitmap.h"

namespace Preview {

// A JSON string literal, quotes included, for UTF-8 text: quote, backslash and every control
// character (C0 with NUL, DEL, C1) are escaped; bytes that are not UTF-8 become U+FFFD.
std::string JsonString(std::string_view utf8);

// Text safe to place in HTML element content and in quoted attribute values: markup characters
// escaped, control characters shown as symbols (Host::VisibleText; line feeds stay).
std::string HtmlEscape(std::string_view utf8);

// Text for the terminal (standard output and error): control characters shown as symbols, so that
// nothing a story holds can act as a command to the terminal (Host::VisibleText).
std::string TerminalText(std::string_view utf8);

// The text of an error, in UTF-8: a host failure's whole message is code page 932, any other
// exception's what() is taken as it is.
std::string ErrorText(const std::exception& error);

// Writes the bitmap as an uncompressed 24-bit BMP (bottom-up rows, 96 dots per inch).
// Throws std::runtime_error naming the file when it cannot be written.
void WriteBitmapFile(const std::filesystem::path& path, const Image::TBitmap& bitmap);

// Writes text to a file, replacing it; throws std::runtime_error naming the file on failure.
void WriteTextFile(const std::filesystem::path& path, std::string_view text);

}  // namespace Preview
