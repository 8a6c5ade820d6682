// midi/BuiltIn.h -- the stand-in's functions by name, for a build that links the library into the
// program (the web, which has no shared libraries) instead of loading it.
#pragma once

#include <span>

struct GGSBuiltInFunction {
  const char* name;
  void* address;
};

// Every exported function of the stand-in, its test-only calls included.
std::span<const GGSBuiltInFunction> GGSBuiltInFunctions();
