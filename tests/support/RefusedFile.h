// tests/support/RefusedFile.h -- the check that a path which is no regular file is refused by the
// file readers at once.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "host/BitmapFile.h"
#include "host/CodePage.h"
#include "host/Errors.h"
#include "host/Files.h"
#include "host/Paths.h"
#include "image/Bitmap.h"
#include "tests/support/Deadline.h"

namespace Testing {

// The picture reader refuses the path with its open error, the text reader and the random-access
// file (what archives are read from) with code 5, and none waits longer than ten seconds.
inline void ExpectRefused(const std::string& path) {
  SCOPED_TRACE(path);
  Deadline deadline(path, std::chrono::seconds(10));
  Image::TBitmap bitmap;
  try {
    Host::LoadBitmapFile(bitmap, path);
    ADD_FAILURE() << "loaded as a picture";
  } catch (const Host::BitmapOpenError& e) {
    EXPECT_EQ(Host::Utf8FromCp932(e.what()), "ファイル " + path + " は開けません");
  }
  try {
    Host::ReadTextFile(path);
    ADD_FAILURE() << "read as a text file";
  } catch (const Host::TextFileError& e) {
    EXPECT_EQ(e.Code(), 5);
  }
  try {
    Host::OpenRandomAccessFile(Host::NativePath(path));
    ADD_FAILURE() << "opened as a random-access file";
  } catch (const Host::TextFileError& e) {
    EXPECT_EQ(e.Code(), 5);
  }
}

}  // namespace Testing
