// The falling-words game: turns of one word over two running pictures, inside the game frame.
#include "games/GameFallManager.h"

#include <algorithm>

#include "core/Codes.h"
#include "core/GlobalsManager.h"
#include "core/SoundManager.h"
#include "engine/Engine.h"
#include "engine/Messages.h"
#include "engine/Random.h"
#include "engine/Registry.h"

namespace {
constexpr engine::Color kWhite{1, 1, 1, 1};

void RemoveFirst(WordList& list, int wordID) {
  auto it = std::find_if(list.begin(), list.end(), [wordID](const auto& w) { return w->wordID == wordID; });
  if (it != list.end()) list.erase(it);
}

std::shared_ptr<Word> TakeRandom(WordList& pool, int& index) {
  index = engine::Random::Range(0, static_cast<int>(pool.size()));
  return pool[index];
}

// Words other than `wordID` that pass `keep`, for a decoy when the set has none left.
template <class Keep>
WordList OtherWords(int wordID, Keep keep) {
  WordList others;
  for (const auto& word : GlobalsManager::wordList)
    if (word->wordID != wordID && keep(*word)) others.push_back(word);
  return others;
}
}  // namespace

const GameRules& GameFallManager::Rules() const {
  static const GameRules rules{
      .gameType = GameType::Fall,
      .section = Section::Fall,
      .setPoints = GlobalsManager::setCountFall * GlobalsManager::fallPoint,
      .missionID = 11,
      .sceneName = "gameFall",
      .screenEvent = "sceneFall",
      .userProperty = "fallCount",
      .backKeyResultAtCheckpoint = true,
      .finishSoundAfterTexts = false,
      .backShownAfterWin = false,
      .pausesWhenAway = true,
  };
  return rules;
}

// ---- Session start -------------------------------------------------------------

// The set, copied into the words still to ask and the pool of the last decoy. A
// short set reaches its checkpoint once each of its words was answered right.
int GameFallManager::PickSet() {
  GlobalsManager::wordFallList.clear();
  GlobalsManager::wordFallList = GlobalsManager::GetFallWords(GlobalsManager::selectedCategoryID);
  selectList = GlobalsManager::wordFallList;
  wordList = GlobalsManager::wordFallList;
  return std::min<int>(GlobalsManager::setCountFall, static_cast<int>(wordList.size()));
}

void GameFallManager::FirstTurn() {
  BuildRunSequences();
  StartGame();
}

void GameFallManager::BuildRunSequences() {
  seqWordMove = engine::Sequence()
                    .Append(engine::Tweens::MoveAnchorX(imgWord1, kRunEndX, kRunSeconds).SetEase(engine::Ease::Linear))
                    .Join(engine::Tweens::MoveAnchorX(imgWord2, kRunEndX, kRunSeconds).SetEase(engine::Ease::Linear))
                    .SetAutoKill(false)
                    .Pause();
  seqDisappear = engine::Sequence()
                     .Append(engine::Tweens::Fade(imgWord1, 0, kFadeSeconds))
                     .Join(engine::Tweens::Fade(imgWord2, 0, kFadeSeconds))
                     .OnComplete([this] {
                       txtPanel->SetActive(false);
                       OpenRewardPanel();
                     })
                     .SetAutoKill(false)
                     .Pause();
}

void GameFallManager::StartGame() {
  checkpoint->SetActive(false);
  txtCheckpoint->SetActive(false);
  btnContinue->SetActive(false);
  imgPoints->SetActive(false);
  txtPanel->SetActive(false);
  PutPicturesAtStart();
  currentItem = 1;
  SetText(txtCounter, std::to_string(startCounterTime));
  SetText(txtWord, "");
  panelReward->SetActive(false);
  imgCounter->SetActive(true);
  for (engine::GameObject* picture : {imgWord1, imgWord2}) {
    picture->GetComponent<engine::Image>()->color = kWhite;
    picture->SetActive(false);
  }
  FillBar(progressBar, emptyBar, 0, setCount);
  StartRoutine(StartCounter());
}

