// Picture-scene play (see PlayPremiumManager.h).
#include "learn/PlayPremiumManager.h"

#include "core/AnswerHistory.h"
#include "core/Codes.h"
#include "core/Translation.h"
#include "core/Wallet.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Messages.h"
#include "learn/PictureScene.h"

namespace {

// Every target AddTarget makes carries this tag, by which StartTurn finds and removes those of the
// turn before.
constexpr const char* kTargetTag = "objectTargets";
// Must stay different from the names of the wrong targets, target0, target1 and so on, since
// MarkTarget finds a target by name alone.
constexpr const char* kCorrectTarget = "targetCorrect";
// Only fills the ID argument of the right target; CheckResult uses the ID for wrong taps alone, to
// rebuild the name.
constexpr int kCorrectTargetID = 999;
// Where the shared checkpoint banner and its points badge come to rest, as in the games.
constexpr float kCheckpointShownY = -750;
constexpr float kPointsShownX = 100;

}  // namespace

// Sets up the screen once, while StartTurn runs again for each object. successList has to be empty
// before the first turn, because StartTurn passes it on when it asks for words.
void PlayPremiumManager::OpenScreen() {
  BuildWinSequence();
  checkpoint->SetActive(false);
  txtCheckpoint->SetActive(false);
  btnContinue->SetActive(false);
  imgPoints->SetActive(false);
  progressBar->rect.sizeDelta.x = 0;
  successList.clear();
  StartTurn();
}

// The steps run one after the other: the banner moves for 1 second, the points badge for half a
// second, and only then does the continue button appear. The sequence is kept and paused so that
// ReachCheckpoint can start it.
void PlayPremiumManager::BuildWinSequence() {
  seqWin = engine::Sequence()
               .Append(engine::Tweens::MoveAnchorY(checkpoint, kCheckpointShownY, 1))
               .Append(engine::Tweens::MoveAnchorX(imgPoints, kPointsShownX, 0.5f))
               .OnComplete([this] { btnContinue->SetActive(true); })
               .SetAutoKill(false)
               .Pause();
}

// A scene with no object left to find ends the set at the checkpoint once something
// was found; a scene without objects has no set to play.
void PlayPremiumManager::StartTurn() {
  // The names targetCorrect, target0 and so on are used again each turn, so the old targets go
  // before new ones are added.
  for (engine::GameObject* target : engine::Engine::Get().ActiveScene()->FindGameObjectsWithTag(kTargetTag))
    engine::Destroy(target);
  wordCard->SetActive(true);
  wordInfo->SetActive(true);
  // successList names the objects already found. The object to ask for is read from GlobalsManager
  // after this call, and wordList supplies the wrong targets.
  wordList = GlobalsManager::GetPremiumPlayWords(GlobalsManager::premiumGroup, successList);
  selectedWord = GlobalsManager::selectedPlayPremiumWord;
  if (!selectedWord) {
    engine::Log("PlayPremiumManager: picture scene " + std::to_string(GlobalsManager::premiumGroup) +
                " has no object left to find");
    if (successList.empty())
      BackButton();
    else
      ReachCheckpoint();
    return;
  }
  ShowBackground(imgWord, *selectedWord);
  // The question mark stays while the object is being looked for; CheckResult writes the name
  // without it once it is found.
  SetText(txtWord, AskedName() + "?");
  AddTarget(*selectedWord, kCorrectTarget, true, kCorrectTargetID);
  // k serves as both name and ID: a tap on target2 sends 2, from which CheckResult builds target2
  // again to mark it.
  for (int k = 0; k < static_cast<int>(wordList.size()); ++k)
    AddTarget(*wordList[static_cast<std::size_t>(k)], "target" + std::to_string(k), false, k);
}

// The object's name in the translation language (English unless the player chose
// another), and in English while English is taught and no other was chosen.
std::string PlayPremiumManager::AskedName() const {
  const std::string name = TranslationOf(*selectedWord);
  return name.empty() ? selectedWord->wordNameEn : name;
}

// Places one target over its object and binds the answer it gives. It has to be a child of
// wordCard, because MarkTarget and the shake look for it there.
void PlayPremiumManager::AddTarget(const WordPremium& word, const std::string& name, bool isTrue, int targetID) {
  _prefabTarget = engine::Instantiate(*prefabTarget, wordCard, false);
  _prefabTarget->tag = kTargetTag;
  _prefabTarget->name = name;
  PlaceOnPicture(_prefabTarget, word);
  SetOnlyAction(_prefabTarget, "CheckResult", {isTrue, targetID});
}

