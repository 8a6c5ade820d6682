// sound/MyWave.cpp -- waveform sound hooks; the program starts no sound, it only purges.
#include "sound/MyWave.h"

#include "host/Sound.h"

namespace MyWave {
namespace {

struct WaveState {
  std::string name;
  bool playing = false;
};

WaveState wave;

}  // namespace

void WaveStop() {
  Host::StopWaveSound();
  wave.playing = false;
  wave.name.clear();
}

void WaveInit() { WaveStop(); }

void WaveFree() { WaveStop(); }

const std::string& CurrentWave() { return wave.name; }

bool WavePlaying() { return wave.playing; }

}  // namespace MyWave
