// Host exceptions: exact messages, the error box's appended point, code page conversions.
#include <gtest/gtest.h>

#include "host/CodePage.h"
#include "host/Errors.h"

namespace {

using Host::Cp932;
using Host::Utf8FromCp932;

TEST(HostErrors, MessagesAreExact) {
  struct Case {
    std::string message;
    const char* expected;
  };
  const Case cases[] = {
      {Host::RangeError().what(), "範囲チェックエラー"},
      {Host::IntOverflowError().what(), "整数のオーバーフロー"},
      {Host::TextFileError(2).what(), "ファイルが見つかりません"},
      {Host::TextFileError(3).what(), "不正なファイル名です"},
      {Host::TextFileError(4).what(), "オープンしたファイルが多すぎます"},
      {Host::TextFileError(5).what(), "ファイルへのアクセスが拒否されました"},
      {Host::TextFileError(100).what(), "ファイルの末尾以降を読み込みました"},
      {Host::TextFileError(101).what(), "ディスクがいっぱいです"},
      {Host::TextFileError(106).what(), "入力値が数値ではありません"},
      {Host::TextFileError(32).what(), "I/O エラー (32)"},
      {Host::BitmapOpenError(Cp932("dat\\絵.bmp")).what(), "ファイル dat\\絵.bmp は開けません"},
      {Host::InvalidBitmapError().what(), "ビットマップイメージが不正です"},
      {Host::StreamReadError().what(), "ストリームからの読み込みエラー"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(Utf8FromCp932(c.message), c.expected);
  }
}

TEST(HostErrors, ErrorBoxAppendsPointAfterBytesAboveThePoint) {
  struct Case {
    std::string message;
    std::string expected;
  };
  const Case cases[] = {
      {"abc", "abc."},
      {"value 7", "value 7."},
      {"(x)", "(x)"},      // ")" is 0x29, below the point
      {"done.", "done."},  // the point itself is not above the point
      {"", ""},
      {Cp932("エラー"), Cp932("エラー") + "."},  // a double-byte character gets the point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Host::ErrorBoxText(c.message), c.expected);
  }
}

TEST(CodePage, RoundTripsJapaneseAndReplacesInvalidBytes) {
  EXPECT_EQ(Cp932("ン"), "\x83\x93");
  EXPECT_EQ(Cp932("\xE3\x80\x80"), "\x81\x40");  // full-width space
  EXPECT_EQ(Utf8FromCp932(Cp932("今日はabc")), "今日はabc");
  EXPECT_EQ(Utf8FromCp932("\xB1"), "ｱ");  // half-width katakana is one byte
  EXPECT_EQ(Utf8FromCp932("a\x81"), "a\xEF\xBF\xBD");       // lone lead byte at the end
  EXPECT_EQ(Utf8FromCp932("\xA0z"), "\xEF\xBF\xBDz");       // byte that is no character
  EXPECT_EQ(Utf8FromCp932("\x81\x20z"), "\xEF\xBF\xBDz");   // lead byte with a bad trail
}

}  // namespace
