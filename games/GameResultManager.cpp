// The game result screens (see GameResultManager.h).
#include "games/GameResultManager.h"

#include "core/Codes.h"
#include "core/Translation.h"
#include "engine/Engine.h"
#include "engine/Messages.h"

namespace {

// The same text serves as singular and plural key, so the number alone picks the translated form.
std::string PointsLine(int points) { return engine::TrN("+{n}  points", "+{n}  points", points); }

}  // namespace

// Rows are added in list order, so a row's index is also its word's position in the set;
// ShowTranslations relies on that. FitList comes last because it needs the final row count.
void GameResultManager::OpenScreen() {
  detailCard->analyticsEvents = true;
  ShowTitle();
  ShowKindOfResult();
  const WordList& words = *Rules().words;
  for (int i = 0; i < static_cast<int>(words.size()); ++i) AddRow(i, *words[i]);
  if (Rules().sizesList) FitList(static_cast<int>(words.size()));
}

void GameResultManager::ShowTitle() {
  // Category IDs count from 1 and list positions from 0: ID 3 reads categories[2]. An ID outside
  // the list leaves the name empty, and the title is still set.
  const int index = GlobalsManager::selectedCategoryID - 1;
  const CategoryList& categories = GlobalsManager::categoryList;
  const std::string name =
      index >= 0 && index < static_cast<int>(categories.size()) ? categories[index]->categoryName : "";
  // The text is translated before the name goes in, so the lookup key keeps its "{1}" and is the
  // same for every category.
  SetText(appTitle, engine::Format(engine::Tr(Rules().title), {name}));
}

// The category is finished when none of its words is still unplayed in this game:
// the set paid double, and the way on is the game category list.
void GameResultManager::ShowKindOfResult() {
  // Both icons are hidden first, so whichever branch follows leaves exactly one showing.
  iconCheckpoint->SetActive(false);
  iconVictory->SetActive(false);
  const bool finished = GlobalsManager::GetGameWordsCount(Rules().gameType, GlobalsManager::selectedCategoryID, 0) < 1;
  if (finished) {
    iconVictory->SetActive(true);
    SetText(txtGame, engine::Tr("Double points"));
    // This is the displayed figure; nothing in this method credits points.
    SetText(txtPoints, PointsLine(2 * Rules().setPoints));
    ReplaceActions(btnContinue, "LoadScene", {std::string("gameCategory")});
    return;
  }
  iconCheckpoint->SetActive(true);
  SetText(txtGame, engine::Tr("Checkpoint"));
  SetText(txtPoints, PointsLine(Rules().setPoints));
}

void GameResultManager::AddRow(int index, const Word& word) {
  engine::GameObject* parent = Rules().sizesList ? panelList : panelContent;
  // The member holds the newest row and is overwritten by the next one; wordRowPrefab stays the
  // template.
  _wordRowPrefab = engine::Instantiate(*wordRowPrefab, parent, false);
  _wordRowPrefab->name = "wordRowPrefab" + std::to_string(index + 1);
  // Rows go downwards from the rule's first y. With firstRowY -1600, the third row (index 2) lies
  // at -1600 - 600 = -2200.
  _wordRowPrefab->rect.anchoredPosition = {0, Rules().firstRowY - kRowStep * static_cast<float>(index)};
  ShowWordPicture(_wordRowPrefab->Part("imgWord"), word.wordID);
  // The button carries the zero-based index, which comes back as itemNo, while the object's name
  // counts from 1.
  SetOnlyAction(_wordRowPrefab->Part("btnTranslation"), "ShowTranslations", {index});
  SetText(_wordRowPrefab->Part("txtWord"), GlobalsManager::GetWordName(word));
  ShowTranslation(*_wordRowPrefab->Part("txtTranslate"), word, SystemTranslation::English);
  const std::string gender = GlobalsManager::GetWordGenderLine(word);
  SetText(_wordRowPrefab->Part("txtGender"), gender);
  _wordRowPrefab->Part("groupGender")->SetActive(!gender.empty());
}

void GameResultManager::FitList(int rows) {
  // One row step is added beyond the rows themselves: 5 rows give 1500 + 300 = 1800.
  panelList->rect.sizeDelta = {0, kRowStep * static_cast<float>(rows) + kRowStep};
  panelScroll->GetComponent<engine::ScrollRect>()->SetVerticalNormalizedPosition(1);
}

void GameResultManager::ShowTranslations(int itemNo) {
  WordList& words = *Rules().words;
  // The index arrives from a button action and the list is a shared global, so it is checked
  // against the list's present size.
  if (itemNo < 0 || itemNo >= static_cast<int>(words.size())) return;
  detailCard->ShowTranslations(*words[itemNo]);
}

void GameResultManager::PlayWord(std::string language, int wordID) { soundmanager->PlayWord(language, wordID); }

bool GameResultManager::CloseOverlay() { return detailCard->CloseTranslations(); }

const ResultRules& GameFallResultManager::Rules() const {
  // Built once, on the first call. The word list is held by pointer, so later changes to the list
  // are still seen.
  static const ResultRules rules{
      .gameType = GameType::Fall,
      .screenEvent = "sceneFallResult",
      .title = engine::N_("Falling Words - {1}"),
      .words = &GlobalsManager::wordFallList,
      .setPoints = GlobalsManager::setCountFall * GlobalsManager::fallPoint,
      .firstRowY = -2000,
      .sizesList = false,
  };
  return rules;
}

const ResultRules& GameQuizResultManager::Rules() const {
  static const ResultRules rules{
      .gameType = GameType::Quiz,
      .screenEvent = "sceneQuizResult",
      .title = engine::N_("Photo Quiz - {1}"),
      .words = &GlobalsManager::wordQuizList,
      .setPoints = GlobalsManager::setCountQuiz * GlobalsManager::quizPoint,
      .firstRowY = -1600,
      .sizesList = true,
  };
  return rules;
}

const ResultRules& GameListenResultManager::Rules() const {
  // Words, set size and points are the quiz's; gameType differs, so the headline depends on the
  // listening game's own unplayed words.
  static const ResultRules rules{
      .gameType = GameType::Listen,
      .screenEvent = "sceneListenResult",
      .title = engine::N_("Listening Quiz - {1}"),
      .words = &GlobalsManager::wordQuizList,
      .setPoints = GlobalsManager::setCountQuiz * GlobalsManager::quizPoint,
      .firstRowY = -1600,
      .sizesList = true,
  };
  return rules;
}

MOTMOT_REGISTER(GameFallResultManager) { GameResultManager::Register<GameFallResultManager>("GameFallResultManager"); }

// This type sets sizesList, so AddRow and FitList use panelList and it has to be bound here. The
// falling-words type uses panelContent and does without it.
MOTMOT_REGISTER(GameQuizResultManager) {
  GameResultManager::Register<GameQuizResultManager>("GameQuizResultManager")
      .Object("panelList", &GameQuizResultManager::panelList);
}

MOTMOT_REGISTER(GameListenResultManager) {
  GameResultManager::Register<GameListenResultManager>("GameListenResultManager")
      .Object("panelList", &GameListenResultManager::panelList);
}
