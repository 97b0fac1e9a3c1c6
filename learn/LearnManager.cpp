// The flash-card session (see LearnManager.h).
#include "learn/LearnManager.h"

#include "engine/Cloud.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "learn/Translation.h"

namespace {

// The missions that count learnt words: 10, 30, 60 and all words.
constexpr int kLearntWordMissions[] = {1, 3, 6, 7};

void SetText(engine::GameObject* label, const std::string& text) { label->GetComponent<engine::Text>()->text = text; }

}  // namespace

void LearnManager::Awake() {
  engine::Scene* scene = gameObject()->scene();
  imgWord = scene->Find("imgWord");
  txtWord = scene->Find("txtWord");
  txtTranslate = scene->Find("txtTranslate");
  progressBar = scene->Find("progressBar");
  emptyBar = scene->Find("emptyBar");
  txtBar = scene->Find("txtBar");
  btnPrev = scene->Find("btnPrev");
  btnNext = scene->Find("btnNext");
}

void LearnManager::Start() {
  if (GlobalsManager::useCloudServices) engine::Cloud::Analytics().LogEvent("sceneLearn");
  GlobalsManager::selectedSection = 1;
  wordList = GlobalsManager::GetLearnWords(GlobalsManager::selectedCategoryID);
  if (wordList.empty()) {
    engine::Log("LearnManager: category " + std::to_string(GlobalsManager::selectedCategoryID) +
                " has no words to learn");
    BackButton();
    return;
  }
  progressBar->rect.sizeDelta.x = 0;
  SetText(txtBar, "0 / " + std::to_string(WordCount()));
  btnPrev->SetActive(false);
  SetTranslation(0);
  GlobalsManager::wordLearntList.clear();
  ShowWord(0);
  PlayAutomatically(*wordList[0]);
}

void LearnManager::Update() {
  if (engine::TheEngine().GetBackKeyDown()) BackButton();
}

void LearnManager::ShowNextWord() {
  btnPrev->SetActive(true);
  ++currentItem;
  const std::shared_ptr<Word>& left = wordList[currentItem - 1];
  SaveLearnStatus(*left, 1);
  GlobalsManager::wordLearntList.push_back(left);
  ReportLearntWords();
  if (currentItem < WordCount()) PlayAutomatically(*wordList[currentItem]);
  if (currentItem >= WordCount()) {
    btnNext->SetActive(false);
    LoadScene("result");
    return;
  }
  ShowCard(currentItem);
  ShowProgress();
}

void LearnManager::ShowPrevWord() {
  if (currentItem <= 0) return;
  --currentItem;
  btnNext->SetActive(true);
  if (currentItem <= 0) btnPrev->SetActive(false);
  ShowCard(currentItem);
  Word& word = *wordList[currentItem];
  PlayAutomatically(word);
  SaveLearnStatus(word, 0);
  if (!GlobalsManager::wordLearntList.empty()) GlobalsManager::wordLearntList.pop_back();
  ReportLearntWords();
  ShowProgress();
}

void LearnManager::SetTranslation(int itemID) { ShowTranslation(*txtTranslate, *wordList[itemID]); }

void LearnManager::PlayWord(std::string language, int wordID) { soundManager->PlayWord(language, wordID); }

void LearnManager::ListenButton() {
  if (currentItem < WordCount()) PlayWord(GlobalsManager::appLanguage, wordList[currentItem]->wordID);
}

void LearnManager::BackButton() { LoadScene("start"); }

void LearnManager::LoadScene(std::string sceneName) { engine::LoadScene(sceneName); }

void LearnManager::ShowCard(int item) {
  ShowWord(item);
  SetTranslation(item);
}

void LearnManager::ShowWord(int item) {
  const Word& word = *wordList[item];
  SetText(txtWord, GlobalsManager::GetWordName(word));
  auto* picture = imgWord->GetComponent<engine::Image>();
  picture->sprite = engine::Resources::LoadSprite(GlobalsManager::resourcePath + "/images/" + std::to_string(word.wordID));
  picture->enabled = !picture->sprite.empty();
}

void LearnManager::ShowProgress() {
  progressBar->rect.sizeDelta.x = emptyBar->rect.sizeDelta.x * static_cast<float>(currentItem) / WordCount();
  SetText(txtBar, std::to_string(currentItem) + " / " + std::to_string(WordCount()));
}

void LearnManager::SaveLearnStatus(Word& word, int status) {
  word.learnStatus = status;
  GlobalsManager::SaveWordValuesJSON();
}

void LearnManager::ReportLearntWords() {
  const int learnt = GlobalsManager::GetLearntWordsCount(0);
  for (int mission : kLearntWordMissions) GlobalsManager::ProcessMissionValue(mission, learnt);
}

void LearnManager::PlayAutomatically(const Word& word) {
  if (GlobalsManager::wordSoundStatus == 1) PlayWord(GlobalsManager::appLanguage, word.wordID);
}
