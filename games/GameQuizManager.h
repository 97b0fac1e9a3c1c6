// The picture quiz ("gameQuiz"): each turn asks one word of the set over four
// picture cards; a right pick advances the bar, the last one reaches the
// checkpoint, a wrong pick shows the right card and then the reward panel.
#pragma once
#include <array>
#include <string>

#include "core/GlobalsManager.h"
#include "engine/Math.h"
#include "engine/Tween.h"
#include "games/GameFrame.h"

class GameQuizManager : public GameFrame {
 public:
  static constexpr int kCards = 4;

  // "imgWord1" to "imgWord4": the pictures, which are also the buttons; each lies on
  // its card frame "groupCard1" to "groupCard4".
  std::array<engine::GameObject*, kCards> imgWord{};
  std::array<engine::GameObject*, kCards> groupCard{};
  engine::GameObject* correct = nullptr;
  engine::GameObject* wrong = nullptr;
  engine::GameObject* panelContent = nullptr;
  engine::GameObject* btnListen = nullptr;
  SoundManager* soundManager = nullptr;

  WordList selectList;
  WordList firstCopyList;
  WordList secondCopyList;
  std::string stringWord;
  int targetIndex = 0;
  int targetWord = 0;
  int fakeIndex1 = 0;
  int fakeWord1 = 0;
  int fakeIndex2 = 0;
  int fakeWord2 = 0;
  int fakeIndex3 = 0;
  int fakeWord3 = 0;
  int selectedCard = 1;
  int selectedCardOrder = 1;
  // The word id shown on each card; 0 for a card left out because the category
  // has too few words to fill it.
  std::array<int, kCards> cardWord{};
  engine::Vec2 txtPanelStartPos{0, 95};
  engine::Vec2 txtPanelResultPos{15, 80};
  engine::Vec2 answerResultPos{0, -100};
  engine::Sequence seqWord = engine::Sequence::None();

  void StartTurn();
  void TurnResult(int senderButton);
  void StartWordSequence(int senderButton, bool isCorrect);
  void PlayWord(std::string language, int wordID);

  // Registers a quiz type with the handlers and scene objects of the frame and the quiz.
  template <class T>
  static engine::Registry::Builder<T> Register(const std::string& name) {
    auto type = GameFrame::Register<T>(name);
    type.Handler("StartTurn", static_cast<void (T::*)()>(&GameQuizManager::StartTurn))
        .Handler("TurnResult", static_cast<void (T::*)(int)>(&GameQuizManager::TurnResult))
        .Handler("StartWordSequence", static_cast<void (T::*)(int, bool)>(&GameQuizManager::StartWordSequence))
        .Handler("PlayWord", static_cast<void (T::*)(std::string, int)>(&GameQuizManager::PlayWord))
        .Field("soundManager", static_cast<SoundManager* T::*>(&GameQuizManager::soundManager))
        .Objects("imgWord", &GameQuizManager::imgWord)
        .Objects("groupCard", &GameQuizManager::groupCard)
        .Object("correct", &GameQuizManager::correct)
        .Object("wrong", &GameQuizManager::wrong)
        .Object("panelContent", &GameQuizManager::panelContent)
        .Object("btnListen", &GameQuizManager::btnListen);
    return type;
  }

 protected:
  const GameRules& Rules() const override;
  int PickSet() override;
  void FirstTurn() override { StartTurn(); }
  SoundManager* Sounds() const override { return soundManager; }
  void MarkSetDone() override;
  void HidePlayObjects() override;
  void ResumeTurn() override;

  // Takes `set` as the session's set and its working copies; returns the right
  // picks that reach the checkpoint.
  int TakeSet(WordList set);
  // What a turn shows of the asked word, and whether it is spoken (by default the
  // word written, spoken while pronunciation is on).
  virtual std::string QuestionText() const;
  virtual void SpeakAskedWord();
  // The word panel once a card is picked.
  virtual void ShowAnsweredWord();
  // The word panel when the lost turn is played again.
  virtual void AskAgain();
  void SetCardsActive(bool active);

 private:
  void ChooseAskedWord();
  void ChooseDecoys();
  void TopUpDecoysFromCategory();
  int DrawDecoy(int& fakeIndex);
  void ShowWordPanel();
  void DealCards();
  void ShowCardPictures();
  void BindCards();
  void SetCardsInteractable(bool interactable);
  void ShowRightPick(int senderButton);
  void ShowWrongPick(int senderButton);
  void PutWordPanelOnTop();
  void FinishAnswer(bool isCorrect);
  engine::GameObject* Card(int card) const { return imgWord[card - 1]; }
};
