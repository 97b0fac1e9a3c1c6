// The listening quiz ("gameListen"): the picture quiz played by ear. Each turn the
// asked word is only heard — played when the turn starts, again from the listen
// button or the L key — and the player picks its picture out of four; the word's
// name shows once a card is picked. The frame and the turns are the picture
// quiz's; the set, the word statuses (kept apart from the word list), the points'
// way into the missions and the answer history's mode are its own. With
// pronunciation switched off the game cannot be played: it says so and offers to
// switch pronunciation on.
#pragma once
#include <string>

#include "games/GameQuizManager.h"

class GameListenManager : public GameQuizManager {
 public:
  // The panel shown instead of the first turn while pronunciation is off.
  engine::GameObject* panelSoundOff = nullptr;

  // Switches pronunciation on (and stores it) and starts the first turn.
  void SwitchPronunciationOn();

 protected:
  const GameRules& Rules() const override;
  int PickSet() override;
  void FirstTurn() override;
  void MarkSetDone() override;
  const std::string& AnswerMode() const override;
  std::string QuestionText() const override;
  void SpeakAskedWord() override;
  void ShowAnsweredWord() override;
  void AskAgain() override;

 private:
  void ShowSoundOff();
};
