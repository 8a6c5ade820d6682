// Program paths to file-system paths on Windows: the paths are the system's own, names in other
// letter case and code page 932 names are found by the system itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/CodePage.h"
#include "host/Files.h"
#include "host/Paths.h"
#include "tests/support/OffscreenTest.h"

namespace {

namespace fs = std::filesystem;

// Code page 932 bytes of names whose trail byte is "C" (海) or "\" (表).
const std::string kSeaCp932 = "\x8A\x43";
const std::string kTableCp932 = "\x95\x5C";

class NativePathTest : public Testing::OffscreenTest {};

TEST_F(NativePathTest, ProgramPathsAreUsedAsWritten) {
  struct Case {
    const char* name;
    std::string path;      // program path, code page 932
    std::string expected;  // native path, UTF-8
  };
  const Case cases[] = {
      {"backslashes stay", "dat\\Sea.BMP", "dat\\Sea.BMP"},
      {"slashes stay", "dat/sub\\sea.bmp", "dat/sub\\sea.bmp"},
      {"code page 932 name", "dat\\" + kSeaCp932 + ".bmp", "dat\\\xE6\xB5\xB7.bmp"},
      {"a trail byte 0x5C stays in its character", "dat\\" + kTableCp932 + ".bmp", "dat\\\xE8\xA1\xA8.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Host::NativePath(c.path), c.expected);
  }
}

TEST_F(NativePathTest, FilesAreFoundInOtherLetterCaseAndByCodePage932Names) {
  EnterStoryFolder();
  WriteDat("sea.bmp", "sea");
  fs::create_directory(StoryFolder() / "dat" / "Sub");
  std::ofstream(StoryFolder() / "dat" / "Sub" / "HILLS.bmp") << "hills";
  std::ofstream(StoryFolder() / "dat" / fs::path(L"\u6D77.bmp")) << "umi";
  std::ofstream(StoryFolder() / "dat" / fs::path(L"\u8868.bmp")) << "hyou";
  struct Case {
    std::string path;
    std::string contents;
  };
  const Case cases[] = {
      {"dat\\sea.bmp", "sea"},
      {"DAT\\Sea.BMP", "sea"},
      {"dat\\sub\\hills.BMP", "hills"},
      {"dat\\" + kSeaCp932 + ".bmp", "umi"},
      {"dat\\" + kTableCp932 + ".BMP", "hyou"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Host::Utf8FromCp932(c.path));
    EXPECT_TRUE(Host::FileExists(c.path));
    EXPECT_EQ(Host::ReadTextFile(c.path), c.contents);
  }
  EXPECT_FALSE(Host::FileExists("dat\\hills.bmp"));
  EXPECT_FALSE(Host::FileExists("dat\\sub"));
}

TEST_F(NativePathTest, AbsolutePathsAndTheProgramFolder) {
  EnterStoryFolder();
  WriteDat("sea.bmp", "sea");
  const std::string absolute = Host::AbsolutePath("dat\\..\\DAT\\.\\sea.bmp");
  EXPECT_EQ(fs::path(Host::AbsolutePath("dat\\sea.bmp")).parent_path().parent_path(), fs::current_path());
  EXPECT_NE(absolute.find("DAT\\sea.bmp"), std::string::npos) << absolute;
  EXPECT_EQ(absolute.find(".."), std::string::npos) << absolute;
  EXPECT_TRUE(Host::NativeFileExists(absolute));
  EXPECT_FALSE(Host::NativeFileExists("dat"));
  // This test program lives in the program folder.
  EXPECT_TRUE(Host::NativeFileExists(Host::ProgramFolder() + "\\paths_win32_test.exe")) << Host::ProgramFolder();
}

}  // namespace
