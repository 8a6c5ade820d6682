// vestrel-preview run as a process: its frames and pages match the units run in this process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "graphics/UnitBmp.h"
#include "host/Application.h"
#include "host/CodePage.h"
#include "host/Random.h"
#include "host/offscreen/Offscreen.h"
#include "script/MyScript.h"
#include "story/UnitStory.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPreview = fs::path(VESTREL_BINARY_DIR) / "tools" / "vestrel-preview";

std::string ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void PutU32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// A 24-bit bottom-up BMP with a pattern that gives the dissolve edges to work on.
std::string PatternBmp(int width, int height) {
  const int stride = (width * 3 + 3) / 4 * 4;
  std::string out = "BM";
  PutU32(out, static_cast<std::uint32_t>(54 + stride * height));
  PutU32(out, 0);
  PutU32(out, 54);
  PutU32(out, 40);
  PutU32(out, static_cast<std::uint32_t>(width));
  PutU32(out, static_cast<std::uint32_t>(height));
  out += std::string("\x01\x00\x18\x00", 4);
  for (int i = 0; i < 6; ++i) PutU32(out, 0);
  for (int row = height - 1; row >= 0; --row) {
    std::string line;
    for (int x = 0; x < width; ++x) {
      const bool stripe = ((x / 16) + (row / 16)) % 2 == 0;
      line += static_cast<char>(stripe ? 200 : 30);        // blue
      line += static_cast<char>(x * 255 / width);           // green
      line += static_cast<char>(stripe ? 40 : row % 256);   // red
    }
    line.resize(static_cast<std::size_t>(stride), '\0');
    out += line;
  }
  return out;
}

std::uint32_t U32At(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
  return value;
}

// Compares a BMP file the tool wrote with a bitmap, pixel for pixel.
void ExpectBmpEquals(const fs::path& path, const Host::TBitmap& expected) {
  SCOPED_TRACE(path.string());
  const std::string bytes = ReadBytes(path);
  ASSERT_GE(bytes.size(), 54u);
  ASSERT_EQ(bytes.substr(0, 2), "BM");
  const std::uint32_t offset = U32At(bytes, 10);
  const auto width = static_cast<int>(U32At(bytes, 18));
  const auto height = static_cast<int>(U32At(bytes, 22));
  ASSERT_EQ(width, 600);
  ASSERT_EQ(height, 400);
  ASSERT_EQ(static_cast<unsigned char>(bytes[28]), 24);
  ASSERT_EQ(U32At(bytes, 30), 0u);  // uncompressed
  ASSERT_EQ(width, expected.Width());
  ASSERT_EQ(height, expected.Height());
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  const std::size_t stride = (rowBytes + 3) / 4 * 4;
  ASSERT_EQ(bytes.size(), offset + stride * static_cast<std::size_t>(height));
  int differentRows = 0;
  for (int row = 0; row < height; ++row) {
    const std::size_t fileRow = offset + stride * static_cast<std::size_t>(height - 1 - row);
    const auto* mine = expected.Pixels() + expected.Stride() * static_cast<std::size_t>(row);
    if (bytes.compare(fileRow, rowBytes, reinterpret_cast<const char*>(mine), rowBytes) != 0) ++differentRows;
  }
  EXPECT_EQ(differentRows, 0);
}

std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

int RunPreview(const std::string& arguments) {
  const std::string command = Quote(kPreview.string()) + " " + arguments + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A story folder with a picture and three lines of text, and an output folder beside it.
class PreviewTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kPreview)) << "build vestrel-preview first: " << kPreview;
    char pattern[] = "/tmp/vestrel-preview-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    story_ = root_ / "story";
    out_ = root_ / "out";
    fs::create_directories(story_ / "dat");
    WriteBytes(story_ / "dat" / "scene.bmp", PatternBmp(420, 330));
    WriteBytes(story_ / "dat" / "story.txt",
               Host::Cp932("#cg scene.bmp\n夕暮れの駅に着いた。\nThe last train had gone.\n表示\n\n次のページ\n"));
    saved_ = fs::current_path();
  }

  void TearDown() override {
    fs::current_path(saved_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Start-up as the tool performs it, in this process: seed, stage, story, first page.
  void StartInProcess(std::uint32_t seed) {
    fs::current_path(story_);
    Host::InitializeApplication(std::make_unique<Host::OffscreenBackend>());
    Host::SetTitle("Vestrel");
    MyScript::ResetScript();
    UnitStory::ResetStory();
    Host::SetRandomSeed(seed);
    Host::CallHandler([] {
      UnitBmp::CreateStageSurfaces();
      UnitStory::LoadStory();
      UnitStory::AdvanceStory();
    });
  }

  fs::path root_, story_, out_, saved_;
};

TEST_F(PreviewTool, FramesMatchTheFramesRenderedInProcess) {
  struct Case {
    std::uint32_t seed;
    int count;
  };
  const Case cases[] = {{0, 1}, {20240611, 3}, {4294967295u, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    const fs::path out = out_ / std::to_string(c.seed);
    ASSERT_EQ(RunPreview("frames --seed " + std::to_string(c.seed) + " --count " + std::to_string(c.count) +
                         " --each --out " + Quote(out.string()) + " " + Quote(story_.string())),
              0);
    StartInProcess(c.seed);
    for (int frame = 1; frame <= c.count; ++frame) {
      UnitBmp::RenderFrame();
      ExpectBmpEquals(out / ("frame-" + std::to_string(frame) + ".bmp"), UnitBmp::ScreenSurface());
    }
    EXPECT_FALSE(fs::exists(out / ("frame-" + std::to_string(c.count + 1) + ".bmp")));
  }
}

TEST_F(PreviewTool, FramesWithoutEachWriteOnlyTheLastFrame) {
  ASSERT_EQ(RunPreview("frames --seed 7 --count 4 --out " + Quote(out_.string()) + " " + Quote(story_.string())), 0);
  StartInProcess(7);
  for (int frame = 1; frame <= 4; ++frame) UnitBmp::RenderFrame();
  ExpectBmpEquals(out_ / "frame-4.bmp", UnitBmp::ScreenSurface());
  EXPECT_FALSE(fs::exists(out_ / "frame-1.bmp"));
  EXPECT_FALSE(fs::exists(out_ / "frame-3.bmp"));
}

TEST_F(PreviewTool, PageImagesMatchThePagesComposedInProcess) {
  ASSERT_EQ(RunPreview("pages --out " + Quote(out_.string()) + " " + Quote(story_.string())), 0);
  StartInProcess(0);
  ExpectBmpEquals(out_ / "page-001.bmp", UnitBmp::PageSurface());
  UnitStory::AdvanceStory();
  ExpectBmpEquals(out_ / "page-002.bmp", UnitBmp::PageSurface());
  EXPECT_FALSE(fs::exists(out_ / "page-003.bmp"));  // the step that ends the program composes nothing
}

}  // namespace
