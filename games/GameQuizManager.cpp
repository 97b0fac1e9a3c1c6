// The picture quiz: turns of one word over four picture cards, inside the game frame.
#include "games/GameQuizManager.h"

#include <algorithm>
#include <utility>

#include "core/Codes.h"
#include "core/GlobalsManager.h"
#include "core/SoundManager.h"
#include "core/WordMedia.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Registry.h"

namespace {
// Deals one asked word and up to three decoys onto four cards, then judges a single pick.
// StartTurn draws the words, fills the cards and binds them to TurnResult, which locks the cards,
// shows the marks and starts the panel's flight. When the flight ends, FinishAnswer goes on to the
// next turn, the checkpoint or the reward panel. A paid continue enters through ResumeTurn and
// keeps the same deal. GlobalsManager::wordQuizList serves as the decoy pool during turns and is
// refilled from the copies made in TakeSet.
constexpr int kDecoys = 3;
// The word panel shrinks to a caption while it flies onto the right card.
constexpr float kPanelOnCardScale = 0.46f;

bool Holds(const WordList& list, int wordID) {
  return std::any_of(list.begin(), list.end(), [wordID](const auto& w) { return w->wordID == wordID; });
}

void RemoveFirst(WordList& list, int wordID) {
  auto it = std::find_if(list.begin(), list.end(), [wordID](const auto& w) { return w->wordID == wordID; });
  // An ID that is not in the list leaves it unchanged.
  if (it != list.end()) list.erase(it);
}

engine::Text* TextOf(engine::GameObject* label) { return label->GetComponent<engine::Text>(); }
}  // namespace

// The set and its working copies: one to ask from, one to draw decoys from, one to mark at the checkpoint.
int GameQuizManager::PickSet() { return TakeSet(GlobalsManager::GetQuizWords(GlobalsManager::selectedCategoryID)); }

// The copies hold shared pointers to the same Word objects: erasing from one list leaves the
// others whole, while a status written through one is seen through all.
int GameQuizManager::TakeSet(WordList set) {
  GlobalsManager::wordQuizList.clear();
  GlobalsManager::wordQuizList = std::move(set);
  selectList = GlobalsManager::wordQuizList;
  firstCopyList = GlobalsManager::wordQuizList;
  secondCopyList = GlobalsManager::wordQuizList;
  // A set smaller than the quiz's count lowers the goal: 3 words need 3 right answers.
  return std::min<int>(GlobalsManager::setCountQuiz, static_cast<int>(secondCopyList.size()));
}

const GameRules& GameQuizManager::Rules() const {
  static const GameRules rules{
      .gameType = GameType::Quiz,
      .section = Section::Quiz,
      .setPoints = GlobalsManager::setCountQuiz * GlobalsManager::quizPoint,
      .missionID = 10,
      .sceneName = "gameQuiz",
      .screenEvent = "sceneQuiz",
      .userProperty = "quizCount",
      .backKeyResultAtCheckpoint = true,
      .finishSoundAfterTexts = true,
      .backShownAfterWin = false,
  };
  return rules;
}

void GameQuizManager::StartTurn() {
  if (currentItem > setCount) {
    LoadScene("result");
    return;
  }
  txtPanel->SetActive(false);
  correct->SetActive(false);
  wrong->SetActive(false);
  panelReward->SetActive(false);
  SetCardsInteractable(true);
  // The order matters: the decoys must leave out the asked word, and DealCards needs both.
  ChooseAskedWord();
  ChooseDecoys();
  ShowWordPanel();
  SpeakAskedWord();
  DealCards();
  ShowCardPictures();
  BindCards();
}

void GameQuizManager::ChooseAskedWord() {
  // The list cannot be empty here: setCount is at most the set's size, each new turn takes one
  // word, and a lost turn is replayed without drawing. In a set of 4, the fourth turn still finds
  // 1 word.
  targetIndex = engine::Random::Range(0, static_cast<int>(selectList.size()));
  // A reference into selectList, so the ID and name are read before the erase below ends its
  // validity.
  const std::shared_ptr<Word>& asked = selectList[targetIndex];
  targetWord = asked->wordID;
  stringWord = GlobalsManager::GetWordName(*asked);
  selectList.erase(selectList.begin() + targetIndex);
}

