// sound/MyWave.h -- start-up and shut-down hooks of the waveform sound service.
#pragma once

namespace MyWave {

// Stops any waveform sound of the program at once; playing := false, current name := empty.
void WaveStop();
// WaveStop.
void WaveInit();
// WaveStop.
void WaveFree();

}  // namespace MyWave
