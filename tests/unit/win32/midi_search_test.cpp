// Where the player finds the MIDI library on Windows: the story's own dat\GuruGuruSMF.dll, and
// nowhere else.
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

class MidiSearchTest : public Testing::OffscreenTest {};

TEST_F(MidiSearchTest, OnlyTheStorysOwnLibraryIsBound) {
  struct Case {
    const char* name;
    std::string library;   // a copy of the stand-in in the story folder, "" for none
    std::string textFile;  // a file there that is no library, "" for none
    const char* error;     // the start of the load error, "" when the library is bound
  };
  const Case cases[] = {
      {"the story's own", "dat\\GuruGuruSMF.dll", "", ""},
      {"the story's own in other letter case", "DAT\\guruguruSMF.DLL", "", ""},
      {"none in dat\\", "", "dat\\story.txt", "The MIDI library GuruGuruSMF.dll was not found; looked for:\n"},
      {"a broken one in dat\\ is reported", "", "dat\\GuruGuruSMF.dll", "Cannot load the MIDI library "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Testing::ScratchFolder story;
    fs::create_directory(story.Path() / "dat");
    if (!c.library.empty()) fs::copy_file(kStandInLibrary, story.Path() / c.library);
    if (!c.textFile.empty()) story.Write(c.textFile, "not a library\n");
    const fs::path previous = fs::current_path();
    fs::current_path(story.Path());
    const std::string datLibrary = Host::AbsolutePath("dat\\GuruGuruSMF.dll");
    EXPECT_EQ(MyMidi::LibraryPlaces(), std::vector<std::string>{datLibrary});
    const bool loaded = MyMidi::MidiLoad();
    EXPECT_EQ(loaded, c.error[0] == '\0') << MyMidi::LoadError();
    if (loaded) {
      EXPECT_EQ(MyMidi::LibraryFile(), datLibrary);
    } else {
      EXPECT_EQ(MyMidi::LoadError().rfind(c.error, 0), 0u) << MyMidi::LoadError();
      EXPECT_NE(MyMidi::LoadError().find(datLibrary), std::string::npos) << MyMidi::LoadError();
    }
    MyMidi::MidiUnload();
    fs::current_path(previous);
  }
}

}  // namespace
