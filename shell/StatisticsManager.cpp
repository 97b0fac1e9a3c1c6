// The statistics screen (see StatisticsManager.h).
#include "shell/StatisticsManager.h"

#include <algorithm>

#include "core/GlobalsManager.h"
#include "core/ReviewWords.h"
#include "engine/Engine.h"
#include "engine/Messages.h"

namespace {
// Bars are placed from the chart's left edge, one day apart; rows go down.
constexpr float kBarStep = 46;
// AddWrongRow multiplies this by the row's index and negates it, so the third row lies at -380.
constexpr float kRowStep = 190;
}  // namespace

// The three parts are independent: each asks the review or vocabulary data for its own figures and
// fills its own area.
void StatisticsManager::OpenScreen() {
  ShowSummary();
  ShowChart(ReviewWords::LearntPerDay(kDays));
  ShowMostOftenWrong();
}

// The three figures are translated separately and joined with dots, so each can take its own
// plural form.
void StatisticsManager::ShowSummary() {
  const int learnt = GlobalsManager::GetLearntWordsCount(0);
  const long long answers = ReviewWords::AnswerCount();
  SetText(txtSummary, engine::TrN("{n} words learnt", "{n} words learnt", learnt) + "  ·  " +
                          engine::TrN("{n} answers", "{n} answers", static_cast<long>(answers)) + "  ·  " +
                          engine::TrN("{n} to review", "{n} to review", static_cast<long>(ReviewWords::Due().size())));
}

void StatisticsManager::ShowChart(const std::vector<int>& perDay) {
  // The floor of 1 keeps AddBar from dividing by zero when no word was learnt, and the scale label
  // then reads 1. The list must hold at least one day, because the largest element is read
  // directly.
  const int most = std::max(1, *std::max_element(perDay.begin(), perDay.end()));
  SetText(txtChartMax, std::to_string(most));
  // Bars stand from left to right in the order of the list, with entry 0 at the left edge.
  for (int day = 0; day < static_cast<int>(perDay.size()); ++day) AddBar(day, perDay[day], most);
}

// A day's bar is as tall as its share of the busiest day; a day without a word
// shows a thin stub so that the days stay countable.
void StatisticsManager::AddBar(int day, int count, int most) {
  // The member holds only the bar made last; earlier bars remain as children of groupBars.
  _barPrefab = engine::Instantiate(*barPrefab, groupBars, false);
  _barPrefab->name = "barDay" + std::to_string(day + 1);
  _barPrefab->rect.anchoredPosition.x = kBarStep * static_cast<float>(day);
  engine::GameObject* fill = _barPrefab->Part("imgBar");
  const float full = groupBars->rect.sizeDelta.y;
  // With a chart 300 high and a busiest day of 12 words, 3 words give a bar of 75. The division is
  // done in floats, since whole numbers would round most shares down to 0.
  fill->rect.sizeDelta.y = count > 0 ? full * static_cast<float>(count) / static_cast<float>(most) : 6;
  // The stub is also faded to a quarter of full opacity, so that it does not pass for a small
  // count.
  if (count == 0) fill->GetComponent<engine::Image>()->color.a = 0.25f;
  engine::GameObject* value = _barPrefab->Part("txtBarValue");
  value->SetActive(count > 0);
  // The number sits 10 above the bar's top, so the bar's height has to be set first.
  value->rect.anchoredPosition.y = fill->rect.sizeDelta.y + 10;
  SetText(value, std::to_string(count));
}

// Asks for kWrongRows words but loops over what came back, so a shorter list gives fewer rows and
// an empty one shows the txtNoWrong text instead.
void StatisticsManager::ShowMostOftenWrong() {
  const std::vector<WordReview> wrong = ReviewWords::MostOftenWrong(kWrongRows);
  txtNoWrong->SetActive(wrong.empty());
  for (int i = 0; i < static_cast<int>(wrong.size()); ++i) AddWrongRow(i, wrong[i]);
}

// The review carries only the word's id and counts, so the word itself is looked up for its name,
// while the picture is found by id.
void StatisticsManager::AddWrongRow(int index, const WordReview& review) {
  const std::shared_ptr<Word> word = ReviewWords::Find(review.wordID);
  _wrongRowPrefab = engine::Instantiate(*wrongRowPrefab, groupRows, false);
  _wrongRowPrefab->name = "wrongRowPrefab" + std::to_string(index + 1);
  _wrongRowPrefab->rect.anchoredPosition.y = -kRowStep * static_cast<float>(index);
  ShowWordPicture(_wrongRowPrefab->Part("imgRowWord"), review.wordID);
  SetText(_wrongRowPrefab->Part("txtRowWord"), GlobalsManager::GetWordName(*word));
  SetText(_wrongRowPrefab->Part("txtRowCounts"),
          engine::TrN("{n} wrong", "{n} wrong", review.wrong) + "  ·  " + engine::TrN("{n} right", "{n} right", review.right));
  // The box is the word's place in the Leitner system of spaced review, shown as its stored
  // number.
  SetText(_wrongRowPrefab->Part("txtRowBox"), engine::Format(engine::Tr("box {1}"), {std::to_string(review.box)}));
}

// The Parts lists must match the names AddBar and AddWrongRow look up. Both templates are set as
// fields because they are copied, while the groups and texts are objects of the scene.
MOTMOT_REGISTER(StatisticsManager) {
  Screen::Register<StatisticsManager>("StatisticsManager")
      .Field("barPrefab", &StatisticsManager::barPrefab)
      .Field("wrongRowPrefab", &StatisticsManager::wrongRowPrefab)
      .Parts("barPrefab", {"imgBar", "txtBarValue"})
      .Parts("wrongRowPrefab", {"imgRowWord", "txtRowWord", "txtRowCounts", "txtRowBox"})
      .Object("groupBars", &StatisticsManager::groupBars)
      .Object("groupRows", &StatisticsManager::groupRows)
      .Object("txtSummary", &StatisticsManager::txtSummary)
      .Object("txtChartMax", &StatisticsManager::txtChartMax)
      .Object("txtNoWrong", &StatisticsManager::txtNoWrong);
}
