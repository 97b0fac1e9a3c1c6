// Tween sequences: timeline of tweens, intervals and callbacks on the engine clock.
//
// Index: 1. easing curves  2. the tweens of a target's values  3. a sequence's timeline
//        4. building and controlling a sequence  5. updating, killing and counting them
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Object.h"
#include "engine/Random.h"

namespace engine {

// ---- 1. Easing curves -------------------------------------------------------

float Evaluate(Ease ease, float t) {
  // Only the input is clamped. The Back curves leave 0..1 on purpose: at t = 0.5 OutBack gives
  // about 1.088 and InBack about -0.088, so whatever a tween sets must bear values beyond its two
  // ends.
  t = std::clamp(t, 0.f, 1.f);
  constexpr float kBack = 1.70158f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
    case Ease::OutBack: return 1 + (kBack + 1) * std::pow(t - 1, 3.f) + kBack * std::pow(t - 1, 2.f);
    case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::InOutSine: return -(std::cos(std::numbers::pi_v<float> * t) - 1) / 2;
    // Four parabolas that meet at height 1, where t is 1/d, 2/d and 2.5/d. Between those points
    // the curve dips to 0.75, 0.9375 and 0.984375, so each bounce is shallower than the one
    // before. Changing one constant alone makes the curve jump at a joint.
    case Ease::OutBounce: {
      constexpr float n = 7.5625f, d = 2.75f;
      if (t < 1 / d) return n * t * t;
      if (t < 2 / d) {
        float u = t - 1.5f / d;
        return n * u * u + 0.75f;
      }
      if (t < 2.5f / d) {
        float u = t - 2.25f / d;
        return n * u * u + 0.9375f;
      }
      float u = t - 2.625f / d;
      return n * u * u + 0.984375f;
    }
  }
  // Reached only by a value outside the enum, which then eases linearly.
  return t;
}

// ---- 2. The tweens of a target's values -------------------------------------

