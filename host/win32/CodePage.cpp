// host/win32/CodePage.cpp -- code page 932 conversions through the platform's own tables.
#include "host/CodePage.h"
#include "host/win32/WideText.h"

#include <climits>

#include <windows.h>

namespace Host {
namespace {

constexpr UINT kShiftJis = 932;

int Length(std::size_t size) { return size > INT_MAX ? INT_MAX : static_cast<int>(size); }

// Converts a piece of cp932 that must hold only whole, valid characters; false when it does not.
bool WidenStrict(std::string_view cp932, std::wstring& out) {
  if (cp932.empty()) return true;
  const int size = Length(cp932.size());
  int wide = MultiByteToWideChar(kShiftJis, MB_ERR_INVALID_CHARS, cp932.data(), size, nullptr, 0);
  if (wide <= 0) return false;
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(wide));
  MultiByteToWideChar(kShiftJis, MB_ERR_INVALID_CHARS, cp932.data(), size, out.data() + start, wide);
  return true;
}

// Bytes that are no character of code page 932, though the platform's table gives some of them a
// private-use or control code point: the conversion treats them as invalid on every platform.
bool IsUndefinedSingleByte(unsigned char byte) { return byte == 0x80 || byte == 0xA0 || byte >= 0xFD; }

// True when none of the characters is an undefined single byte. The second byte of a pair is no
// character of its own, whatever its value (0x82 0xA0 is あ).
bool HasNoUndefinedSingleByte(std::string_view cp932) {
  for (std::size_t i = 0; i < cp932.size();) {
    const std::size_t length = CharacterLength(cp932, i);
    if (length == 1 && IsUndefinedSingleByte(static_cast<unsigned char>(cp932[i]))) return false;
    i += length;
  }
  return true;
}

std::wstring Widen(std::string_view cp932) {
  std::wstring out;
  out.reserve(cp932.size());
  if (HasNoUndefinedSingleByte(cp932) && WidenStrict(cp932, out)) return out;
  // Character by character: a lead byte with a trail that does not form a character is replaced
  // as a pair, any other byte that is no character on its own.
  out.clear();
  for (std::size_t i = 0; i < cp932.size();) {
    const auto byte = static_cast<unsigned char>(cp932[i]);
    const std::size_t length = CharacterLength(cp932, i);
    if (IsUndefinedSingleByte(byte) || !WidenStrict(cp932.substr(i, length), out)) out.push_back(L'\uFFFD');
    i += length;
  }
  return out;
}

}  // namespace

std::wstring WideFromCp932(std::string_view cp932) { return Widen(cp932); }

std::u32string CodePointsFromCp932(std::string_view cp932) {
  // Code page 932 maps into the Basic Multilingual Plane only: one UTF-16 unit per character.
  std::wstring wide = Widen(cp932);
  return std::u32string(wide.begin(), wide.end());
}

std::wstring WideFromUtf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = Length(utf8.size());
  int wide = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (wide <= 0) return {};
  std::wstring out(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), wide);
  return out;
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = Length(wide.size());
  int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), bytes, nullptr, nullptr);
  return out;
}

std::string Cp932(std::string_view utf8) {
  std::wstring wide = WideFromUtf8(utf8);
  std::string out;
  out.reserve(wide.size() * 2);
  // One character at a time, so that each one code page 932 lacks becomes exactly one "?": no
  // best-fit look-alikes, and a surrogate pair is one character.
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const wchar_t unit = wide[i];
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
      continue;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) ++i;
      out.push_back('?');
      continue;
    }
    char bytes[2];
    BOOL usedDefault = FALSE;
    int got = WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, &unit, 1, bytes, sizeof bytes, "?", &usedDefault);
    if (got <= 0 || usedDefault) {
      out.push_back('?');
    } else {
      out.append(bytes, static_cast<std::size_t>(got));
    }
  }
  return out;
}

}  // namespace Host
