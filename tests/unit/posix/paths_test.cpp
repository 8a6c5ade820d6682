// Program paths to file-system paths on POSIX systems and on the web, which shares them: exact names,
// other letter case, code page 932 names.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/Paths.h"
#include "tests/support/OffscreenTest.h"

namespace {

namespace fs = std::filesystem;

// Code page 932 and UTF-8 bytes of a few names. The trail byte of 海 is "C", that of 表 is "\",
// and ア and ヂ differ only in a trail byte that is "A" in one and "a" in the other.
const std::string kSeaCp932 = "\x8A\x43";
const std::string kSeaUtf8 = "\xE6\xB5\xB7";
const std::string kTableCp932 = "\x95\x5C";
const std::string kTableUtf8 = "\xE8\xA1\xA8";
const std::string kACp932 = "\x83\x41";
const std::string kDiCp932 = "\x83\x61";

// Each case runs in a scratch folder, made the current folder, holding the files listed.
class NativePathTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = fs::current_path(); }
  void TearDown() override { fs::current_path(previous_); }

  // Enters a new scratch folder holding files with these native names (relative paths).
  void Enter(const std::vector<std::string>& files) {
    fs::current_path(previous_);
    folder_ = std::make_unique<Testing::ScratchFolder>();
    for (const std::string& file : files) {
      fs::create_directories((folder_->Path() / file).parent_path());
      folder_->Write(file, file);
    }
    fs::current_path(folder_->Path());
  }

  std::unique_ptr<Testing::ScratchFolder> folder_;
  fs::path previous_;
};

TEST_F(NativePathTest, NamesAreMatchedLikeOnWindows) {
  struct Case {
    const char* name;
    std::vector<std::string> files;  // native names, relative to the current folder
    std::string path;                // program path, code page 932
    std::string expected;            // native path; "" when nothing may be found
  };
  const Case cases[] = {
      {"exact names", {"dat/story.txt", "dat/Story.txt"}, "dat\\story.txt", "dat/story.txt"},
      {"picture in other letter case", {"dat/sea.bmp"}, "dat\\Sea.BMP", "dat/sea.bmp"},
      {"story file in other letter case", {"dat/Story.TXT"}, "dat\\story.txt", "dat/Story.TXT"},
      {"dat folder in other letter case", {"DAT/story.txt"}, "dat\\story.txt", "DAT/story.txt"},
      {"every name in other letter case", {"Dat/Sub/SEA.bmp"}, "dat\\sub/sea.BMP", "Dat/Sub/SEA.bmp"},
      {"two names match ignoring case", {"dat/Sea.bmp", "dat/SEA.BMP"}, "dat\\sea.bmp", ""},
      {"two folders match ignoring case", {"dat/story.txt", "DAT/story.txt"}, "Dat\\story.txt", ""},
      {"no such name", {"dat/sea.bmp"}, "dat\\hills.bmp", ""},
      {"code page 932 name stored as UTF-8", {"dat/" + kSeaUtf8 + ".bmp"}, "dat\\" + kSeaCp932 + ".bmp",
       "dat/" + kSeaUtf8 + ".bmp"},
      {"a trail byte 0x5C is no separator", {"dat/" + kTableUtf8 + ".bmp"}, "dat\\" + kTableCp932 + ".bmp",
       "dat/" + kTableUtf8 + ".bmp"},
      {"a folder path keeps its separator", {"DAT/story.txt"}, "dat\\", "DAT/"},
      {"doubled separators", {"dat/story.txt"}, "dat\\\\story.txt", "dat/story.txt"},
#ifndef __EMSCRIPTEN__
      // Names of raw code page 932 bytes, as archives unpacked from Windows leave them. The web's
      // file systems hold Unicode names only.
      {"code page 932 name stored as raw bytes", {"dat/" + kSeaCp932 + ".bmp"}, "dat\\" + kSeaCp932 + ".bmp",
       "dat/" + kSeaCp932 + ".bmp"},
      {"UTF-8 taken before raw bytes", {"dat/" + kSeaCp932 + ".bmp", "dat/" + kSeaUtf8 + ".bmp"},
       "dat\\" + kSeaCp932 + ".bmp", "dat/" + kSeaUtf8 + ".bmp"},
      {"raw bytes in other letter case", {"dat/" + kSeaCp932 + ".BMP"}, "dat\\" + kSeaCp932 + ".bmp",
       "dat/" + kSeaCp932 + ".BMP"},
      {"a trail byte 0x5C is no separator in a raw name", {"dat/" + kTableCp932 + ".bmp"},
       "dat\\" + kTableCp932 + ".bmp", "dat/" + kTableCp932 + ".bmp"},
      {"a trail byte is never folded", {"dat/" + kDiCp932 + ".bmp"}, "dat\\" + kACp932 + ".bmp", ""},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Enter(c.files);
    const std::string native = Host::NativePath(c.path);
    if (c.expected.empty()) {
      EXPECT_FALSE(fs::exists(native)) << native;
    } else {
      EXPECT_EQ(native, c.expected);
      EXPECT_TRUE(fs::exists(native)) << native;
    }
  }
}

TEST_F(NativePathTest, AbsolutePathsAndTheProgramFolder) {
  Enter({"Dat/sea.bmp"});
  const fs::path& folder = folder_->Path();
  EXPECT_EQ(Host::NativePath(folder.string() + "\\dat\\SEA.bmp"), (folder / "Dat" / "sea.bmp").string());
  EXPECT_EQ(Host::AbsolutePath("dat/../Dat/./sea.bmp"), (folder / "Dat" / "sea.bmp").string());
  EXPECT_TRUE(Host::NativeFileExists("Dat/sea.bmp"));
  EXPECT_FALSE(Host::NativeFileExists("Dat"));
#ifndef __EMSCRIPTEN__
  // This test program lives in the build folder's tests/ (the web has no such folder).
  EXPECT_EQ(Host::ProgramFolder(), fs::path(VESTREL_BINARY_DIR "/tests").lexically_normal().string());
#endif
}

}  // namespace
