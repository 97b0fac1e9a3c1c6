// The engine's random source: uniform integers and floats from one generator whose
// seed can be set (command line --seed), so that a scripted run is repeatable.
#pragma once
#include <cstdint>
#include <random>

namespace engine {

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : gen_(seed) {}
  // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Uniform float in [minInclusive, maxInclusive].
  float RangeF(float minInclusive, float maxInclusive);
  // Uniform double in [0, 1).
  double NextDouble();
  std::uint64_t NextSeed() { return gen_(); }

 private:
  std::mt19937_64 gen_;
};

namespace Random {
// The one engine generator, seeded from the clock unless SetSeed was called.
Rng& Engine();
void SetSeed(std::uint64_t seed);
int Range(int minInclusive, int maxExclusive);
float RangeF(float minInclusive, float maxInclusive);
// A fresh generator, as code that wants "a new generator per call" asks for.
// Its seed comes from the engine generator, so seeded runs stay repeatable.
Rng MakeGenerator();
}  // namespace Random

}  // namespace engine
