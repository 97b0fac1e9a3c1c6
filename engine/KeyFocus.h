// Keyboard play over a scene's buttons: a focus that Tab, Shift+Tab and the arrow
// keys move over the interactable, visible buttons in reading order (right to left
// when mirrored), Return and Space press the focused one, and key bindings set on a
// button in its scene file ("keys": ["1"], ["left"]) press it directly. The focus
// ring shows only after a key moved it and hides when the pointer is used.
//
// A button in a scrolling list is reachable while the list can scroll it into view,
// and the list scrolls to the button the focus lands on; a list without buttons is
// a stop of its own, which the arrow keys scroll. A long list (ItemList), whose
// cards are built near the view only, is walked item by item, each card's buttons
// together, and builds the next items as the focus scrolls it. A panel's main button
// (`"focus": true` in its scene file) takes the focus when it appears, and a press
// that hides the focused button (a switch's on and off pair) leaves the focus on
// the button that took its place.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Scene.h"

namespace engine {

enum class Key;

class KeyFocus {
 public:
  // The buttons a key can reach, in reading order: rows from the top, each row
  // left to right (right to left when `mirrored`).
  static std::vector<GameObject*> Order(Scene& scene, bool mirrored);
  // The name a key binding uses for `key` ("left", "return", ...).
  static std::string_view BindingName(Key key);

  // One named key; the focus moves, a button is pressed or nothing happens.
  void HandleKey(Scene& scene, Key key, bool mirrored);
  // Typed text: each character bound to a reachable button presses it.
  void HandleText(Scene& scene, std::string_view utf8);
  // The pointer was used: the ring hides until the next key.
  void Hide() { visible_ = false; }
  void Clear() {
    focused_ = nullptr;
    visible_ = false;
  }
  // The focused button (or button-less list) while its ring shows and it can still be reached.
  GameObject* Focused(Scene& scene) const;
  // The rectangle the ring is drawn around, when it shows.
  std::optional<Rect> Ring(Scene& scene) const;
  // Once a frame, after the screens ran: a main button that appeared takes the
  // focus, and a focused button that went away hands it to the one in its place.
  void Follow(Scene& scene);

 private:
  bool PressBound(Scene& scene, std::string_view name);
  void Move(const std::vector<GameObject*>& order, int step);
  // Puts the focus on `o` and scrolls its list to show it.
  void FocusOn(GameObject* o);

  GameObject* focused_ = nullptr;
  Vec2 focusedCentre_{};
  int focusedItem_ = -1;  // the item of a long list the focused button belongs to (-1: none)
  bool visible_ = false;
  // The main buttons reachable at the last Follow.
  std::vector<GameObject*> shownMain_;
};

}  // namespace engine
