// sound/MyMidi.h -- start-up and shut-down hooks of the MIDI library: the story's own or the stand-in.
#pragma once

#include <string>
#include <vector>

#include "host/Library.h"

namespace MyMidi {

// The library's name, and its file name on this platform (GuruGuruSMF.so, GuruGuruSMF.dll).
inline constexpr const char* kLibraryBaseName = "GuruGuruSMF";
inline const std::string kLibraryName = Host::LibraryFileName(kLibraryBaseName);

// The places the player looks for the library, as absolute file-system paths: where the platform
// keeps the library that goes with the player (Host::LibraryPlaces: on Linux the stand-in
// installed with it, on Windows the story's own dat\GuruGuruSMF.dll, on the web the linked-in one).
std::vector<std::string> LibraryPlaces();
// Binds the library from the first of the places where one exists (Host::LibraryExists). When
// none holds one, nothing is bound and LoadError says so, naming every place looked at.
bool MidiLoadFirst(const std::vector<std::string>& places);
// The message MidiLoadFirst leaves when none of the places holds the library: one place a line.
std::string NotFoundMessage(const std::vector<std::string>& places);
// MidiLoadFirst(LibraryPlaces()).
bool MidiLoad();
// Binds GGSSetDevice, GGSStop and GGSFree from the library at a file-system path. On failure
// nothing stays bound and the reason, naming the file, is in LoadError().
bool MidiLoad(const std::string& nativePath);
bool MidiLoaded();
const std::string& LoadError();
// The file the library is bound from; "" while none is bound.
const std::string& LibraryFile();
// Unloads the library (after MidiFree, so GGSFree is the last call into it).
void MidiUnload();

// GGSSetDevice(-1, 0); nothing while no library is bound (the off-screen tools run without one).
void MidiInit();
// GGSStop(); playing := false.
void MidiStop();
// MidiStop, then GGSFree().
void MidiFree();

}  // namespace MyMidi
