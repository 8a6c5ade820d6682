// sound/MyWave.h -- start-up and shut-down hooks of the waveform sound service.
#pragma once

#include <string>

namespace MyWave {

// Stops any waveform sound of the program at once; playing := false, current name := empty.
void WaveStop();
// WaveStop.
void WaveInit();
// WaveStop.
void WaveFree();

// The state, for tests: the current sound's name and whether it plays.
const std::string& CurrentWave();
bool WavePlaying();

}  // namespace MyWave
