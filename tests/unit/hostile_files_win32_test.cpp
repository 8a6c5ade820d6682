// Files that are no regular files on Windows: device names and folders are refused as they are
// opened, and so is a file that another program holds without sharing it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/Bitmap.h"
#include "host/BmpReader.h"
#include "host/BmpWriter.h"
#include "host/CodePage.h"
#include "host/Errors.h"
#include "host/Files.h"
#include "tests/support/Deadline.h"
#include "tests/support/OffscreenTest.h"
#include "tests/support/RefusedFile.h"

// Last: its macros would rewrite names of our own headers.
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
  Host::BmpFields bmp;
  bmp.width = 2;
  bmp.height = 2;
  const std::string path = dir.Write("held.bmp", Host::EncodeBmp(bmp)).string();
  HANDLE held = CreateFileW(std::filesystem::path(path).wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Testing::ExpectRefused(path);
  CloseHandle(held);
  Host::TBitmap bitmap;
  Host::LoadBitmapFile(bitmap, path);
  EXPECT_EQ(bitmap.Width(), 2);
}

}  // namespace
