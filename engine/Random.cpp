// Engine random source (see Random.h).
#include "engine/Random.h"

#include <chrono>

namespace engine {

int Rng::Range(int minInclusive, int maxExclusive) {
  // An empty range draws nothing, so the generator does not advance.
  if (maxExclusive <= minInclusive) return minInclusive;
  // The distribution includes both ends, hence the minus one: Range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
  return dist(gen_);
}

float Rng::RangeF(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  std::uniform_real_distribution<float> dist(minInclusive, maxInclusive);
  return dist(gen_);
}

double Rng::NextDouble() {
  std::uniform_real_distribution<double> dist(0.0, 1.0);
  return dist(gen_);
}

namespace Random {

Rng& Engine() {
  static Rng rng(static_cast<std::uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count()));
  return rng;
}

// Replaces the state inside the same object, so references from Engine() stay valid.
void SetSeed(std::uint64_t seed) { Engine() = Rng(seed); }
int Range(int minInclusive, int maxExclusive) { return Engine().Range(minInclusive, maxExclusive); }
float RangeF(float minInclusive, float maxInclusive) { return Engine().RangeF(minInclusive, maxInclusive); }
// Each call draws once from the engine generator and so shifts its later numbers.
Rng MakeGenerator() { return Rng(Engine().NextSeed()); }

}  // namespace Random
}  // namespace engine
