// The my-words screen (see MyWordsManager.h).
#include "learn/MyWordsManager.h"

#include "engine/Engine.h"

void MyWordsManager::OpenScreen() {
  myWordsList = GlobalsManager::GetMyWords();
  LoadMyWordsPanel();
}

// One card per word, side by side from the left; the panel is one card wider
// than the cards, and the row starts at its left end.
void MyWordsManager::LoadMyWordsPanel() {
  const int count = static_cast<int>(myWordsList.size());
  for (int i = 0; i < count; ++i) AddCard(i, *myWordsList[i]);
  panelMyWords->rect.sizeDelta = {kCardStep * static_cast<float>(count + 1), 0};
  panelScroll->GetComponent<engine::ScrollRect>()->SetHorizontalNormalizedPosition(0);
  txtEmpty->SetActive(count == 0);
}

// Both the picture and the listen button play the word, whatever the pronunciation switch says.
void MyWordsManager::AddCard(int index, const Word& word) {
  _wordRowPrefab = engine::Instantiate(*wordRowPrefab, panelMyWords, false);
  _wordRowPrefab->name = "wordRowPrefab" + std::to_string(index + 1);
  _wordRowPrefab->rect.anchoredPosition = {kCardStep * (static_cast<float>(index) + 0.5f), 0};
  ShowWordCard(_wordRowPrefab, word);
}

void MyWordsManager::PlayWord(std::string language, int wordID) { soundmanager->PlayWord(language, wordID); }

MOTMOT_REGISTER(MyWordsManager) {
  Screen::Register<MyWordsManager>("MyWordsManager")
      .Handler("PlayWord", &MyWordsManager::PlayWord)
      .Field("wordRowPrefab", &MyWordsManager::wordRowPrefab)
      .Parts("wordRowPrefab", Screen::kWordCardParts)
      .Field("soundmanager", &MyWordsManager::soundmanager)
      .Object("panelMyWords", &MyWordsManager::panelMyWords)
      .Object("panelScroll", &MyWordsManager::panelScroll)
      .Object("txtEmpty", &MyWordsManager::txtEmpty);
}
