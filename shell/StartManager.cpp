// The start screen: the set-up that runs on every load, the progress rows, the
// mission pop-ups and the main menu's handlers.
#include "shell/StartManager.h"

#include "core/Codes.h"
#include "core/GlobalsManager.h"
#include "core/PrefKey.h"
#include "core/ReviewWords.h"
#include "core/UsageAnalytics.h"
#include "core/Wallet.h"
#include "engine/Engine.h"
#include "engine/Messages.h"
#include "engine/PrefStore.h"
#include "engine/Registry.h"
#include "engine/Resources.h"
#include "engine/Services.h"
#include "widgets/CoinFlight.h"

namespace {

// A mission pop-up waits at x 2000 and slides in to x 860. ShowMissionPopup and
// ClickMissionComplete share these positions, so a dismissed pop-up leaves to the place it came
// from.
constexpr float kPopupHiddenX = 2000;
constexpr float kPopupShownX = 860;
constexpr float kPopupY = -600;
// The same half second is used for the slide in and the slide out.
constexpr float kPopupSlideSeconds = 0.5f;
// This wait follows the slide out, before the pop-up object is destroyed.
constexpr double kPopupLingerSeconds = 2;
// The word-list button needs at least 5 learnt words, so 4 still hide it.
constexpr int kMyWordsFrom = 5;
// The limit is in points, not coins, and 400 itself already shows the button.
constexpr int kMoreAppsFrom = 400;
// The app store's web page of an app, completed by the app's package id.
constexpr const char* kStoreWebPage = "https://play.google.com/store/apps/details?id=";

// The counter the rate reminder moves on to at these points, or 0 when it does not fire.
int RateReminderStep(int points, int counter) {
  // Each limit works only with its own counter value, so one call moves the counter by a single
  // step. With 650 points and counter 1 the result is 2, the next call with 2 gives 3, and with 3
  // it gives 0 until the points reach 1000. Counter 4 matches no line, which ends the reminders.
  if (points > 299 && counter == 1) return 2;
  if (points > 599 && counter == 2) return 3;
  if (points >= 1000 && counter == 3) return 4;
  return 0;
}

// The title and the package id are looked up with the same index, so selectedAppID must be valid
// in both lists and their entries must stay in the same order.
std::string AppTitle() { return GlobalsManager::appTitles[GlobalsManager::selectedAppID]; }

std::string AppPackageId() { return GlobalsManager::appAndroidIds[GlobalsManager::selectedAppID]; }

}  // namespace

// The order of the steps matters. The stored values are read first because the rate check needs
// them, and that check may end the set-up early. Language, category, vocabulary and missions
// follow, then the texts and counts built on them. The steps that hide entries for a child come
// near the end, after the steps that decide the same buttons from points and prizes.
void StartManager::OpenScreen() {
  // Read afresh on every load and before ChooseAppLanguage, so a changed system language is
  // already known when the interface language is chosen.
  GlobalsManager::phoneLanguage = engine::PlatformServices().SystemLanguage();
  GlobalsManager::ApplyVersionMarker();
  ShowStoreProblem();
  LogStartAnalytics();
  ReadRateReminder();
  // This and the rate check are the first uses of the points here, so both stand after
  // ReadRateReminder, which reads the wallet.
  btnMoreApps->SetActive(GlobalsManager::points >= kMoreAppsFrom);
  // The rate scene is already being loaded when this returns true, so nothing below may run for
  // this load.
  if (OfferRateDialog()) return;
  GlobalsManager::ChooseAppLanguage();
  GlobalsManager::InitCategory();
  GlobalsManager::InitVocabulary();
  GlobalsManager::InitMissions();
  ReadCoinsAndPrizes();
  // Texts with numbers are written after ChooseAppLanguage, so that they come out in the chosen
  // language.
  SetText(txtCoinsCount, engine::TrN("{n}\ngame coins", "{n}\ngame coins", GlobalsManager::totalCoins));
  FollowFreeCoins();
  ReadSwitches();
  SetText(txtPoints, engine::TrN("{n} pts", "{n} pts", GlobalsManager::points));
  // Must be set before ShowProgressRows: every word row is measured against it, and ShowCheckpoint
  // compares with it to see whether a mode is finished.
  wordsCount = GlobalsManager::GetWordsCount();
  SetCountProperties();
  ShowProgressRows();
  ShowMissionsRow();
  ShowReviewLine();
  ShowMissionPopups();
  // This line can only hide the button. From 5 learnt words on, it keeps the state the scene gave
  // it.
  if (GlobalsManager::GetLearntWordsCount(0) < kMyWordsFrom) btnMyWords->SetActive(false);
  // Runs after the lines that set btnMoreApps and btnPrizes. Placed earlier, it would have its
  // hiding of btnMoreApps undone for a child with 400 points or more.
  if (IsForChild()) HideForChild();
  CloseMenu();
}

