// The review schedule (see Leitner.h).
#include "core/Leitner.h"

#include <algorithm>

#include "core/AnswerHistory.h"

namespace {
// Counts the due time from the answer's own time, not from the moment of folding, so the same
// history gives the same dates again. Box 3 is due 1 << 2 = 4 days, or 345600 seconds, after the
// answer.
void PlaceInBox(WordReview& review, int box, std::int64_t answeredAt) {
  review.box = box;
  review.due = answeredAt + Leitner::DaysInBox(box) * Leitner::kSecondsPerDay;
}

void ApplyLearnStep(WordReview& review, const engine::AnswerRow& row) {
  if (row.right && review.box == 0) PlaceInBox(review, 1, row.time);
}

void ApplyAnswer(WordReview& review, const engine::AnswerRow& row) {
  if (!row.right) {
    ++review.wrong;
    PlaceInBox(review, 1, row.time);
    return;
  }
  ++review.right;
  // An early right answer to a boxed word matches neither branch, so it is counted but leaves box
  // and due time alone. In box 5, min(6, 5) stays 5.
  if (review.box == 0)
    PlaceInBox(review, 1, row.time);
  else if (row.time >= review.due)
    PlaceInBox(review, std::min(review.box + 1, Leitner::kBoxes), row.time);
}
}  // namespace

void Leitner::Apply(WordReview& review, const engine::AnswerRow& row) {
  review.wordID = row.wordID;
  ++review.seen;
  review.last = std::max(review.last, row.time);
  if (row.mode == answer_mode::learn && row.right && review.firstLearnt < 0) review.firstLearnt = row.time;
  if (row.mode == answer_mode::learn)
    ApplyLearnStep(review, row);
  else
    ApplyAnswer(review, row);
}

std::vector<int> Leitner::DueWords(const std::map<int, WordReview>& reviews, std::int64_t now) {
  std::vector<const WordReview*> due;
  for (const auto& [id, review] : reviews)
    if (IsDue(review, now)) due.push_back(&review);
  // The map yields ascending ids, and the stable sort keeps that order among equal due times.
  std::stable_sort(due.begin(), due.end(), [](const WordReview* a, const WordReview* b) { return a->due < b->due; });
  std::vector<int> ids;
  for (const WordReview* review : due) ids.push_back(review->wordID);
  return ids;
}
