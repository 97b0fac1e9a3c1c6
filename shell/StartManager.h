// The start screen, hub of the game: every load sets up the shared state (stored
// settings, language, catalogue, missions), shows the progress of each mode and a
// pop-up for every mission completed since it was last acknowledged, and offers
// the main menu. With "For a child" on, the prizes, the rating prompts and the
// sibling apps are left out.
#pragma once
#include <string>

#include "core/Screen.h"
#include "engine/Tween.h"

struct Mission;

class StartManager : public Screen {
 public:
  engine::GameObject* btnMoreApps = nullptr;
  engine::GameObject* btnMyWords = nullptr;
  engine::GameObject* btnPrizes = nullptr;
  engine::GameObject* btnOpenMenu = nullptr;
  engine::GameObject* btnCloseMenu = nullptr;
  engine::GameObject* panelMenu = nullptr;
  engine::GameObject* learnProgressBar = nullptr;
  engine::GameObject* learnEmptyBar = nullptr;
  engine::GameObject* fallProgressBar = nullptr;
  engine::GameObject* fallEmptyBar = nullptr;
  engine::GameObject* quizProgressBar = nullptr;
  engine::GameObject* quizEmptyBar = nullptr;
  engine::GameObject* typeProgressBar = nullptr;
  engine::GameObject* typeEmptyBar = nullptr;
  engine::GameObject* listenProgressBar = nullptr;
  engine::GameObject* listenEmptyBar = nullptr;
  engine::GameObject* missionProgressBar = nullptr;
  engine::GameObject* missionEmptyBar = nullptr;
  engine::GameObject* txtLearnWordsCount = nullptr;
  engine::GameObject* txtFallWordsCount = nullptr;
  engine::GameObject* txtQuizWordsCount = nullptr;
  engine::GameObject* txtTypeWordsCount = nullptr;
  engine::GameObject* txtListenWordsCount = nullptr;
  engine::GameObject* txtFallCheckpoint = nullptr;
  engine::GameObject* txtQuizCheckpoint = nullptr;
  engine::GameObject* txtTypeCheckpoint = nullptr;
  engine::GameObject* txtListenCheckpoint = nullptr;
  engine::GameObject* txtPoints = nullptr;
  engine::GameObject* groupCoins = nullptr;
  engine::GameObject* imgCoinsIcon = nullptr;
  engine::GameObject* txtCoinsCount = nullptr;
  engine::GameObject* countPrizes = nullptr;
  engine::GameObject* txtMissionCounter = nullptr;
  engine::GameObject* panelContent = nullptr;
  // The line "n words to review", which opens the review; hidden while none is due.
  engine::GameObject* btnReview = nullptr;
  engine::GameObject* txtReview = nullptr;
  // The rate buttons of the friends panel and of the menu, and the panel's share
  // button and hint, which "For a child" leaves alone in the panel.
  engine::GameObject* btnRate = nullptr;
  engine::GameObject* btnMenuRate = nullptr;
  engine::GameObject* btnShare = nullptr;
  engine::GameObject* txtFriendsHint = nullptr;
  engine::GameObject* panelStoreProblem = nullptr;
  engine::GameObject* txtStoreProblem = nullptr;

  // Set in the scene: the mission pop-up template; the pop-up made last and its slide-in.
  engine::GameObject* prefabMissionComplete = nullptr;
  engine::GameObject* _prefabMissionComplete = nullptr;
  engine::Sequence seqMission = engine::Sequence::None();

  int wordsCount = 0;
  int learnWordsCount = 0;
  int fallWordsCount = 0;
  int quizWordsCount = 0;
  int typeWordsCount = 0;
  int listenWordsCount = 0;

  void OpenMenu();
  void CloseMenu();
  void OpenCategory2(int selectedSection);
  void OpenCategory(int selectedSection);
  void RestartLearn();
  void RestartFall();
  void RestartQuiz();
  void RestartType();
  void RestartListen();
  void ClickShareButton(std::string message);
  void ClickRateButton();
  void ClickMissionComplete(int missionID);
  void ShowBtnMoreApps();
  void DeletePrefs();

 protected:
  std::string ScreenEvent() const override { return "sceneStart"; }
  std::string ParentScene() const override { return "quit"; }
  // The back key closes the open main menu before it asks to quit.
  bool CloseOverlay() override;
  void OpenScreen() override;

 private:
  void ReadRateReminder();
  bool OfferRateDialog();
  void LogStartAnalytics();
  void ReadCoinsAndPrizes();
  void FollowFreeCoins();
  void ReadSwitches();
  void SetCountProperties();
  void ShowProgressRows();
  void ShowProgressRow(engine::GameObject* progressBar, engine::GameObject* emptyBar, engine::GameObject* countLabel,
                       int done, int total);
  void ShowCheckpoint(engine::GameObject* checkpointLabel, int done, int step);
  void ShowMissionsRow();
  void ShowReviewLine();
  void ShowStoreProblem();
  void ShowMissionPopups();
  void HideForChild();
  void ShowMissionPopup(int missionID);
  void FillMissionPopup(engine::GameObject* popup, const Mission& mission);
};
