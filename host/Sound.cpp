// host/Sound.cpp -- the waveform stop, handed to the window backend that owns the audio side.
#include "host/Sound.h"

#include "host/Application.h"

namespace Host {

void StopWaveSound() { CurrentBackend().StopWaveSound(); }

}  // namespace Host
