// Picture-scene learning (see LearnPremiumManager.h).
#include "learn/LearnPremiumManager.h"

#include "core/AnswerHistory.h"
#include "core/Translation.h"
#include "core/UsageAnalytics.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "learn/PictureScene.h"

// Prepares the visit and shows the first object. From then on Decide stores each choice, moves
// currentItem on and restarts a sequence that ends in SetUpWord, until the last object leads to
// the result screen.
void LearnPremiumManager::OpenScreen() {
  const int group = GlobalsManager::premiumGroup;
  activeSceneName = engine::Engine::Get().ActiveSceneName();
  // Taken on entry, before Decide can change a status: with 12 objects and 12 learnt the
  // difference is 0 and the flag is 1. The result screen reads it to speak of practised instead of
  // newly learnt words.
  GlobalsManager::practiceMorePremium =
      GlobalsManager::GetPremiumWordsCount(group) - GlobalsManager::GetPremiumLearnWordsCount(group) == 0 ? 1 : 0;
  UsageAnalytics::ReportScreen("LearnPremium", "MyScreens");
  progressBar->rect.sizeDelta.x = 0;
  panelAction->SetActive(false);
  seqLearnt = NextWordSequence();
  seqPostponed = NextWordSequence();
  // The detail card can change the favourite of the object on screen, so the button is redrawn.
  // After the last decision currentItem is past the list, hence the check.
  detailCard->onFavoriteChanged = [this] {
    if (WordOnScreen()) ShowFavorite(btnFavorite, CurrentWord());
  };
  wordList = GlobalsManager::GetLearnPremiumWords(group);
  // Emptied even when the scene has no objects, so no words of an earlier visit stay in the list.
  GlobalsManager::wordPremiumLearntList.clear();
  if (wordList.empty()) {
    engine::Log("LearnPremiumManager: picture scene " + std::to_string(group) + " has no objects");
    BackButton();
    return;
  }
  PlaceWord(CurrentWord());
  // The button carries a fixed word ID, so it has to be bound again for each object; Decide does
  // that after moving on.
  SetOnlyAction(btnListen, "PlayWord", {GlobalsManager::appLanguage, CurrentWord().wordID});
  ShowWord();
}

// A sequence without steps whose completion shows the word on screen: restarting
// it moves on at once.
engine::Sequence LearnPremiumManager::NextWordSequence() {
  // Without auto-kill the sequence outlives its completion and can be restarted for every object.
  // The pause keeps it from running when built, before wordList is filled.
  return engine::Sequence().OnComplete([this] { SetUpWord(); }).SetAutoKill(false).Pause();
}

void LearnPremiumManager::SetUpWord() {
  PlaceWord(CurrentWord());
  ShowWord();
}

// The background of the word with the marker over its object, and its translation line.
void LearnPremiumManager::PlaceWord(const WordPremium& word) {
  PlaceOnPicture(imgTarget, word);
  ShowBackground(imgWord, word);
  ShowTranslation(*txtTranslate, word);
}

// Shows the name and brings back the action panel that Decide hid. The picture, marker and
// translation come from PlaceWord, which has to run first for a new object.
void LearnPremiumManager::ShowWord() {
  btnShowWord->SetActive(false);
  btnAutoShow->SetActive(false);
  panelAction->SetActive(true);
  const WordPremium& word = CurrentWord();
  SetText(txtWord, GlobalsManager::GetPremiumWordName(word));
  SetText(txtWordGender, GlobalsManager::GetPremiumWordGenderLine(word));
  ShowFavorite(btnFavorite, word);
  if (GlobalsManager::wordSoundStatus == 1) PlayWord(GlobalsManager::appLanguage, word.wordID);
}

void LearnPremiumManager::Learnt() { Decide(1, seqLearnt); }

void LearnPremiumManager::Postponed() { Decide(0, seqPostponed); }

