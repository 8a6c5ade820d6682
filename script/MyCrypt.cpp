// script/MyCrypt.cpp -- the byte scrambling of script text.
#include "script/MyCrypt.h"

namespace MyCrypt {

std::string ScrambleText(std::string_view s) {
  std::string result(s);
  ScrambleBytes(result);
  return result;
}

void ScrambleBytes(std::span<char> bytes) {
  for (char& c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    // Only the low four bits change, so a byte at or above 0x20 stays there.
    if (byte >= 0x20) c = static_cast<char>(byte ^ 0x0F);
  }
}

}  // namespace MyCrypt
