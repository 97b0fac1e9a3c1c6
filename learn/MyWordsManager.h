// The my-words screen ("myWords"): every learnt word of every category, in id
// order, as a row of cards (picture, word, translation, listen) that scrolls
// sideways by wheel, drag and touch. A review list only: nothing here changes a word.
#pragma once
#include <string>

#include "core/GlobalsManager.h"
#include "core/Screen.h"
#include "core/SoundManager.h"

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

 private:
  void AddCard(int index, const Word& word);
};
