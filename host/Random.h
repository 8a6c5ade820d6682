// host/Random.h -- the program's one random generator, reproducible to the bit.
#pragma once

#include <cstdint>

namespace Host {

// seed := milliseconds since midnight, universal time.
void SeedRandom();

// seed := seed * 134775813 + 1 (mod 2^32); returns the high 32 bits of seed * n (0 .. n-1).
std::uint32_t RandomBelow(std::uint32_t n);

// The generator's state, for fixed-seed runs and for code that draws numbers in batches.
std::uint32_t RandomSeed();
void SetRandomSeed(std::uint32_t seed);

// The generator's step, shared by every routine that advances it.
constexpr std::uint32_t kRandomMultiplier = 134775813u;
constexpr std::uint32_t NextRandomSeed(std::uint32_t seed) { return seed * kRandomMultiplier + 1u; }
constexpr std::uint32_t ScaleRandom(std::uint32_t seed, std::uint32_t n) {
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(seed) * n) >> 32);
}

}  // namespace Host
