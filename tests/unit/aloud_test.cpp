// Reading aloud: the language each line of a page is read in.
#include <gtest/gtest.h>

#include <string>

#include "reader/UnitAloud.h"

namespace {

TEST(LineLanguage, JapaneseWritingMakesAJapaneseLineAndLatinLettersAnEnglishOne) {
  struct Case {
    const char* line;
    const char* language;
  };
  const Case cases[] = {
      {"日本語の文です。", "ja"},
      {"Far away, a little bell was ringing.", "en"},
      {"Café au lait", "en"},
      {"「Hello」と言った", "ja"},         // kana among Latin letters
      {"ｶﾀｶﾅ", "ja"},                      // half-width katakana
      {"1999 — 2024!", "ja"},              // neither: the story's own language
      {"", "ja"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(UnitAloud::LineLanguage(c.line), c.language);
  }
}

}  // namespace
