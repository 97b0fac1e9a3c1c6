// Controller of "learnPremiumResult": the close of a picture-scene learning
// visit. It says how many objects were gone through and how many of the scene are
// left, shows the scene's learnt share as a bar and a percentage, and lists the
// objects of the visit; each row opens the translation card.
#pragma once
#include <string>

#include "core/GlobalsManager.h"
#include "core/Screen.h"
#include "core/SoundManager.h"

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
  std::string activeSceneName;

  void PlayWord(std::string language, int wordID);

 protected:
  std::string ScreenEvent() const override { return ""; }
  std::string ParentScene() const override { return "startPremium"; }
  void OpenScreen() override;

 private:
  void ShowVisitCount();
  void ShowWordsLeft();
  void ShowLearntShare();
  void AddRow(int index, const WordPremium& word);
  void FitList(int rows);
};
