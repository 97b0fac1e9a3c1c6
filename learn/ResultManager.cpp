// The result screen of a set (see ResultManager.h).
#include "learn/ResultManager.h"

#include "core/Codes.h"
#include "engine/Engine.h"

namespace {

// Cards per row and the distance between cards, both ways.
constexpr int kColumns = 3;
// With three columns, cards 0 to 2 share a row and card 3 starts the next one.
constexpr float kCardStep = 650;

}  // namespace

void ResultManager::OpenScreen() {
  // The list must be filled first, since the loop below makes one card per entry; an empty list
  // leaves the panel without cards.
  ChooseResultList();
  for (int i = 0; i < static_cast<int>(resultList.size()); ++i) AddCard(i, *resultList[i]);
}

// The learn set, the quiz sets and the falling-words set continue with their next set.
void ResultManager::ContinueButton() {
  const int section = GlobalsManager::selectedSection;
  // Listen continues in the same way; in a section outside these four the button does nothing.
  if (section == Section::Learn || section == Section::Quiz || section == Section::Fall || section == Section::Listen)
    LoadScene(SectionScene(section));
}

void ResultManager::PlayWord(std::string language, int wordID) { soundManager->PlayWord(language, wordID); }

void ResultManager::ChooseResultList() {
  const WordList* list = SectionWordList(GlobalsManager::selectedSection);
  // Copies the section's list into this screen; a section without a list gives an empty one rather
  // than a null access.
  resultList = list ? *list : WordList{};
}

void ResultManager::AddCard(int index, const Word& word) {
  _wordRowPrefab = engine::Instantiate(*wordRowPrefab, panelContent, false);
  _wordRowPrefab->name = "wordRowPrefab" + std::to_string(index + 1);
  // Card 4 falls in column 1 of row 1, so from the start {300, 600} it lands at x = 300 + 650 =
  // 950 and y = 600 - 650 * 2 = -700. The + 1 puts even the first row one step below the start, at
  // y = -50.
  _wordRowPrefab->rect.anchoredPosition = {prefabStartPos.x + kCardStep * (index % kColumns),
                                           prefabStartPos.y - kCardStep * (index / kColumns + 1)};
  ShowWordCard(_wordRowPrefab, word);
}

MOTMOT_REGISTER(ResultManager) {
  Screen::Register<ResultManager>("ResultManager")
      .Handler("ContinueButton", &ResultManager::ContinueButton)
      .Handler("PlayWord", &ResultManager::PlayWord)
      .Field("wordRowPrefab", &ResultManager::wordRowPrefab)
      .Parts("wordRowPrefab", Screen::kWordCardParts)
      .Field("soundManager", &ResultManager::soundManager)
      .Object("panelContent", &ResultManager::panelContent)
      .Object("btnContinue", &ResultManager::btnContinue);
}
