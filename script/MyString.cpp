// script/MyString.cpp -- byte-string helpers.
#include "script/MyString.h"

#include "host/CodePage.h"

namespace MyString {

std::string LeftPart(std::string_view s, int n) {
  if (n <= 0) return {};
  return std::string(s.substr(0, static_cast<std::size_t>(n)));
}

std::size_t FindText(std::string_view s, std::string_view pattern) {
  if (pattern.empty()) return kNotFound;
  // A plain byte search proposes candidates; the character walk from the start accepts only
  // those that begin on a character boundary.
  std::size_t boundary = 0;
  for (std::size_t candidate = s.find(pattern); candidate != kNotFound; candidate = s.find(pattern, candidate + 1)) {
    while (boundary < candidate) boundary += Host::CharacterLength(s, boundary);
    if (boundary == candidate) return candidate;
  }
  return kNotFound;
}

int SplitFields(std::string_view s, std::string_view delimiter, std::span<std::string> slots) {
  if (delimiter.empty()) return 0;
  for (std::string& slot : slots) slot.clear();
  int count = 0;
  std::size_t start = 0;
  // Each search starts afresh after the previous delimiter, as if the fields before it had been
  // cut off the string.
  for (;;) {
    std::size_t found = FindText(s.substr(start), delimiter);
    if (found != kNotFound) found += start;
    std::size_t end = found == kNotFound ? s.size() : found;
    if (static_cast<std::size_t>(count) < slots.size()) {
      slots[static_cast<std::size_t>(count)].assign(s.substr(start, end - start));
    }
    ++count;
    if (found == kNotFound) return count;
    start = found + delimiter.size();
  }
}

}  // namespace MyString
