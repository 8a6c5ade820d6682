// The text of messages, wherever a person reads it: whole (a NUL in a name included), control
// characters shown as symbols, names too long for any screen shortened in the middle, a box's text
// bounded and wrapped to fit.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "host/CodePage.h"
#include "host/Errors.h"
#include "runtime/Application.h"
#include "runtime/BoxText.h"
#include "tests/support/OffscreenTest.h"

namespace {

using Host::Cp932;

// The parts one after another. (Built by appending: GCC 12 mistakes a literal placed in front of a
// temporary string for an overlapping copy.)
std::string Join(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& part : parts) out += part;
  return out;
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Each case feeds UTF-8 bytes to VisibleText: NUL becomes U+2400, ESC U+241B, BEL U+2407, tab
// U+2409, CR U+240D, DEL U+2421, while C1 controls and bytes that are not UTF-8 both come out as
// U+FFFD.
TEST(VisibleText, ShowsControlCharactersAsSymbols) {
  struct Case {
    const char* name;
    std::string utf8;
    bool keepLineFeeds;
    std::string shown;
  };
  const Case cases[] = {
      {"NUL and what follows", std::string("sea\0tail", 8), false, "sea\u2400tail"},
      {"a terminal's title and a clear screen", "\x1b]2;PWNED\x07\x1b[2J", false, "\u241b]2;PWNED\u2407\u241b[2J"},
      {"tab, carriage return, DEL", "a\tb\rc\x7f", false, "a\u2409b\u240dc\u2421"},
      {"line feeds shown", "one\ntwo", false, "one\u240atwo"},
      {"line feeds kept", "one\ntwo", true, "one\ntwo"},
      {"C1 controls and bytes that are not UTF-8", "\xc2\x9b" "1m \xff", false, "\ufffd" "1m \ufffd"},
      {"Japanese stays", "ファイル dat\\海.bmp", false, "ファイル dat\\海.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With keepLineFeeds false a line feed is shown as U+240A like any control; with true it
    // passes through as a real line break.
    EXPECT_EQ(Host::VisibleText(c.utf8, c.keepLineFeeds), c.shown);
  }
}

// What reaches a speech service: no control character, which it would say or obey.
TEST(SpeakableText, LeavesControlCharactersOut) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string said;
  };
  // Only the control bytes go, so the "[2J" after ESC stays as plain letters; a run of controls
  // between words becomes one space and controls at either end vanish, so a string of nothing but
  // controls says "".
  const Case cases[] = {
      {"ESC, BEL and TAB between words", "\x1b[2Jbell\x07\tsea", "[2Jbell sea"},
      {"a run of them is one space, none at the ends", "\t\x01one\r\n\x7ftwo\x1b", "one two"},
      {"NUL, C1 controls and bytes that are not UTF-8", std::string("a\0b\xc2\x85" "c\xff", 7), "a b c"},
      {"nothing but controls", "\x1b\x07\t", ""},
      {"Japanese stays", "海が見える。", "海が見える。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Host::SpeakableText(c.utf8), c.said);
  }
}

TEST(ShortenedInMiddle, KeepsWholeCharactersAtBothEnds) {
  const std::string kanji = Cp932("漢");
  const std::string ellipsis = Cp932("…");
  struct Case {
    const char* name;
    std::string text;
    std::size_t maxBytes;
    std::string shortened;
  };
  // The ellipsis counts against maxBytes too: "abc" plus ellipsis plus "hij" must fit in 8 bytes.
  // Ten two-byte kanji into 9 bytes give one kanji, the ellipsis and two kanji, 8 bytes, leaving a
  // byte unused rather than splitting a character.
  const Case cases[] = {
      {"fits", "abcdef", 6, "abcdef"},
      {"letters", "abcdefghij", 8, Join({"abc", ellipsis, "hij"})},
      {"double-byte characters are not cut", Repeat(kanji, 10), 9, Join({kanji, ellipsis, Repeat(kanji, 2)})},
      // Counted from the end, the eleventh byte is the trail byte "A" of the last but one ア.
      {"a trail byte that looks like a letter is no place to cut", Join({"a", Repeat(Cp932("ア"), 6)}), 8,
       Join({"a", Cp932("ア"), ellipsis, Cp932("ア")})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shortened = Host::ShortenedInMiddle(c.text, c.maxBytes);
    // Compared after conversion to UTF-8, so a mismatch prints readable text; the next check holds
    // the byte bound on the code page 932 result itself.
    EXPECT_EQ(Host::Utf8FromCp932(shortened), Host::Utf8FromCp932(c.shortened));
    EXPECT_LE(shortened.size(), c.maxBytes);
  }
}

TEST(HostErrors, KeepTheWholeMessageOfANameWithANul) {
  using namespace std::string_literals;
  // The "s" literal keeps the embedded NUL and "tail.bmp" after it, which a plain char pointer
  // would cut off.
  const Host::BitmapOpenError error("dat\\sea\0tail.bmp"s);
  EXPECT_EQ(Host::Utf8FromCp932(error.Message()), "ファイル dat\\sea\0tail.bmp は開けません"s);
  // ErrorMessage on the rethrown exception must give the same text as the error's own Message().
  EXPECT_EQ(Host::ErrorMessage(std::make_exception_ptr(error)), error.Message());
}

// A name of over 100000 bytes keeps its first and last characters around an ellipsis, and the
// message grows by at most kMaxNameInMessage over the fixed text before and after the name.
TEST(HostErrors, NameLongerThanAnyPathIsShortenedInTheMiddle) {
  const std::string name = Join({"dat\\", Repeat("a", 100000), "z.bmp"});
  const std::string message = Host::BitmapOpenError(name).Message();
  const std::string start = Cp932("ファイル dat\\aaa"), end = Cp932("az.bmp は開けません");
  EXPECT_EQ(message.substr(0, start.size()), start);
  EXPECT_EQ(message.substr(message.size() - end.size()), end);
  EXPECT_LE(message.size(), Host::kMaxNameInMessage + start.size() + end.size());
  EXPECT_NE(message.find(Cp932("…")), std::string::npos);
}

TEST(BoxText, ShortensLongRunsAndTheWholeInTheMiddle) {
  const std::string kanji = Cp932("漢");
  const std::string ellipsis = Cp932("…");
  const std::string message = Join({Cp932("ファイル "), "dat\\", Repeat(kanji, 2000), ".bmp", Cp932(" は開けません.")});
  const std::string bounded = Runtime::BoxText(message);
  // The 2000-kanji run is cut to 27 kanji on each side of one ellipsis, while the text around it
  // stays whole.
  EXPECT_EQ(Host::Utf8FromCp932(bounded), Join({"ファイル dat\\", Repeat("漢", 27), "…", Repeat("漢", 27), ".bmp は開けません."}));

  const std::string shortMessage = Cp932("『dat\\story.txt』が見つかりません。終了します。");
  // Short messages, and ones whose length comes from a line feed, pass through unchanged.
  EXPECT_EQ(Runtime::BoxText(shortMessage), shortMessage);
  const std::string places = "The MIDI library GuruGuruSMF.so was not found; looked for:\n/usr/lib/vestrel/GuruGuruSMF.so";
  EXPECT_EQ(Runtime::BoxText(places), places);

  // Many short words: the whole is bounded.
  const std::string many = Runtime::BoxText(Repeat("word ", 2000));
  // No single run is long here, yet the whole box text still stays within kMaxBoxColumns bytes,
  // with an ellipsis in it.
  EXPECT_LE(many.size(), Runtime::kMaxBoxColumns);
  EXPECT_EQ(many.substr(0, 10), "word word ");
  EXPECT_NE(many.find(ellipsis), std::string::npos);
}

TEST(WrapBoxText, BreaksAtSpacesElseBetweenCharactersAndKeepsToTheLines) {
  struct Case {
    const char* name;
    std::string utf8;
    int columns, maxLines;
    std::string wrapped;
  };
  // A wide character takes two columns, so 4 columns hold two kanji a line. With maxLines 3 the
  // six lines keep the first and the last, and one "…" line stands for the middle.
  const Case cases[] = {
      {"fits", "short text", 20, 5, "short text"},
      {"at a space", "one two three four", 10, 5, "one two\nthree four"},
      {"a word longer than the line", "abcdefghij", 4, 5, "abcd\nefgh\nij"},
      {"wide characters take two columns", "漢字漢字漢", 4, 5, "漢字\n漢字\n漢"},
      {"line feeds stay", "a\nb", 10, 5, "a\nb"},
      {"the middle lines give way", "a\nb\nc\nd\ne\nf", 10, 3, "a\n…\nf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Runtime::WrapBoxText(c.utf8, c.columns, c.maxLines), c.wrapped);
  }
}

class BoxesTest : public Testing::OffscreenTest {};

// Both paths to a box are checked: an error thrown inside CallHandler and a direct ShowMessageBox.
// 6000 letters of name become 55, an ellipsis and 55, and 300 letters of text become 59, an
// ellipsis and 59.
TEST_F(BoxesTest, EveryBackendGetsTheBoundedText) {
  const std::string name = Join({"dat\\", Repeat("A", 6000), ".bmp"});
  Runtime::CallHandler([&] { throw Host::BitmapOpenError(name); });
  Runtime::ShowMessageBox(Repeat("B", 300), "caption");
  // Asserted, so the indexing below never runs on a shorter list.
  ASSERT_EQ(backend_->Boxes().size(), 2u);
  EXPECT_EQ(backend_->Boxes()[0].text,
            Join({Cp932("ファイル "), "dat\\", Repeat("A", 55), Cp932("…"), Repeat("A", 55), ".bmp", Cp932(" は開けません.")}));
  EXPECT_EQ(backend_->Boxes()[1].text, Join({Repeat("B", 59), Cp932("…"), Repeat("B", 59)}));
}

}  // namespace