// Stores the choice for the current object, then moves on. The status, the answer and the bar all
// refer to the old currentItem, so they come before the increment.
void LearnPremiumManager::Decide(int learnStatus, engine::Sequence& next) {
  // With the panel hidden until ShowWord, its buttons can't decide the same object twice.
  panelAction->SetActive(false);
  const std::shared_ptr<WordPremium>& word = wordList[static_cast<std::size_t>(currentItem)];
  word->learnStatus = learnStatus;
  GlobalsManager::SavePremiumWordValuesJSON();
  AnswerHistory::RecordAnswer(word->wordID, answer_mode::learn, learnStatus == 1);
  // Postponed objects are added as well as learnt ones, because the result screen lists everything
  // gone through.
  GlobalsManager::wordPremiumLearntList.push_back(word);
  // currentItem is still the index of the object just decided, so one is added: after the first of
  // five the bar stands at 1 of 5.
  FillBar(progressBar, emptyBar, currentItem + 1, WordCount());
  ++currentItem;
  if (currentItem < WordCount()) {
    // The sequence's completion shows CurrentWord(), so it may restart only once currentItem
    // points to the next object and is known to be in range.
    next.Restart();
    SetOnlyAction(btnListen, "PlayWord", {GlobalsManager::appLanguage, CurrentWord().wordID});
  } else {
    LoadScene("learnPremiumResult");
  }
}

void LearnPremiumManager::FavoriteHandler() {
  WordPremium& word = CurrentWord();
  // Any value other than 0 counts as a favourite and turns to 0; 0 turns to 1.
  word.favoriteStatus = word.favoriteStatus != 0 ? 0 : 1;
  ShowFavorite(btnFavorite, word);
  GlobalsManager::SavePremiumWordValuesJSON();
}

void LearnPremiumManager::ShowTranslations() {
  // Once the last object is decided there is no current word to pass on, so the call does nothing.
  if (WordOnScreen()) detailCard->ShowTranslations(CurrentWord());
}

void LearnPremiumManager::ShowFavorite(engine::GameObject* button, const WordPremium& word) const {
  button->GetComponent<engine::Image>()->sprite = word.favoriteStatus != 0 ? favoriteIcon : unfavoriteIcon;
}

void LearnPremiumManager::PlayWord(std::string language, int wordID) { soundManager->PlayWord(language, wordID); }

// SetOnlyAction refers to PlayWord by its quoted name, so the handler name here and the strings in
// OpenScreen and Decide must change together.
MOTMOT_REGISTER(LearnPremiumManager) {
  Screen::Register<LearnPremiumManager>("LearnPremiumManager")
      .Handler("ShowWord", &LearnPremiumManager::ShowWord)
      .Handler("Learnt", &LearnPremiumManager::Learnt)
      .Handler("Postponed", &LearnPremiumManager::Postponed)
      .Handler("FavoriteHandler", &LearnPremiumManager::FavoriteHandler)
      .Handler("ShowTranslations", &LearnPremiumManager::ShowTranslations)
      .Handler("PlayWord", &LearnPremiumManager::PlayWord)
      .Field("favoriteIcon", &LearnPremiumManager::favoriteIcon)
      .Field("unfavoriteIcon", &LearnPremiumManager::unfavoriteIcon)
      .Field("autoShowIcon", &LearnPremiumManager::autoShowIcon)
      .Field("noAutoShowIcon", &LearnPremiumManager::noAutoShowIcon)
      .Field("soundManager", &LearnPremiumManager::soundManager)
      .Field("detailCard", &LearnPremiumManager::detailCard)
      .Object("imgWord", &LearnPremiumManager::imgWord)
      .Object("imgTarget", &LearnPremiumManager::imgTarget)
      .Object("txtWord", &LearnPremiumManager::txtWord)
      .Object("txtTranslate", &LearnPremiumManager::txtTranslate)
      .Object("txtWordGender", &LearnPremiumManager::txtWordGender)
      .Object("btnListen", &LearnPremiumManager::btnListen)
      .Object("panelAction", &LearnPremiumManager::panelAction)
      .Object("btnShowWord", &LearnPremiumManager::btnShowWord)
      .Object("btnAutoShow", &LearnPremiumManager::btnAutoShow)
      .Object("btnFavorite", &LearnPremiumManager::btnFavorite)
      .Object("progressBar", &LearnPremiumManager::progressBar)
      .Object("emptyBar", &LearnPremiumManager::emptyBar)
      .Object("wordCard", &LearnPremiumManager::wordCard);
}
