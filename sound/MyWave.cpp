// sound/MyWave.cpp -- waveform sound hooks; the program starts no sound, it only purges.
#include "sound/MyWave.h"

#include <string>

#include "runtime/Sound.h"

namespace MyWave {
namespace {

// The current sound and whether it plays: nothing in the player starts a sound, so the hooks only
// ever put them back to their start.
struct WaveState {
  std::string name;
  bool playing = false;
};

WaveState wave;

}  // namespace

void WaveStop() {
  Runtime::StopWaveSound();
  wave.playing = false;
  wave.name.clear();
}

void WaveInit() { WaveStop(); }

void WaveFree() { WaveStop(); }

}  // namespace MyWave