void GameQuizManager::ChooseDecoys() {
  // The pool starts from the full set each turn, so words already asked can return as decoys.
  GlobalsManager::wordQuizList = firstCopyList;
  RemoveFirst(GlobalsManager::wordQuizList, targetWord);
  TopUpDecoysFromCategory();
  fakeWord1 = DrawDecoy(fakeIndex1);
  fakeWord2 = DrawDecoy(fakeIndex2);
  fakeWord3 = DrawDecoy(fakeIndex3);
}

// A set of fewer than four words lends its decoys from the rest of the category.
void GameQuizManager::TopUpDecoysFromCategory() {
  WordList& pool = GlobalsManager::wordQuizList;
  // The asked word is already out of the pool, so a set of 3 leaves 2 here and borrows 1.
  if (static_cast<int>(pool.size()) >= kDecoys) return;
  WordList others;
  // Testing against firstCopyList, not the pool, also keeps the asked word from coming back as its
  // own decoy.
  for (const auto& word : GlobalsManager::wordList)
    if (word->categoryID == GlobalsManager::selectedCategoryID && !Holds(firstCopyList, word->wordID))
      others.push_back(word);
  // A small category can run out first; the pool then stays short and DrawDecoy returns 0 for the
  // missing cards.
  while (static_cast<int>(pool.size()) < kDecoys && !others.empty()) {
    int index = engine::Random::Range(0, static_cast<int>(others.size()));
    pool.push_back(others[index]);
    others.erase(others.begin() + index);
  }
}

// Takes a random word out of the working list; 0 when the list is empty.
int GameQuizManager::DrawDecoy(int& fakeIndex) {
  WordList& pool = GlobalsManager::wordQuizList;
  if (pool.empty()) return 0;
  fakeIndex = engine::Random::Range(0, static_cast<int>(pool.size()));
  int wordID = pool[fakeIndex]->wordID;
  // Erasing the drawn word keeps the next draws of this turn from repeating it.
  pool.erase(pool.begin() + fakeIndex);
  return wordID;
}

void GameQuizManager::ShowWordPanel() {
  txtPanel->SetActive(true);
  SetText(txtWord, QuestionText());
  PutWordPanelOnTop();
  // Bound anew each turn, because the word's ID is fixed in the action's arguments.
  SetOnlyAction(btnListen, "PlayWord", {GlobalsManager::appLanguage, targetWord});
}

std::string GameQuizManager::QuestionText() const { return stringWord + "?"; }

void GameQuizManager::SpeakAskedWord() {
  if (GlobalsManager::wordSoundStatus == 1) PlayWord(GlobalsManager::appLanguage, targetWord);
}

// Undoes StartWordSequence, which moved the panel onto a card and shrank it. The position is set
// after the parent, since an anchored position is relative to it.
void GameQuizManager::PutWordPanelOnTop() {
  txtPanel->SetParent(panelContent, true);
  txtPanel->rect.anchoredPosition = txtPanelStartPos;
  txtPanel->rect.localScale = {1, 1, 1};
}

// The asked word goes on card `selectedCard`; the decoys fill the others from left to right.
void GameQuizManager::DealCards() {
  selectedCard = engine::Random::Range(1, kCards + 1);
  selectedCardOrder = selectedCard;
  const int decoys[kDecoys] = {fakeWord1, fakeWord2, fakeWord3};
  int next = 0;
  // With the asked word on card 3, cards 1, 2 and 4 take the three decoys in order. Card numbers
  // start at 1, array slots at 0.
  for (int card = 1; card <= kCards; ++card) cardWord[card - 1] = card == selectedCard ? targetWord : decoys[next++];
}

void GameQuizManager::ShowCardPictures() {
  for (int card = 1; card <= kCards; ++card) {
    int wordID = cardWord[card - 1];
    Card(card)->GetComponent<engine::Image>()->sprite = WordPicture(wordID);
  }
  SetCardsActive(true);
}

void GameQuizManager::BindCards() {
  // The card's number arrives in TurnResult as senderButton and is compared there with
  // selectedCard, so both must count from 1.
  for (int card = 1; card <= kCards; ++card) SetOnlyAction(Card(card), "TurnResult", {card});
}

// Shows the cards that carry a word (hides all when `active` is false).
void GameQuizManager::SetCardsActive(bool active) {
  for (int card = 1; card <= kCards; ++card) {
    // A card holding 0 has no word and stays hidden even when the others are shown.
    bool shown = active && cardWord[card - 1] != 0;
    groupCard[card - 1]->SetActive(shown);
    Card(card)->SetActive(shown);
  }
}

void GameQuizManager::SetCardsInteractable(bool interactable) {
  for (engine::GameObject* card : imgWord) card->GetComponent<engine::Button>()->interactable = interactable;
}