// One tick a second: the counter counts down 3, 2, 1, then "Go!" for a second, then the first turn.
engine::Routine GameFallManager::StartCounter() {
  int t = startCounterTime;
  while (t >= 0) {
    soundmanager->PlaySystemSound(SystemSound::Tick);
    co_await engine::WaitForSeconds(1);
    SetText(txtCounter, std::to_string(t - 1));
    --t;
    if (t <= 0) SetText(txtCounter, engine::Tr("Go!"));
  }
  StartTurn();
}

// ---- Turns -----------------------------------------------------------------------

void GameFallManager::StartTurn() {
  txtPanel->SetActive(true);
  SetPicturesInteractable(true);
  imgCounter->SetActive(false);
  PutPicturesAtStart();
  ShowMarks(false);
  if (selectList.empty()) return;
  ChooseWords();
  imgWord1->GetComponent<engine::Button>()->RemoveAllListeners();
  imgWord2->GetComponent<engine::Button>()->RemoveAllListeners();
  SetText(txtWord, stringWord + " ?");
  leftRight = engine::Random::Range(0, 2);
  ShowPictures();
  MoveWords();
}

// Every word of the set is asked once. Before the last turn the decoy is a word
// not asked yet; in the last turn any other word of the set.
void GameFallManager::ChooseWords() {
  std::shared_ptr<Word> asked;
  std::shared_ptr<Word> decoy;
  if (selectList.size() == 1) {
    asked = selectList.front();
    targetIndex = 0;
    RemoveFirst(wordList, asked->wordID);
    decoy = DrawDecoy(asked->wordID);
    selectList.clear();
  } else {
    asked = TakeRandom(selectList, targetIndex);
    selectList.erase(selectList.begin() + targetIndex);
    decoy = TakeRandom(selectList, fakeIndex);
  }
  targetWord = asked->wordID;
  fakeWord = decoy ? decoy->wordID : 0;
  stringWord = GlobalsManager::GetWordName(*asked);
}

// The last turn's decoy: another word of the set; for a one-word set another word
// of the category, else of any category; none when the catalogue has no other word.
std::shared_ptr<Word> GameFallManager::DrawDecoy(int askedID) {
  if (!wordList.empty()) return TakeRandom(wordList, fakeIndex);
  const int category = GlobalsManager::selectedCategoryID;
  WordList others = OtherWords(askedID, [category](const Word& w) { return w.categoryID == category; });
  if (others.empty()) others = OtherWords(askedID, [](const Word&) { return true; });
  if (others.empty()) return nullptr;
  return TakeRandom(others, fakeIndex);
}

// The asked word on "imgWord1" when `leftRight` is 0, else on "imgWord2"; each
// picture bound to its judgement. A turn without a decoy runs its picture alone.
void GameFallManager::ShowPictures() {
  ShowWordPicture(AskedPicture(), targetWord);
  SetOnlyAction(AskedPicture(), "CheckResult", {1, AskedPicture() == imgWord1 ? 1 : 2});
  AskedPicture()->SetActive(true);
  if (fakeWord != 0) {
    ShowWordPicture(DecoyPicture(), fakeWord);
    SetOnlyAction(DecoyPicture(), "CheckResult", {0, DecoyPicture() == imgWord1 ? 1 : 2});
  }
  DecoyPicture()->SetActive(fakeWord != 0);
}

void GameFallManager::MoveWords() {
  turnOpen = true;
  seqWordMove.Restart();
}

void GameFallManager::CheckResult(int result, int sender) {
  if (!turnOpen) return;
  turnOpen = false;
  SetPicturesInteractable(false);
  seqWordMove.Pause();
  RecordAnswer(targetWord, result == 1);
  if (result == 1) {
    soundmanager->PlaySystemSound(SystemSound::Correct);
    if (AdvanceProgress()) {
      ReachCheckpoint();
      return;
    }
    Picture(sender)->Part("correct")->SetActive(true);
    StartRoutine(AfterDelay(kNextTurnDelay, &GameFallManager::StartTurn));
  } else {
    soundmanager->PlaySystemSound(SystemSound::Wrong);
    Picture(sender)->Part("wrong")->SetActive(true);
    Picture(sender == 1 ? 2 : 1)->Part("correct")->SetActive(true);
    StartRoutine(AfterDelay(kWrongDelay, &GameFallManager::OpenRewardAfterWrong));
  }
}

