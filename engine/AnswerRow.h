// One row of the answer history kept beside the preferences: which word was
// answered, in which mode, whether rightly, whether the answer was accepted only
// by a tolerant comparison, and when (seconds since the epoch, from the wall clock).
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

namespace engine {

// The latest time an answer can carry, the last second of the year 9999. Every
// time the store takes or reads is held within 0 and this, so that the schedule
// built from it (a few days later) and the calendar days of the statistics
// always fit.
inline constexpr std::int64_t kLatestAnswerTime = 253'402'300'799;

constexpr std::int64_t HeldAnswerTime(std::int64_t time) {
  return std::clamp<std::int64_t>(time, 0, kLatestAnswerTime);
}

struct AnswerRow {
  int wordID = 0;
  std::string mode;
  bool right = false;
  bool tolerant = false;
  std::int64_t time = 0;

  bool operator==(const AnswerRow&) const = default;
};

}  // namespace engine
