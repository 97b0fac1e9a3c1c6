// One row of the answer history kept beside the preferences: which word was
// answered, in which mode, whether rightly, whether the answer was accepted only
// by a tolerant comparison, and when (seconds since the epoch, from the wall clock).
#pragma once
#include <cstdint>
#include <string>

namespace engine {

struct AnswerRow {
  int wordID = 0;
  std::string mode;
  bool right = false;
  bool tolerant = false;
  std::int64_t time = 0;

  bool operator==(const AnswerRow&) const = default;
};

}  // namespace engine
