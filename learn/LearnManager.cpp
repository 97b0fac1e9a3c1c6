// The flash-card session (see LearnManager.h).
#include "learn/LearnManager.h"

#include "core/AnswerHistory.h"
#include "core/Codes.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Transition.h"
#include "core/Translation.h"

namespace {

// The missions that count learnt words: 10, 30, 60 and all words.
constexpr int kLearntWordMissions[] = {1, 3, 6, 7};

// A card slides the width of the canvas, so the one leaving is out of sight at the end.
constexpr float kSlideDistance = engine::kCanvasWidth;

// A copy of the card that only shows: no names to be found by, no buttons to press.
void MakeStill(engine::GameObject& o) {
  // Lookups by name must keep finding the real card's parts while both cards are in the scene, so
  // the copy gives up its names.
  o.name.clear();
  if (auto* button = o.GetComponent<engine::Button>()) {
    button->interactable = false;
    button->disabledColor = button->normalColor;  // looks as it did, only no longer pressed
  }
  // The copy must not catch taps meant for the card that slides in beside it.
  if (auto* image = o.GetComponent<engine::Image>()) image->raycastTarget = false;
  // Names, buttons and images can sit at any depth, so the whole subtree is made still.
  for (const auto& child : o.children()) MakeStill(*child);
}

}  // namespace

void LearnManager::OpenScreen() {
  GlobalsManager::selectedSection = Section::Learn;
  wordList = GlobalsManager::GetLearnWords(GlobalsManager::selectedCategoryID);
  if (wordList.empty()) {
    engine::Log("LearnManager: category " + std::to_string(GlobalsManager::selectedCategoryID) +
                " has no words to learn");
    BackButton();
    return;
  }
  // The rest position is read before any slide moves the card. SlideCards works out both ends of
  // each move from it, so reading it during a slide would shift the card for good.
  cardHome_ = groupCard->rect.anchoredPosition;
  FillBar(progressBar, emptyBar, 0, WordCount());
  SetText(txtBar, Ratio(0, WordCount()));
  btnPrev->SetActive(false);
  SetTranslation(0);
  // ShowNextWord adds one word per page and ShowPrevWord takes one off, so the shared list must
  // start empty to hold just this session's words.
  GlobalsManager::wordLearntList.clear();
  ShowWord(0);
  PlayAutomatically(*wordList[0]);
}

// Pages forward and marks the card being left. currentItem goes up first, so that word is at
// currentItem - 1. With three words, the third press raises currentItem from 2 to 3, marks word 2
// learnt and opens the result with no further slide.
void LearnManager::ShowNextWord() {
  if (FinishSlide(+1)) return;
  btnPrev->SetActive(true);
  ++currentItem;
  const std::shared_ptr<Word>& left = wordList[currentItem - 1];
  // The status is stored before ReportLearntWords below takes its count.
  SaveLearnStatus(*left, 1);
  AnswerHistory::RecordAnswer(left->wordID, answer_mode::learn, true);
  GlobalsManager::wordLearntList.push_back(left);
  ReportLearntWords();
  if (currentItem < WordCount()) PlayAutomatically(*wordList[currentItem]);
  if (currentItem >= WordCount()) {
    btnNext->SetActive(false);
    LoadScene("result");
    return;
  }
  // The slide copies the card as it looks now, so it must start before ShowCard writes the new
  // word; otherwise both cards would show that word.
  SlideCards(+1);
  ShowCard(currentItem);
  ShowProgress();
}

// Pages back and unmarks the word returned to, not the one left: from item 2 it goes to item 1 and
// sets word 1 to 0. FinishSlide is tested first, so a running slide is completed even when the
// first card ends the call.
void LearnManager::ShowPrevWord() {
  if (FinishSlide(-1) || currentItem <= 0) return;
  --currentItem;
  btnNext->SetActive(true);
  if (currentItem <= 0) btnPrev->SetActive(false);
  SlideCards(-1);
  ShowCard(currentItem);
  Word& word = *wordList[currentItem];
  PlayAutomatically(word);
  SaveLearnStatus(word, 0);
  AnswerHistory::RecordAnswer(word.wordID, answer_mode::learn, false);
  // Each page forward added one word, so the last entry is the word just returned to.
  if (!GlobalsManager::wordLearntList.empty()) GlobalsManager::wordLearntList.pop_back();
  ReportLearntWords();
  ShowProgress();
}

void LearnManager::SetTranslation(int itemID) { ShowTranslation(*txtTranslate, *wordList[itemID]); }

