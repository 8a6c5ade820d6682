// tests/support/OffscreenTest.h -- what the unit tests share: a scratch folder, a fresh off-screen
// application with every unit at its start, and pixel helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "image/Bitmap.h"
#include "runtime/offscreen/Offscreen.h"

namespace Testing {

// A new folder under the system's temporary folder, removed with all it holds when this goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Writes bytes to a file at a path relative to the folder; returns its full path.
  std::filesystem::path Write(const std::filesystem::path& name, std::string_view bytes) const;
  std::filesystem::path Write(const std::filesystem::path& name, const std::vector<std::uint8_t>& bytes) const;

 private:
  std::filesystem::path path_;
};

// Each test starts on a new off-screen application titled "Vestrel", with the timer table, the
// script store, the story, the page text and the stage back at their start (no stage surfaces),
// no MIDI library bound, no places kept and no folder mounted; the test's end puts them back there too.
// EnterStoryFolder makes a scratch folder holding dat/ the current folder until the test ends.
class OffscreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void EnterStoryFolder();
  // A fresh application and every unit at its start again, within the same test and story folder.
  virtual void Restart();
  // Writes a file into dat/ of the story folder.
  void WriteDat(const std::string& name, std::string_view bytes);
  void WriteDat(const std::string& name, const std::vector<std::uint8_t>& bytes);
  // Writes dat/story.txt from UTF-8 text, converted to code page 932.
  void WriteStory(const std::string& utf8);
  const std::filesystem::path& StoryFolder() const;

  Runtime::OffscreenBackend* backend_ = nullptr;  // owned by the application

 private:
  std::unique_ptr<ScratchFolder> story_;
  std::filesystem::path previous_;
};

// OffscreenTest with the three stage surfaces created.
class StageTest : public OffscreenTest {
 protected:
  void SetUp() override;
  void Restart() override;
};

// A pixel as a 24-bit bitmap stores it.
struct Pixel {
  std::uint8_t blue, green, red;
  bool operator==(const Pixel&) const = default;
};
constexpr Pixel kWhite{255, 255, 255};
constexpr Pixel kBlack{0, 0, 0};

Pixel At(Image::TBitmap& bitmap, int x, int y);
// Every stored byte of a bitmap, padding included.
std::vector<std::uint8_t> Bytes(const Image::TBitmap& bitmap);
// A 24-bit bitmap whose pixel x, y is colour(x, y).
Image::TBitmap Picture(int width, int height, const std::function<Pixel(int x, int y)>& colour);
// The bytes of a 24-bit BMP file holding that picture.
std::vector<std::uint8_t> PictureBmp(int width, int height, const std::function<Pixel(int x, int y)>& colour);

}  // namespace Testing
