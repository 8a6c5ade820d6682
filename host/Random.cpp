// host/Random.cpp -- the program's one random generator.
#include "host/Random.h"

#include <chrono>

namespace Host {
namespace {
// Stays 0 until SeedRandom or SetRandomSeed, so earlier draws always give the same sequence.
std::uint32_t seed = 0;
}

void SeedRandom() {
  using namespace std::chrono;
  auto now = system_clock::now().time_since_epoch();
  // A day holds 86,400,000 ms, which is below 2^32, so the cast keeps every value.
  auto sinceMidnight = duration_cast<milliseconds>(now).count() % (24LL * 60 * 60 * 1000);
  seed = static_cast<std::uint32_t>(sinceMidnight);
}

std::uint32_t RandomBelow(std::uint32_t n) {
  // The seed advances before scaling, so RandomSeed afterwards returns the state the result came
  // from.
  seed = NextRandomSeed(seed);
  return ScaleRandom(seed, n);
}

std::uint32_t RandomSeed() { return seed; }

void SetRandomSeed(std::uint32_t value) { seed = value; }

}  // namespace Host
