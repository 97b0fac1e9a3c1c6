// The figures the game keeps for each word, beside the answer history: made by
// folding the word's answers one after another, kept up to date as answers are
// added and stored in the same transaction, so reading them costs nothing like
// reading the history. The rule that folds an answer is the game's; the store
// only keeps what it makes.
#pragma once
#include <cstdint>

#include "engine/AnswerRow.h"

namespace engine {

struct WordSummary {
  int wordID = 0;
  int box = 0;                     // 0 while the word is not in the review schedule
  std::int64_t due = 0;            // seconds since the epoch; meaningful from box 1
  int seen = 0;                    // every row of the word: learn steps and answers
  int right = 0;                   // right answers in games and reviews
  int wrong = 0;                   // wrong answers in games and reviews
  std::int64_t last = 0;           // time of the word's latest row
  std::int64_t firstLearnt = -1;   // time of its first learn step passed; -1 when none

  bool operator==(const WordSummary&) const = default;
};

// The rule that folds one answer into its word's figures, and its version: a
// store whose figures were made by another version makes them again from the
// history.
struct AnswerFold {
  int version = 0;
  void (*apply)(WordSummary& summary, const AnswerRow& row) = nullptr;
};

}  // namespace engine
