// The missions screen "missions": every mission as a card in one horizontal strip
// (icon, name, description, coins, progress bar and figures, a check mark and a
// darkened card once completed) under a line counting the completed ones.
#pragma once
#include <string>

#include "core/Screen.h"

struct Mission;

class MissionsManager : public Screen {
 public:
  engine::GameObject* prefabMission = nullptr;
  engine::GameObject* _prefabMission = nullptr;
  engine::GameObject* panelList = nullptr;
  engine::GameObject* panelScroll = nullptr;
  engine::GameObject* txtCompleted = nullptr;

 protected:
  std::string ScreenEvent() const override { return "sceneMissions"; }
  void OpenScreen() override;

 private:
  void AddCard(int index, const Mission& mission);
  void FitStrip(int cards);
};
