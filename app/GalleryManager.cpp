// Gallery: clicks change a label, a routine counts seconds into a radial fill, a
// sequence plays every tween kind, rows are cloned from a template into a scroll view.
#include "app/GalleryManager.h"

#include "engine/Engine.h"
#include "engine/Registry.h"

// Start clones the first rows, writes the counter label and starts a routine that runs beside the
// frame updates. Later changes come through handlers registered by name at the end, as when a
// row's button calls Say. They write straight into the components of the scene objects held in the
// fields, so those must be set before Start runs.
void GalleryManager::Awake() {}

void GalleryManager::Start() {
  for (int i = 0; i < rows; ++i) AddRow();
  ShowCounter();
  StartRoutine(CountSeconds());
}

void GalleryManager::Update() {
  if (engine::Engine::Get().GetBackKeyDown()) Say("back");
}

engine::Routine GalleryManager::CountSeconds() {
  while (true) {
    co_await engine::WaitForSeconds(1);
    ++seconds;
    // The cast comes before the division, since whole numbers would divide to 0. After 7 seconds
    // the fill is 0.7, and after 10 it is back at 0.
    imgRadial->GetComponent<engine::Image>()->fillAmount = static_cast<float>(seconds % 10) / 10;
  }
}

void GalleryManager::ShowCounter() {
  txtCounter->GetComponent<engine::Text>()->text = "Clicks: " + std::to_string(clicks);
}

void GalleryManager::Increment() {
  ++clicks;
  ShowCounter();
}

void GalleryManager::Say(std::string message) { txtMessage->GetComponent<engine::Text>()->text = message; }

void GalleryManager::PlayTweens() {
  // Ends the sequence of an earlier call before the member is overwritten, so two do not pull
  // imgMover at once.
  seqShow.Kill();
  seqShow = engine::Sequence()
                .Append(engine::Tweens::MoveAnchorX(imgMover, -100, 0.5f))
                .Join(engine::Tweens::Fade(imgMover, 0.4f, 0.5f))
                .AppendInterval(0.2f)
                .Append(engine::Tweens::PunchScale(imgMover, {0.2f, 0.2f, 0}, 0.5f, 8, 0.5f))
                .Append(engine::Tweens::ShakeAnchor(imgMover, 0.4f, {20, 20}, 10, 90, true))
                .Append(engine::Tweens::ColorTo(imgMover, {0.95f, 0.55f, 0.2f, 1}, 0.3f))
                .Append(engine::Tweens::MoveAnchorY(imgMover, 40, 0.3f))
                .Append(engine::Tweens::MoveAnchor(imgMover, {0, 0}, 0.5f))
                .Join(engine::Tweens::Fade(imgMover, 1, 0.5f))
                .AppendCallback([this] { Say("tweens done"); })
                .SetAutoKill(false);
}

void GalleryManager::AddRow() {
  _rowPrefab = engine::Instantiate(*rowPrefab, panelList, false);
  // Counted after the clone has joined the panel, so the first row gets 0. Index 1 gives "row2" at
  // y -260 and a panel height of 480. Any other child of panelList would shift these numbers.
  int index = panelList->children().size() - 1;
  _rowPrefab->name = "row" + std::to_string(index + 1);
  _rowPrefab->rect.anchoredPosition.y = -40 - 220.f * index;
  _rowPrefab->Part("txtRow")->GetComponent<engine::Text>()->text = "Row " + std::to_string(index + 1);
  panelList->rect.sizeDelta.y = 220.f * (index + 1) + 40;
  // The handler is found by its registered name, so "Say" must match the string in the
  // registration below.
  _rowPrefab->GetComponent<engine::Button>()->AddListener(
      engine::Registry::Bind(this, "Say", {std::string("row ") + std::to_string(index + 1)}));
}

MOTMOT_REGISTER(GalleryManager) {
  engine::Registry::Register<GalleryManager>("GalleryManager")
      .Handler("Increment", &GalleryManager::Increment)
      .Handler("Say", &GalleryManager::Say)
      .Handler("PlayTweens", &GalleryManager::PlayTweens)
      .Handler("AddRow", &GalleryManager::AddRow)
      .Field("txtCounter", &GalleryManager::txtCounter)
      .Field("txtMessage", &GalleryManager::txtMessage)
      .Field("imgMover", &GalleryManager::imgMover)
      .Field("imgRadial", &GalleryManager::imgRadial)
      .Field("panelList", &GalleryManager::panelList)
      .Field("rowPrefab", &GalleryManager::rowPrefab)
      .Parts("rowPrefab", {"txtRow"})
      .Field("rows", &GalleryManager::rows);
}
