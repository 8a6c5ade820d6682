// host/win32/WideText.h -- UTF-16 text for the wide Windows API, from code page 932 or UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace Host {

// Code page 932 bytes as UTF-16, whatever the system's code page; invalid sequences become U+FFFD.
std::wstring WideFromCp932(std::string_view cp932);

// UTF-8 as UTF-16 and back; invalid sequences become U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace Host
