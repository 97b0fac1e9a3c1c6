// The result screen of a set (see ResultManager.h).
#include "learn/ResultManager.h"

#include "engine/Cloud.h"
#include "engine/Engine.h"
#include "engine/Registry.h"
#include "engine/Resources.h"
#include "learn/Translation.h"

namespace {

// Cards per row and the distance between cards, both ways.
constexpr int kColumns = 3;
constexpr float kCardStep = 650;

// The scene the continue button opens for the selected section ("" for none).
std::string ContinueSceneOf(int section) {
  switch (section) {
    case 1: return "learn";
    case 2: return "gameQuiz";
    case 3: return "gameFall";
    default: return "";
  }
}

void SetText(engine::GameObject& label, const std::string& text) { label.GetComponent<engine::Text>()->text = text; }

}  // namespace

void ResultManager::Awake() {
  engine::Scene* scene = gameObject()->scene();
  panelContent = scene->Find("panelContent");
  btnContinue = scene->Find("btnContinue");
}

void ResultManager::Start() {
  if (GlobalsManager::useCloudServices) engine::Cloud::Analytics().LogEvent("sceneResult");
  ChooseResultList();
  for (int i = 0; i < static_cast<int>(resultList.size()); ++i) AddCard(i, *resultList[i]);
}

void ResultManager::Update() {
  if (engine::TheEngine().GetBackKeyDown()) BackButton();
}

void ResultManager::ContinueButton() {
  const std::string scene = ContinueSceneOf(GlobalsManager::selectedSection);
  if (!scene.empty()) LoadScene(scene);
}

void ResultManager::BackButton() { LoadScene("start"); }

void ResultManager::PlayWord(std::string language, int wordID) { soundManager->PlayWord(language, wordID); }

void ResultManager::LoadScene(std::string sceneName) { engine::LoadScene(sceneName); }

void ResultManager::ChooseResultList() {
  switch (GlobalsManager::selectedSection) {
    case 1: resultList = GlobalsManager::wordLearntList; break;
    case 2: resultList = GlobalsManager::wordQuizList; break;
    case 3: resultList = GlobalsManager::wordFallList; break;
    default: resultList.clear(); break;
  }
}

void ResultManager::AddCard(int index, const Word& word) {
  _wordRowPrefab = engine::Instantiate(*wordRowPrefab, panelContent, false);
  _wordRowPrefab->name = "wordRowPrefab" + std::to_string(index + 1);
  _wordRowPrefab->rect.anchoredPosition = {prefabStartPos.x + kCardStep * (index % kColumns),
                                           prefabStartPos.y - kCardStep * (index / kColumns + 1)};
  engine::GameObject* picture = _wordRowPrefab->FindDescendant("imgWord");
  auto* image = picture->GetComponent<engine::Image>();
  image->sprite = engine::Resources::LoadSprite(GlobalsManager::resourcePath + "/images/" + std::to_string(word.wordID));
  image->enabled = !image->sprite.empty();
  SetText(*_wordRowPrefab->FindDescendant("txtWord"), GlobalsManager::GetWordName(word));
  ShowTranslation(*_wordRowPrefab->FindDescendant("txtTranslate"), word);
  BindListen(*_wordRowPrefab->FindDescendant("btnListen"), word);
  BindListen(*picture, word);
}

void ResultManager::BindListen(engine::GameObject& button, const Word& word) {
  auto* clicks = button.GetComponent<engine::Button>();
  clicks->RemoveAllListeners();
  clicks->AddListener(engine::Registry::Bind(this, "PlayWord", {GlobalsManager::appLanguage, word.wordID}));
}
