// The wall clock (see WallClock.h).
#include "engine/WallClock.h"

#include <chrono>

#include "engine/AnswerRow.h"

namespace engine {

// Serves readings from one shared optional: while it holds a value time stands still there, while
// empty the system clock answers.
std::optional<std::int64_t>& WallClock::Frozen() {
  static std::optional<std::int64_t> frozen;
  return frozen;
}

std::int64_t WallClock::Now() {
  if (Frozen()) return HeldAnswerTime(*Frozen());
  return HeldAnswerTime(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

void WallClock::Set(std::int64_t secondsSinceEpoch) { Frozen() = secondsSinceEpoch; }

// The sum is stored as it is; Now() holds it in range when read.
void WallClock::Move(std::int64_t seconds) { Frozen() = Now() + seconds; }

void WallClock::UseSystemClock() { Frozen().reset(); }

}  // namespace engine
