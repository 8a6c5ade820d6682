// Where the player finds the MIDI library on the web: only the stand-in linked into the program,
// at its built-in place; a library that comes with a story is never loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Library.h"
#include "sound/MyMidi.h"
#include "tests/support/OffscreenTest.h"

namespace {

const std::string kStandInLibrary = VESTREL_STAND_IN_LIBRARY;

class MidiSearchTest : public Testing::OffscreenTest {};

TEST_F(MidiSearchTest, OnlyTheBuiltInStandInIsBound) {
  EXPECT_EQ(MyMidi::LibraryPlaces(), std::vector<std::string>{kStandInLibrary});
  // A story bringing its own library changes nothing.
  WriteDat(MyMidi::kLibraryName, "not a library\n");
  ASSERT_TRUE(MyMidi::MidiLoad()) << MyMidi::LoadError();
  EXPECT_EQ(MyMidi::LibraryFile(), kStandInLibrary);
  MyMidi::MidiUnload();

  const std::string storyLibrary = (StoryFolder() / "dat" / MyMidi::kLibraryName).string();
  EXPECT_FALSE(MyMidi::MidiLoad(storyLibrary));
  EXPECT_EQ(MyMidi::LoadError().rfind("Cannot load the MIDI library " + storyLibrary + ": ", 0), 0u)
      << MyMidi::LoadError();
  EXPECT_FALSE(MyMidi::MidiLoaded());
}

TEST_F(MidiSearchTest, TheBuiltInLibraryHasTheStandInsFunctionsOnly) {
  Host::DynamicLibrary library;
  ASSERT_TRUE(library.Open(kStandInLibrary)) << library.Error();
  for (const char* name : {"GGSSetDevice", "GGSStop", "GGSFree", "GGSStandInCalls", "GGSStandInClearCalls"}) {
    EXPECT_NE(library.Symbol(name), nullptr) << name;
  }
  EXPECT_EQ(library.Symbol("GGSPlay"), nullptr);
  EXPECT_EQ(library.Error(), "no symbol GGSPlay");
  library.Close();
  EXPECT_EQ(library.Symbol("GGSStop"), nullptr);
}

}  // namespace
