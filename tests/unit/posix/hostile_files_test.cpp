// Files that are no regular files, or larger than any picture, on POSIX systems: FIFOs, sockets,
// devices and sparse files are answered at once and read no further than a picture needs.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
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

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const std::string kInvalid = "ビットマップイメージが不正です";

std::string Message(const Host::HostError& error) { return Host::Utf8FromCp932(error.what()); }

BmpWriter::BmpFields Rgb24(std::int32_t width, std::int32_t height) {
  BmpWriter::BmpFields bmp;
  bmp.width = width;
  bmp.height = height;
  return bmp;
}

// ---- hostile files: answered at once, and read no further than the picture needs ----

constexpr std::chrono::seconds kCaseLimit{10};

// The bytes this process has taken in through read() and its kin, before this look, and the size
// of the report that this look read.
std::pair<std::uint64_t, std::uint64_t> ReadCount() {
  std::ifstream io("/proc/self/io");
  const std::string report((std::istreambuf_iterator<char>(io)), std::istreambuf_iterator<char>());
  std::istringstream fields(report);
  std::string key;
  std::uint64_t value = 0;
  while (fields >> key >> value) {
    if (key == "rchar:") return {value, report.size()};
  }
  ADD_FAILURE() << "no rchar in /proc/self/io";
  return {0, 0};
}

// The bytes read while step runs.
std::uint64_t BytesReadBy(const std::function<void()>& step) {
  const auto [before, report] = ReadCount();
  step();
  return ReadCount().first - before - report;
}

TEST(HostileFiles, WhatIsNoRegularFileIsRefusedAtOnce) {
  Testing::ScratchFolder dir;
  const std::string fifo = dir.Path().string() + "/fifo.bmp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO whose writer never writes: a read would wait for ever.
  const std::string heldFifo = dir.Path().string() + "/held.bmp";
  ASSERT_EQ(mkfifo(heldFifo.c_str(), 0600), 0);
  const int heldOpen = open(heldFifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(heldOpen, 0);
  const std::string zero = dir.Path().string() + "/zero.bmp";
  ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
  const std::string folder = dir.Path().string() + "/folder.bmp";
  fs::create_directory(folder);
  const std::string socketPath = dir.Path().string() + "/socket.bmp";
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

  for (const std::string& path : {fifo, heldFifo, zero, folder, socketPath, std::string("/dev/tty")}) {
    Testing::ExpectRefused(path);
  }
  close(heldOpen);
  close(listening);
}

TEST(HostileFiles, ReadersReadNoFurtherThanThePictureNeeds) {
  Testing::ScratchFolder dir;
  constexpr std::uintmax_t kHugeFile = 300u << 20;
  // Sparse files: 300 MB on paper, next to nothing on disk.
  const std::string foreign = dir.Write("foreign.bmp", "PK\x03\x04").string();
  fs::resize_file(foreign, kHugeFile);
  BmpWriter::BmpFields twoByTwo = Rgb24(2, 2);
  twoByTwo.pixels = Bytes(16, 0x80);
  const Bytes small = BmpWriter::EncodeBmp(twoByTwo);
  const std::string smallThenJunk = dir.Write("small.bmp", small).string();
  fs::resize_file(smallThenJunk, kHugeFile);
  const std::string announcing = dir.Write("announcing.bmp", BmpWriter::EncodeBmp(Rgb24(16384, 4096))).string();
  const Bytes tooWide = BmpWriter::EncodeBmp(Rgb24(16385, 1));
  const std::string tooWideThenJunk = dir.Write("too-wide.bmp", tooWide).string();
  fs::resize_file(tooWideThenJunk, kHugeFile);
  const std::string link = dir.Path().string() + "/link.bmp";
  ASSERT_EQ(symlink(smallThenJunk.c_str(), link.c_str()), 0);
  // 8192 x 8192 pixels of 32 bits stored bottom-up, 256 MiB, of which the stage keeps 600 x 400:
  // 2400 bytes of each of the last 400 rows stored.
  BmpWriter::BmpFields huge = Rgb24(8192, 8192);
  huge.bitCount = 32;
  const std::string hugePicture = dir.Write("huge.bmp", BmpWriter::EncodeBmp(huge)).string();
  fs::resize_file(hugePicture, 54 + (std::uintmax_t{8192} * 8192 * 4));
  constexpr Image::KeptArea kStage{600, 400};

  struct Case {
    const char* name;
    std::string path;
    std::optional<std::string> message;  // the error raised, or none: the picture loads
    int width, height;
    std::uint64_t maxBytesRead;
    Image::KeptArea kept = {};
  };
  const std::vector<Case> cases = {
      // The signature is in the first read: file header and the information header's size.
      {"300 MB that is no BMP", foreign, kInvalid, 0, 0, 18},
      {"a 2 x 2 picture before 300 MB", smallThenJunk, std::nullopt, 2, 2, small.size()},
      {"a link to it", link, std::nullopt, 2, 2, small.size()},
      // The headers alone, announcing the largest picture: the stage's corner of it is black, the
      // file is read once. (The whole picture, 200 MB of black rows, is the reader test's.)
      {"a header announcing 16384 x 4096", announcing, std::nullopt, 600, 400, 54, kStage},
      // An impossible size is refused from the headers (and the room for masks that a 40-byte
      // header may have), before anything else is read.
      {"a header announcing 16385 x 1 before 300 MB", tooWideThenJunk, kInvalid, 0, 0, tooWide.size() + 16},
      // The headers (with room for masks), then the kept bytes of the kept rows; the rest is skipped.
      {"the stage's corner of a 256 MiB picture", hugePicture, std::nullopt, 600, 400, 54 + 16 + 400 * 2400, kStage},
  };
  Host::Utf8FromCp932(Host::Cp932("字"));  // the converter is loaded once, before any measurement
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Testing::Deadline deadline(c.name, kCaseLimit);
    Image::TBitmap bitmap;
    const std::uint64_t read = BytesReadBy([&] {
      try {
        Host::LoadBitmapFile(bitmap, c.path, c.kept);
        EXPECT_FALSE(c.message) << "loaded";
      } catch (const Host::HostError& e) {
        EXPECT_EQ(c.message.value_or("(loads)"), Message(e));
      }
    });
    EXPECT_LE(read, c.maxBytesRead);
    EXPECT_EQ(bitmap.Width(), c.width);
    EXPECT_EQ(bitmap.Height(), c.height);
  }
}

TEST(HostileFiles, FileWithoutReadPermissionIsRefused) {
  // Root reads everything, so an unreadable file can only be made for other users.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Testing::ScratchFolder dir;
  const std::string locked = dir.Write("locked.bmp", BmpWriter::EncodeBmp(Rgb24(2, 2))).string();
  chmod(locked.c_str(), 0);
  Image::TBitmap bitmap;
  try {
    Host::LoadBitmapFile(bitmap, locked);
    ADD_FAILURE() << "loaded";
  } catch (const Host::BitmapOpenError& e) {
    EXPECT_EQ(Message(e), "ファイル " + locked + " は開けません");
  }
}

}  // namespace