// A banner says why progress cannot be saved, for as long as it cannot, and once
// that a damaged progress file was set aside and what was recovered from it.
void StartManager::ShowStoreProblem() {
  const std::string problem = engine::Prefs().SaveProblem();
  const std::string notice = engine::Prefs().TakeRecoveryNotice();
  // The problem comes before the notice, with a space between them only when both exist. If both
  // are empty the text is empty too, and the banner is hidden.
  const std::string text = problem.empty() ? notice : notice.empty() ? problem : problem + " " + notice;
  panelStoreProblem->SetActive(!text.empty());
  SetText(txtStoreProblem, text);
}

// Title and version are reported before the rate dialog can cut the set-up short. The counts wait
// for SetCountProperties, since the prizes are not read yet at this point.
void StartManager::LogStartAnalytics() {
  UsageAnalytics::SetStartProperty("appName", AppTitle());
  UsageAnalytics::SetStartProperty("appVersion", GlobalsManager::appVersion);
}

// Fills the two shared fields that OfferRateDialog tests, so it has to run before it. Only the
// answer "maybe" keeps the reminder going; with any other stored answer the dialog is not offered.
void StartManager::ReadRateReminder() {
  std::string remind = GlobalsManager::prefsRateRemind.Read();
  if (remind == "maybe") GlobalsManager::prefsRateRemind.Write("maybe");
  GlobalsManager::rateRemind = remind;
  GlobalsManager::rateCounter = GlobalsManager::prefsRateCounter.Read();
  Wallet::ReadStored();
}

// Opens the rate dialog in place of the rest of the set-up once the points pass a
// threshold; the set-up runs again when the player comes back. A child is never asked.
bool StartManager::OfferRateDialog() {
  // Both conditions are checked before the counter is touched, so a child's load does not use up a
  // reminder step.
  if (GlobalsManager::rateRemind != "maybe" || IsForChild()) return false;
  int nextCounter = RateReminderStep(GlobalsManager::points, GlobalsManager::rateCounter);
  if (nextCounter == 0) return false;
  // The new counter is stored before the scene changes. Otherwise the same limit would match on
  // the next load and the dialog would open again. With 350 points and counter 1, the counter
  // becomes 2, and the next load with 350 points gets 0 and goes on with the set-up.
  GlobalsManager::rateCounter = nextCounter;
  GlobalsManager::prefsRateCounter.Write(nextCounter);
  engine::LoadScene("rate");
  return true;
}

// The number lives in GlobalsManager::countPrizes, while the member countPrizes is the label that
// shows it. SetCountProperties reports the number later, so this has to come first.
void StartManager::ReadCoinsAndPrizes() {
  GlobalsManager::countPrizes = GlobalsManager::prefsCountPrizes.Read();
  SetText(countPrizes, std::to_string(GlobalsManager::countPrizes));
  if (GlobalsManager::countPrizes < 1) btnPrizes->SetActive(false);
}

// A player without coins listens for free-coins messages.
void StartManager::FollowFreeCoins() {
  // The choice is made again on every load that gets this far, so the first load after coins
  // arrive drops the topic, and running out of coins takes it up again.
  if (GlobalsManager::totalCoins < 1)
    GlobalsManager::SubscribeTopic("freecoins");
  else
    GlobalsManager::UnsubscribeTopic("freecoins");
}

