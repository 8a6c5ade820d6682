// runtime/Sound.cpp -- the waveform stop, handed to the window backend that owns the audio side.
#include "runtime/Sound.h"

#include "runtime/Backend.h"

namespace Runtime {

void StopWaveSound() { CurrentBackend().StopWaveSound(); }

}  // namespace Runtime
