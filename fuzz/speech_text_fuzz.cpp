// fuzz/speech_text_fuzz.cpp -- a story's line as reading aloud hands it to the speech service: in
// UTF-8, its control characters left out, its language chosen, and in kana as MeCab pronounces it
// (with the machine's dictionary, where it has one). What reaches the service is valid UTF-8 and
// holds no control character, whatever the line and whatever MeCab makes of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/CodePage.h"
#include "host/posix/Readings.h"
#include "reader/UnitAloud.h"

namespace {

void CheckSpeakable(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Host::Utf8CharacterLength(text.substr(i));
    const long c = Host::DecodeUtf8(text.substr(i), length);
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) std::abort();
    i += length;
  }
}

const Host::Readings& Pronouncer() {
  static Host::Readings readings;
  static const bool opened = [] {
    std::string error;
    return readings.Open(error);
  }();
  (void)opened;
  return readings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line = Host::Utf8FromCp932(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string language = UnitAloud::LineLanguage(line);
  if (language != "ja" && language != "en") std::abort();
  const std::string spoken = Host::SpeakableText(line);
  CheckSpeakable(spoken);
  CheckSpeakable(Pronouncer().Pronounce(spoken));
  return 0;
}
