// midi/GuruGuruSMF.cpp -- the stand-in MIDI-file player library: the three calls the player makes,
// with the little state a real player would keep, and no sound at all.
#include <cstdint>
#include <string>

#ifdef GGS_BUILT_IN
#include "midi/BuiltIn.h"
#endif

// The library's functions use the platform's standard calling convention: __stdcall on Windows,
// where GuruGuruSMF.def exports them under their plain names. The player's tests also build it with
// the C convention (GGS_CDECL), as some stories' libraries are built.
#if defined(_WIN32) && defined(GGS_CDECL)
#define GGS_EXPORT extern "C" __declspec(dllexport)
#define GGS_CALL __cdecl
#elif defined(_WIN32)
#define GGS_EXPORT extern "C"
#define GGS_CALL __stdcall
#else
#define GGS_EXPORT extern "C" __attribute__((visibility("default")))
#define GGS_CALL
#endif

namespace {

constexpr std::int32_t kOk = 0;
constexpr std::int32_t kNotOpen = -1;

struct PlayerState {
  bool deviceOpen = false;
  std::int32_t device = 0;
  std::string calls;  // every call received, one line each, for the player's tests
};

PlayerState player;

}  // namespace

// Opens an output device (-1: the default one); the option is kept for compatibility.
GGS_EXPORT std::int32_t GGS_CALL GGSSetDevice(std::int32_t device, std::int32_t option) {
  player.calls += "GGSSetDevice(" + std::to_string(device) + ", " + std::to_string(option) + ")\n";
  player.device = device;
  player.deviceOpen = true;
  return kOk;
}

// Stops whatever plays; harmless when nothing does.
GGS_EXPORT std::int32_t GGS_CALL GGSStop() {
  player.calls += "GGSStop()\n";
  return player.deviceOpen ? kOk : kNotOpen;
}

// Stops playback and releases the device; the library may be unloaded afterwards.
GGS_EXPORT std::int32_t GGS_CALL GGSFree() {
  player.calls += "GGSFree()\n";
  player.deviceOpen = false;
  return kOk;
}

// For the player's tests: the calls received so far with their arguments, one line each
// ("GGSSetDevice(-1, 0)", "GGSStop()", "GGSFree()"), and forgetting them.
GGS_EXPORT const char* GGS_CALL GGSStandInCalls() { return player.calls.c_str(); }
GGS_EXPORT void GGS_CALL GGSStandInClearCalls() { player.calls.clear(); }

#ifdef GGS_BUILT_IN
std::span<const GGSBuiltInFunction> GGSBuiltInFunctions() {
  static const GGSBuiltInFunction functions[] = {
      {"GGSSetDevice", reinterpret_cast<void*>(&GGSSetDevice)},
      {"GGSStop", reinterpret_cast<void*>(&GGSStop)},
      {"GGSFree", reinterpret_cast<void*>(&GGSFree)},
      {"GGSStandInCalls", reinterpret_cast<void*>(&GGSStandInCalls)},
      {"GGSStandInClearCalls", reinterpret_cast<void*>(&GGSStandInClearCalls)},
  };
  return functions;
}
#endif
