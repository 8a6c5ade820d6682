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

// Last: its macros would rewrite names of our own headers.
#include <windows.h>

namespace {

constexpr std::chrono::seconds kCaseLimit{10};

std::string Message(const Host::HostError& error) { return Host::Utf8FromCp932(error.what()); }

// Both readers refuse the path: the picture reader with its open error, the text reader with
// code 5, and neither waits.
void ExpectRefused(const std::string& path) {
  SCOPED_TRACE(path);
  Testing::Deadline deadline(path, kCaseLimit);
  Host::TBitmap bitmap;
  try {
    Host::LoadBitmapFile(bitmap, path);
    ADD_FAILURE() << "loaded as a picture";
  } catch (const Host::BitmapOpenError& e) {
    EXPECT_EQ(Message(e), "ファイル " + path + " は開けません");
  }
  try {
    Host::ReadTextFile(path);
    ADD_FAILURE() << "read as a text file";
  } catch (const Host::TextFileError& e) {
    EXPECT_EQ(e.Code(), 5);
  }
}

TEST(HostileFiles, DevicesAndFoldersAreRefusedAtOnce) {
  Testing::ScratchFolder dir;
  const std::string folder = dir.Path().string() + "\\folder.bmp";
  std::filesystem::create_directory(folder);
  // Device names stand for the device in every folder, with any extension.
  for (const std::string& path : {std::string("NUL"), std::string("CON"), dir.Path().string() + "\\nul.bmp",
                                  dir.Path().string() + "\\con.txt", folder}) {
    ExpectRefused(path);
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
  ExpectRefused(path);
  CloseHandle(held);
  Host::TBitmap bitmap;
  Host::LoadBitmapFile(bitmap, path);
  EXPECT_EQ(bitmap.Width(), 2);
}

}  // namespace
