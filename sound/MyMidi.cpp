// sound/MyMidi.cpp -- MIDI hooks: three plain C functions bound from the library in dat/.
#include "sound/MyMidi.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "host/Library.h"

namespace MyMidi {
namespace {

using SetDeviceFunction = std::int32_t (*)(std::int32_t device, std::int32_t option);
using NoArgumentFunction = std::int32_t (*)();

struct MidiState {
  Host::DynamicLibrary library;
  SetDeviceFunction setDevice = nullptr;
  NoArgumentFunction stop = nullptr;
  NoArgumentFunction free = nullptr;
  std::string loadError;
  bool playing = false;
};

MidiState& State() {
  static MidiState state;
  return state;
}

}  // namespace

bool MidiLoad(const std::string& nativePath) {
  MidiState& midi = State();
  MidiUnload();
  midi.loadError.clear();
  std::error_code error;
  if (!std::filesystem::exists(nativePath, error)) {
    std::filesystem::path absolute = std::filesystem::absolute(nativePath, error);
    midi.loadError = "the MIDI library " + nativePath + " was not found (looked for " + absolute.string() + ")";
    return false;
  }
  if (!midi.library.Open(nativePath)) {
    midi.loadError = "cannot load the MIDI library " + nativePath + ": " + midi.library.Error();
    return false;
  }
  auto setDevice = reinterpret_cast<SetDeviceFunction>(midi.library.Symbol("GGSSetDevice"));
  auto stop = reinterpret_cast<NoArgumentFunction>(midi.library.Symbol("GGSStop"));
  auto release = reinterpret_cast<NoArgumentFunction>(midi.library.Symbol("GGSFree"));
  if (setDevice == nullptr || stop == nullptr || release == nullptr) {
    midi.loadError = "the MIDI library " + nativePath + " lacks GGSSetDevice, GGSStop or GGSFree: " +
                     midi.library.Error();
    midi.library.Close();
    return false;
  }
  midi.setDevice = setDevice;
  midi.stop = stop;
  midi.free = release;
  return true;
}

bool MidiLoaded() { return State().setDevice != nullptr; }

const std::string& LoadError() { return State().loadError; }

void MidiUnload() {
  MidiState& midi = State();
  midi.setDevice = nullptr;
  midi.stop = nullptr;
  midi.free = nullptr;
  midi.library.Close();
}

void MidiInit() {
  if (State().setDevice != nullptr) State().setDevice(-1, 0);
}

void MidiStop() {
  if (State().stop != nullptr) State().stop();
  State().playing = false;
}

void MidiFree() {
  MidiStop();
  if (State().free != nullptr) State().free();
}

bool MidiPlaying() { return State().playing; }

}  // namespace MyMidi
