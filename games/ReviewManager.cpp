// The review session (see ReviewManager.h).
#include "games/ReviewManager.h"

#include <algorithm>

#include "core/AnswerHistory.h"
#include "core/Codes.h"
#include "core/ReviewWords.h"
#include "core/SoundManager.h"
#include "engine/Engine.h"
#include "engine/Messages.h"
#include "engine/Random.h"

namespace {
// Runs one review session as a chain of turns on top of the game frame. PickSet fixes the words
// and the rules; then StartTurn draws a way of asking, fills the four choices and shows them. Pick
// locks the choices, records and marks the answer, and after a short wait FinishAnswer goes on to
// the next turn, the checkpoint or the reward panel. The fields asked, ask, choiceWord and
// rightChoice hold the current question, and ResumeTurn redraws from them, so they must stay
// unchanged until the next StartTurn.
constexpr float kAnswerSeconds = 1.2f;
// A mark sits in a picture card's top-right corner, or over a word button's corner.
const engine::Vec2 kMarkOnCard{-20, -20};
// Both offsets are anchored positions relative to the choice the mark is hung on, so PutMark picks
// one by the kind of turn.
const engine::Vec2 kMarkOnWord{50, 50};
}  // namespace

// The review is not one of the three games: it keeps the game and section chosen
// last, pays by the words reviewed, advances no mission of its own and sets no
// user property.
int ReviewManager::PickSet() {
  // The due list is cut from its end, so the words ReviewWords::Due puts first are the ones kept.
  reviewList = ReviewWords::Due();
  if (static_cast<int>(reviewList.size()) > GlobalsManager::setCountQuiz)
    reviewList.resize(GlobalsManager::setCountQuiz);
  const int count = static_cast<int>(reviewList.size());
  // The points follow the size of the set after the cut: 3 due words give 3 * 5 = 15 points.
  rules_ = GameRules{.gameType = GlobalsManager::selectedGameType,
                     .section = GlobalsManager::selectedSection,
                     .setPoints = count * reviewPoint,
                     .missionID = 0,
                     .sceneName = "review",
                     .screenEvent = "sceneReview",
                     .userProperty = "",
                     .backKeyResultAtCheckpoint = false,
                     .finishSoundAfterTexts = true,
                     .backShownAfterWin = true};
  return count;
}

// The order matters: DrawAsk and ChooseChoices settle the question that ShowTurn then reads. Both
// marks are hidden first because they still hang on the choices of the turn before.
void ReviewManager::StartTurn() {
  correct->SetActive(false);
  wrong->SetActive(false);
  // currentItem counts from 1 and the list from 0, so turn 1 asks reviewList[0].
  asked = reviewList[currentItem - 1];
  ask = DrawAsk();
  ChooseChoices();
  ShowTurn();
  // A picture-for-word turn stays silent, since hearing the word would give away which label is
  // right.
  if (ask != Ask::PictureForWord && GlobalsManager::wordSoundStatus == 1) ListenButton();
}

ReviewManager::Ask ReviewManager::DrawAsk() const {
  // Range leaves out its upper bound. With pronunciation off it draws 0 or 1, so a turn by ear
  // cannot come up; with it on, 2 is possible too.
  const int kinds = GlobalsManager::wordSoundStatus == 1 ? 3 : 2;
  const int drawn = engine::Random::Range(0, kinds);
  if (drawn == 0) return Ask::WordForPicture;
  if (drawn == 1) return Ask::PictureForWord;
  return Ask::ByEar;
}

// Three other words, of the asked word's category where it has enough, on random
// choices around the right one.
void ReviewManager::ChooseChoices() {
  WordList sameCategory, others;
  for (const auto& word : GlobalsManager::wordList) {
    // The asked word is left out by its id, so it cannot turn up again as a wrong choice.
    if (word->wordID == asked->wordID) continue;
    (word->categoryID == asked->categoryID ? sameCategory : others).push_back(word);
  }
  std::vector<int> decoys;
  // The pools are emptied in order: if the category has just 2 other words, both become decoys and
  // the third comes from the other categories. Each drawn word is erased from its pool, so one
  // list entry is not used twice.
  for (WordList* pool : {&sameCategory, &others}) {
    while (decoys.size() < kChoices - 1 && !pool->empty()) {
      const int index = engine::Random::Range(0, static_cast<int>(pool->size()));
      decoys.push_back((*pool)[index]->wordID);
      pool->erase(pool->begin() + index);
    }
  }
  rightChoice = engine::Random::Range(1, kChoices + 1);
  // With rightChoice 3 the choices become decoy 0, decoy 1, the asked word, decoy 2. When the
  // decoys run out, the places left get id 0, which ShowTurn hides.
  std::size_t next = 0;
  for (int choice = 1; choice <= kChoices; ++choice)
    choiceWord[choice - 1] = choice == rightChoice ? asked->wordID : next < decoys.size() ? decoys[next++] : 0;
}

