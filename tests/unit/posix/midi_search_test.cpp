// Where the player finds the MIDI library on POSIX systems: the story's own in dat/, else the
// stand-in installed relative to the player.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/Paths.h"
#include "sound/MyMidi.h"
#include "tests/support/OffscreenTest.h"

namespace {

namespace fs = std::filesystem;

const char* const kStandInLibrary = VESTREL_STAND_IN_LIBRARY;

class MidiSearchTest : public Testing::OffscreenTest {
 protected:
  Testing::ScratchFolder folder_;
};

// The player binds a story's own library from dat/ (names matched like on Windows), else the
// stand-in found relative to the program (this test program sits where the player does, one
// folder below the build tree), and names every place it looked when there is none.
TEST_F(MidiSearchTest, MidiLoadLooksInDatThenBesideThePlayer) {
  const std::string standIn = Host::AbsolutePath(kStandInLibrary);
  const std::string kBesideThePlayer = "beside the player";
  struct Case {
    const char* name;
    std::vector<std::string> libraries;  // copies of the stand-in in the story folder
    std::string textFile;                // a file there that is no library
    std::string bound;                   // relative to the story folder; "" when nothing may be bound
  };
  const Case cases[] = {
      {"the story's own", {"dat/GuruGuruSMF.so"}, "dat/story.txt", "dat/GuruGuruSMF.so"},
      {"the story's own in other letter case", {"DAT/guruguruSMF.so"}, "", "DAT/guruguruSMF.so"},
      {"none in dat/", {}, "dat/story.txt", kBesideThePlayer},
      {"a folder from Windows", {}, "DAT/Story.TXT", kBesideThePlayer},
      {"a broken one in dat/ is reported, not passed over", {}, "dat/GuruGuruSMF.so", ""},
  };
  const fs::path previous = fs::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Testing::ScratchFolder story;
    for (const std::string& library : c.libraries) {
      fs::create_directories((story.Path() / library).parent_path());
      fs::copy_file(kStandInLibrary, story.Path() / library);
    }
    if (!c.textFile.empty()) {
      fs::create_directories((story.Path() / c.textFile).parent_path());
      story.Write(c.textFile, "not a shared object\n");
    }
    fs::current_path(story.Path());
    const std::string datLibrary = (story.Path() / "dat" / "GuruGuruSMF.so").string();
    EXPECT_EQ(MyMidi::LibraryPlaces().back(), standIn);
    const bool loaded = MyMidi::MidiLoad();
    if (c.bound.empty()) {
      EXPECT_FALSE(loaded);
      EXPECT_EQ(MyMidi::LoadError().rfind("Cannot load the MIDI library " + datLibrary + ": ", 0), 0u)
          << MyMidi::LoadError();
    } else {
      EXPECT_TRUE(loaded) << MyMidi::LoadError();
      EXPECT_EQ(MyMidi::LibraryFile(), c.bound == kBesideThePlayer ? standIn : (story.Path() / c.bound).string());
    }
    MyMidi::MidiUnload();
    fs::current_path(previous);
  }
  // Nowhere: the message names every place looked at.
  const std::string inDat = (folder_.Path() / "dat" / "GuruGuruSMF.so").string();
  const std::string elsewhere = (folder_.Path() / "lib" / "GuruGuruSMF.so").string();
  EXPECT_FALSE(MyMidi::MidiLoadFirst({inDat, elsewhere}));
  EXPECT_FALSE(MyMidi::MidiLoaded());
  EXPECT_EQ(MyMidi::LoadError(),
            "The MIDI library GuruGuruSMF.so was not found; looked for:\n" + inDat + "\n" + elsewhere);
}

}  // namespace
