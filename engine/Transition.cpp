// Transitions and the scene fade (see Transition.h).
#include "engine/Transition.h"

#include <algorithm>
#include <vector>

#include "engine/Scene.h"

namespace engine {
namespace {

// The sequence is a handle on shared state, so completing this copy also completes the one the
// caller holds.
struct Running {
  Sequence sequence;
  SkipBy skip;
};

std::vector<Running>& Transitions() {
  static std::vector<Running> running;
  return running;
}

bool& Reduced() {
  static bool reduced = false;
  return reduced;
}

// A sequence with autoKill off stays active after its end, so both tests are needed. Sequences
// killed along with their object leave the list here too.
void DropFinished() {
  std::erase_if(Transitions(), [](const Running& r) { return !r.sequence.IsActive() || r.sequence.IsComplete(); });
}

// Finishes the transitions `which` picks; one finished may start another (a coin
// that lands starts the counter's punch), which is then finished too.
template <class Which>
void Finish(Which which) {
  // Round one ends the coin, round two the punch its callback started, and round three finds
  // nothing and returns. The limit of four stops a chain whose callbacks keep starting
  // transitions.
  for (int round = 0; round < 4; ++round) {
    DropFinished();
    // Copied out first because Complete runs callbacks, and one that calls PlayTransition grows
    // the list being walked.
    std::vector<Sequence> picked;
    for (const Running& r : Transitions())
      if (which(r)) picked.push_back(r.sequence);
    if (picked.empty()) return;
    for (Sequence& s : picked) s.Complete();
  }
}

// The screen's own background: its first object's colour, made opaque.
const Color* BackgroundColor(const Scene& scene) {
  const auto& objects = scene.root().children();
  if (objects.empty()) return nullptr;
  const Image* background = objects.front()->GetComponent<Image>();
  return background && background->enabled && background->sprite.file.empty() ? &background->color : nullptr;
}

}  // namespace

Sequence PlayTransition(Sequence sequence, SkipBy skip) {
  // The callbacks run before this returns, and the sequence never enters the list.
  if (Reduced()) {
    sequence.Complete();
    return sequence;
  }
  DropFinished();
  Transitions().push_back({sequence, skip});
  return sequence;
}

void FinishTransitionsOnPress() {
  Finish([](const Running& r) { return r.skip == SkipBy::AnyPress; });
}

void FinishAllTransitions() {
  Finish([](const Running&) { return true; });
}

bool TransitionRunning() {
  DropFinished();
  return !Transitions().empty();
}

void SetReducedMotion(bool reduced) { Reduced() = reduced; }
bool ReducedMotion() { return Reduced(); }

void FadeInScene(Scene& scene) {
  const Color* background = BackgroundColor(scene);
  if (!background || Reduced()) return;
  GameObject& veil = scene.overlay();
  auto* image = veil.GetComponent<Image>();
  if (!image) image = veil.AddComponent<Image>();
  // Set before the fade starts, since Fade reads its starting alpha from the image.
  image->color = {background->r, background->g, background->b, 1};
  veil.SetActive(true);
  // A press that cuts the fade short runs OnComplete as well, so the veil is switched off either
  // way.
  PlayTransition(Sequence()
                     .Append(Tweens::Fade(&veil, 0, kTransitionSeconds).SetEase(Ease::OutQuad))
                     .OnComplete([&veil] { veil.SetActive(false); }));
}

}  // namespace engine
