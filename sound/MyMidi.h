// sound/MyMidi.h -- start-up and shut-down hooks of the MIDI library loaded from dat/.
#pragma once

namespace MyMidi {

// GGSSetDevice(-1, 0).
void MidiInit();
// GGSStop(); playing := false.
void MidiStop();
// MidiStop, then GGSFree().
void MidiFree();

}  // namespace MyMidi
