// script/MyString.h -- byte-string helpers: left part, multibyte-aware search, splitting into fields.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace MyString {

constexpr std::size_t kNotFound = std::string_view::npos;

// The first n bytes of s (all of s when n is larger, empty when n <= 0). The script's own
// splitting cuts views instead, so the player does not call it.
std::string LeftPart(std::string_view s, int n);

// Byte offset of the first occurrence of pattern in s, or kNotFound. The string is walked from its
// start one code page 932 character at a time, so a match never starts on a trail byte. An empty
// pattern is never found.
std::size_t FindText(std::string_view s, std::string_view pattern);

// Splits s at every occurrence of delimiter (multibyte-aware). Clears every slot first, stores the
// fields in order and returns how many fields s has. Fields that do not fit in the slots are not
// stored, but they are still counted. The empty string is one empty field; an empty delimiter
// leaves the slots untouched and returns 0.
int SplitFields(std::string_view s, std::string_view delimiter, std::span<std::string> slots);

}  // namespace MyString
