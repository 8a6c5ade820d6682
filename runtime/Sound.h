// runtime/Sound.h -- the platform's waveform sound service, as far as the program uses it.
#pragma once

namespace Runtime {

// Stops any waveform sound of the program at once (asynchronous purge, no default sound).
void StopWaveSound();

}  // namespace Runtime
