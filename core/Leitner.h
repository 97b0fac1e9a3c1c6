// The review schedule: five Leitner boxes built by replaying the answer history.
// A word enters box 1 the first time it is learnt or answered rightly and is due
// one day later. A right answer given when the word is due moves it up one box
// (at most box 5); the next review is due 1, 2, 4, 8 or 16 days after that answer,
// by the new box. A right answer before the word is due changes nothing, so
// playing a word again the same day does not skip the spacing. A wrong answer
// puts the word back in box 1, due a day later. Taking a flash card back changes
// no box. Alongside, each word counts its answers for the statistics.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "engine/AnswerRow.h"

struct WordReview {
  int wordID = 0;
  int box = 0;             // 0 while the word is not in the schedule
  std::int64_t due = 0;    // seconds since the epoch; meaningful from box 1
  int seen = 0;            // every row of the word: learn steps and answers
  int right = 0;           // right answers in games and reviews
  int wrong = 0;           // wrong answers in games and reviews
  std::int64_t last = 0;   // time of the word's latest row

  bool IsDue(std::int64_t now) const { return box > 0 && now >= due; }
};

class Leitner {
 public:
  Leitner() = delete;

  static constexpr int kBoxes = 5;
  static constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

  // Days from an answer to the next review of a word in `box` (1 to 5).
  static constexpr int DaysInBox(int box) { return 1 << (box - 1); }

  // Applies one row of the history to its word's state.
  static void Apply(WordReview& review, const engine::AnswerRow& row);
  // The state of every word in the history, by word id.
  static std::map<int, WordReview> Replay(const std::vector<engine::AnswerRow>& history);
  // The ids of the words due at `now`, the longest overdue first (ties by id).
  static std::vector<int> DueWords(const std::map<int, WordReview>& reviews, std::int64_t now);
};
