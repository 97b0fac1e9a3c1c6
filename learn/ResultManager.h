// Controller of the result screen "result": the words of the set just finished
// (learn session, picture quiz or falling words, by the selected section) as a
// grid of cards that play their word, a continue button to the next set of the
// same mode and a way back to the start screen.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/GlobalsManager.h"
#include "core/Screen.h"
#include "core/SoundManager.h"
#include "engine/Math.h"

class ResultManager : public Screen {
 public:
  engine::GameObject* wordRowPrefab = nullptr;
  engine::GameObject* _wordRowPrefab = nullptr;
  engine::GameObject* panelContent = nullptr;
  engine::GameObject* btnContinue = nullptr;
  engine::Vec3 prefabStartPos{300, 600, 0};
  SoundManager* soundManager = nullptr;
  std::vector<std::shared_ptr<Word>> resultList;

  void ContinueButton();
  void PlayWord(std::string language, int wordID);

 protected:
  std::string ScreenEvent() const override { return "sceneResult"; }
  void OpenScreen() override;

 private:
  void ChooseResultList();
  void AddCard(int index, const Word& word);
};
