// Pointer gestures: clicks, hover, drag and wheel scrolling (see PointerInput.h).
#include "platform/sdl/PointerInput.h"

#include <cmath>

#include "engine/Engine.h"

namespace platform_sdl {
namespace {

// A release here is over no button, which cancels a press without a click.
constexpr engine::Vec2 kNowhere{-1e6f, -1e6f};

void FindScrollRect(const engine::GameObject& object, engine::Vec2 point, engine::ScrollRect*& found) {
  if (!object.activeSelf()) return;
  auto* scroll = object.GetComponent<engine::ScrollRect>();
  if (scroll) {
    if (!object.WorldRect().Contains(point)) return;
    if (scroll->content) found = scroll;
  }
  for (const auto& child : object.children()) FindScrollRect(*child, point, found);
}

engine::Scene* Active() { return engine::Engine::Get().ActiveScene(); }

}  // namespace

engine::ScrollRect* ScrollRectAt(const engine::Scene& scene, engine::Vec2 point) {
  engine::ScrollRect* found = nullptr;
  FindScrollRect(scene.root(), point, found);
  return found;
}

void PointerInput::Press(engine::Vec2 at) {
  pressed_ = true;
  dragging_ = false;
  start_ = last_ = at;
  engine::Engine::Get().PointerDown(at);
}

void PointerInput::Move(engine::Vec2 at) {
  engine::Vec2 delta = at - last_;
  last_ = at;
  if (!pressed_) {
    engine::Engine::Get().PointerMove(at);
    return;
  }
  engine::Scene* scene = Active();
  // The view is found again at the press point each time: the view itself does not
  // move while its content does, and nothing is kept that a scene change could free.
  engine::ScrollRect* scroll = scene ? ScrollRectAt(*scene, start_) : nullptr;
  if (!dragging_) {
    engine::Vec2 moved = at - start_;
    if (!scroll || std::hypot(moved.x, moved.y) < kDragThreshold) {
      engine::Engine::Get().PointerMove(at);
      return;
    }
    dragging_ = true;
    engine::Engine::Get().PointerUp(kNowhere);
    delta = moved;
  }
  if (scroll) scroll->ScrollBy(delta);
}

void PointerInput::Release(engine::Vec2 at) {
  if (!pressed_) return;
  pressed_ = false;
  if (dragging_) {
    dragging_ = false;
    engine::Engine::Get().PointerMove(at);
    return;
  }
  engine::Engine::Get().PointerUp(at);
}

void PointerInput::Wheel(engine::Vec2 at, engine::Vec2 notches) {
  engine::Scene* scene = Active();
  engine::ScrollRect* scroll = scene ? ScrollRectAt(*scene, at) : nullptr;
  if (!scroll) return;
  // Wheel up shows what is above: the content moves down. A view that only scrolls
  // sideways takes the ordinary wheel as sideways scrolling.
  engine::Vec2 delta{-notches.x * kWheelStep, -notches.y * kWheelStep};
  if (!scroll->vertical && scroll->horizontal && notches.x == 0) delta = {notches.y * kWheelStep, 0};
  scroll->ScrollBy(delta);
}

}  // namespace platform_sdl
