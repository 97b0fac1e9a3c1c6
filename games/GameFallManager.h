// The falling-words game ("gameFall"): each turn asks one word of the set and runs
// two pictures, its own and a decoy, across the track; a touch on the right one
// starts the next turn, a touch on the wrong one or a picture reaching the end
// zone opens the reward panel. The right touches of the whole set reach the checkpoint.
#pragma once
#include <string>

#include "core/GlobalsManager.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "games/GameFrame.h"

class GameFallManager : public GameFrame {
 public:
  static constexpr float kRunEndX = 3000;
  static constexpr float kRunSeconds = 10;
  static constexpr float kFadeSeconds = 1;
  static constexpr double kNextTurnDelay = 0.5;
  static constexpr double kWrongDelay = 0.7;

  engine::GameObject* imgWord1 = nullptr;
  engine::GameObject* imgWord2 = nullptr;
  engine::GameObject* imgStart = nullptr;
  engine::GameObject* imgStop = nullptr;
  engine::GameObject* txtCounter = nullptr;
  engine::GameObject* imgCounter = nullptr;
  SoundManager* soundmanager = nullptr;

  WordList wordList;    // the whole set; the last turn's decoy is drawn from it
  WordList selectList;  // words of the set not yet asked
  int targetIndex = 0;
  int targetWord = 0;
  int fakeIndex = 0;
  int fakeWord = 0;  // 0: the turn runs the asked picture alone (no other word exists)
  int leftRight = 0;
  std::string stringWord;
  engine::Vec2 imgWord1Start{580, 270};
  engine::Vec2 imgWord2Start{580, -380};
  engine::Sequence seqWordMove = engine::Sequence::None();
  engine::Sequence seqDisappear = engine::Sequence::None();
  int startCounterTime = 3;
  // True from the moment a turn's pictures run until its one outcome (a touch or the end zone).
  bool turnOpen = false;

  void StartGame();
  void StartTurn();
  void CheckResult(int result, int sender);
  void GameOver();
  void MoveWords();

 protected:
  const GameRules& Rules() const override;
  int PickSet() override;
  void FirstTurn() override;
  SoundManager* Sounds() const override { return soundmanager; }
  void MarkSetDone() override;
  void HidePlayObjects() override;
  void ResumeTurn() override;

 private:
  engine::Routine StartCounter();
  engine::Routine AfterDelay(double seconds, void (GameFallManager::*step)());
  void BuildRunSequences();
  void ChooseWords();
  std::shared_ptr<Word> DrawDecoy(int askedID);
  void ShowPictures();
  void PutPicturesAtStart();
  void ShowMarks(bool shown);
  void SetPicturesInteractable(bool interactable);
  void SetPicturesAlpha(float alpha);
  void OpenRewardAfterWrong();
  engine::GameObject* Picture(int number) const { return number == 1 ? imgWord1 : imgWord2; }
  engine::GameObject* AskedPicture() const { return leftRight == 0 ? imgWord1 : imgWord2; }
  engine::GameObject* DecoyPicture() const { return leftRight == 0 ? imgWord2 : imgWord1; }
};