void GameFallManager::OpenRewardAfterWrong() {
  imgWord1->SetActive(false);
  imgWord2->SetActive(false);
  OpenRewardPanel();
  txtPanel->SetActive(false);
}

engine::Routine GameFallManager::AfterDelay(double seconds, void (GameFallManager::*step)()) {
  co_await engine::WaitForSeconds(seconds);
  (this->*step)();
}

// A picture reached the end zone: both fade out, then the reward panel opens.
// Only the first report of a running turn counts; the word not found in time is
// a wrong answer.
void GameFallManager::GameOver() {
  if (!turnOpen) return;
  turnOpen = false;
  RecordAnswer(targetWord, false);
  seqWordMove.Pause();
  seqDisappear.Restart();
  SetPicturesInteractable(false);
}

// ---- Checkpoint, reward panel, continue -------------------------------------------

void GameFallManager::MarkSetDone() {
  for (const auto& word : GlobalsManager::wordFallList) word->fallStatus = 1;
}

// During a turn the pictures and the word go; at the checkpoint (the set complete)
// the track's two flags go too.
void GameFallManager::HidePlayObjects() {
  seqWordMove.Pause();
  imgWord1->SetActive(false);
  imgWord2->SetActive(false);
  txtPanel->SetActive(false);
  if (currentItem > setCount) {
    imgStart->SetActive(false);
    imgStop->SetActive(false);
  }
}

// The same turn again: same words, sides and actions, from the start places.
void GameFallManager::ResumeTurn() {
  PutPicturesAtStart();
  AskedPicture()->SetActive(true);
  DecoyPicture()->SetActive(fakeWord != 0);
  panelReward->SetActive(false);
  txtPanel->SetActive(true);
  ShowMarks(false);
  SetPicturesInteractable(true);
  SetPicturesAlpha(1);
  MoveWords();
}

// ---- Pictures --------------------------------------------------------------------

void GameFallManager::PutPicturesAtStart() {
  imgWord1->rect.anchoredPosition = imgWord1Start;
  imgWord2->rect.anchoredPosition = imgWord2Start;
}

void GameFallManager::ShowMarks(bool shown) {
  for (engine::GameObject* picture : {imgWord1, imgWord2}) {
    picture->Part("correct")->SetActive(shown);
    picture->Part("wrong")->SetActive(shown);
  }
}

void GameFallManager::SetPicturesInteractable(bool interactable) {
  imgWord1->GetComponent<engine::Button>()->interactable = interactable;
  imgWord2->GetComponent<engine::Button>()->interactable = interactable;
}

void GameFallManager::SetPicturesAlpha(float alpha) {
  imgWord1->GetComponent<engine::Image>()->color.a = alpha;
  imgWord2->GetComponent<engine::Image>()->color.a = alpha;
}

MOTMOT_REGISTER(GameFallManager) {
  GameFrame::Register<GameFallManager>("GameFallManager")
      .Handler("StartGame", &GameFallManager::StartGame)
      .Handler("StartTurn", &GameFallManager::StartTurn)
      .Handler("CheckResult", &GameFallManager::CheckResult)
      .Handler("GameOver", &GameFallManager::GameOver)
      .Handler("MoveWords", &GameFallManager::MoveWords)
      .Field("soundmanager", &GameFallManager::soundmanager)
      .Object("imgWord1", &GameFallManager::imgWord1)
      .Object("imgWord2", &GameFallManager::imgWord2)
      .Parts("imgWord1", {"correct", "wrong"})
      .Parts("imgWord2", {"correct", "wrong"})
      .Object("imgStart", &GameFallManager::imgStart)
      .Object("imgStop", &GameFallManager::imgStop)
      .Object("txtCounter", &GameFallManager::txtCounter)
      .Object("imgCounter", &GameFallManager::imgCounter);
}
