// The listening quiz (see GameListenManager.h).
#include "games/GameListenManager.h"

#include "core/AnswerHistory.h"
#include "core/Codes.h"
#include "core/GlobalsManager.h"
#include "core/ListenWords.h"
#include "core/SoundManager.h"
#include "engine/Engine.h"
#include "engine/Messages.h"
#include "engine/Registry.h"

namespace {
// Replaces the written question of the picture quiz with a spoken one, by overriding the steps
// that GameQuizManager calls during a turn. FirstTurn lets play begin only with pronunciation on;
// otherwise the sound-off panel waits for SwitchPronunciationOn, which starts the first turn in
// its place.
const char* const kQuestion = engine::N_("What do you hear?");
}  // namespace

// The listening quiz pays as the picture quiz. Its points go to the point missions;
// no game mission counts them (the quiz mission counts the picture quiz alone).
const GameRules& GameListenManager::Rules() const {
  static const GameRules rules{
      .gameType = GameType::Listen,
      .section = Section::Listen,
      .setPoints = GlobalsManager::setCountQuiz * GlobalsManager::quizPoint,
      .missionID = 0,
      .sceneName = "gameListen",
      .screenEvent = "sceneListen",
      .userProperty = "listenCount",
      .backKeyResultAtCheckpoint = true,
      .finishSoundAfterTexts = true,
      .backShownAfterWin = false,
  };
  return rules;
}

int GameListenManager::PickSet() {
  return TakeSet(GlobalsManager::GetListenWords(GlobalsManager::selectedCategoryID));
}

void GameListenManager::FirstTurn() {
  panelSoundOff->SetActive(false);
  if (GlobalsManager::wordSoundStatus == 1)
    StartTurn();
  else
    ShowSoundOff();
}

// The set is already picked but no word is drawn yet, so StartTurn can still begin normally later.
void GameListenManager::ShowSoundOff() {
  HidePlayObjects();
  txtPanel->SetActive(false);
  panelSoundOff->SetActive(true);
}

void GameListenManager::SwitchPronunciationOn() {
  GlobalsManager::wordSoundStatus = 1;
  GlobalsManager::prefsWordSoundStatus.Write(1);
  panelSoundOff->SetActive(false);
  // HidePlayObjects hid the bar and the word label, and StartTurn does not show them again, so
  // both are restored here first.
  panelBar->SetActive(true);
  txtWord->SetActive(true);
  StartTurn();
}

void GameListenManager::MarkSetDone() {
  GlobalsManager::wordQuizList.clear();
  // Decoy draws have taken words out of wordQuizList, so the whole set is put back before it is
  // marked.
  GlobalsManager::wordQuizList = secondCopyList;
  ListenWords::MarkDone(GlobalsManager::wordQuizList);
}

const std::string& GameListenManager::AnswerMode() const { return answer_mode::reviewEar; }

std::string GameListenManager::QuestionText() const { return engine::Tr(kQuestion); }

// Unlike the base method it does not test wordSoundStatus, since FirstTurn has already done so.
void GameListenManager::SpeakAskedWord() { PlayWord(GlobalsManager::appLanguage, targetWord); }

// The label holds the general question here, so stripping its question mark, as the base does,
// would not give the word.
void GameListenManager::ShowAnsweredWord() { SetText(txtWord, stringWord); }

// The lost turn is heard again when it is played again.
void GameListenManager::AskAgain() {
  SetText(txtWord, engine::Tr(kQuestion));
  SpeakAskedWord();
}

MOTMOT_REGISTER(GameListenManager) {
  GameQuizManager::Register<GameListenManager>("GameListenManager")
      .Handler("SwitchPronunciationOn", &GameListenManager::SwitchPronunciationOn)
      .Object("panelSoundOff", &GameListenManager::panelSoundOff);
}
