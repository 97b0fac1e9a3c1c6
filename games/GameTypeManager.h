// The spelling game ("gameType"): one word a session. The player sees its picture
// and spells its name with one button per distinct letter, shuffled, against a
// 21-second time limit and with one heart. A right letter flies to the word line,
// a wrong one turns red and shakes; the whole name spelt is the checkpoint. On the
// desktop a typed character presses the button of that letter; with accent-tolerant
// spelling on (settings), a letter typed without its accent presses the accented
// letter the word needs next ("e" for "é"), and the press is marked tolerant.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/GlobalsManager.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "games/GameFrame.h"

class GameTypeManager : public GameFrame {
 public:
  static constexpr float kFlightSeconds = 0.3f;
  static constexpr float kShakeSeconds = 0.3f;
  static constexpr float kAfterWordSeconds = 1;

  engine::GameObject* imgWord = nullptr;
  engine::GameObject* groupCard = nullptr;  // the picture's card, hidden with it
  engine::GameObject* heart1 = nullptr;
  engine::GameObject* txtCounter = nullptr;
  engine::GameObject* imgCounter = nullptr;
  engine::GameObject* imgRadial = nullptr;
  engine::GameObject* panelContent = nullptr;
  engine::GameObject* prefabBtnLetter = nullptr;
  engine::GameObject* _prefabBtnLetter = nullptr;
  engine::GameObject* _prefabBtnCopy = nullptr;
  SoundManager* soundmanager = nullptr;

  std::shared_ptr<Word> word;
  engine::Vec3 btnLetterStartPos{1100, 100, 0};
  int currentPos = 0;
  int heartCount = 1;
  bool isGameOver = false;
  int startCounterTime = 20;
  // True until the word is lost once: a continued word plays without a time limit.
  bool timeLimitRunning = true;
  engine::Sequence seqDisappear = engine::Sequence::None();
  engine::Sequence seqShake = engine::Sequence::None();

  // The name (trimmed), its distinct letters as shuffled for the buttons, and the
  // letters typed so far; a letter is one character.
  std::u32string name;
  std::u32string letters;
  std::u32string typed;
  // Per button: how many of its letter are still to be typed (0 once it flies away).
  std::vector<int> lettersLeft;
  // True once the last letter is typed: the word is won, whatever ends later.
  bool wordComplete = false;
  // True once the checkpoint of the word was paid.
  bool checkpointReached = false;
  // The accent-tolerant switch, read when the word starts.
  bool accentTolerant = false;
  // True when the last letter pressed was typed without the accent it needed, and
  // when any right letter of this word was: the word's answer is then a tolerant one.
  bool lastPressTolerant = false;
  bool wordTolerant = false;

  void CheckLetter(std::string letter, int senderButton, int buttonCount);
  void MoveButton(int senderButton, bool isCopy, std::string letter);
  void ShakeButton(int senderButton);
  void GameSuccess();
  void GameFail();
  void PlayWord(std::string language, int wordID);

  // The button of letter button index `i` ("btnLetter" + i), nullptr once it flew away.
  engine::GameObject* LetterButton(int i) const;

 protected:
  const GameRules& Rules() const override;
  int PickSet() override;
  void FirstTurn() override;
  SoundManager* Sounds() const override { return soundmanager; }
  void MarkSetDone() override;
  void HidePlayObjects() override;
  void ResumeTurn() override;
  void UpdateGame() override;

 private:
  engine::Routine TimeLimit();
  void TrimName();
  void ShuffleLetters();
  void MakeLetterButtons();
  engine::GameObject* CloneLetter(const std::string& cloneName, engine::Vec2 at, const std::string& letter,
                                  const std::string& count);
  void EndFlight(int senderButton, engine::GameObject* copy, bool completesWord);
  void SetLettersUsable(bool usable);
  void ShowPicture(bool shown);
  void SetHeartsShown(bool shown);
  void PressTypedLetters(const std::string& text);
  int ButtonForTyped(char32_t typedLetter, bool& tolerant) const;
  int ButtonOf(char32_t letter) const;
  void SetColor(int senderButton, engine::Color color);

  // Set by a typed letter for the press it makes.
  bool pressTolerant_ = false;
};
