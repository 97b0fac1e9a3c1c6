// Focus order, key bindings and the focus ring (see KeyFocus.h).
#include "engine/KeyFocus.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/Engine.h"
#include "engine/Utf8.h"

namespace engine {
namespace {

// Turns keys and typed text into button clicks or a moving focus. Order is worked out afresh from
// the scene for each use, so nothing about the buttons is cached between calls. HandleKey tries
// the bindings first through PressBound and moves or presses the focus only if none matched;
// HandleText tries bindings alone. focused_ and visible_ are the only state kept, and focused_ is
// merely compared by address until the current order proves to contain it.
Vec2 Centre(const GameObject& o) {
  Rect r = o.WorldRect();
  return {r.x + r.w / 2, r.y + r.h / 2};
}

// A button the player can see and reach: interactable, shown, and the one a press
// at its centre would hit (not under a panel, not scrolled out of its view).
bool Reachable(GameObject& o) {
  auto* button = o.GetComponent<Button>();
  if (!button || !button->interactable || !o.activeInHierarchy()) return false;
  return Engine::Get().HitTestButton(Centre(o)) == &o;
}

bool Contains(const std::vector<GameObject*>& list, const GameObject* o) {
  return o && std::find(list.begin(), list.end(), o) != list.end();
}

// Folds only A to Z, so a typed "L" matches the binding "l", and a letter binding has to be
// written in lower case to match; other characters pass unchanged.
std::string Lowered(char32_t c) {
  if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
  return EncodeUtf8(std::u32string(1, c));
}

}  // namespace

std::vector<GameObject*> KeyFocus::Order(Scene& scene, bool mirrored) {
  std::vector<GameObject*> found;
  std::function<void(GameObject&)> visit = [&](GameObject& o) {
    // An inactive object ends the walk here, because nothing below it can be shown either.
    if (!o.activeSelf()) return;
    if (Reachable(o)) found.push_back(&o);
    for (const auto& child : o.children()) visit(*child);
  };
  visit(scene.root());
  // Top to bottom first (y is up), then cut into rows of buttons whose centres lie
  // within half a button's height of the row's first one.
  std::stable_sort(found.begin(), found.end(),
                   [](GameObject* a, GameObject* b) { return Centre(*a).y > Centre(*b).y; });
  std::vector<GameObject*> order;
  for (std::size_t start = 0; start < found.size();) {
    const Rect first = found[start]->WorldRect();
    std::size_t end = start + 1;
    while (end < found.size()) {
      // Comparing with the row's first button keeps a slanting line from chaining into one row:
      // with heights of 60 the tolerance is 30, so centres at 500 and 480 share a row and 460
      // starts the next.
      float tolerance = std::min(first.h, found[end]->WorldRect().h) / 2;
      if (std::fabs(Centre(*found[start]).y - Centre(*found[end]).y) > tolerance) break;
      ++end;
    }
    std::stable_sort(found.begin() + start, found.begin() + end, [mirrored](GameObject* a, GameObject* b) {
      return mirrored ? Centre(*a).x > Centre(*b).x : Centre(*a).x < Centre(*b).x;
    });
    order.insert(order.end(), found.begin() + start, found.begin() + end);
    start = end;
  }
  return order;
}

std::string_view KeyFocus::BindingName(Key key) {
  switch (key) {
    case Key::Space: return "space";
    case Key::Escape: return "escape";
    case Key::Return: return "return";
    case Key::Backspace: return "backspace";
    case Key::Left: return "left";
    case Key::Right: return "right";
    case Key::Up: return "up";
    case Key::Down: return "down";
    case Key::Tab: return "tab";
    case Key::BackTab: return "backtab";
  }
  return "";
}

bool KeyFocus::PressBound(Scene& scene, std::string_view name) {
  // When two buttons share a binding, the first in unmirrored order wins, whichever way the focus
  // moves.
  for (GameObject* o : Order(scene, false)) {
    const auto& keys = o->GetComponent<Button>()->keys;
    if (std::find(keys.begin(), keys.end(), name) == keys.end()) continue;
    o->GetComponent<Button>()->Click();
    return true;
  }
  return false;
}

void KeyFocus::Move(const std::vector<GameObject*>& order, int step) {
  if (order.empty()) return;
  auto at = std::find(order.begin(), order.end(), focused_);
  if (!visible_ || at == order.end()) {
    // The first key shows the ring where it was, or on the first button.
    if (at == order.end()) focused_ = order.front();
    visible_ = true;
    return;
  }
  int n = static_cast<int>(order.size());
  // Adding n before the remainder wraps a step back from the first button: with four buttons, (0 -
  // 1 + 4) % 4 is 3, the last.
  int index = (static_cast<int>(at - order.begin()) + step + n) % n;
  focused_ = order[index];
}

void KeyFocus::HandleKey(Scene& scene, Key key, bool mirrored) {
  if (PressBound(scene, BindingName(key))) return;
  const std::vector<GameObject*> order = Order(scene, mirrored);
  int forward = mirrored ? -1 : 1;
  switch (key) {
    case Key::Tab:
    case Key::Down: Move(order, 1); break;
    case Key::BackTab:
    case Key::Up: Move(order, -1); break;
    case Key::Right: Move(order, forward); break;
    case Key::Left: Move(order, -forward); break;
    case Key::Return:
    case Key::Space:
      // The else branch is reached only with the ring hidden or the focus out of reach, so step 0
      // shows the ring without pressing anything.
      if (visible_ && Contains(order, focused_)) focused_->GetComponent<Button>()->Click();
      else Move(order, 0);
      break;
    default: break;
  }
}

void KeyFocus::HandleText(Scene& scene, std::string_view utf8) {
  for (char32_t c : DecodeUtf8(std::string(utf8)))
    if (c > U' ') PressBound(scene, Lowered(c));
}

GameObject* KeyFocus::Focused(Scene& scene) const {
  if (!visible_ || !focused_) return nullptr;
  return Contains(Order(scene, false), focused_) ? focused_ : nullptr;
}

std::optional<Rect> KeyFocus::Ring(Scene& scene) const {
  GameObject* o = Focused(scene);
  if (!o) return std::nullopt;
  return o->WorldRect();
}

}  // namespace engine