// Copies the stored switches into the shared fields. A field changed elsewhere without being
// stored is overwritten here.
void StartManager::ReadSwitches() {
  GlobalsManager::wordSoundStatus = GlobalsManager::prefsWordSoundStatus.Read();
  GlobalsManager::systemSoundStatus = GlobalsManager::prefsSystemSoundStatus.Read();
  GlobalsManager::vibrationStatus = GlobalsManager::prefsVibrationStatus.Read();
}

// Needs the prizes from ReadCoinsAndPrizes and the loaded vocabulary; called earlier, it would
// report old or empty counts.
void StartManager::SetCountProperties() {
  UsageAnalytics::SetStartProperty("totalCoins", std::to_string(GlobalsManager::totalCoins));
  UsageAnalytics::SetStartProperty("prizeCount", std::to_string(GlobalsManager::countPrizes));
  UsageAnalytics::SetStartProperty("learnCount", std::to_string(GlobalsManager::GetLearntWordsCount(0)));
}

// Each count is kept in a member and shown against the same wordsCount, so the bars of all modes
// can be compared. The learn row has no checkpoint, while each game row adds its own step to the
// words done.
void StartManager::ShowProgressRows() {
  learnWordsCount = GlobalsManager::GetLearntWordsCount(0);
  fallWordsCount = GlobalsManager::GetGameWordsCount(GameType::Fall, 0, 1);
  quizWordsCount = GlobalsManager::GetGameWordsCount(GameType::Quiz, 0, 1);
  typeWordsCount = GlobalsManager::GetGameWordsCount(GameType::Type, 0, 1);
  listenWordsCount = GlobalsManager::GetGameWordsCount(GameType::Listen, 0, 1);
  ShowProgressRow(learnProgressBar, learnEmptyBar, txtLearnWordsCount, learnWordsCount, wordsCount);
  ShowProgressRow(fallProgressBar, fallEmptyBar, txtFallWordsCount, fallWordsCount, wordsCount);
  ShowCheckpoint(txtFallCheckpoint, fallWordsCount, GlobalsManager::setCountFall);
  ShowProgressRow(quizProgressBar, quizEmptyBar, txtQuizWordsCount, quizWordsCount, wordsCount);
  ShowCheckpoint(txtQuizCheckpoint, quizWordsCount, GlobalsManager::setCountQuiz);
  ShowProgressRow(typeProgressBar, typeEmptyBar, txtTypeWordsCount, typeWordsCount, wordsCount);
  // Typing moves on one word at a time, so 12 words done show 13 as the next checkpoint.
  ShowCheckpoint(txtTypeCheckpoint, typeWordsCount, 1);
  ShowProgressRow(listenProgressBar, listenEmptyBar, txtListenWordsCount, listenWordsCount, wordsCount);
  // Listening has no set size of its own here and uses the quiz's.
  ShowCheckpoint(txtListenCheckpoint, listenWordsCount, GlobalsManager::setCountQuiz);
}

// The bar is as long as its track times the share done; an empty catalogue shows an empty bar.
void StartManager::ShowProgressRow(engine::GameObject* progressBar, engine::GameObject* emptyBar,
                                   engine::GameObject* countLabel, int done, int total) {
  FillBar(progressBar, emptyBar, done, total);
  // The missions row passes null, because ShowMissionsRow writes its counter into a separate
  // label.
  if (countLabel) SetText(countLabel, Ratio(done, total));
}

// With 20 words done and a step of 10 the label reads 30. It is hidden once every word is done,
// and also for an empty catalogue, where both counts are 0.
void StartManager::ShowCheckpoint(engine::GameObject* checkpointLabel, int done, int step) {
  SetText(checkpointLabel, engine::Format(engine::Tr("Next checkpoint : {1}"), {std::to_string(done + step)}));
  checkpointLabel->SetActive(done != wordsCount);
}

// Uses the missions row's bar like a word row, with completed missions out of the whole list, so
// InitMissions must have run.
void StartManager::ShowMissionsRow() {
  int missions = static_cast<int>(GlobalsManager::missionList.size());
  int completed = GlobalsManager::GetMissionCompletedCount();
  SetText(txtMissionCounter, Ratio(completed, missions));
  ShowProgressRow(missionProgressBar, missionEmptyBar, nullptr, completed, missions);
}

