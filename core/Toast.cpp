// The toast: a dark pill with white text at the bottom of the canvas, on top of
// everything, that stays 2.5 s and fades out in 0.4 s.
#include "core/Toast.h"

#include "engine/Engine.h"
#include "engine/Tween.h"

namespace {
constexpr const char* kToastName = "toastMessage";

engine::GameObject* MakeToast(engine::GameObject& root, const std::string& message) {
  auto* toast = root.AddChild(std::make_unique<engine::GameObject>(kToastName));
  toast->rect.anchorMin = toast->rect.anchorMax = {0.5f, 0};
  toast->rect.anchoredPosition = {0, 160};
  toast->rect.sizeDelta = {1500, 150};
  auto* back = toast->AddComponent<engine::Image>();
  back->sprite = engine::Resources::LoadSprite("ui/pill");
  back->type = engine::ImageType::Sliced;
  back->border = 64;
  back->color = {0.14f, 0.23f, 0.33f, 1};  // opaque: what lies under it does not show through its text
  back->raycastTarget = false;
  auto* label = toast->AddChild(std::make_unique<engine::GameObject>("txtToast"));
  label->rect.anchorMin = {0, 0};
  label->rect.anchorMax = {1, 1};
  label->rect.sizeDelta = {-80, 0};
  auto* text = label->AddComponent<engine::Text>();
  text->text = message;
  text->fontSize = 56;
  text->color = {1, 1, 1, 1};
  return toast;
}
}  // namespace

void ShowToast(const std::string& message) {
  engine::Scene* scene = engine::Engine::Get().ActiveScene();
  if (!scene) return;
  if (engine::GameObject* old = scene->root().Find(kToastName)) engine::Destroy(old);
  engine::GameObject* toast = MakeToast(scene->root(), message);
  engine::GameObject* label = toast->Part("txtToast");
  engine::Sequence()
      .AppendInterval(2.5f)
      .Append(engine::Tweens::Fade(toast, 0, 0.4f))
      .Join(engine::Tweens::Fade(label, 0, 0.4f))
      .AppendCallback([toast] { engine::Destroy(toast); });
}