// Draws the current question without changing it, so it serves both a new turn and ResumeTurn.
// Either the picture cards or the word buttons are visible, never both groups.
void ReviewManager::ShowTurn() {
  const bool pictures = ask != Ask::PictureForWord;
  groupCards->SetActive(pictures);
  groupChoices->SetActive(!pictures);
  groupAsked->SetActive(!pictures);
  txtPanel->SetActive(pictures);
  btnListen->SetActive(ask != Ask::PictureForWord);
  if (ask == Ask::WordForPicture) SetText(txtWord, GlobalsManager::GetWordName(*asked) + "?");
  if (ask == Ask::ByEar) SetText(txtWord, engine::Tr("Listen and pick"));
  if (!pictures) ShowWordPicture(imgAsked, asked->wordID);
  for (int choice = 1; choice <= kChoices; ++choice) {
    const int wordID = choiceWord[choice - 1];
    // Id 0 marks an unfilled choice. A choice without a word has its card and its button hidden,
    // and gets no action.
    const std::shared_ptr<Word> word = wordID ? ReviewWords::Find(wordID) : nullptr;
    groupCard[choice - 1]->SetActive(pictures && word);
    btnChoice[choice - 1]->SetActive(!pictures && word);
    if (!word) continue;
    if (pictures) ShowWordPicture(imgWord[choice - 1], wordID);
    else SetText(txtChoice[choice - 1], GlobalsManager::GetWordName(*word));
    // The action carries the choice number from 1 to 4, not the word id, and Pick compares it with
    // rightChoice.
    SetOnlyAction(ChoiceObject(choice), "Pick", {choice});
  }
  SetChoicesInteractable(true);
}

// The clickable object of a choice in the present turn. It depends on ask, so it must not be used
// across a change of turn.
engine::GameObject* ReviewManager::ChoiceObject(int choice) const {
  return ask == Ask::PictureForWord ? btnChoice[choice - 1] : imgWord[choice - 1];
}

void ReviewManager::SetChoicesInteractable(bool interactable) {
  for (int choice = 1; choice <= kChoices; ++choice) {
    imgWord[choice - 1]->GetComponent<engine::Button>()->interactable = interactable;
    btnChoice[choice - 1]->GetComponent<engine::Button>()->interactable = interactable;
  }
}

// The choices are locked before anything else, so a second tap cannot answer the same turn twice;
// ShowTurn unlocks them. A wrong pick shows both marks, one on the right choice and one on the
// picked one.
void ReviewManager::Pick(int choice) {
  SetChoicesInteractable(false);
  const bool right = choice == rightChoice;
  RecordAnswer(asked->wordID, right);
  PutMark(correct, rightChoice);
  if (!right) PutMark(wrong, choice);
  soundManager->PlaySystemSound(right ? SystemSound::Correct : SystemSound::Wrong);
  // Progress moves on before the wait, so FinishAnswer already compares the new currentItem with
  // setCount.
  if (right) AdvanceProgress();
  seqAnswer.Kill();
  seqAnswer = engine::Sequence().AppendInterval(kAnswerSeconds).AppendCallback([this, right] { FinishAnswer(right); });
}

void ReviewManager::PutMark(engine::GameObject* mark, int choice) {
  // The mark becomes a child of the choice, and false keeps its local placement rather than its
  // place on the screen. The anchored position is set after that, because it is relative to the
  // new parent.
  mark->SetParent(ChoiceObject(choice), false);
  mark->rect.anchoredPosition = ask == Ask::PictureForWord ? kMarkOnWord : kMarkOnCard;
  mark->SetActive(true);
}

// A wrong pick does not advance the progress, so it leads to the reward panel, not to another
// turn. After a right one, currentItem equal to setCount still means one word is left to ask.
void ReviewManager::FinishAnswer(bool right) {
  if (!right)
    OpenRewardPanel();
  else if (currentItem <= setCount)
    StartTurn();
  else
    ReachCheckpoint();
}

void ReviewManager::ListenButton() { soundManager->PlayWord(GlobalsManager::appLanguage, asked->wordID); }

const std::string& ReviewManager::AnswerMode() const {
  switch (ask) {
    case Ask::ByEar:
      return answer_mode::reviewEar;
    case Ask::PictureForWord:
      return answer_mode::reviewPicture;
    default:
      return answer_mode::reviewWord;
  }
}

void ReviewManager::HidePlayObjects() {
  correct->SetActive(false);
  wrong->SetActive(false);
  txtPanel->SetActive(false);
  groupAsked->SetActive(false);
  groupCards->SetActive(false);
  groupChoices->SetActive(false);
  panelBar->SetActive(false);
}

// Brings back the same word, way of asking and order of choices, with the choices unlocked again,
// because nothing is drawn anew here.
void ReviewManager::ResumeTurn() {
  panelBar->SetActive(true);
  correct->SetActive(false);
  wrong->SetActive(false);
  ShowTurn();
}

// The schedule is asked again rather than reviewList, so due words that were cut from this set get
// their turn in the next one.
void ReviewManager::ContinueReview() { LoadScene(ReviewWords::Due().empty() ? "start" : "review"); }

// "Pick" must keep matching the name ShowTurn passes to SetOnlyAction, as the actions are bound by
// name.
MOTMOT_REGISTER(ReviewManager) {
  GameFrame::Register<ReviewManager>("ReviewManager")
      .Handler("Pick", &ReviewManager::Pick)
      .Handler("ListenButton", &ReviewManager::ListenButton)
      .Handler("ContinueReview", &ReviewManager::ContinueReview)
      .Field("soundManager", &ReviewManager::soundManager)
      .Objects("imgWord", &ReviewManager::imgWord)
      .Objects("groupCard", &ReviewManager::groupCard)
      .Objects("btnChoice", &ReviewManager::btnChoice)
      .Objects("txtChoice", &ReviewManager::txtChoice)
      .Object("groupCards", &ReviewManager::groupCards)
      .Object("groupChoices", &ReviewManager::groupChoices)
      .Object("groupAsked", &ReviewManager::groupAsked)
      .Object("imgAsked", &ReviewManager::imgAsked)
      .Object("btnListen", &ReviewManager::btnListen)
      .Object("correct", &ReviewManager::correct)
      .Object("wrong", &ReviewManager::wrong);
}
