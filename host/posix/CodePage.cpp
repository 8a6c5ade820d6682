// host/posix/CodePage.cpp -- code page 932 conversions through iconv.
#include "host/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace Host {
namespace {

// One iconv descriptor per direction, opened on first use and kept for the run.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much as it can; returns false at an invalid or incomplete sequence, with
  // in/inLeft pointing at it.
  bool Convert(const char*& in, size_t& inLeft, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buffer[1024];
    while (inLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      size_t result = iconv(cd_, const_cast<char**>(&in), &inLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<size_t>(dst - buffer));
      if (result == static_cast<size_t>(-1) && errno != E2BIG) return false;
    }
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& ToCp932() {
  static Converter converter("CP932", "UTF-8");
  return converter;
}

Converter& FromCp932() {
  static Converter converter("UTF-32LE", "CP932");
  return converter;
}

// Converts a run of UTF-8 that holds no tag character, each character iconv refuses as "?".
void AppendCp932(std::string_view utf8, std::string& out) {
  const char* in = utf8.data();
  size_t inLeft = utf8.size();
  while (!ToCp932().Convert(in, inLeft, out)) {
    size_t skip = Utf8CharacterLength(std::string_view(in, inLeft));
    out.push_back('?');
    in += skip;
    inLeft -= skip;
  }
}

// The UTF-8 of the tag characters U+E0000-U+E007F starts with these bytes. glibc's iconv drops
// them without a word; code page 932 holds them no more than any other character it lacks.
constexpr std::string_view kTagCharacterStart = "\xF3\xA0";

bool IsTagCharacter(std::string_view utf8) {
  if (Utf8CharacterLength(utf8) != 4) return false;
  const auto third = static_cast<unsigned char>(utf8[2]);
  return utf8.substr(0, 2) == kTagCharacterStart && (third == 0x80 || third == 0x81);
}

}  // namespace

std::string Cp932(std::string_view utf8) {
  std::string out;
  std::size_t start = 0;
  // 0xF3 is never a continuation byte, so every place of it starts a character of the walk.
  for (std::size_t at = utf8.find(kTagCharacterStart); at != std::string_view::npos;
       at = utf8.find(kTagCharacterStart, at + 1)) {
    if (!IsTagCharacter(utf8.substr(at))) continue;
    AppendCp932(utf8.substr(start, at - start), out);
    out.push_back('?');
    start = at + 4;
    at += 3;
  }
  AppendCp932(utf8.substr(start), out);
  return out;
}

std::u32string CodePointsFromCp932(std::string_view cp932) {
  std::u32string result;
  std::string raw;
  const char* in = cp932.data();
  size_t inLeft = cp932.size();
  auto flush = [&] {
    for (size_t i = 0; i + 4 <= raw.size(); i += 4) {
      const auto* b = reinterpret_cast<const unsigned char*>(raw.data() + i);
      result.push_back(static_cast<char32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<unsigned>(b[3]) << 24));
    }
    raw.clear();
  };
  while (!FromCp932().Convert(in, inLeft, raw)) {
    flush();
    result.push_back(U'\uFFFD');
    // A lead byte with a trail that does not form a character is replaced as a pair.
    size_t skip = CharacterLength(std::string_view(in, inLeft), 0);
    in += skip;
    inLeft -= skip;
  }
  flush();
  return result;
}

}  // namespace Host
