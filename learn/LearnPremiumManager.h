// Controller of "learnPremium": walks through the objects of one picture scene.
// Each object is shown on its background with the marker over it, its name in
// the language being learnt and its translation line; the player marks it learnt
// or postponed, and after the last one the learning result opens. The detail card
// shows the object on screen in every language.
#pragma once
#include <string>

#include "core/GlobalsManager.h"
#include "core/Screen.h"
#include "core/SoundManager.h"
#include "engine/Resources.h"
#include "engine/Tween.h"
#include "widgets/DetailCard.h"

class LearnPremiumManager : public Screen {
 public:
  WordPremiumList wordList;
  int currentItem = 0;
  engine::GameObject* imgWord = nullptr;
  engine::GameObject* imgTarget = nullptr;
  engine::GameObject* txtWord = nullptr;
  engine::GameObject* txtTranslate = nullptr;
  engine::GameObject* txtWordGender = nullptr;
  engine::GameObject* btnListen = nullptr;
  engine::GameObject* panelAction = nullptr;
  engine::GameObject* btnShowWord = nullptr;
  engine::GameObject* btnAutoShow = nullptr;
  engine::GameObject* btnFavorite = nullptr;
  engine::GameObject* progressBar = nullptr;
  engine::GameObject* emptyBar = nullptr;
  engine::GameObject* wordCard = nullptr;
  engine::Sprite favoriteIcon, unfavoriteIcon;
  engine::Sprite autoShowIcon, noAutoShowIcon;
  SoundManager* soundManager = nullptr;
  DetailCard* detailCard = nullptr;
  engine::Sequence seqLearnt, seqPostponed;
  std::string activeSceneName;

  void ShowWord();
  void Learnt();
  void Postponed();
  void FavoriteHandler();
  // The detail card for the object on screen.
  void ShowTranslations();
  void PlayWord(std::string language, int wordID);

 protected:
  std::string ScreenEvent() const override { return ""; }
  std::string ParentScene() const override { return "startPremium"; }
  bool CloseOverlay() override { return detailCard->CloseTranslations(); }
  void OpenScreen() override;

 private:
  bool WordOnScreen() const { return currentItem < WordCount(); }
  WordPremium& CurrentWord() const { return *wordList[static_cast<std::size_t>(currentItem)]; }
  int WordCount() const { return static_cast<int>(wordList.size()); }
  engine::Sequence NextWordSequence();
  void SetUpWord();
  void PlaceWord(const WordPremium& word);
  void Decide(int learnStatus, engine::Sequence& next);
  void ShowFavorite(engine::GameObject* button, const WordPremium& word) const;
};