namespace {

// These give Color the arithmetic MakeTween needs. Nothing is clamped, so an overshooting ease can
// push a component outside the range between its two ends.
Color operator+(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
Color operator-(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
Color operator*(Color a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }

// A value of the target read and written by a tween.
template <class T>
struct Channel {
  std::function<T()> get;
  std::function<void(T)> set;
};

// The start value sits behind a shared pointer because the three functions are copied with the
// Tween and must all see the one that captureStart stored. Until captureStart has run, `apply` and
// `rewind` would work from an empty value.
template <class T>
Tween MakeTween(GameObject* target, float duration, Channel<T> channel, T to) {
  auto from = std::make_shared<T>();
  Tween t;
  t.target = target;
  t.duration = duration;
  t.captureStart = [channel, from] { *from = channel.get(); };
  // Going from 2 to 10, e = 0.25 sets 4; e = 1.1 sets 10.8, past the end.
  t.apply = [channel, from, to](float e) { channel.set(*from + (to - *from) * e); };
  t.rewind = [channel, from] { channel.set(*from); };
  return t;
}

// An Image takes precedence over a Text. The component is looked up at every call, so no pointer
// to it is kept between frames; with neither present, reading gives a default colour and writing
// does nothing.
Channel<Color> ColorChannel(GameObject* target) {
  return {[target]() -> Color {
            if (auto* i = target->GetComponent<Image>()) return i->color;
            if (auto* x = target->GetComponent<Text>()) return x->color;
            return {};
          },
          [target](Color c) {
            if (auto* i = target->GetComponent<Image>()) i->color = c;
            else if (auto* x = target->GetComponent<Text>()) x->color = c;
          }};
}

}  // namespace

namespace Tweens {

Tween MoveAnchor(GameObject* target, Vec2 to, float duration) {
  Channel<Vec2> c{[target] { return target->rect.anchoredPosition; },
                  [target](Vec2 v) { target->rect.anchoredPosition = v; }};
  return MakeTween(target, duration, c, to);
}

// Writes x alone, so it can run beside a MoveAnchorY on the same object, whereas MoveAnchor writes
// both.
Tween MoveAnchorX(GameObject* target, float to, float duration) {
  Channel<float> c{[target] { return target->rect.anchoredPosition.x; },
                   [target](float v) { target->rect.anchoredPosition.x = v; }};
  return MakeTween(target, duration, c, to);
}

Tween MoveAnchorY(GameObject* target, float to, float duration) {
  Channel<float> c{[target] { return target->rect.anchoredPosition.y; },
                   [target](float v) { target->rect.anchoredPosition.y = v; }};
  return MakeTween(target, duration, c, to);
}

// Rereads the colour at each step and replaces only its alpha, so red, green and blue set by
// others during the fade survive. ColorTo writes alpha too; when both run on one object, the later
// write wins.
Tween Fade(GameObject* target, float toAlpha, float duration) {
  Channel<float> c{[target] { return ColorChannel(target).get().a; },
                   [target](float a) {
                     Color now = ColorChannel(target).get();
                     now.a = a;
                     ColorChannel(target).set(now);
                   }};
  return MakeTween(target, duration, c, toAlpha);
}

Tween ColorTo(GameObject* target, Color to, float duration) {
  return MakeTween(target, duration, ColorChannel(target), to);
}

Tween ScaleTo(GameObject* target, Vec3 to, float duration) {
  Channel<Vec3> c{[target] { return target->rect.localScale; }, [target](Vec3 v) { target->rect.localScale = v; }};
  return MakeTween(target, duration, c, to);
}

Tween PunchScale(GameObject* target, Vec3 punch, float duration, int vibrato, float elasticity) {
  auto from = std::make_shared<Vec3>();
  Tween t;
  t.target = target;
  t.duration = duration;
  // The oscillation is its own curve and needs the raw progress, so the sequence must not ease it.
  t.easeApplies = false;
  t.captureStart = [target, from] { *from = target->rect.localScale; };
  t.apply = [target, from, punch, vibrato, elasticity](float p) {
    // A decaying oscillation: the first swing goes the full punch out, later
    // swings come back past the start by `elasticity` of the way and shrink.
    float swings = static_cast<float>(std::max(1, vibrato));
    // One half wave per swing. With vibrato 4 and elasticity 0.5, p = 0.125 gives k = 0.875
    // outward, and p = 0.375 gives -1 * 0.5 * 0.625 = -0.3125 inward. At p = 1 k is 0, which
    // restores the captured scale.
    float phase = p * swings * std::numbers::pi_v<float>;
    float decay = 1 - p;
    float wave = std::sin(phase);
    if (wave < 0) wave *= std::clamp(elasticity, 0.f, 1.f);
    float k = p >= 1 ? 0 : wave * decay;
    target->rect.localScale = *from + punch * k;
  };
  t.rewind = [target, from] { target->rect.localScale = *from; };
  return t;
}

Tween ShakeAnchor(GameObject* target, float duration, Vec2 strength, int vibrato, float randomness, bool snapping,
                  bool fadeOut) {
  auto from = std::make_shared<Vec2>();
  // The jump offsets are drawn once, when the shake starts, from the engine generator.
  auto offsets = std::make_shared<std::vector<Vec2>>();
  // Here vibrato counts jumps per second: 10 over 0.5 s makes 5. In PunchScale it counts swings
  // over the whole duration.
  int jumps = std::max(1, static_cast<int>(std::lround(vibrato * duration)));
  Tween t;
  t.target = target;
  t.duration = duration;
  t.easeApplies = false;
  t.captureStart = [target, from, offsets, jumps, strength, randomness, fadeOut] {
    *from = target->rect.anchoredPosition;
    offsets->clear();
    float angle = Random::RangeF(0, 360);
    for (int i = 0; i < jumps; ++i) {
      // With 5 jumps the factors are 1, 0.8, 0.6, 0.4 and 0.2.
      float shrink = fadeOut ? 1 - static_cast<float>(i) / jumps : 1;
      float rad = angle * std::numbers::pi_v<float> / 180;
      offsets->push_back({std::cos(rad) * strength.x * shrink, std::sin(rad) * strength.y * shrink});
      // Each jump points roughly opposite to the last, off by up to `randomness` degrees; at 0 the
      // shake runs back and forth along one line.
      angle += 180 + Random::RangeF(-randomness, randomness);
    }
  };
  t.apply = [target, from, offsets, snapping](float p) {
    if (p >= 1 || offsets->empty()) {
      target->rect.anchoredPosition = *from;
      return;
    }
    // Move between consecutive jump points, ending back at the start.
    float pos = p * offsets->size();
    // The whole part picks the segment and the fraction the place in it. With 5 jumps, p = 0.5
    // gives pos 2.5: halfway from the second jump point to the third.
    std::size_t i = static_cast<std::size_t>(pos);
    float f = pos - i;
    Vec2 a = i == 0 ? Vec2{} : (*offsets)[i - 1];
    Vec2 b = (*offsets)[i];
    // The last segment leads back to zero offset, so the final frame does not snap.
    if (i + 1 == offsets->size()) b = Vec2{};
    Vec2 off = a + (b - a) * f;
    if (snapping) off = {std::round(off.x), std::round(off.y)};
    target->rect.anchoredPosition = *from + off;
  };
  t.rewind = [target, from] { target->rect.anchoredPosition = *from; };
  return t;
}

}  // namespace Tweens

// ---- 3. A sequence's timeline -----------------------------------------------

struct Step {
  float at = 0;
  Tween tween;                     // empty apply = callback or interval
  std::function<void()> callback;  // set for callbacks
  bool started = false;            // tween: start value taken
  bool captured = false;           // start value taken at least once (kept for restarts)
  bool finished = false;
  bool fired = false;
};

// Shared by the Sequence handles and the live list. `killed` is final, while `complete` can be
// undone by Rewind as long as the sequence was not killed.
class SequenceState {
 public:
  std::vector<Step> steps;
  // Where the latest appended tween or interval begins; Join starts its tween there.
  float lastStart = 0;
  float duration = 0;
  double elapsed = 0;
  double lastTime = 0;  // clock value when last advanced (or created)
  bool paused = false;
  bool autoKill = true;
  bool killed = false;
  bool complete = false;
  std::function<void()> onComplete;
  const GameObject* link = nullptr;

  void Add(Step step) {
    // A shorter step laid over a longer one adds nothing: 0.2 s joined to 0.5 s leaves 0.5 s.
    duration = std::max(duration, step.at + step.tween.duration);
    steps.push_back(std::move(step));
  }

  void Advance(double now) {
    double dt = now - lastTime;
    // Updated even when the sequence stands still, so time spent paused or complete is not added
    // in one leap when it runs again.
    lastTime = now;
    if (killed || paused || complete) return;
    elapsed += dt;
    // Summed clock steps can fall a hair short of a boundary; without this slack a step would
    // start or end one update late.
    constexpr double kEpsilon = 1e-6;
    // Steps run in time order; a callback may kill or pause the sequence.
    for (std::size_t i = 0; i < steps.size() && !killed; ++i) {
      Step& s = steps[i];
      if (elapsed + kEpsilon < s.at) continue;
      if (s.callback) {
        if (!s.fired) {
          // Marked before the call, so a callback that completes its own sequence is not run a
          // second time by JumpToEnd.
          s.fired = true;
          // Called through a copy because the callback may add steps, and growing the vector would
          // move the function while it runs.
          auto cb = s.callback;
          cb();
        }
        continue;
      }
      if (!s.tween.apply || s.finished) continue;
      if (!s.started) {
        s.started = true;
        // Taken when the step is reached, not when it is built, so a tween that follows another on
        // the same value starts where that one ended.
        if (!s.captured) s.tween.captureStart();
        s.captured = true;
      }
      // A step at 0.3 lasting 0.2 is half done at elapsed 0.4. Zero duration counts as done at
      // once, which also avoids dividing by zero.
      double local = s.tween.duration <= 0 ? 1.0 : (elapsed - s.at) / s.tween.duration;
      if (local + kEpsilon >= 1) {
        // Exactly 1, so a long frame that overshoots still lands on the end value.
        local = 1;
        s.finished = true;
      }
      float p = static_cast<float>(local);
      s.tween.apply(s.tween.easeApplies ? Evaluate(s.tween.ease, p) : p);
    }
    if (!killed && elapsed + kEpsilon >= duration) Finish();
  }

  void Finish() {
    // Set before the callback, so a Complete called from inside it does nothing. autoKill comes
    // after: a callback that restarts the sequence keeps it going only when autoKill is off.
    complete = true;
    auto cb = onComplete;
    if (cb) cb();
    if (autoKill) killed = true;
  }

  void JumpToEnd() {
    // Walks the steps in stored order, capturing any start not yet taken just before its end is
    // applied, so chained tweens build on each other as in normal play. No easing is needed, since
    // every curve ends at 1.
    for (Step& s : steps) {
      if (s.callback && !s.fired) {
        s.fired = true;
        s.callback();
      } else if (s.tween.apply && !s.finished) {
        if (!s.captured) s.tween.captureStart();
        s.captured = s.started = s.finished = true;
        s.tween.apply(1);
      }
    }
    elapsed = duration;
  }

  void Rewind() {
    // Backwards, so the earliest start value is written last: after x went 0 to 10 and then 10 to
    // 30, rewinding sets 10, then 0. Tweens that never captured are skipped, having no start to
    // restore.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
      if (it->tween.rewind && it->captured) it->tween.rewind();
      it->started = it->finished = it->fired = false;
    }
    elapsed = 0;
    complete = false;
  }

  // Climbs from each animated object through its parents, so asking about a panel also finds
  // tweens on its children. One match is enough for the whole sequence.
  bool Animates(const GameObject* target) const {
    auto under = [target](const GameObject* o) {
      for (; o; o = o->parent())
        if (o == target) return true;
      return false;
    };
    if (under(link)) return true;
    for (const Step& s : steps)
      if (under(s.tween.target)) return true;
    return false;
  }
};

// ---- 4. Building and controlling a sequence ---------------------------------

namespace {
// Holds shared ownership, so a sequence plays on after the caller drops its handle.
std::vector<std::shared_ptr<SequenceState>>& Live() {
  static std::vector<std::shared_ptr<SequenceState>> live;
  return live;
}
double& Clock() {
  static double clock = 0;
  return clock;
}

Step MakeStep(float at, Tween tween) {
  Step s;
  s.at = at;
  s.tween = std::move(tween);
  return s;
}
}  // namespace

// Live and unpaused from the start, with no call to Play. One still empty at the next update has
// duration 0 and completes there, so add its steps before then.
Sequence::Sequence() : state_(std::make_shared<SequenceState>()) {
  state_->lastTime = Clock();
  Live().push_back(state_);
}

Sequence& Sequence::Append(Tween tween) {
  if (!state_) return *this;
  // Read before Add lengthens the duration. Appending 0.3 s and then 0.2 s starts the second at
  // 0.3, where a following Join starts too.
  state_->lastStart = state_->duration;
  state_->Add(MakeStep(state_->duration, std::move(tween)));
  return *this;
}

Sequence& Sequence::Join(Tween tween) {
  if (!state_) return *this;
  state_->Add(MakeStep(state_->lastStart, std::move(tween)));
  return *this;
}

// Leaves lastStart alone, so a later Join still lines up with the last appended part.
Sequence& Sequence::Insert(float at, Tween tween) {
  if (!state_) return *this;
  state_->Add(MakeStep(at, std::move(tween)));
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (!state_) return *this;
  state_->lastStart = state_->duration;
  // An interval is no step, only added duration that pushes the next Append back; a negative one
  // counts as 0.
  state_->duration += std::max(0.f, seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  return InsertCallback(state_ ? state_->duration : 0, std::move(callback));
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> callback) {
  if (!state_) return *this;
  Step s;
  s.at = at;
  s.callback = std::move(callback);
  state_->duration = std::max(state_->duration, at);
  state_->steps.push_back(std::move(s));
  // Puts the callback among the steps by time. The sort is stable, so steps at the same time keep
  // the order in which they were added.
  std::stable_sort(state_->steps.begin(), state_->steps.end(),
                   [](const Step& a, const Step& b) { return a.at < b.at; });
  return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> callback) {
  if (state_) state_->onComplete = std::move(callback);
  return *this;
}

Sequence& Sequence::SetAutoKill(bool autoKill) {
  if (state_) state_->autoKill = autoKill;
  return *this;
}

// Lets KillTweensOf find the sequence through its owner, which matters when only its callbacks use
// that object.
Sequence& Sequence::SetLink(GameObject* owner) {
  if (state_) state_->link = owner;
  return *this;
}

Sequence& Sequence::Pause() {
  if (state_) state_->paused = true;
  return *this;
}

Sequence& Sequence::Play() {
  if (state_) state_->paused = false;
  return *this;
}

// A finished sequence can restart only if SetAutoKill(false) was called, since finishing otherwise
// kills it.
Sequence& Sequence::Restart() {
  if (!state_ || state_->killed) return *this;
  state_->Rewind();
  state_->paused = false;
  return *this;
}

// Without `complete`, values stay where they are and onComplete does not run. The live list drops
// the sequence at the next update.
void Sequence::Kill(bool complete) {
  if (!state_ || state_->killed) return;
  if (complete) {
    state_->JumpToEnd();
    state_->Finish();
  }
  state_->killed = true;
}

void Sequence::Complete() {
  if (!state_ || state_->killed || state_->complete) return;
  state_->JumpToEnd();
  state_->Finish();
}

bool Sequence::IsActive() const { return state_ && !state_->killed; }
bool Sequence::IsPlaying() const { return IsActive() && !state_->paused && !state_->complete; }
bool Sequence::IsComplete() const { return state_ && state_->complete; }
float Sequence::Duration() const { return state_ ? state_->duration : 0; }
float Sequence::Elapsed() const { return state_ ? static_cast<float>(state_->elapsed) : 0; }

// Advances nothing: sequences made from now on count from `now`, and existing ones catch up at the
// next UpdateTweens.
void SetTweenClock(double now) { Clock() = now; }

// ---- 5. Updating, killing and counting the live sequences ---------------

void UpdateTweens(double now) {
  Clock() = now;
  // Sequences made during this update (by callbacks) start counting from now.
  std::vector<std::shared_ptr<SequenceState>> current = Live();
  // Walks a copy because callbacks may start sequences or call KillAllTweens, both of which change
  // the live list.
  for (auto& s : current) s->Advance(now);
  auto& live = Live();
  live.erase(std::remove_if(live.begin(), live.end(), [](const auto& s) { return s->killed; }), live.end());
}

// Call it while the target and the objects of live sequences still exist, as the search follows
// their parent pointers. It only sets a flag, so a callback may call it during an update.
void KillTweensOf(const GameObject* target) {
  // A killed sequence is left alone: its targets may be freed already.
  for (auto& s : Live())
    if (!s->killed && s->Animates(target)) s->killed = true;
}

void KillAllTweens() {
  // Flagged before the list is emptied, so handles held elsewhere report inactive.
  for (auto& s : Live()) s->killed = true;
  Live().clear();
}

// Counts sequences, not their single tweens, by the same test as IsPlaying.
int ActiveTweenCount() {
  int n = 0;
  for (auto& s : Live())
    if (!s->killed && !s->paused && !s->complete) ++n;
  return n;
}

}  // namespace engine
