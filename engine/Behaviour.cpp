// Behaviour routines and invokes, run on the engine clock.
#include "engine/Behaviour.h"

#include "engine/Engine.h"
#include "engine/Registry.h"

namespace engine {
namespace {
// Delayed and repeated calls are built as coroutines that the engine runs for their owner. A wait
// writes a wake time or a next-frame flag into the routine's promise. Pending invokes are routines
// too, so StopAllRoutines cancels them.
Routine InvokeAfter(double seconds, std::function<void()> action) {
  co_await WaitForSeconds(seconds);
  action();
}

Routine InvokeEvery(double delay, double interval, std::function<void()> action) {
  co_await WaitForSeconds(delay);
  while (true) {
    action();
    // Counted from the engine time after the action, so delays add up: a call at 1.1 with interval
    // 2 is next due at 3.1.
    co_await WaitForSeconds(interval);
  }
}
}  // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
  h.promise().wakeAt = Engine::Get().Time() + seconds;
  // Clears the flag an earlier NextFrame may have left on the same routine.
  h.promise().waitFrame = false;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept { h.promise().waitFrame = true; }

void Behaviour::StartRoutine(Routine routine) { Engine::Get().AddRoutine(this, std::move(routine)); }
void Behaviour::StopAllRoutines() { Engine::Get().StopRoutines(this); }

void Behaviour::Invoke(double seconds, std::function<void()> action) {
  StartRoutine(InvokeAfter(seconds, std::move(action)));
}

void Behaviour::InvokeRepeating(double delay, double interval, std::function<void()> action) {
  StartRoutine(InvokeEvery(delay, interval, std::move(action)));
}

std::unique_ptr<Component> Behaviour::Clone() const { return Registry::Copy(*this); }

}  // namespace engine
