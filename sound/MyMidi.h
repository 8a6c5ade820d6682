// sound/MyMidi.h -- start-up and shut-down hooks of the MIDI library loaded from dat/.
#pragma once

#include <string>

namespace MyMidi {

// Where the player looks for the library, relative to the current directory.
inline constexpr const char* kLibraryPath = "dat/GuruGuruSMF.so";

// Binds GGSSetDevice, GGSStop and GGSFree from the library at a file-system path. On failure
// nothing stays bound and the reason, naming the file, is in LoadError().
bool MidiLoad(const std::string& nativePath = kLibraryPath);
bool MidiLoaded();
const std::string& LoadError();
// Unloads the library (after MidiFree, so GGSFree is the last call into it).
void MidiUnload();

// GGSSetDevice(-1, 0); nothing while no library is bound (the off-screen tools run without one).
void MidiInit();
// GGSStop(); playing := false.
void MidiStop();
// MidiStop, then GGSFree().
void MidiFree();

bool MidiPlaying();

}  // namespace MyMidi
