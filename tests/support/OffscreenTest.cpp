// tests/support/OffscreenTest.cpp -- what the unit tests share.
#include "tests/support/OffscreenTest.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <system_error>

#include "clock/MyTime.h"
#include "graphics/UnitBmp.h"
#include "host/CodePage.h"
#include "host/Files.h"
#include "page/UnitCommon.h"
#include "reader/UnitBookmark.h"
#include "reader/UnitReading.h"
#include "runtime/Application.h"
#include "script/MyScript.h"
#include "sound/MyMidi.h"
#include "story/UnitStory.h"
#include "tools/BmpWriter.h"

namespace Testing {
namespace fs = std::filesystem;

namespace {

// Brings each unit back to its start in this order; SetUp, Restart and TearDown all call it, so a
// test never sees what the one before left, and the mounted folder is cleared last.
void ResetUnits() {
  MyTime::ResetMyTime();
  MyScript::ResetScript();
  UnitStory::ResetStory();
  UnitCommon::ClearTextLines();
  UnitBmp::FreeStageSurfaces();
  MyMidi::MidiUnload();
  UnitBookmark::ResetBookmark();
  UnitReading::ResetReading();
  Host::MountFolder(nullptr);
}

}  // namespace

ScratchFolder::ScratchFolder() {
  // A random name, and create_directory, which creates a folder only where none exists yet.
  std::random_device device;
  // The seed puts 32 bits from random_device in the high half and mixes in the steady clock's
  // count, so two test programs started together are unlikely to draw the same names.
  std::mt19937_64 random((static_cast<std::uint64_t>(device()) << 32) ^
                         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  const fs::path temporary = fs::temp_directory_path();
  // create_directory returns false for a folder that already exists, so a clash costs one attempt
  // and the loop draws a new 64-bit name; after 100 clashes the constructor throws and no
  // ScratchFolder exists to clean up.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    // Sixteen hex digits, zero-padded: 255 gives vestrel-test-00000000000000ff, 29 characters plus
    // the terminator, within the 32 bytes.
    std::snprintf(name, sizeof name, "vestrel-test-%016llx", static_cast<unsigned long long>(random()));
    if (fs::create_directory(temporary / name)) {
      path_ = temporary / name;
      return;
    }
  }
  throw std::runtime_error("cannot create a scratch folder in " + temporary.string());
}

ScratchFolder::~ScratchFolder() {
  // The error_code overload reports a failure through ignored instead of throwing, so a folder
  // that cannot be removed does not throw out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

fs::path ScratchFolder::Write(const fs::path& name, std::string_view bytes) const {
  const fs::path path = path_ / name;
  // The ofstream is a temporary, closed at the end of this statement, so the file holds all the
  // bytes before the path is returned.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

fs::path ScratchFolder::Write(const fs::path& name, const std::vector<std::uint8_t>& bytes) const {
  return Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void OffscreenTest::SetUp() {
  // backend_ is taken before ownership moves into the application; after the move the unique_ptr
  // is empty.
  auto backend = std::make_unique<Runtime::OffscreenBackend>();
  backend_ = backend.get();
  Runtime::InitializeApplication(std::move(backend));
  Runtime::SetTitle("Vestrel");
  ResetUnits();
}

// Resets, then calls OffscreenTest::SetUp by name rather than the virtual SetUp, so
// StageTest::Restart creates its stage surfaces itself; the story folder and the current folder
// are kept.
void OffscreenTest::Restart() {
  ResetUnits();
  OffscreenTest::SetUp();
}

void OffscreenTest::TearDown() {
  ResetUnits();
  // The previous current folder is restored before the scratch folder goes, so remove_all never
  // works on the folder the process stands in.
  if (story_) {
    fs::current_path(previous_);
    story_.reset();
  }
}

void OffscreenTest::EnterStoryFolder() {
  // A second call changes nothing, so previous_ keeps the folder from before the first call.
  if (story_) return;
  story_ = std::make_unique<ScratchFolder>();
  fs::create_directory(story_->Path() / "dat");
  previous_ = fs::current_path();
  fs::current_path(story_->Path());
}

void OffscreenTest::WriteDat(const std::string& name, std::string_view bytes) {
  EnterStoryFolder();
  story_->Write(fs::path("dat") / name, bytes);
}

void OffscreenTest::WriteDat(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  EnterStoryFolder();
  story_->Write(fs::path("dat") / name, bytes);
}

void OffscreenTest::WriteStory(const std::string& utf8) { WriteDat("story.txt", Host::Cp932(utf8)); }

const fs::path& OffscreenTest::StoryFolder() const {
  // A static empty path lets a reference be returned when no story folder was made.
  static const fs::path none;
  return story_ ? story_->Path() : none;
}

void StageTest::SetUp() {
  OffscreenTest::SetUp();
  UnitBmp::CreateStageSurfaces();
}

void StageTest::Restart() {
  OffscreenTest::Restart();
  UnitBmp::CreateStageSurfaces();
}

Pixel At(Image::TBitmap& bitmap, int x, int y) {
  // Three bytes per pixel in blue, green, red order from the row's start: x = 2 reads bytes 6 to
  // 8. No bounds are checked.
  const std::uint8_t* p = Image::RowAddress(bitmap, y) + 3 * x;
  return {p[0], p[1], p[2]};
}

std::vector<std::uint8_t> Bytes(const Image::TBitmap& bitmap) {
  // Stride times height counts each row's padding as well as its pixel bytes.
  return {bitmap.Pixels(), bitmap.Pixels() + bitmap.Stride() * static_cast<std::size_t>(bitmap.Height())};
}

Image::TBitmap Picture(int width, int height, const std::function<Pixel(int x, int y)>& colour) {
  Image::TBitmap bitmap;
  bitmap.SetPixelFormat(Image::TPixelFormat::pf24bit);
  bitmap.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = Image::RowAddress(bitmap, y);
    for (int x = 0; x < width; ++x) {
      const Pixel p = colour(x, y);
      // Blue is stored first, the order At reads back.
      row[3 * x] = p.blue;
      row[3 * x + 1] = p.green;
      row[3 * x + 2] = p.red;
    }
  }
  return bitmap;
}

std::vector<std::uint8_t> PictureBmp(int width, int height, const std::function<Pixel(int x, int y)>& colour) {
  return BmpWriter::EncodeBmp(BmpWriter::Bmp24Fields(Picture(width, height, colour)));
}

}  // namespace Testing
