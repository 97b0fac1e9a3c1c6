// Controller of "playPremium", the game of the picture scenes: each turn names an
// object in English (or the translation language the player chose) and puts tap targets over it and over up to three other
// objects of the same picture. A wrong tap marks its target; the right one marks
// it, fills the bar a step and, after a short shake, starts the next turn. Five
// right finds (or every object of a smaller scene) reach the checkpoint, where the
// found objects are marked played and points are paid.
#pragma once
#include <memory>
#include <string>

#include "core/GlobalsManager.h"
#include "core/Screen.h"
#include "core/SoundManager.h"
#include "engine/Resources.h"
#include "engine/Tween.h"

class PlayPremiumManager : public Screen {
 public:
  WordPremiumList wordList;
  WordPremiumList successList;
  std::shared_ptr<WordPremium> selectedWord;
  engine::GameObject* prefabTarget = nullptr;
  engine::GameObject* _prefabTarget = nullptr;
  engine::GameObject* wordCard = nullptr;
  engine::GameObject* wordInfo = nullptr;
  engine::GameObject* imgWord = nullptr;
  engine::GameObject* txtWord = nullptr;
  engine::GameObject* progressBar = nullptr;
  engine::GameObject* emptyBar = nullptr;
  engine::GameObject* checkpoint = nullptr;
  engine::GameObject* txtCheckpoint = nullptr;
  engine::GameObject* btnContinue = nullptr;
  engine::GameObject* imgPoints = nullptr;
  engine::GameObject* txtPoints = nullptr;
  engine::Sprite wrongSprite, correctSprite;
  SoundManager* soundmanager = nullptr;
  engine::Sequence seqCorrect, seqWin;
  int playCounter = 0;
  int playCounterSuccess = 5;

  void StartTurn();
  void CheckResult(bool isTrue, int targetID);

 protected:
  std::string ScreenEvent() const override { return ""; }
  std::string ParentScene() const override { return "startPremium"; }
  void OpenScreen() override;

 private:
  void BuildWinSequence();
  std::string AskedName() const;
  void AddTarget(const WordPremium& word, const std::string& name, bool isTrue, int targetID);
  void MarkTarget(const std::string& name, const engine::Sprite& mark);
  void StartNextTurnAfterShake();
  void ReachCheckpoint();
};