void GameQuizManager::TurnResult(int senderButton) {
  // Locked before anything else so that one turn takes one pick; StartTurn or ResumeTurn unlocks
  // the cards.
  SetCardsInteractable(false);
  bool isCorrect = senderButton == selectedCard;
  RecordAnswer(targetWord, isCorrect);
  if (isCorrect)
    ShowRightPick(senderButton);
  else
    ShowWrongPick(senderButton);
  // Set only now because both branches have just moved the mark under the right card.
  correct->rect.anchoredPosition = answerResultPos;
  StartWordSequence(senderButton, isCorrect);
}

void GameQuizManager::ShowRightPick(int senderButton) {
  correct->SetActive(true);
  soundManager->PlaySystemSound(SystemSound::Correct);
  // The result is not needed here: FinishAnswer compares currentItem with setCount once the
  // animation is over.
  AdvanceProgress();
  ShowAnsweredWord();
  correct->SetParent(Card(senderButton), true);
}

// Marks both the picked card and the right one. Progress stays where it is, so a continued turn
// still counts towards the same item.
void GameQuizManager::ShowWrongPick(int senderButton) {
  wrong->SetActive(true);
  correct->SetActive(true);
  soundManager->PlaySystemSound(SystemSound::Wrong);
  ShowAnsweredWord();
  wrong->SetParent(Card(senderButton), true);
  wrong->rect.anchoredPosition = answerResultPos;
  correct->SetParent(Card(selectedCard), true);
}

// The asked word without its question mark.
void GameQuizManager::ShowAnsweredWord() {
  std::string text = TextOf(txtWord)->text;
  std::erase(text, '?');
  SetText(txtWord, text);
}

void GameQuizManager::StartWordSequence(int /*senderButton*/, bool isCorrect) {
  txtPanel->SetParent(Card(selectedCard), true);
  // Without auto-kill the previous turn's sequence outlives its end, so it is killed before being
  // replaced.
  seqWord.Kill();
  // Move and shrink run together for 0.5 seconds, then the answer stays visible for 1 more before
  // FinishAnswer runs. The panel flies to the right card even after a wrong pick.
  seqWord = engine::Sequence()
                .Append(engine::Tweens::MoveAnchor(txtPanel, txtPanelResultPos, 0.5f))
                .Join(engine::Tweens::ScaleTo(txtPanel, {kPanelOnCardScale, kPanelOnCardScale, 1}, 0.5f))
                .AppendInterval(1)
                .AppendCallback([this, isCorrect] { FinishAnswer(isCorrect); })
                .SetAutoKill(false);
}

// currentItem has already advanced on a right pick: with setCount 4, the third leaves it at 4 and
// starts another turn, the fourth makes it 5 and reaches the checkpoint.
void GameQuizManager::FinishAnswer(bool isCorrect) {
  if (!isCorrect)
    OpenRewardPanel();
  else if (currentItem <= setCount)
    StartTurn();
  else
    ReachCheckpoint();
}

void GameQuizManager::MarkSetDone() {
  GlobalsManager::wordQuizList.clear();
  // The pool has lost its drawn words and may hold borrowed ones, so the untouched copy replaces
  // it; otherwise words outside the set could be marked.
  GlobalsManager::wordQuizList = secondCopyList;
  for (const auto& word : GlobalsManager::wordQuizList) word->quizStatus = 1;
}

void GameQuizManager::HidePlayObjects() {
  correct->SetActive(false);
  wrong->SetActive(false);
  txtWord->SetActive(false);
  panelBar->SetActive(false);
  SetCardsActive(false);
}

// Nothing is dealt again: cardWord, selectedCard and the card actions still hold the lost turn, so
// only what HidePlayObjects hid is brought back. The right and wrong marks stay hidden.
void GameQuizManager::ResumeTurn() {
  txtWord->SetActive(true);
  PutWordPanelOnTop();
  AskAgain();
  panelBar->SetActive(true);
  SetCardsActive(true);
  SetCardsInteractable(true);
}

// After a continue the word reads with a space before its question mark.
void GameQuizManager::AskAgain() { SetText(txtWord, TextOf(txtWord)->text + " ?"); }

void GameQuizManager::PlayWord(std::string language, int wordID) { soundManager->PlayWord(language, wordID); }

MOTMOT_REGISTER(GameQuizManager) { GameQuizManager::Register<GameQuizManager>("GameQuizManager"); }
