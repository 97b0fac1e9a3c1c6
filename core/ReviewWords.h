// The review schedule applied to the catalogue: which words are due now, the
// schedule of one word, and what the statistics screen counts (answers, words
// learnt per day, the words most often wrong). Everything is read from the word
// figures the store keeps (AnswerHistory::Reviews), with the wall clock's time,
// so no call depends on the history's length.
#pragma once
#include <cstdint>
#include <vector>

#include "core/GlobalsManager.h"
#include "core/Leitner.h"

class ReviewWords {
 public:
  ReviewWords() = delete;

  // The catalogue's words due for review now, the longest overdue first.
  static WordList Due();
  // The catalogue's word with that id (nullptr when there is none).
  static std::shared_ptr<Word> Find(int wordID);
  // The schedule of one word (box 0 and no answers when it has none).
  static WordReview Of(int wordID);
  // The answers given in games and reviews (learn steps are not answers).
  static long long AnswerCount();
  // Words learnt for the first time on each of the last `days` days (local
  // time), the oldest day first and today last.
  static std::vector<int> LearntPerDay(int days);
  // Up to `count` catalogue words with at least one wrong answer, the most often
  // wrong first (ties: the most recently answered first).
  static std::vector<WordReview> MostOftenWrong(int count);
};
