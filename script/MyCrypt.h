// script/MyCrypt.h -- the byte scrambling of script text.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace MyCrypt {

// Every byte of 0x20 or more is XORed with 0x0F; control bytes (tab, CR, LF, ...) stay as they
// are. The result has the same length, and applying it twice gives the input back.
std::string ScrambleText(std::string_view s);
// The same, on bytes in place.
void ScrambleBytes(std::span<char> bytes);

}  // namespace MyCrypt
