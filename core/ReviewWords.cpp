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
  // tm_year counts from 1900 and tm_mon from 0, so 5 March 2024 is (124 + 1900) * 10000 + 3 * 100
  // + 5 = 20240305. These numbers sort by date but can't be subtracted to count days.
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// The local day `back` days before the day of `now`, as yyyymmdd.
int DayBefore(std::int64_t now, int back) {
  const std::time_t t = static_cast<std::time_t>(now);
  std::tm local{};
  localtime_r(&t, &local);
  // May reach 0 or below; mktime carries it into the previous month. 2 March 2023 with back = 3
  // gives day -1, which becomes 27 February.
  local.tm_mday -= back;
  local.tm_hour = 12;  // noon: clear of daylight-saving shifts
  local.tm_isdst = -1;
  const std::time_t day = std::mktime(&local);
  return LocalDay(day);
}

}  // namespace

std::shared_ptr<Word> ReviewWords::Find(int wordID) {
  // A linear scan, so each call costs up to the length of the catalogue.
  for (const auto& word : GlobalsManager::wordList)
    if (word->wordID == wordID) return word;
  return nullptr;
}

WordList ReviewWords::Due() {
  const std::map<int, WordReview> reviews = Leitner::Replay(AnswerHistory::Answers());
  WordList due;
  // Keeps the order of DueWords and drops ids that the catalogue doesn't hold.
  for (int wordID : Leitner::DueWords(reviews, engine::WallClock::Now()))
    if (std::shared_ptr<Word> word = ReviewWords::Find(wordID)) due.push_back(word);
  return due;
}

WordReview ReviewWords::Of(int wordID) {
  WordReview review;
  review.wordID = wordID;
  for (const engine::AnswerRow& row : AnswerHistory::Answers())
    if (row.wordID == wordID) Leitner::Apply(review, row);
  return review;
}

std::vector<int> ReviewWords::LearntPerDay(int days) {
  std::map<int, std::int64_t> firstLearnt;
  // emplace ignores a word already present, so the first matching row in history order counts.
  for (const engine::AnswerRow& row : AnswerHistory::Answers())
    if (row.mode == answer_mode::learn && row.right) firstLearnt.emplace(row.wordID, row.time);
  std::map<int, int> perDay;
  for (const auto& [wordID, time] : firstLearnt) ++perDay[LocalDay(time)];
  // Read once, so a midnight passing during the loop can't shift the days against each other.
  const std::int64_t now = engine::WallClock::Now();
  std::vector<int> counts;
  // With days = 3, back runs 2, 1, 0; zero or fewer days give an empty list.
  for (int back = days - 1; back >= 0; --back) {
    const auto found = perDay.find(DayBefore(now, back));
    counts.push_back(found == perDay.end() ? 0 : found->second);
  }
  return counts;
}

std::vector<WordReview> ReviewWords::MostOftenWrong(int count) {
  std::vector<WordReview> wrong;
  for (const auto& [wordID, review] : Leitner::Replay(AnswerHistory::Answers()))
    if (review.wrong > 0 && ReviewWords::Find(wordID)) wrong.push_back(review);
  // Wrong counts 3, 5, 3 with last answers 50, 10, 90 sort to 5, then 3 (90), then 3 (50).
  std::stable_sort(wrong.begin(), wrong.end(), [](const WordReview& a, const WordReview& b) {
    return a.wrong != b.wrong ? a.wrong > b.wrong : a.last > b.last;
  });
  if (static_cast<int>(wrong.size()) > count) wrong.resize(static_cast<std::size_t>(count));
  return wrong;
}
