// The review schedule applied to the catalogue (see ReviewWords.h).
#include "core/ReviewWords.h"

#include <algorithm>
#include <ctime>
#include <map>

#include "core/AnswerHistory.h"
#include "engine/WallClock.h"

namespace {

// The local calendar day of a moment, as yyyymmdd.
int LocalDay(std::int64_t time) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 5 March 2024 (124, 2, 5) becomes 20240305.
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// The local day `back` days before the day of `now`, as yyyymmdd.
int DayBefore(std::int64_t now, int back) {
  const std::time_t t = static_cast<std::time_t>(now);
  std::tm local{};
  localtime_r(&t, &local);
  // The day can drop to 0 or below here; mktime carries it into the earlier month, so 1 March less
  // 1 is day 0, the last day of February.
  local.tm_mday -= back;
  local.tm_hour = 12;  // noon: clear of daylight-saving shifts
  // The flag copied from today may not hold across a clock change; -1 makes mktime work it out for
  // the target day.
  local.tm_isdst = -1;
  const std::time_t day = std::mktime(&local);
  return LocalDay(day);
}

}  // namespace

std::shared_ptr<Word> ReviewWords::Find(int wordID) {
  for (const auto& word : GlobalsManager::wordList)
    if (word->wordID == wordID) return word;
  return nullptr;
}

WordList ReviewWords::Due() {
  WordList due;
  // Keeps the order DueWords gives; an ID without a catalogue word is dropped.
  for (int wordID : Leitner::DueWords(AnswerHistory::Reviews(), engine::WallClock::Now()))
    if (std::shared_ptr<Word> word = ReviewWords::Find(wordID)) due.push_back(word);
  return due;
}

WordReview ReviewWords::Of(int wordID) {
  const auto& reviews = AnswerHistory::Reviews();
  const auto found = reviews.find(wordID);
  if (found != reviews.end()) return found->second;
  WordReview review;
  review.wordID = wordID;
  return review;
}

long long ReviewWords::AnswerCount() {
  long long answers = 0;
  for (const auto& [wordID, review] : AnswerHistory::Reviews()) answers += review.right + review.wrong;
  return answers;
}

std::vector<int> ReviewWords::LearntPerDay(int days) {
  std::map<int, int> perDay;
  for (const auto& [wordID, review] : AnswerHistory::Reviews())
    if (review.firstLearnt >= 0) ++perDay[LocalDay(review.firstLearnt)];
  // Read once, so a midnight passing during the loop cannot skip or repeat a day.
  const std::int64_t now = engine::WallClock::Now();
  std::vector<int> counts;
  // For 3 days, back runs 2, 1, 0; a day without new words still gets its 0, so positions match
  // days.
  for (int back = days - 1; back >= 0; --back) {
    const auto found = perDay.find(DayBefore(now, back));
    counts.push_back(found == perDay.end() ? 0 : found->second);
  }
  return counts;
}

std::vector<WordReview> ReviewWords::MostOftenWrong(int count) {
  std::vector<WordReview> wrong;
  // Words outside the catalogue go before the cut to `count`, so they take no places in the
  // result.
  for (const auto& [wordID, review] : AnswerHistory::Reviews())
    if (review.wrong > 0 && ReviewWords::Find(wordID)) wrong.push_back(review);
  std::stable_sort(wrong.begin(), wrong.end(), [](const WordReview& a, const WordReview& b) {
    return a.wrong != b.wrong ? a.wrong > b.wrong : a.last > b.last;
  });
  if (static_cast<int>(wrong.size()) > count) wrong.resize(static_cast<std::size_t>(count));
  return wrong;
}
