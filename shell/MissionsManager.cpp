// The missions screen (see MissionsManager.h).
#include "shell/MissionsManager.h"

#include "core/GlobalsManager.h"
#include "engine/Engine.h"
#include "engine/Messages.h"
#include "engine/Registry.h"
#include "engine/Resources.h"

namespace {
// Distance between the left positions of neighbouring cards. AddCard places by it and FitStrip
// sizes the strip by it, so both must use the same value.
constexpr float kCardStep = 1300;
// A completed mission's card: black at 100 of 255.
constexpr engine::Color kCompletedCard{0, 0, 0, 100.f / 255.f};
}  // namespace

// The order of missionList is the order of the cards: the list index gives the place, while the
// mission's own id only goes into the card's name. The strip is sized last, from the same count as
// the cards.
void MissionsManager::OpenScreen() {
  const int missions = static_cast<int>(GlobalsManager::missionList.size());
  // The figure is put in after translation, so the lookup uses the constant text with {1} and a
  // translation can place the number where it likes.
  SetText(txtCompleted, engine::Format(engine::Tr("Completed : {1}"), {Ratio(GlobalsManager::GetMissionCompletedCount(), missions)}));
  for (int i = 0; i < missions; ++i) AddCard(i, *GlobalsManager::missionList[i]);
  FitStrip(missions);
}

// Copies the template into the strip and fills the copy part by part. _prefabMission is a working
// pointer: after OpenScreen it is left on the last card.
void MissionsManager::AddCard(int index, const Mission& mission) {
  _prefabMission = engine::Instantiate(*prefabMission, panelList, false);
  _prefabMission->name = "prefabMission" + std::to_string(mission.missionID);
  // The first card stands at 0, the third at 1300 * 2 = 2600.
  _prefabMission->rect.anchoredPosition = {kCardStep * static_cast<float>(index), 0};
  _prefabMission->Part("logoMission")->GetComponent<engine::Image>()->sprite =
      engine::Resources::LoadSprite("missions/" + mission.missionIcon);
  SetText(_prefabMission->Part("txtMissionName"), engine::Tr(mission.missionName));
  SetText(_prefabMission->Part("txtMissionDesc"), engine::Tr(mission.missionDesc));
  SetText(_prefabMission->Part("txtCoins"), std::to_string(mission.coins));
  FillBar(_prefabMission->Part("bar/progressBar"), _prefabMission->Part("bar/emptyBar"),
          mission.currentValue, mission.targetValue);
  SetText(_prefabMission->Part("txtStatus"), Ratio(mission.currentValue, mission.targetValue));
  _prefabMission->Part("iconCheck")->SetActive(mission.isCompleted);
  // Other cards keep the colour of the template, which itself is not changed.
  if (mission.isCompleted) _prefabMission->GetComponent<engine::Image>()->color = kCompletedCard;
}

// The strip is one card longer than its cards, and starts at its left end.
void MissionsManager::FitStrip(int cards) {
  // Three cards give 1300 * 3 + 1300 = 5200; no missions still leave a width of 1300.
  panelList->rect.sizeDelta = {kCardStep * static_cast<float>(cards) + kCardStep, 0};
  panelScroll->GetComponent<engine::ScrollRect>()->SetHorizontalNormalizedPosition(0);
}

MOTMOT_REGISTER(MissionsManager) {
  // The part paths listed here are those AddCard asks for; rename them in both places.
  Screen::Register<MissionsManager>("MissionsManager")
      .Field("prefabMission", &MissionsManager::prefabMission)
      .Parts("prefabMission", {"logoMission", "txtMissionName", "txtMissionDesc", "txtCoins", "bar/progressBar",
                                 "bar/emptyBar", "txtStatus", "iconCheck"})
      .Object("panelList", &MissionsManager::panelList)
      .Object("panelScroll", &MissionsManager::panelScroll)
      .Object("txtCompleted", &MissionsManager::txtCompleted);
}
