// Sound hooks: the wave stop through the host, and binding the MIDI library from a file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/Files.h"
#include "host/Library.h"
#include "runtime/Application.h"
#include "sound/MyMidi.h"
#include "sound/MyWave.h"
#include "tests/support/OffscreenTest.h"
#include "tests/support/StandIn.h"

namespace {

namespace fs = std::filesystem;

// The library that the binding tests load and whose recorded calls they read back.
const char* const kStandInLibrary = VESTREL_STAND_IN_LIBRARY;

class SoundTest : public Testing::OffscreenTest {
 protected:
  Testing::ScratchFolder folder_;
};

// `WaveInit` stops the wave once through the backend; `WaveStop` and `WaveFree` together bring the
// count to 3.
TEST_F(SoundTest, WaveHooksStopThroughTheHost) {
  MyWave::WaveInit();
  EXPECT_EQ(backend_->WaveStopCount(), 1);
  MyWave::WaveStop();
  MyWave::WaveFree();
  EXPECT_EQ(backend_->WaveStopCount(), 3);
}

// One path names no file and one names a text file. Each failure must leave no library bound and
// an error naming both the path and the reason.
TEST_F(SoundTest, MidiLoadFailuresNameTheFile) {
  const std::string missing = (folder_.Path() / "dat" / MyMidi::kLibraryName).string();
  const std::string notALibrary = folder_.Write("text.so", "not a shared object\n").string();
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {missing, "was not found"},
      {notALibrary, "Cannot load"},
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

// `standIn` reads back the calls made into the library that `MidiLoad` bound. `MidiInit` sets the
// device with `-1, 0`, and `MidiStop` stops once. `MidiFree` stops again before `GGSFree`;
// `MidiUnload` then leaves nothing bound.
TEST_F(SoundTest, MidiHooksReachTheLibraryWithTheirArguments) {
  ASSERT_TRUE(MyMidi::MidiLoad(kStandInLibrary)) << MyMidi::LoadError();
  Testing::StandInCalls standIn;
  ASSERT_TRUE(standIn.Open(kStandInLibrary)) << standIn.Error();
  MyMidi::MidiInit();
  EXPECT_EQ(standIn.Calls(), "GGSSetDevice(-1, 0)\n");
  MyMidi::MidiStop();
  EXPECT_EQ(standIn.Calls(), "GGSSetDevice(-1, 0)\nGGSStop()\n");
  MyMidi::MidiFree();
  // GGSFree is the last call into the library.
  EXPECT_EQ(standIn.Calls(), "GGSSetDevice(-1, 0)\nGGSStop()\nGGSStop()\nGGSFree()\n");
  MyMidi::MidiUnload();
  EXPECT_FALSE(MyMidi::MidiLoaded());
}

}  // namespace
