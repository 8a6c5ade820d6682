// The web build's code page 932 tables against glibc's iconv, which the desktop build converts
// with: every single byte, every lead and trail byte pair, every code point.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "host/CodePage.h"
#include "host/web/Cp932Table.h"

namespace {

// What iconv makes of the input: the output bytes, or "" when it refuses the input or a part of it.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (Valid()) iconv_close(cd_);
  }
  bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  std::string operator()(std::string in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char out[16];
    char* source = in.data();
    std::size_t sourceLeft = in.size();
    char* target = out;
    std::size_t targetLeft = sizeof out;
    if (iconv(cd_, &source, &sourceLeft, &target, &targetLeft) == static_cast<std::size_t>(-1) || sourceLeft != 0) {
      return {};
    }
    return std::string(out, sizeof out - targetLeft);
  }

 private:
  iconv_t cd_;
};

// The table's code point as iconv would write it in UTF-32LE, "" for no character.
std::string AsUtf32(char16_t codePoint) {
  if (codePoint == Cp932Table::kNoCharacter) return {};
  const std::uint32_t value = codePoint;
  char bytes[4];
  std::memcpy(bytes, &value, 4);
  return std::string(bytes, 4);
}

TEST(Cp932Table, DecodesEveryByteAndPairAsIconvDoes) {
  Iconv decode("UTF-32LE", "CP932");
  ASSERT_TRUE(decode.Valid());
  int mismatches = 0;
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<unsigned char>(byte);
    // A lead byte alone is an incomplete character to iconv, and no character to the table.
    EXPECT_EQ(AsUtf32(Cp932Table::DecodeSingle(b)), Host::IsLeadByte(b) ? "" : decode(std::string(1, char(b))))
        << "byte " << byte;
    if (!Host::IsLeadByte(b)) continue;
    for (int trail = 0; trail < 256; ++trail) {
      const std::string pair{static_cast<char>(byte), static_cast<char>(trail)};
      if (AsUtf32(Cp932Table::DecodePair(b, static_cast<unsigned char>(trail))) != decode(pair)) {
        ADD_FAILURE() << "pair " << std::hex << byte << " " << trail;
        if (++mismatches == 10) return;
      }
    }
  }
}

TEST(Cp932Table, EncodesEveryCodePointAsIconvDoes) {
  Iconv encode("CP932", "UTF-32LE");
  ASSERT_TRUE(encode.Valid());
  int mismatches = 0;
  for (std::uint32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
    if (codePoint >= 0xD800 && codePoint < 0xE000) continue;
    char utf32[4];
    std::memcpy(utf32, &codePoint, 4);
    const std::string expected = encode(std::string(utf32, 4));
    const int bytes = Cp932Table::Encode(codePoint);
    std::string actual;
    if (bytes > 0xFF) actual.push_back(static_cast<char>(bytes >> 8));
    if (bytes >= 0) actual.push_back(static_cast<char>(bytes & 0xFF));
    if (actual != expected) {
      ADD_FAILURE() << "U+" << std::hex << codePoint;
      if (++mismatches == 10) return;
    }
  }
}

// Whole text, where the desktop's conversion works around iconv: each character code page 932
// lacks is one "?", the tag characters U+E0000-U+E007F (which glibc drops) among them.
TEST(Cp932Table, EncodesTextAsTheDesktopDoes) {
  const struct {
    std::string utf8, cp932;
  } cases[] = {
      {"a\xF3\xA0\x80\xB1" "b", "a?b"},                   // tag digit one
      {"\xF3\xA0\x81\xBF\xF3\xA0\x80\x81", "??"},       // cancel tag, language tag
      {"\xF3\xA0\x82\x80", "?"},                          // U+E0080, past the tags
      {"\xF3\xA0\x80" "x", "???x"},                        // a tag cut short: three stray bytes
      {"\xE6\xBC\xA2\xF0\x9F\x98\x80", "\x8A\xBF?"},    // 漢 and an emoji
      {"\xB2\xC5\xF3\xA0\x80\xB1\xFD\xA0", "?????"},  // stray bytes around a tag
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Host::Cp932(c.utf8), c.cp932) << c.cp932;
    EXPECT_EQ(Cp932Table::FromUtf8(c.utf8), c.cp932) << c.cp932;
  }
}

}  // namespace