// Pop-ups are made from the last mission down, each as the last child, so the
// lowest id lies on top and the player clears them from the top.
void StartManager::ShowMissionPopups() {
  // Tagged pop-ups left in the scene go first, because ClickMissionComplete finds a pop-up by name
  // and needs that name to be unique.
  for (engine::GameObject* popup : gameObject()->scene()->FindGameObjectsWithTag("objectMissions"))
    engine::Destroy(popup);
  // Mission ids start at 1 while the list starts at 0, so the ids run from the list's size down to
  // 1. An empty list makes no pop-up.
  for (int id = static_cast<int>(GlobalsManager::missionList.size()); id >= 1; --id)
    if (GlobalsManager::IsShowMissionComplete(id)) ShowMissionPopup(id);
}

// The pop-up is placed out of view and filled before its slide starts, so it comes in complete.
// Its id goes into both the object's name and the button's argument, and ClickMissionComplete
// depends on the two matching.
void StartManager::ShowMissionPopup(int missionID) {
  _prefabMissionComplete = engine::Instantiate(*prefabMissionComplete, panelContent, false);
  _prefabMissionComplete->name = "prefabMissionComplete" + std::to_string(missionID);
  _prefabMissionComplete->rect.anchoredPosition = {kPopupHiddenX, kPopupY};
  // Turns the id into a list position: mission 3 is entry 2.
  FillMissionPopup(_prefabMissionComplete, *GlobalsManager::missionList[missionID - 1]);
  // The action is given by name, so this text must stay the same as the handler name registered at
  // the end.
  SetOnlyAction(_prefabMissionComplete, "ClickMissionComplete", {missionID});
  seqMission = engine::Sequence()
                   .Append(engine::Tweens::MoveAnchorX(_prefabMissionComplete, kPopupShownX, kPopupSlideSeconds))
                   .SetAutoKill(false);
}

// The part names used here must exist in the template and match the Parts list in the
// registration. The description is translated while the pop-up is filled, so it follows the
// language chosen earlier in the set-up.
void StartManager::FillMissionPopup(engine::GameObject* popup, const Mission& mission) {
  popup->Part("logoMission")->GetComponent<engine::Image>()->sprite =
      engine::Resources::LoadSprite("missions/" + mission.missionIcon);
  SetText(popup->Part("txtStatus"), Ratio(mission.currentValue, mission.targetValue));
  SetText(popup->Part("txtMissionDesc"), engine::Tr(mission.missionDesc));
  SetText(popup->Part("txtCoins"), std::to_string(mission.coins));
}

// The shared mission state is updated first, so the completion is handled even if no pop-up of
// that name is found. Only the animation depends on the pop-up.
void StartManager::ClickMissionComplete(int missionID) {
  GlobalsManager::ClickMissionComplete(missionID);
  engine::GameObject* popup = gameObject()->scene()->Find("prefabMissionComplete" + std::to_string(missionID));
  if (!popup) return;
  // The pop-up stays in the scene for about two and a half seconds more, and without this a second
  // tap would handle the same mission again.
  popup->GetComponent<engine::Button>()->interactable = false;
  coin_flight::Fly(*popup->Part("imgPopupCoin"), *imgCoinsIcon, *groupCoins);
  // Slides out for 0.5 seconds, waits 2 more and then destroys the object, which therefore
  // outlives the start of the coin flight from its imgPopupCoin.
  engine::Sequence()
      .Append(engine::Tweens::MoveAnchorX(popup, kPopupHiddenX, kPopupSlideSeconds))
      .AppendInterval(kPopupLingerSeconds)
      .AppendCallback([popup] { engine::Destroy(popup); });
}

// True means the back key has been used up by closing the menu. False leaves it to the screen's
// usual way back.
bool StartManager::CloseOverlay() {
  if (!panelMenu->activeSelf()) return false;
  CloseMenu();
  return true;
}

// The open and close buttons swap, so exactly one of them shows. CloseMenu is the mirror image,
// and any change here belongs there too.
void StartManager::OpenMenu() {
  btnOpenMenu->SetActive(false);
  btnCloseMenu->SetActive(true);
  panelMenu->SetActive(true);
}

