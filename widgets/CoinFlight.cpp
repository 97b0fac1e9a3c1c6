// Coins flying to their counter (see CoinFlight.h).
#include "widgets/CoinFlight.h"

#include <vector>

#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/Transition.h"

namespace coin_flight {
namespace {

constexpr int kCoins = 6;
constexpr float kCoinSize = 96;
// Each coin leaves a little after the one before; the last lands as the transition
// ends, and the counter's punch starts as the first lands.
constexpr float kStagger = 0.02f;
constexpr float kFlightSeconds = engine::kTransitionSeconds - (kCoins - 1) * kStagger;
constexpr float kLandingPunchSeconds = 0.15f;
constexpr engine::Vec3 kLandingPunch{0.12f, 0.12f, 0};

// The middle of an object as the scene's layout reckons it (left to right), from
// the middle of the canvas: where a coin under the scene root is placed to cover it.
engine::Vec2 PlaceOver(const engine::GameObject& object) {
  engine::Rect r = object.LayoutRect();
  return {r.x + r.w / 2 - engine::kCanvasWidth / 2, r.y + r.h / 2 - engine::kCanvasHeight / 2};
}

engine::GameObject* MakeCoin(engine::GameObject& root, engine::Vec2 at) {
  auto coin = std::make_unique<engine::GameObject>("imgFlyingCoin");
  coin->rect.sizeDelta = {kCoinSize, kCoinSize};
  coin->rect.anchoredPosition = at;
  auto* image = coin->AddComponent<engine::Image>();
  image->sprite = engine::Resources::LoadSprite("ui/coin");
  image->preserveAspect = true;
  image->raycastTarget = false;
  return root.AddChild(std::move(coin));
}

}  // namespace

void Fly(const engine::GameObject& from, const engine::GameObject& landing, engine::GameObject& counter) {
  engine::Scene* scene = engine::Engine::Get().ActiveScene();
  if (!scene || engine::ReducedMotion()) return;
  const engine::Vec2 start = PlaceOver(from), end = PlaceOver(landing);
  std::vector<engine::GameObject*> coins;
  engine::Sequence flight;
  // Across in a straight pace, up on an easing that rises first: an arc towards the counter.
  for (int i = 0; i < kCoins; ++i) {
    engine::GameObject* coin = MakeCoin(scene->root(), start);
    coins.push_back(coin);
    flight.Insert(i * kStagger, engine::Tweens::MoveAnchorX(coin, end.x, kFlightSeconds).SetEase(engine::Ease::InQuad))
        .Insert(i * kStagger, engine::Tweens::MoveAnchorY(coin, end.y, kFlightSeconds).SetEase(engine::Ease::OutQuad));
  }
  flight.Insert(kFlightSeconds, engine::Tweens::PunchScale(&counter, kLandingPunch, kLandingPunchSeconds, 1, 0.5f))
      .OnComplete([coins] {
        for (engine::GameObject* coin : coins) engine::Destroy(coin);
      });
  engine::PlayTransition(flight);
}

}  // namespace coin_flight
