// Japanese in kana as it is pronounced, from MeCab with the system's dictionary (mecab-ipadic-utf8 in
// the set-up), for a voice that says kana but not kanji.
#include <gtest/gtest.h>

#include <string>

#include "host/posix/Readings.h"

namespace {

TEST(Readings, GiveEachWordItsPronunciation) {
  Host::Readings readings;
  std::string error;
  ASSERT_TRUE(readings.Open(error)) << error << " (the set-up installs mecab-ipadic-utf8)";
  struct Case {
    const char* text;
    const char* said;
  };
  const Case cases[] = {
      {"日本語の文です", "ニホンゴノブンデス"},
      {"私は学生です。", "ワタシワガクセイデス。"},   // the particle は as it is said
      {"東京へ行く", "トーキョーエイク"},              // long vowels, the particle へ
      {"２０２４年、1ページ目", "2024ネン、1ページメ"},  // digits stay a number for the voice to read
      {"ＡＢＣの本、ABC", "エイビーシーノホン、ABC"},
      {"Far away, 鐘が鳴る", "Far away, カネガナル"},  // white space between words kept
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readings.Pronounce(c.text), c.said);
  }
}

TEST(Readings, WithoutADictionaryTheTextStaysAsItIs) {
  Host::Readings readings;
  EXPECT_EQ(readings.Pronounce("日本語"), "日本語");
  // MECABRC names the configuration MeCab reads: one that names no dictionary opens none.
  setenv("MECABRC", "/nonexistent/mecabrc", 1);
  std::string error;
  EXPECT_FALSE(readings.Open(error));
  unsetenv("MECABRC");
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(readings.Pronounce("日本語"), "日本語");
}

}  // namespace
