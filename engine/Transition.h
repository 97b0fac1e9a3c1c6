// Transitions: the short motions that show a change (a screen fading in, a flash
// card sliding, coins flying to their counter). What a transition shows is already
// true underneath: the new screen is active, the card holds its word, the coins
// are paid and stored. So input never waits for one: a press reaches the new
// screen or the next card at once.
//
// A transition is a tween sequence played through PlayTransition. One that is
// skipped by any press is finished by the next pointer press or key; one skipped
// by its owner is finished by the owner (a card's paging buttons). The script
// driver finishes every running transition before it acts, as a player lets the
// motion end; `wait` lets them run, so a screenshot can catch one half way.
// Under reduced motion every transition is finished as it starts.
#pragma once
#include "engine/Tween.h"

namespace engine {

class Scene;

// The length of every transition: long enough to follow, short enough not to wait for.
inline constexpr float kTransitionSeconds = 0.3f;

enum class SkipBy { AnyPress, Owner };

// Registers `sequence` as a transition and returns it (finished at once under reduced motion).
Sequence PlayTransition(Sequence sequence, SkipBy skip = SkipBy::AnyPress);
// Finishes the running transitions that any press skips.
void FinishTransitionsOnPress();
// Finishes every running transition (the script driver, before it acts).
void FinishAllTransitions();
bool TransitionRunning();

// The player's or the system's wish for less motion.
void SetReducedMotion(bool reduced);
bool ReducedMotion();

// The fade every scene change plays: the new screen rises out of its own
// background colour. Nothing when the scene's first object has no colour to fade from.
void FadeInScene(Scene& scene);

}  // namespace engine
