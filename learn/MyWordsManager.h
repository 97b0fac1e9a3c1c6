// The my-words screen ("myWords"): every learnt word of every category, in id
// order, as a row of cards (picture, word, translation, listen) that scrolls
// sideways by wheel, drag and touch. Only the cards near the view are built (an
// ItemList), so a long row opens and scrolls as fast as a short one. A review list
// only: nothing here changes a word.
#pragma once
#include <string>

#include "core/GlobalsManager.h"
#include "core/Screen.h"
#include "core/SoundManager.h"

namespace engine {
class ItemList;
}

class MyWordsManager : public Screen {
 public:
  static constexpr float kCardStep = 350;

  engine::GameObject* wordRowPrefab = nullptr;
  engine::GameObject* _wordRowPrefab = nullptr;
  engine::GameObject* panelMyWords = nullptr;
  engine::GameObject* panelScroll = nullptr;
  engine::GameObject* txtEmpty = nullptr;
  SoundManager* soundmanager = nullptr;
  WordList myWordsList;

  void LoadMyWordsPanel();
  void PlayWord(std::string language, int wordID);

 protected:
  std::string ScreenEvent() const override { return "sceneMyWords"; }
  void OpenScreen() override;
  // Builds the cards that scrolled near the view.
  void UpdateScreen() override;

 private:
  void FillCard(engine::GameObject& card, int index);
  engine::ItemList* cards_ = nullptr;
};