// Also called at the end of the set-up, so the screen starts with the menu closed whatever state
// the scene file gives it.
void StartManager::CloseMenu() {
  btnCloseMenu->SetActive(false);
  btnOpenMenu->SetActive(true);
  panelMenu->SetActive(false);
}

// Opens the mode straight on the built-in category.
void StartManager::OpenCategory2(int selectedSection) {
  // Both selections are set before the scene is loaded, so that the next screen finds them. A
  // section without a scene name leaves the player here, with the selections already changed.
  GlobalsManager::selectedCategoryID = 1;
  GlobalsManager::selectedSection = selectedSection;
  const std::string scene = SectionScene(selectedSection);
  if (!scene.empty()) LoadScene(scene);
}

// Only the section is set; selectedCategoryID keeps its earlier value when the category scene
// opens.
void StartManager::OpenCategory(int selectedSection) {
  GlobalsManager::selectedSection = selectedSection;
  engine::LoadScene("category");
}

// Learning has its own list scene, so unlike the four games it needs no selectedGameType.
void StartManager::RestartLearn() { engine::LoadScene("learnCategory"); }

// The game category list reads which game it was opened for.
void StartManager::RestartFall() {
  GlobalsManager::selectedGameType = GameType::Fall;
  engine::LoadScene("gameCategory");
}

// All four games open the same scene, so the type set just before the load is what tells them
// apart.
void StartManager::RestartQuiz() {
  GlobalsManager::selectedGameType = GameType::Quiz;
  engine::LoadScene("gameCategory");
}

void StartManager::RestartType() {
  GlobalsManager::selectedGameType = GameType::Type;
  engine::LoadScene("gameCategory");
}

void StartManager::RestartListen() {
  GlobalsManager::selectedGameType = GameType::Listen;
  engine::LoadScene("gameCategory");
}

// The message is passed through Tr, so the caller gives the untranslated text.
void StartManager::ClickShareButton(std::string message) {
  UsageAnalytics::LogAction("actionShare", "button", "start");
  // The referrer is a single parameter value, so the equals sign inside it is written as %3D. Left
  // plain, it could be misread as part of the outer query.
  std::string link = kStoreWebPage + AppPackageId() + "&referrer=utm_source%3Dappshare";
  engine::PlatformServices().Share(AppTitle(), AppTitle() + ". " + engine::Tr(message) + " : " + link);
  // Counted on every tap once Share returns; nothing here looks at whether the player finished
  // sharing.
  GlobalsManager::ProcessMissionValue(5, 1);
}

void StartManager::ClickRateButton() {
  UsageAnalytics::LogAction("actionRate", "button", "start");
  GlobalsManager::OpenRateUrl();
}

// Despite its name, this opens the scene "learnResult" and does not change the visibility of
// btnMoreApps.
void StartManager::ShowBtnMoreApps() { engine::LoadScene("learnResult"); }

// Empties the whole store, not just this screen's keys. Shared fields already loaded into memory
// keep their values until they are read again.
void StartManager::DeletePrefs() { engine::Prefs().DeleteAll(); }

// With the rate button gone, the share button moves to x 0 and the hint speaks only of telling a
// friend. Nothing here reverses these changes.
void StartManager::HideForChild() {
  for (engine::GameObject* entry : {btnPrizes, btnMoreApps, btnRate, btnMenuRate}) entry->SetActive(false);
  btnShare->rect.anchoredPosition.x = 0;
  SetText(txtFriendsHint, engine::Tr("Tell a friend about Motmot."));
}

// The text is written even when nothing is due, but the button is hidden then. One due word uses
// the singular form, four use the plural.
void StartManager::ShowReviewLine() {
  const std::size_t due = ReviewWords::Due().size();
  btnReview->SetActive(due > 0);
  SetText(txtReview, engine::TrN("{n} word to review", "{n} words to review", static_cast<long>(due)));
}

