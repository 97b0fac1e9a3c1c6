// Coins that fly to a coin counter: a few coin pictures leave `from`, cross the
// screen on a short arc and land on the counter's coin, and the counter gives a
// small punch as they arrive. Only a picture of a payment already made and stored: the counter shows
// the balance before they leave. A transition (engine/Transition.h): any press
// finishes it, and under reduced motion nothing flies.
#pragma once

namespace engine {
class GameObject;
}

namespace coin_flight {

// Sends the coins from `from` to `landing` (the counter's coin picture) and punches
// `counter`; all three are objects of the active scene.
void Fly(const engine::GameObject& from, const engine::GameObject& landing, engine::GameObject& counter);

}  // namespace coin_flight
