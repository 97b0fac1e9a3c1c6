// The review schedule: five Leitner boxes, kept per word by folding its answers
// one after another. A word enters box 1 the first time it is learnt or answered
// rightly and is due one day later. A right answer given when the word is due
// moves it up one box (at most box 5); the next review is due 1, 2, 4, 8 or 16
// days after that answer, by the new box. A right answer before the word is due
// changes nothing, so playing a word again the same day does not skip the
// spacing. A wrong answer puts the word back in box 1, due a day later. Taking a
// flash card back changes no box. Alongside, each word counts its answers and
// keeps when it was first learnt, for the statistics.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "engine/AnswerRow.h"
#include "engine/AnswerSummary.h"

// A word's place in the schedule and its counts (box 0 while not scheduled).
using WordReview = engine::WordSummary;

class Leitner {
 public:
  Leitner() = delete;

  static constexpr int kBoxes = 5;
  static constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

  // Days from an answer to the next review of a word in `box` (1 to 5).
  static constexpr int DaysInBox(int box) { return 1 << (box - 1); }

  // Applies one row of the history to its word's state.
  static void Apply(WordReview& review, const engine::AnswerRow& row);
  // The rule as the store keeps it; its version changes with what Apply does.
  static engine::AnswerFold Fold() { return {kRuleVersion, &Apply}; }
  static bool IsDue(const WordReview& review, std::int64_t now) { return review.box > 0 && now >= review.due; }
  // The ids of the words due at `now`, the longest overdue first (ties by id).
  static std::vector<int> DueWords(const std::map<int, WordReview>& reviews, std::int64_t now);

 private:
  static constexpr int kRuleVersion = 1;
};
