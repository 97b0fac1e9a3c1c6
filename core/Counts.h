// Coin, point and counter arithmetic: a sum that would leave the int range stays
// at its end instead of wrapping round.
#pragma once
#include <algorithm>
#include <limits>

inline int SaturatingAdd(int value, long long change) {
  const long long sum = static_cast<long long>(value) + change;
  return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
