// The review session ("review"): a quiz over the words the review schedule says
// are due, at most five a session, the longest overdue first. Each turn asks its
// word one of three ways, drawn at random: the word shown over four pictures, the
// word heard over four pictures (only while pronunciation is on), or its picture
// over four words. Every pick goes into the answer history, which moves the word's
// box; the game frame around the turns gives the progress bar, the reward panel
// of a wrong pick and the checkpoint with its points.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "core/GlobalsManager.h"
#include "engine/Tween.h"
#include "games/GameFrame.h"

class ReviewManager : public GameFrame {
 public:
  static constexpr int kChoices = 4;
  // Points of each word of a review set.
  static constexpr int reviewPoint = 5;

  enum class Ask { WordForPicture, ByEar, PictureForWord };

  // Picture choices: "imgWord1" to "imgWord4" (the buttons) on "groupCard1" to
  // "groupCard4", all in "groupCards". Word choices: "btnChoice1" to "btnChoice4"
  // with their labels "txtChoice1" to "txtChoice4", in "groupChoices".
  std::array<engine::GameObject*, kChoices> imgWord{};
  std::array<engine::GameObject*, kChoices> groupCard{};
  std::array<engine::GameObject*, kChoices> btnChoice{};
  std::array<engine::GameObject*, kChoices> txtChoice{};
  engine::GameObject* groupCards = nullptr;
  engine::GameObject* groupChoices = nullptr;
  engine::GameObject* groupAsked = nullptr;  // the card of a picture-for-word turn
  engine::GameObject* imgAsked = nullptr;    // its picture
  engine::GameObject* btnListen = nullptr;
  engine::GameObject* correct = nullptr;
  engine::GameObject* wrong = nullptr;
  SoundManager* soundManager = nullptr;

  WordList reviewList;
  std::shared_ptr<Word> asked;
  Ask ask = Ask::WordForPicture;
  // The word id of each choice, and the choice (1 to 4) that is right.
  std::array<int, kChoices> choiceWord{};
  int rightChoice = 1;
  engine::Sequence seqAnswer = engine::Sequence::None();

  void Pick(int choice);
  void ListenButton();
  // After the checkpoint: the next review set while words are due, else the start screen.
  void ContinueReview();

 protected:
  const GameRules& Rules() const override { return rules_; }
  int PickSet() override;
  void FirstTurn() override { StartTurn(); }
  SoundManager* Sounds() const override { return soundManager; }
  void MarkSetDone() override {}
  void HidePlayObjects() override;
  void ResumeTurn() override;
  const std::string& AnswerMode() const override;
  bool SetCompletesCategory() const override { return false; }

 private:
  void StartTurn();
  Ask DrawAsk() const;
  void ChooseChoices();
  void ShowTurn();
  void SetChoicesInteractable(bool interactable);
  engine::GameObject* ChoiceObject(int choice) const;
  void PutMark(engine::GameObject* mark, int choice);
  void FinishAnswer(bool right);

  GameRules rules_;
};
