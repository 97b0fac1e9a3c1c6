// The answer history (see AnswerHistory.h), kept by the preference store.
#include "core/AnswerHistory.h"

#include <algorithm>
#include <array>

#include "engine/PrefStore.h"
#include "engine/WallClock.h"

void AnswerHistory::RecordAnswer(int wordID, const std::string& mode, bool right, bool tolerant) {
  // The time is taken here, so a caller cannot date an answer itself, and the mode is stored as
  // given without asking IsKnownMode.
  engine::Prefs().AppendAnswer(
      {.wordID = wordID, .mode = mode, .right = right, .tolerant = tolerant, .time = engine::WallClock::Now()});
}

const std::vector<engine::AnswerRow>& AnswerHistory::Answers() { return engine::Prefs().Answers(); }

// The store builds the summaries with the folding rule handed over here, which keeps the
// schedule's arithmetic in Leitner.
const std::map<int, WordReview>& AnswerHistory::Reviews() { return engine::Prefs().Summaries(Leitner::Fold()); }

bool AnswerHistory::IsKnownMode(const std::string& mode) {
  // Holds pointers, so no string is copied. A new mode must be added here and the 8 raised, or
  // IsKnownMode answers false for it.
  const std::array<const std::string*, 8> modes = {&answer_mode::learn,         &answer_mode::fall,
                                                   &answer_mode::quiz,          &answer_mode::type,
                                                   &answer_mode::find,          &answer_mode::reviewPicture,
                                                   &answer_mode::reviewWord,    &answer_mode::reviewEar};
  return std::any_of(modes.begin(), modes.end(), [&](const std::string* known) { return *known == mode; });
}
