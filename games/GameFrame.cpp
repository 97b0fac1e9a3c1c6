// The shared game frame: progress bar, checkpoint, reward panel, continue with coins, exits.
#include "games/GameFrame.h"

#include <cmath>

#include "core/AnswerHistory.h"
#include "core/Codes.h"
#include "core/GlobalsManager.h"
#include "core/SoundManager.h"
#include "core/UsageAnalytics.h"
#include "core/Wallet.h"
#include "engine/Engine.h"
#include "engine/Messages.h"
#include "engine/Object.h"

namespace {
// Runs a word game from scene start to checkpoint while the derived game plays the turns.
// OpenScreen takes the set size from PickSet, prepares the panels and win animation, then hands
// over to FirstTurn. From then on UpdateScreen first settles whether the clock is held, then any
// paid continue, then the game's own step. Turns report back through AdvanceProgress,
// ReachCheckpoint and OpenRewardPanel. UseCoins and ResumeAfterPayment talk only through two
// GlobalsManager flags, raised by one and cleared by the other.
constexpr double kResumeSeconds = 3;
constexpr float kCheckpointShownY = -750;
constexpr float kPointsShownX = 100;
}  // namespace

void GameFrame::OpenScreen() {
  GlobalsManager::selectedGameType = Rules().gameType;
  GlobalsManager::selectedSection = Rules().section;
  // With an empty set the scene is left before StartFrame, so no bar is drawn against a count of 0
  // and seqWin stays None.
  const int count = PickSet();
  if (count == 0) {
    LoadScene("start");
    return;
  }
  StartFrame(count);
  FirstTurn();
}

void GameFrame::UpdateScreen() {
  // While held, neither a paid continue nor the game's own step runs; raised payment flags simply
  // wait until the countdown is over.
  if (FollowWindow()) return;
  if (GlobalsManager::getReward && GlobalsManager::resumeReady) ResumeAfterPayment();
  UpdateGame();
}

bool GameFrame::FollowWindow() {
  // panelPause is an optional scene object. A timed game without it is not held, and the two
  // methods below rely on this test when they use the panel.
  if (!Rules().pausesWhenAway || !panelPause) return false;
  engine::Engine& engine = engine::Engine::Get();
  if (engine.Away()) {
    if (!held_) HoldClock();
    // Refilled on each frame spent away, so leaving again in the middle of the countdown starts it
    // over from 3.
    resumeLeft_ = kResumeSeconds;
    SetText(txtPause, engine::Tr("Paused"));
    return true;
  }
  if (held_) CountDownToResume();
  // Read again after the countdown, which may just have cleared it: the frame that ends the hold
  // already goes on to play.
  return held_;
}

// The clock stops (tweens, routines, the time limit) and so does the sound.
void GameFrame::HoldClock() {
  held_ = true;
  engine::Engine::Get().SetTimeScale(0);
  if (Sounds() && Sounds()->audioSource) Sounds()->audioSource->Stop();
  panelPause->SetActive(true);
}

// 3, 2, 1 in real seconds, then the clock runs again.
void GameFrame::CountDownToResume() {
  engine::Engine& engine = engine::Engine::Get();
  // The time scale is 0 during the hold, so only unscaled time can move this countdown.
  resumeLeft_ -= engine.UnscaledDeltaTime();
  engine.RequestFrame();
  if (resumeLeft_ > 0) {
    // Rounded up, so 2.4 seconds left reads 3 and 0.2 reads 1; 0 is not shown because the test
    // above has already excluded it.
    SetText(txtPause, std::to_string(static_cast<int>(std::ceil(resumeLeft_))));
    return;
  }
  held_ = false;
  engine.SetTimeScale(1);
  panelPause->SetActive(false);
}

void GameFrame::OnBackKey() { LoadScene(BackKeyScene()); }

std::string GameFrame::BackKeyScene() const {
  if (Rules().backKeyResultAtCheckpoint && checkpoint->activeSelf()) return "result";
  return "start";
}

void GameFrame::StartFrame(int count) {
  setCount = count;
  panelReward->SetActive(false);
  checkpoint->SetActive(false);
  txtCheckpoint->SetActive(false);
  imgPoints->SetActive(false);
  btnContinue->SetActive(false);
  FillBar(progressBar, emptyBar, 0, setCount);
  if (txtBar) SetText(txtBar, Ratio(0, setCount));
  ShowCoins();
  BuildWinSequence();
}

void GameFrame::BuildWinSequence() {
  // Built once and left paused for ReachCheckpoint to restart, hence no auto-kill. The checkpoint
  // moves for 1 second, then the points for 0.5, so the continue button appears after 1.5 seconds.
  seqWin = engine::Sequence()
               .Append(engine::Tweens::MoveAnchorY(checkpoint, kCheckpointShownY, 1))
               .Append(engine::Tweens::MoveAnchorX(imgPoints, kPointsShownX, 0.5f))
               .OnComplete([this] {
                 btnContinue->SetActive(true);
                 if (Rules().backShownAfterWin) btnBack->SetActive(true);
               })
               .SetAutoKill(false)
               .Pause();
}

