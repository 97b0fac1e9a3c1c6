// The statistics screen ("statistics", from the start menu): how many words were
// learnt on each of the last 30 days as a bar chart, the words most often
// answered wrong with their counts and box, and one summary line.
#pragma once
#include <string>
#include <vector>

#include "core/Leitner.h"
#include "core/Screen.h"

class StatisticsManager : public Screen {
 public:
  static constexpr int kDays = 30;
  static constexpr int kWrongRows = 5;

  // Set in the scene: the bar of one day and the row of one word.
  engine::GameObject* barPrefab = nullptr;
  engine::GameObject* _barPrefab = nullptr;
  engine::GameObject* wrongRowPrefab = nullptr;
  engine::GameObject* _wrongRowPrefab = nullptr;

  engine::GameObject* groupBars = nullptr;   // the chart's area; bars stand on its bottom edge
  engine::GameObject* groupRows = nullptr;
  engine::GameObject* txtSummary = nullptr;
  engine::GameObject* txtChartMax = nullptr;
  engine::GameObject* txtNoWrong = nullptr;

 protected:
  std::string ScreenEvent() const override { return "sceneStatistics"; }
  void OpenScreen() override;

 private:
  void ShowSummary();
  void ShowChart(const std::vector<int>& perDay);
  void AddBar(int day, int count, int most);
  void ShowMostOftenWrong();
  void AddWrongRow(int index, const WordReview& review);
};
