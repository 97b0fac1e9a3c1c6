// Tween sequences on the engine clock.
//
// A Sequence is a timeline of steps: tweens (anchored moves, fades, colour
// changes, punch scales, shakes), intervals and callbacks, placed with Append
// (after everything so far), Join (at the start of the last appended step) and
// Insert (at a given time). It starts playing on the next frame unless paused;
// when it ends it calls its completion and, unless SetAutoKill(false) was called,
// is killed. A kept sequence can be restarted: its tweens go back to the values
// they started from and it plays again from the beginning. A tween's start value
// is taken the first time the sequence reaches it. Destroying a tween's target
// kills every sequence that animates it.
//
//   seq = engine::Sequence()
//     .Append(engine::Tweens::MoveAnchorX(imgWord, 0, 0.5))
//     .AppendInterval(1)
//     .AppendCallback([this] { NextTurn(); })
//     .SetAutoKill(false)
//     .Pause();
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/Math.h"

namespace engine {

class GameObject;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, OutBack, InBack, InOutSine, OutBounce };
float Evaluate(Ease ease, float t);

// One animation of one target. Made by the factories in Tweens.
struct Tween {
  GameObject* target = nullptr;
  float duration = 0;
  Ease ease = Ease::OutQuad;
  std::function<void()> captureStart;          // remember the value to start from
  std::function<void(float eased)> apply;      // set the value at eased progress 0..1
  std::function<void()> rewind;                // put the start value back
  bool easeApplies = true;                     // punch and shake ignore easing of progress
  Tween& SetEase(Ease e) {
    ease = e;
    return *this;
  }
};

namespace Tweens {
Tween MoveAnchor(GameObject* target, Vec2 to, float duration);
Tween MoveAnchorX(GameObject* target, float to, float duration);
Tween MoveAnchorY(GameObject* target, float to, float duration);
// Alpha of the target's Image, else of its Text.
Tween Fade(GameObject* target, float toAlpha, float duration);
// Colour of the target's Image, else of its Text.
Tween ColorTo(GameObject* target, Color to, float duration);
Tween ScaleTo(GameObject* target, Vec3 to, float duration);
// Scale swings by `punch` around the start value and comes back to it:
// `vibrato` oscillations, `elasticity` 0..1 how far it swings back past the start.
Tween PunchScale(GameObject* target, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
// The anchored position jumps randomly within `strength` and comes back to its
// start: `vibrato` jumps per second, `randomness` 0..180 degrees of direction
// change between jumps, `snapping` rounds to whole units, `fadeOut` shrinks the jumps.
Tween ShakeAnchor(GameObject* target, float duration, Vec2 strength, int vibrato = 10, float randomness = 90,
                  bool snapping = false, bool fadeOut = true);
}  // namespace Tweens

class SequenceState;

// A handle to a sequence; copies refer to the same sequence. A default-constructed
// handle refers to none (every call on it does nothing).
class Sequence {
 public:
  // Creates a new, empty sequence registered with the engine.
  Sequence();
  static Sequence None() { return Sequence(nullptr); }

  Sequence& Append(Tween tween);
  Sequence& Join(Tween tween);
  Sequence& Insert(float at, Tween tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& InsertCallback(float at, std::function<void()> callback);
  Sequence& OnComplete(std::function<void()> callback);
  Sequence& SetAutoKill(bool autoKill);
  // Ties the sequence to `owner`: destroying it (or an ancestor) kills the
  // sequence, so callbacks that reach into the owner never outlive it.
  Sequence& SetLink(GameObject* owner);
  Sequence& Pause();
  Sequence& Play();
  // Back to the start values, then plays from the beginning.
  Sequence& Restart();
  // Stops the sequence for good (`complete`: first jump to its end values and call its completion).
  void Kill(bool complete = false);
  // Jumps to the end and calls the completion.
  void Complete();

  bool IsActive() const;   // not killed
  bool IsPlaying() const;  // active, not paused, not finished
  bool IsComplete() const;
  float Duration() const;
  float Elapsed() const;
  bool Valid() const { return state_ != nullptr; }

 private:
  explicit Sequence(std::shared_ptr<SequenceState> state) : state_(std::move(state)) {}
  std::shared_ptr<SequenceState> state_;
};

// The engine clock as sequences see it: a sequence counts its time from the clock
// value at which it was made. The engine sets it at the start of every frame.
void SetTweenClock(double now);
// Advances every live sequence to engine time `now` (called by the engine each frame).
void UpdateTweens(double now);
// Kills every sequence that animates `target` or one of its descendants.
void KillTweensOf(const GameObject* target);
void KillAllTweens();
int ActiveTweenCount();

}  // namespace engine
