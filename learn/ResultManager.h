// Controller of the result screen "result": the words of the set just finished
// (learn session, picture quiz or falling words, by the selected section) as a
// grid of cards that play their word, a continue button to the next set of the
// same mode and a way back to the start screen.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/GlobalsManager.h"
#include "core/SoundManager.h"
#include "engine/Behaviour.h"
#include "engine/Math.h"

class ResultManager : public engine::Behaviour {
 public:
  engine::GameObject* wordRowPrefab = nullptr;
  engine::GameObject* _wordRowPrefab = nullptr;
  engine::GameObject* panelContent = nullptr;
  engine::GameObject* btnContinue = nullptr;
  engine::Vec3 prefabStartPos{300, 600, 0};
  SoundManager* soundManager = nullptr;
  std::vector<std::shared_ptr<Word>> resultList;

  void Awake() override;
  void Start() override;
  void Update() override;

  void ContinueButton();
  void BackButton();
  void PlayWord(std::string language, int wordID);
  void LoadScene(std::string sceneName);

 private:
  void ChooseResultList();
  void AddCard(int index, const Word& word);
  void BindListen(engine::GameObject& button, const Word& word);
};
