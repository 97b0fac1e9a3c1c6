// The my-words screen (see MyWordsManager.h).
#include "learn/MyWordsManager.h"

#include "engine/Engine.h"
#include "engine/ItemList.h"

void MyWordsManager::OpenScreen() {
  myWordsList = GlobalsManager::GetMyWords();
  LoadMyWordsPanel();
}

void MyWordsManager::UpdateScreen() { cards_->Refresh(); }

// One card per word, side by side from the left; the panel is one card wider
// than the cards, and the row starts at its left end.
void MyWordsManager::LoadMyWordsPanel() {
  const int count = static_cast<int>(myWordsList.size());
  panelMyWords->rect.sizeDelta = {kCardStep * static_cast<float>(count + 1), 0};
  panelScroll->GetComponent<engine::ScrollRect>()->SetHorizontalNormalizedPosition(0);
  cards_ = &engine::ItemList::Of(*panelScroll);
  cards_->Show({wordRowPrefab, count, {kCardStep / 2, 0}, {kCardStep, 0},
                [this](engine::GameObject& card, int index) { FillCard(card, index); },
                [](int index) { return "wordRowPrefab" + std::to_string(index + 1); }});
  txtEmpty->SetActive(count == 0);
}

// Both the picture and the listen button play the word, whatever the pronunciation switch says.
void MyWordsManager::FillCard(engine::GameObject& card, int index) {
  _wordRowPrefab = &card;
  ShowWordCard(_wordRowPrefab, *myWordsList[index]);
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
