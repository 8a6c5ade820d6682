// A story's own MIDI library on Windows: one built with the C calling convention is called without
// upsetting the player's stack, and a file the loader refuses is named in the message.
#include <gtest/gtest.h>

#include <string>

#include "host/Library.h"
#include "sound/MyMidi.h"
#include "tests/support/OffscreenTest.h"

namespace {

const char* const kCdeclStandInLibrary = VESTREL_CDECL_STAND_IN_LIBRARY;

class StoryLibraryTest : public Testing::OffscreenTest {
 protected:
  Testing::ScratchFolder folder_;
};

// Called as __stdcall, a cdecl GGSSetDevice leaves its two arguments on the stack: without the
// stack pointer put back, the caller returns to a wrong address.
TEST_F(StoryLibraryTest, CdeclLibraryWorks) {
  ASSERT_TRUE(MyMidi::MidiLoad(kCdeclStandInLibrary)) << MyMidi::LoadError();
  Host::DynamicLibrary library;
  ASSERT_TRUE(library.Open(kCdeclStandInLibrary));
  void* calls = library.Symbol("GGSStandInCalls");
  ASSERT_NE(calls, nullptr);
  for (int round = 0; round < 3; ++round) {
    MyMidi::MidiInit();
    MyMidi::MidiFree();
  }
  const auto* text = reinterpret_cast<const char*>(static_cast<std::intptr_t>(Host::CallLibraryFunction(calls)));
  std::string expected;
  for (int round = 0; round < 3; ++round) expected += "GGSSetDevice(-1, 0)\nGGSStop()\nGGSFree()\n";
  EXPECT_EQ(text, expected);
}

TEST_F(StoryLibraryTest, LoadErrorNamesTheFile) {
  const std::string path = folder_.Write("GuruGuruSMF.dll", "not a library\n").string();
  ASSERT_FALSE(MyMidi::MidiLoad(path));
  const std::string& error = MyMidi::LoadError();
  EXPECT_EQ(error.find("%1"), std::string::npos) << error;
  // Once where the message names the library, and again where the system's text names the file.
  const std::size_t first = error.find(path);
  ASSERT_NE(first, std::string::npos) << error;
  EXPECT_NE(error.find(path, first + path.size()), std::string::npos) << error;
}

}  // namespace
