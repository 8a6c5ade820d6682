// tests/support/StandIn.h -- what the stand-in MIDI library received: its test-only calls
// GGSStandInCalls and GGSStandInClearCalls, bound from the library the tests load.
#pragma once

#include <string>

#include "host/Library.h"

// The stand-in's functions use the platform's standard calling convention: __stdcall on 32-bit
// Windows, the C convention elsewhere.
#if defined(_WIN32) && defined(__i386__)
#define STAND_IN_CALL __stdcall
#else
#define STAND_IN_CALL
#endif

namespace Testing {

class StandInCalls {
 public:
  // Opens the library at a path (the one the test bound), forgetting the calls it has had so far.
  // False with Error() set when it cannot be opened or lacks the test-only calls.
  bool Open(const std::string& nativePath) {
    if (!library_.Open(nativePath)) return false;
    calls_ = reinterpret_cast<const char*(STAND_IN_CALL*)()>(library_.Symbol("GGSStandInCalls"));
    auto clear = reinterpret_cast<void(STAND_IN_CALL*)()>(library_.Symbol("GGSStandInClearCalls"));
    if (calls_ == nullptr || clear == nullptr) return false;
    clear();
    return true;
  }
  const std::string& Error() const { return library_.Error(); }
  // The calls received since Open, one line each ("GGSSetDevice(-1, 0)", "GGSStop()", "GGSFree()").
  std::string Calls() const { return calls_ != nullptr ? calls_() : ""; }
  void Close() { library_.Close(); }

 private:
  Host::DynamicLibrary library_;
  const char*(STAND_IN_CALL* calls_)() = nullptr;
};

}  // namespace Testing