// A tap on any target answers the object asked for, rightly or not.
void PlayPremiumManager::CheckResult(bool isTrue, int targetID) {
  // Recorded on every tap, so a wrong tap followed by the right one leaves two answers for the
  // same word.
  AnswerHistory::RecordAnswer(selectedWord->wordID, answer_mode::find, isTrue);
  if (!isTrue) {
    soundmanager->PlaySystemSound(SystemSound::Wrong);
    MarkTarget("target" + std::to_string(targetID), wrongSprite);
    // A wrong tap keeps the turn open: only the tapped target is switched off, and the others can
    // still be tried.
    return;
  }
  soundmanager->PlaySystemSound(SystemSound::Correct);
  SetText(txtWord, AskedName());
  MarkTarget(kCorrectTarget, correctSprite);
  successList.push_back(selectedWord);
  // The turn goes on until the count reaches playCounterSuccess; with a set of five, finds one to
  // four start another turn and the fifth goes to the checkpoint.
  ++playCounter;
  FillBar(progressBar, emptyBar, playCounter, playCounterSuccess);
  if (playCounter < playCounterSuccess)
    StartNextTurnAfterShake();
  else
    ReachCheckpoint();
}

// The tapped target can no longer be pressed and shows its mark.
void PlayPremiumManager::MarkTarget(const std::string& name, const engine::Sprite& mark) {
  engine::GameObject* target = wordCard->Find(name);
  // If no target has the name there is nothing to mark, and the answer still stands.
  if (!target) return;
  target->GetComponent<engine::Button>()->interactable = false;
  engine::GameObject* image = target->Part("imgMark");
  image->GetComponent<engine::Image>()->sprite = mark;
  image->SetActive(true);
}

// Leaves the mark on view for 1 second, shakes the target for half a second, then starts the next
// turn. The target is a new object each turn, so this sequence is built anew, unlike seqWin.
void PlayPremiumManager::StartNextTurnAfterShake() {
  seqCorrect = engine::Sequence()
                   .AppendInterval(1)
                   .Append(engine::Tweens::ShakeAnchor(wordCard->Part(kCorrectTarget), 0.5f, {1, 1}, 5, 1, false))
                   .OnComplete([this] { StartTurn(); })
                   .SetAutoKill(false);
  seqCorrect.Restart();
}

// Pays the found objects at two points each: 10 for a full set of five.
void PlayPremiumManager::ReachCheckpoint() {
  // Also reached with fewer finds when the scene runs out of objects. The found words are matched
  // to wordPremiumList by ID, so the played status is set on that list's own entries before the
  // save.
  soundmanager->PlaySystemSound(SystemSound::Finish2);
  for (const auto& found : successList)
    for (const auto& word : GlobalsManager::wordPremiumList)
      if (word->wordID == found->wordID) word->playStatus = 1;
  GlobalsManager::SavePremiumWordValuesJSON();
  wordCard->SetActive(false);
  wordInfo->SetActive(false);
  checkpoint->SetActive(true);
  // Paid for what was really found: at two points each, three finds give 6.
  const int gain = static_cast<int>(successList.size()) * GlobalsManager::premiumPoint;
  SetText(txtPoints, engine::TrN("+{n}  points", "+{n}  points", gain));
  // The points are added before the banner moves, so they don't depend on the animation finishing
  // or on the continue button.
  Wallet::AddPoints(gain);
  SetText(txtCheckpoint, engine::Tr("Checkpoint \nCongratulations!"));
  txtCheckpoint->SetActive(true);
  imgPoints->SetActive(true);
  seqWin.Restart();
}

// AddTarget binds CheckResult by its quoted name and MarkTarget fetches imgMark by name, so these
// strings must match the ones registered here.
MOTMOT_REGISTER(PlayPremiumManager) {
  Screen::Register<PlayPremiumManager>("PlayPremiumManager")
      .Handler("StartTurn", &PlayPremiumManager::StartTurn)
      .Handler("CheckResult", &PlayPremiumManager::CheckResult)
      .Field("prefabTarget", &PlayPremiumManager::prefabTarget)
      .Parts("prefabTarget", {"imgMark"})
      .Field("wrongSprite", &PlayPremiumManager::wrongSprite)
      .Field("correctSprite", &PlayPremiumManager::correctSprite)
      .Field("soundmanager", &PlayPremiumManager::soundmanager)
      .Object("wordCard", &PlayPremiumManager::wordCard)
      .Object("wordInfo", &PlayPremiumManager::wordInfo)
      .Object("imgWord", &PlayPremiumManager::imgWord)
      .Object("txtWord", &PlayPremiumManager::txtWord)
      .Object("progressBar", &PlayPremiumManager::progressBar)
      .Object("emptyBar", &PlayPremiumManager::emptyBar)
      .Object("checkpoint", &PlayPremiumManager::checkpoint)
      .Object("txtCheckpoint", &PlayPremiumManager::txtCheckpoint)
      .Object("btnContinue", &PlayPremiumManager::btnContinue)
      .Object("imgPoints", &PlayPremiumManager::imgPoints)
      .Object("txtPoints", &PlayPremiumManager::txtPoints);
}
