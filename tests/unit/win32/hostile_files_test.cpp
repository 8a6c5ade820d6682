// Files that are no regular files on Windows: device names and folders are refused as they are
// opened, and so is a file that another program holds without sharing it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/BitmapFile.h"
#include "host/CodePage.h"
#include "host/Errors.h"
#include "host/Files.h"
#include "image/Bitmap.h"
#include "tests/support/Deadline.h"
#include "tests/support/OffscreenTest.h"
#include "tests/support/RefusedFile.h"
#include "tools/BmpWriter.h"

#include <windows.h>

namespace {

TEST(HostileFiles, DevicesAndFoldersAreRefusedAtOnce) {
  Testing::ScratchFolder dir;
  const std::string folder = dir.Path().string() + "\\folder.bmp";
  std::filesystem::create_directory(folder);
  // Device names stand for the device in every folder, with any extension.
  // The console's names are left out: a program without a console cannot open them at all.
  for (const std::string& path : {std::string("NUL"), dir.Path().string() + "\\nul.bmp", folder}) {
    Testing::ExpectRefused(path);
  }
}

TEST(HostileFiles, FileHeldWithoutSharingIsRefused) {
  Testing::ScratchFolder dir;
  BmpWriter::BmpFields bmp;
  bmp.width = 2;
  bmp.height = 2;
  const std::string path = dir.Write("held.bmp", BmpWriter::EncodeBmp(bmp)).string();
  HANDLE held = CreateFileW(std::filesystem::path(path).wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Testing::ExpectRefused(path);
  CloseHandle(held);
  Image::TBitmap bitmap;
  Host::LoadBitmapFile(bitmap, path);
  EXPECT_EQ(bitmap.Width(), 2);
}

// The POSIX twin also counts the bytes read; Wine keeps no count of a process's reads, so here the
// outcome is checked, each case within a time limit.
TEST(HostileFiles, HugeFilesAreAnsweredFromWhatThePictureNeeds) {
  Testing::ScratchFolder dir;
  constexpr std::uintmax_t kHugeFile = 300u << 20;
  auto bmp = [](std::int32_t width, std::int32_t height) {
    BmpWriter::BmpFields fields;
    fields.width = width;
    fields.height = height;
    return BmpWriter::EncodeBmp(fields);
  };
  // Sparse files: 300 MB on paper, next to nothing on disk.
  const std::string foreign = dir.Write("foreign.bmp", "PK\x03\x04").string();
  std::filesystem::resize_file(foreign, kHugeFile);
  const std::string smallThenJunk = dir.Write("small.bmp", bmp(2, 2)).string();
  std::filesystem::resize_file(smallThenJunk, kHugeFile);
  const std::string announcing = dir.Write("announcing.bmp", bmp(16384, 4096)).string();
  const std::string tooWideThenJunk = dir.Write("too-wide.bmp", bmp(16385, 1)).string();
  std::filesystem::resize_file(tooWideThenJunk, kHugeFile);
  struct Case {
    const char* name;
    std::string path;
    bool loads;
    int width, height;
  };
  const Case cases[] = {
      {"300 MB that is no BMP", foreign, false, 0, 0},
      {"a 2 x 2 picture before 300 MB", smallThenJunk, true, 2, 2},
      {"a header announcing 16384 x 4096", announcing, true, 16384, 4096},
      {"a header announcing 16385 x 1 before 300 MB", tooWideThenJunk, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Testing::Deadline deadline(c.name, std::chrono::seconds(10));
    Image::TBitmap bitmap;
    try {
      Host::LoadBitmapFile(bitmap, c.path);
      EXPECT_TRUE(c.loads) << "loaded";
    } catch (const Host::InvalidBitmapError&) {
      EXPECT_FALSE(c.loads) << "refused";
    }
    EXPECT_EQ(bitmap.Width(), c.width);
    EXPECT_EQ(bitmap.Height(), c.height);
  }
}

}  // namespace
