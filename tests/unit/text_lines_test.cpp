// The page text buffer: three lines at most; a fourth shows a box and changes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/CodePage.h"
#include "page/UnitCommon.h"
#include "runtime/Application.h"
#include "tests/support/OffscreenTest.h"

namespace {

class TextLinesTest : public Testing::OffscreenTest {
 protected:

  std::vector<std::string> Lines() const {
    const UnitCommon::TTextLines& text = UnitCommon::TextLines();
    return {text.lines.begin(), text.lines.begin() + text.count};
  }
};

TEST_F(TextLinesTest, KeepsLinesExactlyAsGiven) {
  const std::vector<std::string> lines = {"", "   ", Host::Cp932("今日は、世界")};
  for (const std::string& line : lines) UnitCommon::AddTextLine(line);
  EXPECT_EQ(Lines(), lines);
  EXPECT_TRUE(backend_->Boxes().empty());
}

TEST_F(TextLinesTest, FourthLineShowsTheBoxAndChangesNothing) {
  for (const char* line : {"a", "b", "c"}) UnitCommon::AddTextLine(line);
  UnitCommon::AddTextLine("d");
  UnitCommon::AddTextLine("e");

  EXPECT_EQ(Lines(), (std::vector<std::string>{"a", "b", "c"}));
  ASSERT_EQ(backend_->Boxes().size(), 2u);
  for (const auto& box : backend_->Boxes()) {
    EXPECT_EQ(box.kind, Runtime::BoxKind::Message);
    EXPECT_EQ(box.text, "text line over(max: 3)");
    EXPECT_EQ(box.caption, "error");
  }
}

TEST_F(TextLinesTest, ClearEmptiesTheCountAndLeavesStaleSlotsUnread) {
  for (const char* line : {"a", "b", "c"}) UnitCommon::AddTextLine(line);
  UnitCommon::ClearTextLines();
  EXPECT_EQ(UnitCommon::TextLines().count, 0);
  EXPECT_TRUE(Lines().empty());

  UnitCommon::AddTextLine("x");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"x"}));
  EXPECT_TRUE(backend_->Boxes().empty());
}

TEST_F(TextLinesTest, KeepsALineOnlyAsFarAsThePageCanShowIt) {
  // Double-byte characters over the limit, with one single byte first so that the limit falls
  // inside a character: the kept part ends before it.
  std::string line = "a";
  for (int i = 0; i < 3000; ++i) line += Host::Cp932("漢");
  UnitCommon::AddTextLine(line);
  const UnitCommon::TTextLines& text = UnitCommon::TextLines();
  EXPECT_EQ(text.lines[0], line.substr(0, UnitCommon::kMaxKeptLineBytes - 1));
  EXPECT_EQ(text.lengths[0], line.size());
}

TEST_F(TextLinesTest, EveryChangeMovesTheGeneration) {
  std::uint64_t last = UnitCommon::TextLines().generation;
  const auto moved = [&] {
    const std::uint64_t now = UnitCommon::TextLines().generation;
    const bool changed = now != last;
    last = now;
    return changed;
  };
  UnitCommon::AddTextLine("a");
  EXPECT_TRUE(moved());
  UnitCommon::ClearTextLines();
  EXPECT_TRUE(moved());
  UnitCommon::AddTextLine("a");  // the same text as before, on a page of its own
  EXPECT_TRUE(moved());
}

}  // namespace
