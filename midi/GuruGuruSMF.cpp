// midi/GuruGuruSMF.cpp -- the stand-in MIDI-file player library: the three calls the player makes,
// with the little state a real player would keep, and no sound at all.
#include <cstdint>

// The library's functions use the platform's standard calling convention: __stdcall on Windows,
// where GuruGuruSMF.def exports them under their plain names.
#ifdef _WIN32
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
  bool playing = false;
  bool freed = false;
  std::int32_t device = 0;
};

PlayerState player;

}  // namespace

// Opens an output device (-1: the default one); the option is kept for compatibility.
GGS_EXPORT std::int32_t GGS_CALL GGSSetDevice(std::int32_t device, std::int32_t option) {
  (void)option;
  player.device = device;
  player.deviceOpen = true;
  player.freed = false;
  return kOk;
}

// Stops whatever plays; harmless when nothing does.
GGS_EXPORT std::int32_t GGS_CALL GGSStop() {
  player.playing = false;
  return player.deviceOpen ? kOk : kNotOpen;
}

// Stops playback and releases the device; the library may be unloaded afterwards.
GGS_EXPORT std::int32_t GGS_CALL GGSFree() {
  player.playing = false;
  player.deviceOpen = false;
  player.freed = true;
  return kOk;
}

// The state as bits, for the player's tests: 1 device open, 2 playing, 4 released.
GGS_EXPORT std::uint32_t GGS_CALL GGSStandInState() {
  return (player.deviceOpen ? 1u : 0u) | (player.playing ? 2u : 0u) | (player.freed ? 4u : 0u);
}
