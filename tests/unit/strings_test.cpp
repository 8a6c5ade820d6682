// Text field utilities: left part, scrambling, fields, words and markers, with code page 932 traps.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "host/CodePage.h"
#include "script/MyCrypt.h"
#include "script/MyScript.h"
#include "script/MyString.h"

namespace {

using Host::Cp932;

// Double-byte characters whose trail byte looks like something else:
//   ン 0x83 0x93 (trail looks like a lead byte), ァ 0x83 0x40 (trail "@"),
//   表 0x95 0x5C (trail "\"), メ 0x83 0x81 (trail looks like the lead of a full-width space).
const std::string kN = Cp932("ン");
// ァ is 0x83 0x40, so its second byte is the same byte as "@". A search that scans bytes alone
// would find a marker inside it.
const std::string kSmallA = Cp932("ァ");
const std::string kHyou = Cp932("表");
const std::string kMe = Cp932("メ");
// Half-width katakana are single bytes 0xA1-0xDF.
const std::string kHalfWidth3 = Cp932("ｱｲｳ");
// The full-width space in code page 932 is 0x81 0x40. In kMe + "@" the bytes are 0x83 0x81 0x40,
// so that same pair appears across the character boundary.
const std::string kFullWidthSpace = "\x81\x40";

// Copies the first count slots, capped at the number of slots, as std::string. When fields did not
// fit, this compares only what was stored. It also lets string_view slots be compared with
// strings.
template <typename Slot>
std::vector<std::string> Stored(const std::vector<Slot>& slots, int count) {
  std::vector<std::string> result(slots.begin(), slots.begin() + std::min<std::size_t>(slots.size(), count));
  return result;
}

// A count past the end gives the whole string, and zero or a negative count gives an empty one.
TEST(LeftPart, TakesAtMostTheWholeString) {
  EXPECT_EQ(MyString::LeftPart("abc", 2), "ab");
  EXPECT_EQ(MyString::LeftPart("abc", 5), "abc");
  EXPECT_EQ(MyString::LeftPart("abc", 0), "");
  EXPECT_EQ(MyString::LeftPart("abc", -1), "");
}

// The expected bytes show the low four bits flipped at or above 0x20: "A" 0x41 becomes 0x4E "N",
// and 0xFF becomes 0xF0. Control bytes below 0x20 pass unchanged, so applying it twice restores
// every byte.
TEST(ScrambleText, FlipsLowBitsOfPrintableBytesAndRoundTrips) {
  EXPECT_EQ(MyCrypt::ScrambleText("A"), "N");
  EXPECT_EQ(MyCrypt::ScrambleText("\t\r\n\x1A\x1F"), "\t\r\n\x1A\x1F");
  EXPECT_EQ(MyCrypt::ScrambleText(" "), "/");
  EXPECT_EQ(MyCrypt::ScrambleText("\xFF"), "\xF0");
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  std::string once = MyCrypt::ScrambleText(every);
  ASSERT_EQ(once.size(), every.size());
  // Bytes from 0x20 up must stay at or above 0x20, since only their low four bits change.
  // Scrambled text therefore gains no control characters.
  for (std::size_t i = 0x20; i < once.size(); ++i) EXPECT_GE(static_cast<unsigned char>(once[i]), 0x20) << i;
  EXPECT_EQ(MyCrypt::ScrambleText(once), every);
}

TEST(SplitFields, SplitsAtTheDelimiterOnCharacterBoundaries) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> fields;
  };
  // In "a///b" the leftmost "//" splits, so the third slash begins the second field. A lone "/"
  // never splits.
  const Case cases[] = {
      {"two fields", "a//b", {"a", "b"}},
      {"empty string is one empty field", "", {""}},
      {"leading delimiter", "//a", {"", "a"}},
      {"trailing delimiter", "a//", {"a", ""}},
      {"spaces stay", " a // b ", {" a ", " b "}},
      {"three slashes", "a///b", {"a", "/b"}},
      {"a single trailing slash stays in the field", "a/", {"a/"}},
      {"trail byte that looks like a lead byte", kN + "//x", {kN, "x"}},
      {"odd number of half-width katakana", kHalfWidth3 + "//" + kHalfWidth3, {kHalfWidth3, kHalfWidth3}},
      {"double-byte text in every field", kHyou + "//" + kSmallA + "//" + kN, {kHyou, kSmallA, kN}},
      {"lone lead byte at the end", "a//\x83", {"a", "\x83"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sixteen slots are more than any case yields, so every field is stored.
    std::vector<std::string> slots(16);
    int count = MyString::SplitFields(c.text, "//", slots);
    EXPECT_EQ(count, static_cast<int>(c.fields.size()));
    EXPECT_EQ(Stored(slots, count), c.fields);
  }
}

// A single field still clears the slots after it. Five fields counted with three slots store only
// "a", "b", "c". An empty delimiter returns zero and leaves the slots as they were.
TEST(SplitFields, ClearsStaleSlotsAndCountsFieldsThatDoNotFit) {
  std::vector<std::string> slots(3, "stale");
  EXPECT_EQ(MyString::SplitFields("x", "//", slots), 1);
  EXPECT_EQ(slots, (std::vector<std::string>{"x", "", ""}));

  EXPECT_EQ(MyString::SplitFields("a//b//c//d//e", "//", slots), 5);
  EXPECT_EQ(slots, (std::vector<std::string>{"a", "b", "c"}));

  slots.assign(3, "kept");
  EXPECT_EQ(MyString::SplitFields("a//b", "", slots), 0);
  EXPECT_EQ(slots, (std::vector<std::string>{"kept", "kept", "kept"}));
}

// Results are byte offsets. ァ takes two bytes, so "@" after it is at 2, and after two of them plus
// "x" it is at 5. The full-width space inside kMe + "@" starts on a trail byte, so it is not
// found.
TEST(FindText, NeverMatchesOnATrailByte) {
  // "@" and "\" as trail bytes, and a trail byte followed by what would complete a match.
  EXPECT_EQ(MyString::FindText(kSmallA, "@"), MyString::kNotFound);
  EXPECT_EQ(MyString::FindText(kSmallA + "@", "@"), 2u);
  EXPECT_EQ(MyString::FindText(kSmallA + kSmallA + "x@", "@"), 5u);
  EXPECT_EQ(MyString::FindText(kHyou + "\\", "\\"), 2u);
  EXPECT_EQ(MyString::FindText(kMe + "@", kFullWidthSpace), MyString::kNotFound);
  EXPECT_EQ(MyString::FindText(kHalfWidth3 + "@", "@"), 3u);
  EXPECT_EQ(MyString::FindText("abc", ""), MyString::kNotFound);
  EXPECT_EQ(MyString::FindText("ab", "abc"), MyString::kNotFound);
}

// An empty or all-white line still counts as one empty word.
TEST(SplitWords, NormalisesWhiteSpaceAndSplits) {
  struct Case {
    const char* name;
    std::string line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"spaces, tabs and a full-width space", "  alpha\t\tbeta" + kFullWidthSpace + "gamma  ",
       {"alpha", "beta", "gamma"}},
      {"empty line", "", {""}},
      {"blank line", " \t" + kFullWidthSpace + " ", {""}},
      {"command and name split by a full-width space", "#cg" + kFullWidthSpace + "sky.bmp", {"#cg", "sky.bmp"}},
      {"trail byte 0x81 before 0x40 is not a full-width space", kMe + "@ x", {kMe + "@", "x"}},
      {"trail bytes @ and \\ stay inside words", kSmallA + kHyou + " " + kHyou + ".bmp", {kSmallA + kHyou, kHyou + ".bmp"}},
      {"control bytes at the ends are trimmed", "\x01word\x1F", {"word"}},
      // The ends are trimmed byte by byte: the second byte of a double-byte character goes too.
      {"a trailing byte below 0x21 after a lead byte", "a \x81\x01", {"a", "\x81"}},
      {"control bytes between words stay", "a \x01 b", {"a", "\x01", "b"}},
      {"half-width katakana", kHalfWidth3 + kFullWidthSpace + kHalfWidth3, {kHalfWidth3, kHalfWidth3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Slots start as "stale", so a slot the split should have written but did not would show up in
    // the comparison.
    std::vector<std::string_view> slots(11, "stale");
    int count = MyScript::SplitWords(c.line, slots);
    EXPECT_EQ(count, static_cast<int>(c.words.size()));
    EXPECT_EQ(Stored(slots, count), c.words);
  }
}

// Thirteen words are counted but only eleven fit, so the last slot holds the eleventh word,
// "came".
TEST(SplitWords, ALongSentenceKeepsWhatFitsAndCountsAll) {
  std::vector<std::string_view> slots(11);
  const std::string line = "The lantern by the door was still burning when we came home tonight.";
  EXPECT_EQ(MyScript::SplitWords(line, slots), 13);
  EXPECT_EQ(slots.front(), "The");
  EXPECT_EQ(slots.back(), "came");
}

// The position counts from 1. Zero, or a position past the end, is never a marker.
TEST(IsMarkerAt, TrueOnlyForASingleByteAt) {
  struct Case {
    const char* name;
    std::string text;
    int position;
    bool marker;
  };
  const Case cases[] = {
      {"starts with @", "@a", 1, true},
      {"empty string", "", 1, false},
      {"space then @", " @", 1, false},
      {"@ after a space", " @", 2, true},
      {"trail byte @", kSmallA, 2, false},
      {"@ after a double-byte character", kSmallA + "@", 3, true},
      {"@ after an odd number of half-width katakana", kHalfWidth3 + "@", 4, true},
      {"@ after a trail byte that looks like a lead byte", kN + "@", 3, true},
      {"position beyond the end", "@", 2, false},
      {"position zero", "@", 0, false},
  };
  // kN's trail byte 0x93 could pass for a lead byte. "@" at 3 is still a marker, because a scan
  // from the start pairs 0x83 with 0x93.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MyScript::IsMarkerAt(c.text, c.position), c.marker);
  }
}

}  // namespace
