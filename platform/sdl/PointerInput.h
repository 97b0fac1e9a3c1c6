// Pointer gestures in canvas units for the window: presses and releases go to the
// engine (button clicks), movement updates hover; a press that moves past a small
// threshold over a scroll view becomes a drag that scrolls it and cancels the
// button press, so a click on a button inside a scroll view still clicks while a
// swipe scrolls. The mouse wheel scrolls the scroll view under the pointer.
#pragma once
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Scene.h"

namespace platform_sdl {

// The topmost visible scroll view at `point` (within the clips of the views around it).
engine::ScrollRect* ScrollRectAt(const engine::Scene& scene, engine::Vec2 point);

class PointerInput {
 public:
  static constexpr float kDragThreshold = 24;  // canvas units
  static constexpr float kWheelStep = 120;     // canvas units per wheel notch

  void Press(engine::Vec2 at);
  void Move(engine::Vec2 at);
  void Release(engine::Vec2 at);
  // `notches`: x to the right, y away from the user (SDL's wheel convention).
  void Wheel(engine::Vec2 at, engine::Vec2 notches);
  bool IsDragging() const { return dragging_; }

 private:
  bool pressed_ = false;
  bool dragging_ = false;
  engine::Vec2 start_, last_;
};

}  // namespace platform_sdl
