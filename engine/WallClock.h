// The wall clock: seconds since the Unix epoch, for what is dated in the stored
// progress (the answer history and the review schedule). It reads the system
// clock until a test or the command line sets it; a set clock stays where it was
// put until it is moved, so dates computed from it are exact.
#pragma once
#include <cstdint>
#include <optional>

namespace engine {

class WallClock {
 public:
  // The current time in whole seconds since the epoch, held within the times an
  // answer can carry (AnswerRow.h).
  static std::int64_t Now();
  // Freezes the clock at `secondsSinceEpoch`.
  static void Set(std::int64_t secondsSinceEpoch);
  // Moves the clock by `seconds` (forward when positive); a clock that reads the
  // system is first frozen at the system time.
  static void Move(std::int64_t seconds);
  // Goes back to reading the system clock.
  static void UseSystemClock();

 private:
  static std::optional<std::int64_t>& Frozen();
};

}  // namespace engine