// The handler and object names are the link to the scene files, so renaming one here means
// renaming it there. The object pointers start as null and are filled through these entries, which
// OpenScreen relies on. The Parts list names the pieces that FillMissionPopup and
// ClickMissionComplete look up in a pop-up.
MOTMOT_REGISTER(StartManager) {
  Screen::Register<StartManager>("StartManager")
      .Handler("OpenMenu", &StartManager::OpenMenu)
      .Handler("CloseMenu", &StartManager::CloseMenu)
      .Handler("OpenCategory2", &StartManager::OpenCategory2)
      .Handler("OpenCategory", &StartManager::OpenCategory)
      .Handler("RestartLearn", &StartManager::RestartLearn)
      .Handler("RestartFall", &StartManager::RestartFall)
      .Handler("RestartQuiz", &StartManager::RestartQuiz)
      .Handler("RestartType", &StartManager::RestartType)
      .Handler("RestartListen", &StartManager::RestartListen)
      .Handler("ClickShareButton", &StartManager::ClickShareButton)
      .Handler("ClickRateButton", &StartManager::ClickRateButton)
      .Handler("ClickMissionComplete", &StartManager::ClickMissionComplete)
      .Handler("ShowBtnMoreApps", &StartManager::ShowBtnMoreApps)
      .Handler("DeletePrefs", &StartManager::DeletePrefs)
      .Field("prefabMissionComplete", &StartManager::prefabMissionComplete)
      .Parts("prefabMissionComplete", {"logoMission", "txtStatus", "txtMissionDesc", "txtCoins", "imgPopupCoin"})
      .Object("btnMoreApps", &StartManager::btnMoreApps)
      .Object("btnMyWords", &StartManager::btnMyWords)
      .Object("btnPrizes", &StartManager::btnPrizes)
      .Object("btnOpenMenu", &StartManager::btnOpenMenu)
      .Object("btnCloseMenu", &StartManager::btnCloseMenu)
      .Object("panelMenu", &StartManager::panelMenu)
      .Object("learnProgressBar", &StartManager::learnProgressBar)
      .Object("learnEmptyBar", &StartManager::learnEmptyBar)
      .Object("fallProgressBar", &StartManager::fallProgressBar)
      .Object("fallEmptyBar", &StartManager::fallEmptyBar)
      .Object("quizProgressBar", &StartManager::quizProgressBar)
      .Object("quizEmptyBar", &StartManager::quizEmptyBar)
      .Object("typeProgressBar", &StartManager::typeProgressBar)
      .Object("typeEmptyBar", &StartManager::typeEmptyBar)
      .Object("listenProgressBar", &StartManager::listenProgressBar)
      .Object("listenEmptyBar", &StartManager::listenEmptyBar)
      .Object("missionProgressBar", &StartManager::missionProgressBar)
      .Object("missionEmptyBar", &StartManager::missionEmptyBar)
      .Object("txtLearnWordsCount", &StartManager::txtLearnWordsCount)
      .Object("txtFallWordsCount", &StartManager::txtFallWordsCount)
      .Object("txtQuizWordsCount", &StartManager::txtQuizWordsCount)
      .Object("txtTypeWordsCount", &StartManager::txtTypeWordsCount)
      .Object("txtListenWordsCount", &StartManager::txtListenWordsCount)
      .Object("txtFallCheckpoint", &StartManager::txtFallCheckpoint)
      .Object("txtQuizCheckpoint", &StartManager::txtQuizCheckpoint)
      .Object("txtTypeCheckpoint", &StartManager::txtTypeCheckpoint)
      .Object("txtListenCheckpoint", &StartManager::txtListenCheckpoint)
      .Object("txtPoints", &StartManager::txtPoints)
      .Object("groupCoins", &StartManager::groupCoins)
      .Object("imgCoinsIcon", &StartManager::imgCoinsIcon)
      .Object("txtCoinsCount", &StartManager::txtCoinsCount)
      .Object("countPrizes", &StartManager::countPrizes)
      .Object("txtMissionCounter", &StartManager::txtMissionCounter)
      .Object("panelContent", &StartManager::panelContent)
      .Object("btnReview", &StartManager::btnReview)
      .Object("txtReview", &StartManager::txtReview)
      .Object("btnRate", &StartManager::btnRate)
      .Object("btnMenuRate", &StartManager::btnMenuRate)
      .Object("btnShare", &StartManager::btnShare)
      .Object("txtFriendsHint", &StartManager::txtFriendsHint)
      .Object("panelStoreProblem", &StartManager::panelStoreProblem)
      .Object("txtStoreProblem", &StartManager::txtStoreProblem);
}