void LearnManager::PlayWord(std::string language, int wordID) { soundManager->PlayWord(language, wordID); }

// After the last card currentItem equals WordCount(), so the check keeps a late press from reading
// past the list.
void LearnManager::ListenButton() {
  if (currentItem < WordCount()) PlayWord(GlobalsManager::appLanguage, wordList[currentItem]->wordID);
}

void LearnManager::ShowCard(int item) {
  ShowWord(item);
  SetTranslation(item);
}

void LearnManager::ShowWord(int item) {
  const Word& word = *wordList[item];
  SetText(txtWord, GlobalsManager::GetWordName(word));
  SetText(txtGender, GlobalsManager::GetWordGenderLine(word));
  ShowWordPicture(imgWord, word.wordID);
}

// Counts the cards passed, not the card's own number: the first of ten cards shows 0, and the
// third shows 2.
void LearnManager::ShowProgress() {
  FillBar(progressBar, emptyBar, currentItem, WordCount());
  SetText(txtBar, Ratio(currentItem, WordCount()));
}

// A press against the running move completes it and gets false, so the caller still pages: back
// pressed during a next slide compares +1 with -1 and goes on to the previous card.
bool LearnManager::FinishSlide(int direction) {
  if (!cardSlide.IsActive()) return false;
  cardSlide.Complete();
  return slideDirection_ == direction;
}

void LearnManager::SlideCards(int direction) {
  // Without a slide cardSlide stays inactive, so FinishSlide holds back no press and the card
  // changes in place.
  if (engine::ReducedMotion()) return;
  engine::GameObject* leaving = engine::Instantiate(*groupCard, groupCard->parent());
  leaving->SetSiblingIndex(groupCard->SiblingIndex());
  MakeStill(*leaving);
  groupCard->rect.anchoredPosition.x = cardHome_.x + direction * kSlideDistance;
  slideDirection_ = direction;
  // Both moves run together with the same length and easing, which keeps the two cards one canvas
  // width apart. Going forward, the copy leaves to the left while the card comes from the right.
  // Completing the sequence, early or not, removes the copy.
  cardSlide = engine::PlayTransition(
      engine::Sequence()
          .Append(engine::Tweens::MoveAnchorX(leaving, cardHome_.x - direction * kSlideDistance,
                                              engine::kTransitionSeconds)
                      .SetEase(engine::Ease::OutCubic))
          .Join(engine::Tweens::MoveAnchorX(groupCard, cardHome_.x, engine::kTransitionSeconds)
                    .SetEase(engine::Ease::OutCubic))
          .OnComplete([leaving] { engine::Destroy(leaving); }),
      engine::SkipBy::Owner);
}

void LearnManager::SaveLearnStatus(Word& word, int status) {
  word.learnStatus = status;
  GlobalsManager::SaveWordValuesJSON();
}

// Called after paging either way, so the missions also receive the lower count when a mark is
// taken back.
void LearnManager::ReportLearntWords() {
  const int learnt = GlobalsManager::GetLearntWordsCount(0);
  for (int mission : kLearntWordMissions) GlobalsManager::ProcessMissionValue(mission, learnt);
}

void LearnManager::PlayAutomatically(const Word& word) {
  if (GlobalsManager::wordSoundStatus == 1) PlayWord(GlobalsManager::appLanguage, word.wordID);
}

MOTMOT_REGISTER(LearnManager) {
  Screen::Register<LearnManager>("LearnManager")
      .Handler("ShowNextWord", &LearnManager::ShowNextWord)
      .Handler("ShowPrevWord", &LearnManager::ShowPrevWord)
      .Handler("SetTranslation", &LearnManager::SetTranslation)
      .Handler("PlayWord", &LearnManager::PlayWord)
      .Handler("ListenButton", &LearnManager::ListenButton)
      .Field("soundManager", &LearnManager::soundManager)
      .Object("groupCard", &LearnManager::groupCard)
      .Object("imgWord", &LearnManager::imgWord)
      .Object("txtWord", &LearnManager::txtWord)
      .Object("txtGender", &LearnManager::txtGender)
      .Object("txtTranslate", &LearnManager::txtTranslate)
      .Object("progressBar", &LearnManager::progressBar)
      .Object("emptyBar", &LearnManager::emptyBar)
      .Object("txtBar", &LearnManager::txtBar)
      .Object("btnPrev", &LearnManager::btnPrev)
      .Object("btnNext", &LearnManager::btnNext);
}