void GameFrame::RecordAnswer(int wordID, bool right, bool tolerant) {
  AnswerHistory::RecordAnswer(wordID, AnswerMode(), right, tolerant);
}

// Game types other than Fall and Type are recorded as quiz unless the game overrides this method,
// as the listening quiz does.
const std::string& GameFrame::AnswerMode() const {
  switch (Rules().gameType) {
    case GameType::Fall:
      return answer_mode::fall;
    case GameType::Type:
      return answer_mode::type;
    default:
      return answer_mode::quiz;
  }
}

// The bar is drawn before the count moves on. With setCount 3, the third right answer shows 3 of
// 3, raises currentItem to 4 and returns true.
bool GameFrame::AdvanceProgress() {
  FillBar(progressBar, emptyBar, currentItem, setCount);
  if (txtBar) SetText(txtBar, Ratio(currentItem, setCount));
  ++currentItem;
  return currentItem > setCount;
}

void GameFrame::ReachCheckpoint() {
  if (!Rules().finishSoundAfterTexts) Sounds()->PlaySystemSound(SystemSound::Finish2);
  // Marking comes before SetCompletesCategory, which counts the words still at status 0; asked
  // earlier, it would still find this set's words and withhold the doubling.
  MarkSetDone();
  GlobalsManager::SaveWordValuesJSON();
  bool doubled = SetCompletesCategory();
  int gain = doubled ? 2 * Rules().setPoints : Rules().setPoints;
  PayCheckpoint(gain);
  ShowCheckpoint(gain, doubled);
  if (Rules().finishSoundAfterTexts) Sounds()->PlaySystemSound(SystemSound::Finish2);
  ReportWordsDone();
  seqWin.Restart();
}

bool GameFrame::SetCompletesCategory() const {
  return GlobalsManager::GetGameWordsCount(Rules().gameType, GlobalsManager::selectedCategoryID, 0) <= 0;
}

void GameFrame::PayCheckpoint(int gain) {
  // The mission advances by the same gain as the points, so a doubled set counts double there too.
  GlobalsManager::ProcessMissionIncrement(Rules().missionID, gain);
  Wallet::AddPoints(gain);
  ShowCoins();
}

void GameFrame::ShowCheckpoint(int gain, bool doubled) {
  HidePlayObjects();
  panelBar->SetActive(false);
  btnBack->SetActive(false);
  checkpoint->SetActive(true);
  SetText(txtCheckpoint, doubled ? engine::Tr("Double points \nCongratulations!") : engine::Tr("Checkpoint \nCongratulations!"));
  txtCheckpoint->SetActive(true);
  imgPoints->SetActive(true);
  SetText(txtPoints, engine::TrN("+{n}  points", "+{n}  points", gain));
}

void GameFrame::ReportWordsDone() {
  if (Rules().userProperty.empty()) return;
  int done = GlobalsManager::GetGameWordsCount(Rules().gameType, 0, 1);
  UsageAnalytics::SetProgressProperty(Rules().userProperty, std::to_string(done));
}

void GameFrame::OpenRewardPanel() {
  HidePlayObjects();
  panelReward->SetActive(true);
  SetText(txtCoinsCount, engine::TrN("You have {n} coins", "You have {n} coins", GlobalsManager::totalCoins));
  btnUseCoins->GetComponent<engine::Button>()->interactable = Wallet::CanPay(GlobalsManager::useCoins);
}

void GameFrame::UseCoins() {
  // A failed payment leaves the flags and the panel as they were, so the turn stays lost.
  if (!Wallet::Pay(GlobalsManager::useCoins)) return;
  // Disabled at once so that a second touch cannot pay again before UpdateScreen picks up the
  // flags.
  btnUseCoins->GetComponent<engine::Button>()->interactable = false;
  ShowCoins();
  GlobalsManager::getReward = true;
  GlobalsManager::resumeReady = true;
}

void GameFrame::ResumeAfterPayment() {
  // Both flags are cleared before the turn resumes; left set, they would resume it again on every
  // following frame.
  GlobalsManager::getReward = false;
  GlobalsManager::resumeReady = false;
  btnUseCoins->GetComponent<engine::Button>()->interactable = true;
  panelReward->SetActive(false);
  ResumeTurn();
}

void GameFrame::ShowCoins() {
  if (txtCoins) SetText(txtCoins, std::to_string(GlobalsManager::totalCoins));
}

void GameFrame::RestartGame() { LoadScene(Rules().sceneName); }

