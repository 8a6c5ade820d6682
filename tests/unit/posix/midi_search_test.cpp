// Where the player finds the MIDI library on POSIX systems: only the stand-in installed relative to
// the player.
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

// The player binds only the stand-in found relative to the program (this test program sits where
// the player does, one folder below the build tree): a library in the story's dat/ or in the
// current folder is never loaded, broken or not. With none there, the message names the place.
TEST_F(MidiSearchTest, MidiLoadTakesOnlyTheLibraryBesideThePlayer) {
  const std::string standIn = Host::AbsolutePath(kStandInLibrary);
  struct Case {
    const char* name;
    std::vector<std::string> files;  // in the story folder, the current one
    const char* content;             // "": copies of the stand-in
  };
  const Case cases[] = {
      {"a story with its own library", {"dat/GuruGuruSMF.so", "GuruGuruSMF.so"}, ""},
      {"in other letter case", {"DAT/guruguruSMF.so"}, ""},
      {"a broken one in dat/", {"dat/GuruGuruSMF.so"}, "not a shared object\n"},
      {"none", {"dat/story.txt"}, "page\n"},
  };
  const fs::path previous = fs::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Testing::ScratchFolder story;
    for (const std::string& file : c.files) {
      fs::create_directories((story.Path() / file).parent_path());
      if (*c.content == '\0') {
        fs::copy_file(kStandInLibrary, story.Path() / file);
      } else {
        story.Write(file, c.content);
      }
    }
    fs::current_path(story.Path());
    EXPECT_EQ(MyMidi::LibraryPlaces(), std::vector<std::string>{standIn});
    EXPECT_TRUE(MyMidi::MidiLoad()) << MyMidi::LoadError();
    EXPECT_EQ(MyMidi::LibraryFile(), standIn);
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
