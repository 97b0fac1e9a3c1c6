// Controller of "learnPremiumResult": the close of a picture-scene learning
// visit. It says how many objects were gone through and how many of the scene are
// left, shows the scene's learnt share as a bar and a percentage, and lists the
// objects of the visit; each row opens the detail card.
#pragma once
#include <string>

#include "core/GlobalsManager.h"
#include "core/Screen.h"
#include "core/SoundManager.h"
#include "widgets/DetailCard.h"

class LearnPremiumResultManager : public Screen {
 public:
  engine::GameObject* wordRowPrefab = nullptr;
  engine::GameObject* _wordRowPrefab = nullptr;
  engine::GameObject* panelContent = nullptr;
  engine::GameObject* txtLearntCount = nullptr;
  engine::GameObject* txtLeftCount = nullptr;
  engine::GameObject* progressBar = nullptr;
  engine::GameObject* txtPercentage = nullptr;
  engine::GameObject* btnContinue = nullptr;
  engine::GameObject* panelList = nullptr;
  engine::GameObject* panelScroll = nullptr;
  engine::GameObject* bar = nullptr;
  SoundManager* soundmanager = nullptr;
  DetailCard* detailCard = nullptr;
  std::string activeSceneName;

  // Opens the detail card for row `itemNo` of the visit.
  void ShowTranslations(int itemNo);
  void PlayWord(std::string language, int wordID);

 protected:
  std::string ScreenEvent() const override { return ""; }
  std::string ParentScene() const override { return "startPremium"; }
  bool CloseOverlay() override { return detailCard->CloseTranslations(); }
  void OpenScreen() override;

 private:
  void ShowVisitCount();
  void ShowWordsLeft();
  void ShowLearntShare();
  void AddRow(int index, const WordPremium& word);
  void FitList(int rows);
};
