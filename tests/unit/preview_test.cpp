// vestrel-preview run as a process: its frames and pages match the units run in this process.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "graphics/UnitBmp.h"
#include "host/CodePage.h"
#include "host/Errors.h"
#include "host/Random.h"
#include "runtime/Application.h"
#include "script/MyScript.h"
#include "story/UnitStory.h"
#include "tests/support/OffscreenTest.h"
#include "tests/support/Process.h"
#include "tools/BmpWriter.h"
#include "tools/preview/Output.h"

namespace {

namespace fs = std::filesystem;

// Comes from the build macro VESTREL_PREVIEW; the fixture's SetUp asserts it exists before any
// test runs the tool.
const fs::path kPreview = VESTREL_PREVIEW;

// Reads the whole file as binary. A missing file opens no stream and gives an empty string, so the
// comparison in ExpectBmpEquals fails instead of throwing.
std::string ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A picture with a pattern that gives the dissolve edges to work on.
Testing::Pixel PatternPixel(int x, int y) {
  // A checkerboard of 16-pixel squares; for example, (x=20, y=5) gives (1+0)%2=1, so it is not a
  // stripe. The middle component ramps across the 420-pixel width, reaching 254 at x=419.
  const bool stripe = ((x / 16) + (y / 16)) % 2 == 0;
  return {static_cast<std::uint8_t>(stripe ? 200 : 30), static_cast<std::uint8_t>(x * 255 / 420),
          static_cast<std::uint8_t>(stripe ? 40 : y % 256)};
}

// The tool's BMP file holds exactly the bitmap, as a 24-bit file.
void ExpectBmpEquals(const fs::path& path, const Image::TBitmap& expected) {
  SCOPED_TRACE(path.string());
  // The size checks come first, so a screen of the wrong size fails here rather than in an
  // encoding that cannot match.
  ASSERT_EQ(expected.Width(), 600);
  ASSERT_EQ(expected.Height(), 400);
  // The expected file is encoded by the same BmpWriter path as a 24-bit file, so any byte that
  // differs, header included, fails the comparison.
  const std::vector<std::uint8_t> bytes = BmpWriter::EncodeBmp(BmpWriter::Bmp24Fields(expected));
  EXPECT_TRUE(ReadBytes(path) == std::string(bytes.begin(), bytes.end()));
}

// Returns the tool's exit status; every test expects 0.
int RunPreview(const std::vector<std::string>& arguments) { return Testing::RunProgram(kPreview, arguments); }

// A story folder with a picture and three lines of text, and an output folder.
class PreviewTool : public Testing::OffscreenTest {
 protected:
  void SetUp() override {
    // Checked before the base SetUp, so a missing build names the path instead of failing later
    // inside RunPreview.
    ASSERT_TRUE(fs::exists(kPreview)) << "build vestrel-preview first: " << kPreview;
    OffscreenTest::SetUp();
    WriteDat("scene.bmp", Testing::PictureBmp(420, 330, PatternPixel));
    WriteStory("#cg scene.bmp\n夕暮れの駅に着いた。\nThe last train had gone.\n表示\n\n次のページ\n");
    story_ = StoryFolder();
    out_ = output_.Path();
  }

  // Start-up as the tool performs it, in this process: seed, stage, story, first page.
  void StartInProcess(std::uint32_t seed) {
    // Runs the base setup again after the tool has run, so the in-process start begins from fresh
    // state. The seed is set before any unit runs, so the random draws follow the same sequence as
    // the tool's --seed.
    OffscreenTest::SetUp();
    Host::SetRandomSeed(seed);
    Runtime::CallHandler([] {
      UnitBmp::CreateStageSurfaces();
      UnitStory::LoadStory();
      UnitStory::AdvanceStory();
    });
  }

