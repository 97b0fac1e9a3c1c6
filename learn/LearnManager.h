// Controller of the flash-card session "learn": one card per word of the set,
// paged forward (marks the word learnt) and back (takes the mark away), with a
// progress bar and counter; passing the last card opens the result screen. Each
// page slides the card out and the next one in; a press of next while the card
// moves only finishes the move, so a double click counts one card.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/GlobalsManager.h"
#include "core/Screen.h"
#include "core/SoundManager.h"
#include "engine/Tween.h"

class LearnManager : public Screen {
 public:
  std::vector<std::shared_ptr<Word>> wordList;
  int currentItem = 0;
  engine::GameObject* groupCard = nullptr;
  engine::GameObject* imgWord = nullptr;
  engine::GameObject* txtWord = nullptr;
  // Under an elided French name, the name with its indefinite article: "une abeille".
  engine::GameObject* txtGender = nullptr;
  engine::GameObject* txtTranslate = nullptr;
  engine::GameObject* progressBar = nullptr;
  engine::GameObject* emptyBar = nullptr;
  engine::GameObject* txtBar = nullptr;
  engine::GameObject* btnPrev = nullptr;
  engine::GameObject* btnNext = nullptr;
  SoundManager* soundManager = nullptr;
  engine::Sequence cardSlide = engine::Sequence::None();

  void ShowNextWord();
  void ShowPrevWord();
  void SetTranslation(int itemID);
  void PlayWord(std::string language, int wordID);
  // The listen button and the picture: the card's word, whatever the pronunciation switch says.
  void ListenButton();

 protected:
  std::string ScreenEvent() const override { return "sceneLearn"; }
  void OpenScreen() override;

 private:
  int WordCount() const { return static_cast<int>(wordList.size()); }
  // The card of the word at `item`: name, gender line, translation line and picture.
  void ShowCard(int item);
  // Name and picture only.
  void ShowWord(int item);
  void ShowProgress();
  // Finishes a move still running; true when it was a move in `direction` (+1 next, -1 back).
  bool FinishSlide(int direction);
  // The card on screen leaves (a still copy of it) while the card of the new word
  // comes in from the other side, in `direction`.
  void SlideCards(int direction);
  void SaveLearnStatus(Word& word, int status);
  void ReportLearntWords();
  void PlayAutomatically(const Word& word);

  engine::Vec2 cardHome_;
  int slideDirection_ = 0;
};
