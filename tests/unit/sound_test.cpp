// Sound hooks: the wave stop through the host, and binding the MIDI library from a file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/Application.h"
#include "host/Files.h"
#include "host/Library.h"
#include "sound/MyMidi.h"
#include "sound/MyWave.h"
#include "tests/support/OffscreenTest.h"

namespace {

namespace fs = std::filesystem;

const char* const kStandInLibrary = VESTREL_STAND_IN_LIBRARY;

class SoundTest : public Testing::OffscreenTest {
 protected:
  void TearDown() override {
    MyMidi::MidiUnload();
    OffscreenTest::TearDown();
  }

  Testing::ScratchFolder folder_;
};

TEST_F(SoundTest, WaveHooksStopThroughTheHost) {
  MyWave::WaveInit();
  EXPECT_EQ(backend_->WaveStopCount(), 1);
  MyWave::WaveStop();
  MyWave::WaveFree();
  EXPECT_EQ(backend_->WaveStopCount(), 3);
  EXPECT_FALSE(MyWave::WavePlaying());
  EXPECT_EQ(MyWave::CurrentWave(), "");
}

TEST_F(SoundTest, MidiLoadFailuresNameTheFile) {
  const std::string missing = (folder_.Path() / "dat" / "GuruGuruSMF.so").string();
  const std::string notALibrary = folder_.Write("text.so", "not a shared object\n").string();
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {missing, "was not found"},
      {notALibrary, "cannot load"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_FALSE(MyMidi::MidiLoad(c.path));
    EXPECT_FALSE(MyMidi::MidiLoaded());
    EXPECT_NE(MyMidi::LoadError().find(c.path), std::string::npos) << MyMidi::LoadError();
    EXPECT_NE(MyMidi::LoadError().find(c.reason), std::string::npos) << MyMidi::LoadError();
  }
  // The hooks do nothing while no library is bound.
  MyMidi::MidiInit();
  MyMidi::MidiFree();
}

TEST_F(SoundTest, MidiHooksDriveTheLibrary) {
  ASSERT_TRUE(MyMidi::MidiLoad(kStandInLibrary)) << MyMidi::LoadError();
  Host::DynamicLibrary library;
  ASSERT_TRUE(library.Open(kStandInLibrary));
  auto state = reinterpret_cast<std::uint32_t (*)()>(library.Symbol("GGSStandInState"));
  ASSERT_NE(state, nullptr);
  MyMidi::MidiInit();
  EXPECT_EQ(state(), 1u);  // device open
  MyMidi::MidiStop();
  EXPECT_EQ(state(), 1u);
  EXPECT_FALSE(MyMidi::MidiPlaying());
  MyMidi::MidiFree();
  EXPECT_EQ(state(), 4u);  // released
  MyMidi::MidiUnload();
  EXPECT_FALSE(MyMidi::MidiLoaded());
}

// The player binds a story's own library from dat/ (names matched like on Windows), else the
// stand-in found relative to the program (this test program sits where the player does, one
// folder below the build tree), and names every place it looked when there is none.
TEST_F(SoundTest, MidiLoadLooksInDatThenBesideThePlayer) {
  const std::string standIn = Host::AbsolutePath(kStandInLibrary);
  const fs::path previous = fs::current_path();
  fs::current_path(folder_);
  const std::string datLibrary = (folder_ / "dat" / "GuruGuruSMF.so").string();
  EXPECT_EQ(MyMidi::LibraryPlaces(), (std::vector<std::string>{datLibrary, standIn}));
  struct Case {
    const char* name;
    std::vector<std::string> libraries;  // copies of the stand-in written into the folder
    std::string brokenLibrary;           // a file there that is no library
    std::string bound;                   // the file bound; "" when the load fails
    std::vector<std::string> message;    // what the failure names
  };
  const Case cases[] = {
      {"the story's own", {"dat/GuruGuruSMF.so"}, "", datLibrary, {}},
      {"the story's own in other letter case", {"DAT/guruguruSMF.so"}, "", (folder_ / "DAT/guruguruSMF.so").string(), {}},
      {"none in dat/: the stand-in", {}, "", standIn, {}},
      {"a folder from Windows: the stand-in", {"DAT/story.txt"}, "", standIn, {}},
      {"a broken one in dat/ is not passed over", {}, "dat/GuruGuruSMF.so", "", {"cannot load", datLibrary}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
    for (const std::string& library : c.libraries) {
      fs::create_directories(fs::path(library).parent_path());
      fs::copy_file(kStandInLibrary, library);
    }
    if (!c.brokenLibrary.empty()) {
      fs::create_directories(fs::path(c.brokenLibrary).parent_path());
      std::ofstream(c.brokenLibrary) << "not a shared object\n";
    }
    EXPECT_EQ(MyMidi::MidiLoad(), !c.bound.empty()) << MyMidi::LoadError();
    EXPECT_EQ(MyMidi::LibraryFile(), c.bound);
    for (const std::string& part : c.message) {
      EXPECT_NE(MyMidi::LoadError().find(part), std::string::npos) << MyMidi::LoadError();
    }
    MyMidi::MidiUnload();
  }
  // Nowhere: the message names every place looked at.
  for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
  const std::string elsewhere = (folder_ / "lib" / "GuruGuruSMF.so").string();
  EXPECT_FALSE(MyMidi::MidiLoadFirst({datLibrary, elsewhere}));
  EXPECT_FALSE(MyMidi::MidiLoaded());
  EXPECT_EQ(MyMidi::LoadError(),
            "the MIDI library GuruGuruSMF.so was not found (looked for " + datLibrary + " and " + elsewhere + ")");
  fs::current_path(previous);
}

}  // namespace
