// tools/cp932_characters/main.cpp -- lists what the player draws for each code of code page 932: its
// lead bytes, and the character of every single byte and every lead and trail byte pair that forms
// one, as this build's conversion gives them. The web build runs it to cut its face into pieces.
//
//   cp932-characters > characters.txt
//
// Each line is "LEAD -" for a lead byte, or "CODE CHARACTER": a byte or a lead and trail pair and the
// code point it becomes, in hexadecimal. Codes that become U+FFFD (no character) are left out.
#include <cstdio>
#include <cstring>
#include <string>

#include "host/CodePage.h"

namespace {

// Prints the code and its character when the bytes are one character.
void PrintCharacter(unsigned code, const std::string& bytes) {
  const std::u32string characters = Host::CodePointsFromCp932(bytes);
  if (characters.size() == 1 && characters[0] != U'\uFFFD') {
    std::printf("%X %X\n", code, static_cast<unsigned>(characters[0]));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const bool help = std::strcmp(argv[1], "--help") == 0;
    std::fputs("Usage: cp932-characters > characters.txt\n\n"
               "Lists code page 932's lead bytes and the character of each of its codes, as the player converts them.\n",
               help ? stdout : stderr);
    return help ? 0 : 2;
  }
  for (unsigned first = 0; first < 0x100; ++first) {
    if (!Host::IsLeadByte(static_cast<unsigned char>(first))) {
      PrintCharacter(first, std::string(1, static_cast<char>(first)));
      continue;
    }
    std::printf("%X -\n", first);
    for (unsigned trail = 0; trail < 0x100; ++trail) {
      PrintCharacter(first << 8 | trail, std::string{static_cast<char>(first), static_cast<char>(trail)});
    }
  }
  return 0;
}