  Testing::ScratchFolder output_;
  fs::path story_, out_;
};

TEST_F(PreviewTool, FramesMatchTheFramesRenderedInProcess) {
  struct Case {
    std::uint32_t seed;
    int count;
  };
  // Includes the edge seeds 0 and 4294967295, with different counts.
  const Case cases[] = {{0, 1}, {20240611, 3}, {4294967295u, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    // Each seed writes to its own folder, so files left by one case cannot satisfy another.
    const fs::path out = out_ / std::to_string(c.seed);
    ASSERT_EQ(RunPreview({"frames", "--seed", std::to_string(c.seed), "--count", std::to_string(c.count), "--each",
                          "--out", out.string(), story_.string()}),
              0);
    StartInProcess(c.seed);
    for (int frame = 1; frame <= c.count; ++frame) {
      UnitBmp::RenderFrame();
      ExpectBmpEquals(out / ("frame-" + std::to_string(frame) + ".bmp"), UnitBmp::ScreenSurface());
    }
    // With --each, the tool writes exactly frame-1 to frame-count and nothing beyond.
    EXPECT_FALSE(fs::exists(out / ("frame-" + std::to_string(c.count + 1) + ".bmp")));
  }
}

TEST_F(PreviewTool, FramesWithoutEachWriteOnlyTheLastFrame) {
  ASSERT_EQ(RunPreview({"frames", "--seed", "7", "--count", "4", "--out", out_.string(), story_.string()}), 0);
  StartInProcess(7);
  // All four frames are rendered so the screen matches the fourth, the only one written.
  for (int frame = 1; frame <= 4; ++frame) UnitBmp::RenderFrame();
  ExpectBmpEquals(out_ / "frame-4.bmp", UnitBmp::ScreenSurface());
  EXPECT_FALSE(fs::exists(out_ / "frame-1.bmp"));
  EXPECT_FALSE(fs::exists(out_ / "frame-3.bmp"));
}

TEST_F(PreviewTool, PageImagesMatchThePagesComposedInProcess) {
  ASSERT_EQ(RunPreview({"pages", "--out", out_.string(), story_.string()}), 0);
  // The pages run is given no seed; the in-process start uses 0.
  StartInProcess(0);
  ExpectBmpEquals(out_ / "page-001.bmp", UnitBmp::PageSurface());
  UnitStory::AdvanceStory();
  ExpectBmpEquals(out_ / "page-002.bmp", UnitBmp::PageSurface());
  // page-003 must not exist because the story's third advance ends it.
  EXPECT_FALSE(fs::exists(out_ / "page-003.bmp"));  // the step that ends the program composes nothing
}

TEST(PreviewErrors, ReachTheTerminalInUtf8) {
  // A host failure carries code page 932 text, which the terminal must not get as it is.
  using namespace std::string_literals;
  EXPECT_EQ(Preview::ErrorText(Host::RangeError()), "範囲チェックエラー");
  EXPECT_EQ(Preview::ErrorText(Host::BitmapOpenError(Host::Cp932("dat\\絵.bmp"))), "ファイル dat\\絵.bmp は開けません");
  // The s suffix keeps the embedded NUL in the string; a plain literal would end at it, so this
  // checks that the NUL passes through unchanged.
  EXPECT_EQ(Preview::ErrorText(Host::BitmapOpenError("dat\\a\0b.bmp"s)), "ファイル dat\\a\0b.bmp は開けません"s);
  // An exception from outside the host gives its what() text unchanged.
  EXPECT_EQ(Preview::ErrorText(std::runtime_error("cannot write out/a.bmp")), "cannot write out/a.bmp");
}

TEST(PreviewOutput, ControlCharactersAreEscapedInEveryWriter) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string text;
    std::string json, html, terminal;
  };
  const Case cases[] = {
      {"a terminal's title and a clear screen", "\x1b]2;PWNED\x07\x1b[2J", "\"\\u001b]2;PWNED\\u0007\\u001b[2J\"",
       "\u241b]2;PWNED\u2407\u241b[2J", "\u241b]2;PWNED\u2407\u241b[2J"},
      {"NUL, DEL and a C1 control", "a\0b\x7f\xc2\x9b"s, "\"a\\u0000b\\u007f\\u009b\"", "a\u2400b\u2421\ufffd",
       "a\u2400b\u2421\ufffd"},
      {"markup and quotes", "<b class=\"x\">'&'</b>", "\"<b class=\\\"x\\\">'&'</b>\"",
       "&lt;b class=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/b&gt;", "<b class=\"x\">'&'</b>"},
      {"line ends", "one\ntwo\r", "\"one\\ntwo\\r\"", "one\ntwo\u240d", "one\u240atwo\u240d"},
      {"bytes that are not UTF-8", "\xff\xfe", "\"\\ufffd\\ufffd\"", "\ufffd\ufffd", "\ufffd\ufffd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Preview::JsonString(c.text), c.json);
    EXPECT_EQ(Preview::HtmlEscape(c.text), c.html);
    EXPECT_EQ(Preview::TerminalText(c.text), c.terminal);
  }
}

}  // namespace
