// The package retriever and its pop-up (see AssetManager.h).
#include "widgets/AssetManager.h"

#include "engine/Engine.h"
#include "engine/Messages.h"
#include "engine/Registry.h"
#include "widgets/DownloadReasons.h"

namespace {

// Seconds before the first poll of a retrieval and between later ones, so even one that finishes
// at once is noticed only at the first poll.
constexpr double kFirstCheck = 0.5;
constexpr double kCheckInterval = 1.0;
const engine::Vec2 kPopUpPlace{0, -1300};

}  // namespace

// The pointer is null before a retrieval starts and after its outcome is handled, so only one
// still pending is cancelled.
AssetManager::~AssetManager() {
  if (retrieval_) retrieval_->Cancel();
}

// The pop-up is cloned first because ShowMessage writes through _prefabInfo; the sender code is
// kept for ReturnToSender once the outcome is known.
void AssetManager::RetrieveAssets(int categoryID, int senderScreen) {
  _categoryID = categoryID;
  _senderScreen = senderScreen;
  _prefabInfo = engine::Instantiate(*prefabInfo, engine::Find("panelContainer"), false);
  _prefabInfo->rect.anchoredPosition = kPopUpPlace;
  _prefabInfo->name = "prefabInfo";
  ShowMessage(engine::Tr("Processing.. Please wait"));
  // Hidden while waiting; ShowFailure alone shows it again, as success goes back without a click.
  _prefabInfo->Part("btnContinue")->SetActive(false);
  retrieval_ = packages::Retrieval::Start(categoryID);
  InvokeRepeating(kFirstCheck, kCheckInterval, [this] { CheckStatus(); });
}

void AssetManager::Continue() { ReturnToSender(); }
void AssetManager::Fail() { ReturnToSender(); }

// The periodic retrieval check: progress while it runs, then the outcome.
void AssetManager::CheckStatus() {
  // Both outcomes clear the pointer, so a check that comes after one does nothing.
  if (!retrieval_) return;
  const packages::Retrieval::Status status = retrieval_->Poll();
  switch (status.state) {
    case packages::Retrieval::State::Running:
      // A negative percent leaves the last message standing; 42 puts 42 into the text.
      if (status.percent >= 0) ShowMessage(engine::Format(engine::Tr("Processing.. {1}%"), {std::to_string(status.percent)}));
      break;
    case packages::Retrieval::State::Succeeded:
      StopAllRoutines();
      retrieval_.reset();
      Continue();
      break;
    case packages::Retrieval::State::Failed:
      StopAllRoutines();
      retrieval_.reset();
      ShowFailure(status.message);
      break;
  }
}

void AssetManager::ShowMessage(const std::string& text) {
  _prefabInfo->Part("txtMessage")->GetComponent<engine::Text>()->text = text;
}

// The reason, as the player reads it, and a button that takes the player back to the list.
void AssetManager::ShowFailure(const std::string& reason) {
  ShowMessage(engine::Tr("The download failed.") + "\n" + ReasonForPlayer(reason));
  engine::GameObject* button = _prefabInfo->Part("btnContinue");
  auto* clicks = button->GetComponent<engine::Button>();
  // Cleared first, so that a click runs Fail and no listener added earlier.
  clicks->RemoveAllListeners();
  clicks->AddListener(engine::Registry::Bind(this, "Fail"));
  button->SetActive(true);
}

// Any other sender code loads no scene.
void AssetManager::ReturnToSender() {
  if (_senderScreen == kGameCategoryList)
    engine::LoadScene("gameCategory");
  else if (_senderScreen == kLearnCategoryList)
    engine::LoadScene("learnCategory");
}

// ShowFailure binds "Fail" by this name, so the two strings must change together.
MOTMOT_REGISTER(AssetManager) {
  engine::Registry::Register<AssetManager>("AssetManager")
      .Handler("RetrieveAssets", &AssetManager::RetrieveAssets)
      .Handler("Continue", &AssetManager::Continue)
      .Handler("Fail", &AssetManager::Fail)
      .Field("prefabInfo", &AssetManager::prefabInfo)
      .Parts("prefabInfo", {"btnContinue", "txtMessage"});
}
