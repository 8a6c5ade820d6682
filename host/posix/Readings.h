// host/posix/Readings.h -- Japanese text as it is pronounced, in kana: MeCab with the system's
// dictionary gives each word's pronunciation, for a voice that says kana but not kanji (espeak-ng).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Host {

class Readings {
 public:
  Readings();
  ~Readings();
  Readings(const Readings&) = delete;
  Readings& operator=(const Readings&) = delete;

  // Opens MeCab with the dictionary its configuration names (/etc/mecabrc, or MECABRC); false with
  // the reason in error (one line) when there is none it can use.
  bool Open(std::string& error);
  // The text (UTF-8) with each word the dictionary knows in its pronunciation (katakana: 日本語は →
  // ニホンゴワ), runs of digits in ASCII (a voice reads 2024 as a number, not digit by digit), full-width
  // Latin letters and signs in ASCII, and everything else as it is. The text as it is before Open.
  std::string Pronounce(std::string_view text) const;

 private:
  struct Parser;
  std::unique_ptr<Parser> parser_;
};

}  // namespace Host
