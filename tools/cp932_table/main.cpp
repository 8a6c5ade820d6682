// tools/cp932_table/main.cpp -- writes the code page 932 tables of the web build (host/web/Cp932Data.inc)
// from this machine's iconv, which the desktop build converts with.
//
//   cp932-table > host/web/Cp932Data.inc
//
// Exit status: 0 written, 1 iconv has no CP932, 2 usage error.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/CodePage.h"
#include "host/web/Cp932Table.h"

namespace {

constexpr const char* kHelp =
    "Usage: cp932-table > host/web/Cp932Data.inc\n"
    "\n"
    "Writes the code page 932 tables of the web build from this machine's iconv (glibc's CP932):\n"
    "the code point of every single byte and every lead and trail byte pair, and the bytes of\n"
    "every code point iconv can encode. The web build has no iconv and converts with these.\n";

// Converts one sequence whole; nothing when iconv refuses it or leaves part of it.
std::optional<std::string> Convert(iconv_t cd, const std::string& in) {
  // Resets the descriptor's conversion state so that nothing left over from the previous sequence
  // affects this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // One code point takes 4 bytes in UTF-32LE and at most a few in CP932, so 16 bytes hold any
  // single character. Longer output makes iconv fail, and then the sequence is refused.
  char out[16];
  char* source = const_cast<char*>(in.data());
  std::size_t sourceLeft = in.size();
  char* target = out;
  std::size_t targetLeft = sizeof out;
  // iconv returns (size_t)-1 when the input is invalid, incomplete or too long for the buffer.
  // Input left unread also counts as a refusal, so only a sequence converted whole gets through.
  if (iconv(cd, &source, &sourceLeft, &target, &targetLeft) == static_cast<std::size_t>(-1) || sourceLeft != 0) {
    return std::nullopt;
  }
  // The bytes written are the buffer size minus the room left. For example, one code point to
  // UTF-32LE leaves 12 of 16 bytes, giving a 4-byte string.
  return std::string(out, sizeof out - targetLeft);
}

// The one code point that bytes decode to, or kNoCharacter.
char16_t Decode(iconv_t toUtf32, const std::string& bytes) {
  const std::optional<std::string> utf32 = Convert(toUtf32, bytes);
  // A refusal, an empty result or more than one code point (more than 4 bytes) all count as no
  // character.
  if (!utf32 || utf32->size() != 4) return Cp932Table::kNoCharacter;
  std::uint32_t codePoint = 0;
  std::memcpy(&codePoint, utf32->data(), 4);
  // Every character of the code page lies in the basic plane.
  if (codePoint >= Cp932Table::kNoCharacter) return Cp932Table::kNoCharacter;
  return static_cast<char16_t>(codePoint);
}

// Prints the values twelve to a line, each line starting with a line break and three spaces. The
// 256 single bytes, for example, take 21 full lines and one line of 4.
void PrintRow(const std::vector<unsigned>& values, const char* format) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::printf(i % 12 == 0 ? "\n   " : "");
    std::printf(format, values[i]);
  }
}

}  // namespace

// Any argument at all ends the run. "--help" or "-h" prints the help to standard output and exits
// 0; anything else prints it to standard error and exits 2.
int main(int argc, char** argv) {
  if (argc > 1) {
    std::fputs(kHelp, std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ? stdout : stderr);
    return std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ? 0 : 2;
  }
  // Opens one descriptor for each direction: decoding builds the two byte tables, and encoding
  // builds the table of code points.
  iconv_t toUtf32 = iconv_open("UTF-32LE", "CP932");
  iconv_t fromUtf32 = iconv_open("CP932", "UTF-32LE");
  if (toUtf32 == reinterpret_cast<iconv_t>(-1) || fromUtf32 == reinterpret_cast<iconv_t>(-1)) {
    std::fputs("cp932-table: iconv cannot convert CP932 on this machine\n", stderr);
    return 1;
  }
  std::printf("// host/web/Cp932Data.inc -- code page 932 as glibc's iconv converts it; written by\n"
              "// tools/cp932_table (cp932-table > host/web/Cp932Data.inc), checked by cp932_table_posix_test.\n");

  // Indexed by byte value. A lone lead byte is an incomplete sequence, so iconv refuses it and it
  // comes out as kNoCharacter.
  std::vector<unsigned> single;
  for (unsigned byte = 0; byte < 256; ++byte) single.push_back(Decode(toUtf32, std::string(1, static_cast<char>(byte))));
  std::printf("\n// The code point of each single byte (kNoCharacter for lead bytes and unused bytes).\n");
  std::printf("constexpr char16_t kSingleBytes[256] = {");
  PrintRow(single, " 0x%04X,");
  std::printf("\n};\n");

  // Only bytes Host::IsLeadByte accepts get a block, one entry per trail from kFirstTrail to
  // kLastTrail. A pair's place is therefore its lead's position among lead bytes times the block
  // length, plus trail minus kFirstTrail.
  std::vector<unsigned> pairs;
  for (int lead = 0; lead < 256; ++lead) {
    if (!Host::IsLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = Cp932Table::kFirstTrail; trail <= Cp932Table::kLastTrail; ++trail) {
      pairs.push_back(Decode(toUtf32, std::string{static_cast<char>(lead), static_cast<char>(trail)}));
    }
  }
  std::printf("\n// The code point of each lead and trail byte pair, lead by lead (0x81-0x9F, 0xE0-0xFC), trail\n"
              "// by trail (0x40-0xFC); kNoCharacter where the pair is no character.\n");
  std::printf("constexpr char16_t kDoubleBytes[Host::kLeadByteCount * kTrailCount] = {");
  PrintRow(pairs, " 0x%04X,");
  std::printf("\n};\n");

  // Flat list of pairs: a code point, then its code.
  std::vector<unsigned> encodings;
  for (std::uint32_t codePoint = 0; codePoint < 0x10000; ++codePoint) {
    // Surrogate values are not characters, so they are never offered as UTF-32 input.
    if (codePoint >= 0xD800 && codePoint < 0xE000) continue;
    char utf32[4];
    std::memcpy(utf32, &codePoint, 4);
    const std::optional<std::string> bytes = Convert(fromUtf32, std::string(utf32, 4));
    // Skips code points iconv refuses and any encoding that is not one or two bytes.
    if (!bytes || bytes->empty() || bytes->size() > 2) continue;
    unsigned code = static_cast<unsigned char>((*bytes)[0]);
    // A two-byte result packs as lead << 8 | trail. For example, bytes 0x82 0xA0 give 0x82A0.
    if (bytes->size() == 2) code = code << 8 | static_cast<unsigned char>((*bytes)[1]);
    encodings.push_back(codePoint);
    encodings.push_back(code);
  }
  std::printf("\n// Each code point iconv encodes, in ascending order, with its bytes (a byte, or lead << 8 | trail).\n");
  // Each entry takes two values of the list, so the array length is half its size.
  std::printf("constexpr Encoding kEncodings[%zu] = {", encodings.size() / 2);
  for (std::size_t i = 0; i < encodings.size(); i += 2) {
    // The index steps by two, so a new line starts every six pairs.
    std::printf(i % 12 == 0 ? "\n   " : "");
    std::printf(" {0x%04X, 0x%04X},", encodings[i], encodings[i + 1]);
  }
  std::printf("\n};\n");
  iconv_close(toUtf32);
  iconv_close(fromUtf32);
  return 0;
}
