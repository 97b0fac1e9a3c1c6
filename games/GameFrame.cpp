// The shared game frame: progress bar, checkpoint, reward panel, continue with coins, exits.
#include "games/GameFrame.h"

#include "core/GlobalsManager.h"
#include "core/SoundManager.h"
#include "engine/Cloud.h"
#include "engine/Engine.h"
#include "engine/Object.h"

namespace {
constexpr float kCheckpointShownY = -750;
constexpr float kPointsShownX = 100;
constexpr int kFinishSound = 5;
// Point missions told the new total at every checkpoint, in this order.
constexpr int kPointMissions[] = {2, 4, 8, 13};

void SetText(engine::GameObject* label, const std::string& text) {
  label->GetComponent<engine::Text>()->text = text;
}
}  // namespace

void GameFrame::Awake() {
  engine::Scene* scene = gameObject()->scene();
  txtPanel = scene->Find("txtPanel");
  txtWord = scene->Find("txtWord");
  panelBar = scene->Find("panelBar");
  progressBar = scene->Find("progressBar");
  emptyBar = scene->Find("emptyBar");
  txtBar = scene->Find("txtBar");
  panelReward = scene->Find("panelReward");
  btnUseCoins = scene->Find("btnUseCoins");
  checkpoint = scene->Find("checkpoint");
  txtCheckpoint = scene->Find("txtCheckpoint");
  imgPoints = scene->Find("imgPoints");
  txtPoints = scene->Find("txtPoints");
  btnBack = scene->Find("btnBack");
  btnContinue = scene->Find("btnContinue");
  txtCoins = scene->Find("txtCoins");
}

void GameFrame::Update() {
  if (engine::TheEngine().GetBackKeyDown()) LoadScene(BackKeyScene());
  if (GlobalsManager::getReward && GlobalsManager::resumeReady) ResumeAfterPayment();
}

std::string GameFrame::BackKeyScene() const {
  if (Rules().backKeyResultAtCheckpoint && checkpoint->activeSelf()) return "result";
  return "start";
}

void GameFrame::StartFrame(int count) {
  if (GlobalsManager::useCloudServices) engine::Cloud::Analytics().LogEvent(Rules().screenEvent);
  setCount = count;
  panelReward->SetActive(false);
  checkpoint->SetActive(false);
  txtCheckpoint->SetActive(false);
  imgPoints->SetActive(false);
  btnContinue->SetActive(false);
  SetBarWidth(0);
  if (txtBar) SetText(txtBar, "0 / " + std::to_string(setCount));
  ShowCoins();
  BuildWinSequence();
}

void GameFrame::BuildWinSequence() {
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

void GameFrame::SetBarWidth(float width) { progressBar->rect.sizeDelta.x = width; }

bool GameFrame::AdvanceProgress() {
  SetBarWidth(emptyBar->rect.sizeDelta.x * static_cast<float>(currentItem) / static_cast<float>(setCount));
  SetText(txtBar, std::to_string(currentItem) + " / " + std::to_string(setCount));
  ++currentItem;
  return currentItem > setCount;
}

void GameFrame::ReachCheckpoint() {
  if (!Rules().finishSoundAfterTexts) Sounds()->PlaySystemSound(kFinishSound);
  MarkSetDone();
  GlobalsManager::SaveWordValuesJSON();
  bool doubled = GlobalsManager::GetGameWordsCount(Rules().gameType, GlobalsManager::selectedCategoryID, 0) <= 0;
  int gain = doubled ? 2 * Rules().setPoints : Rules().setPoints;
  PayCheckpoint(gain);
  ShowCheckpoint(gain, doubled);
  if (Rules().finishSoundAfterTexts) Sounds()->PlaySystemSound(kFinishSound);
  ReportWordsDone();
  seqWin.Restart();
}

void GameFrame::PayCheckpoint(int gain) {
  GlobalsManager::points += gain;
  GlobalsManager::ProcessMissionIncrement(Rules().missionID, gain);
  GlobalsManager::prefsPoints.Write(GlobalsManager::points);
  for (int missionID : kPointMissions) GlobalsManager::ProcessMissionValue(missionID, GlobalsManager::points);
  ShowCoins();
}

void GameFrame::ShowCheckpoint(int gain, bool doubled) {
  HidePlayObjects();
  panelBar->SetActive(false);
  btnBack->SetActive(false);
  checkpoint->SetActive(true);
  SetText(txtCheckpoint, doubled ? "Double points \nCongratulations!" : "Checkpoint \nCongratulations!");
  txtCheckpoint->SetActive(true);
  imgPoints->SetActive(true);
  SetText(txtPoints, "+" + std::to_string(gain) + "  points");
}

void GameFrame::ReportWordsDone() {
  int done = GlobalsManager::GetGameWordsCount(Rules().gameType, 0, 1);
  engine::Cloud::Analytics().SetUserProperty(Rules().userProperty, std::to_string(done));
}

void GameFrame::OpenRewardPanel() {
  HidePlayObjects();
  panelReward->SetActive(true);
  SetText(gameObject()->scene()->Find("txtCoinsCount"),
          "You have " + std::to_string(GlobalsManager::totalCoins) + " coins");
  btnUseCoins->GetComponent<engine::Button>()->interactable = GlobalsManager::totalCoins > 0;
}

void GameFrame::UseCoins() {
  btnUseCoins->GetComponent<engine::Button>()->interactable = false;
  GlobalsManager::totalCoins -= GlobalsManager::useCoins;
  GlobalsManager::prefsTotalCoins.Write(GlobalsManager::totalCoins);
  ShowCoins();
  GlobalsManager::getReward = true;
  GlobalsManager::resumeReady = true;
}

void GameFrame::ResumeAfterPayment() {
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

void GameFrame::BackButton() { LoadScene("start"); }

void GameFrame::LoadScene(std::string sceneName) { engine::LoadScene(sceneName); }
