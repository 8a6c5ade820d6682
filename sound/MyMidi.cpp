// sound/MyMidi.cpp -- MIDI hooks: three plain C functions bound from the story's library or the stand-in.
#include "sound/MyMidi.h"

#include <cstdint>

#include "host/Library.h"
#include "host/Paths.h"

namespace MyMidi {
namespace {

// The library's functions: int32 GGSSetDevice(int32 device, int32 option), int32 GGSStop() and
// int32 GGSFree(), called through Host::CallLibraryFunction, so that a library built with the other
// 32-bit Windows calling convention cannot upset the stack.
struct MidiState {
  Host::DynamicLibrary library;
  void* setDevice = nullptr;
  void* stop = nullptr;
  void* free = nullptr;
  std::string file;
  std::string loadError;
  bool playing = false;
};

MidiState& State() {
  static MidiState state;
  return state;
}

}  // namespace

std::vector<std::string> LibraryPlaces() { return Host::LibraryPlaces(kLibraryBaseName); }

bool MidiLoadFirst(const std::vector<std::string>& places) {
  for (const std::string& place : places) {
    if (Host::LibraryExists(place)) return MidiLoad(place);
  }
  MidiUnload();
  State().loadError = NotFoundMessage(places);
  return false;
}

std::string NotFoundMessage(const std::vector<std::string>& places) {
  // One place a line: a box does not wrap long paths.
  std::string message = std::string("The MIDI library ") + kLibraryName + " was not found; looked for:";
  for (const std::string& place : places) message += "\n" + place;
  return message;
}

bool MidiLoad() { return MidiLoadFirst(LibraryPlaces()); }

bool MidiLoad(const std::string& nativePath) {
  MidiState& midi = State();
  MidiUnload();
  midi.loadError.clear();
  if (!Host::LibraryExists(nativePath)) {
    midi.loadError = "The MIDI library " + nativePath + " was not found (looked for " +
                     Host::AbsolutePath(nativePath) + ")";
    return false;
  }
  if (!midi.library.Open(nativePath)) {
    midi.loadError = "Cannot load the MIDI library " + nativePath + ": " + midi.library.Error();
    return false;
  }
  void* setDevice = midi.library.Symbol("GGSSetDevice");
  void* stop = midi.library.Symbol("GGSStop");
  void* release = midi.library.Symbol("GGSFree");
  if (setDevice == nullptr || stop == nullptr || release == nullptr) {
    midi.loadError = "The MIDI library " + nativePath + " lacks GGSSetDevice, GGSStop or GGSFree: " +
                     midi.library.Error();
    midi.library.Close();
    return false;
  }
  midi.setDevice = setDevice;
  midi.stop = stop;
  midi.free = release;
  midi.file = nativePath;
  return true;
}

bool MidiLoaded() { return State().setDevice != nullptr; }

const std::string& LoadError() { return State().loadError; }

const std::string& LibraryFile() { return State().file; }

void MidiUnload() {
  MidiState& midi = State();
  midi.setDevice = nullptr;
  midi.stop = nullptr;
  midi.free = nullptr;
  midi.file.clear();
  midi.library.Close();
}

void MidiInit() {
  if (State().setDevice != nullptr) Host::CallLibraryFunction(State().setDevice, -1, 0);
}

void MidiStop() {
  if (State().stop != nullptr) Host::CallLibraryFunction(State().stop);
  State().playing = false;
}

void MidiFree() {
  MidiStop();
  if (State().free != nullptr) Host::CallLibraryFunction(State().free);
}

}  // namespace MyMidi
