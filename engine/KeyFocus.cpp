// Focus order, key bindings and the focus ring (see KeyFocus.h).
#include "engine/KeyFocus.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <utility>

#include "engine/Engine.h"
#include "engine/ItemList.h"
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

// The scroll view whose content holds `o`, if any.
ScrollRect* ListOf(const GameObject& o) {
  for (GameObject* p = o.parent(); p; p = p->parent()) {
    auto* list = p->GetComponent<ScrollRect>();
    if (!list) continue;
    for (GameObject* q = o.parent(); q && q != p; q = q->parent())
      if (q == list->content) return list;
    return nullptr;
  }
  return nullptr;
}

// How far a list's content moves for all of `r` to show in `view` (0 when it shows).
float ShowAlong(float viewStart, float viewSize, float start, float size) {
  if (start < viewStart) return viewStart - start;
  if (start + size > viewStart + viewSize) return viewStart + viewSize - (start + size);
  return 0;
}
Vec2 ScrollToShow(const Rect& view, const Rect& r) {
  return {ShowAlong(view.x, view.w, r.x, r.w), ShowAlong(view.y, view.h, r.y, r.h)};
}

bool HitAtCentre(GameObject& o) { return Engine::Get().HitTestButton(Centre(o)) == &o; }

// A button the player can see and reach: interactable, shown, and the one a press
// at its centre would hit (not under a panel), now or once its list scrolls to it.
bool Reachable(GameObject& o) {
  auto* button = o.GetComponent<Button>();
  if (!button || !button->interactable || !o.activeInHierarchy()) return false;
  if (HitAtCentre(o)) return true;
  ScrollRect* list = ListOf(o);
  if (!list) return false;
  const Vec2 shift = ScrollToShow(list->gameObject()->WorldRect(), o.WorldRect());
  if (shift.x == 0 && shift.y == 0) return false;
  const Vec2 kept = list->content->rect.anchoredPosition;
  list->ScrollBy(shift);
  const bool hit = HitAtCentre(o);
  list->content->rect.anchoredPosition = kept;
  return hit;
}

// A long list builds the items that scrolled near the view at once, so that the
// next key finds the neighbours of the focused item.
void ScrollIntoView(GameObject& o) {
  ScrollRect* list = ListOf(o);
  if (!list) return;
  list->ScrollBy(ScrollToShow(list->gameObject()->WorldRect(), o.WorldRect()));
  if (auto* items = list->gameObject()->GetComponent<ItemList>()) items->Refresh();
}

// The long list holding `o` and the item `o` belongs to, if any.
std::pair<const ItemList*, int> ItemOf(const GameObject& o) {
  ScrollRect* list = ListOf(o);
  const auto* items = list ? list->gameObject()->GetComponent<ItemList>() : nullptr;
  if (!items) return {nullptr, -1};
  const GameObject* card = &o;
  while (card->parent() != list->content) card = card->parent();
  return {items, items->IndexOf(*card)};
}

// The buttons of a long list go item by item (each card's own in reading order),
// in the places its buttons hold in the order: only the items near the view have
// cards, so only a walk from item to item reaches every one as the list scrolls.
void OrderItemByItem(std::vector<GameObject*>& order) {
  std::map<const ItemList*, std::vector<std::size_t>> places;
  for (std::size_t i = 0; i < order.size(); ++i)
    if (const ItemList* items = ItemOf(*order[i]).first) places[items].push_back(i);
  for (const auto& [items, at] : places) {
    std::vector<GameObject*> buttons;
    for (std::size_t i : at) buttons.push_back(order[i]);
    std::stable_sort(buttons.begin(), buttons.end(),
                     [](GameObject* a, GameObject* b) { return ItemOf(*a).second < ItemOf(*b).second; });
    for (std::size_t k = 0; k < at.size(); ++k) order[at[k]] = buttons[k];
  }
}

bool HoldsButton(const GameObject& o) {
  for (const auto& child : o.children())
    if (child->GetComponent<Button>() || HoldsButton(*child)) return true;
  return false;
}

// A list without buttons that is longer than its view: the focus stops on it and
// the arrow keys scroll it.
bool IsScrollStop(GameObject& o) {
  auto* list = o.GetComponent<ScrollRect>();
  if (!list || !list->content || !o.activeInHierarchy() || HoldsButton(*list->content)) return false;
  const Rect view = o.WorldRect(), box = list->content->WorldRect();
  const bool longer = (list->horizontal && box.w > view.w + 0.5f) || (list->vertical && box.h > view.h + 0.5f);
  return longer && Engine::Get().HitTestButton(Centre(o)) == nullptr;
}

// The arrow keys on a focused list: a half view towards the key's side.
bool ScrollByKey(GameObject& o, Key key) {
  auto* list = o.GetComponent<ScrollRect>();
  const Rect view = o.WorldRect();
  Vec2 shift{0, 0};
  if (list->horizontal && key == Key::Right) shift.x = -view.w / 2;
  if (list->horizontal && key == Key::Left) shift.x = view.w / 2;
  if (list->vertical && key == Key::Down) shift.y = view.h / 2;
  if (list->vertical && key == Key::Up) shift.y = -view.h / 2;
  if (shift.x == 0 && shift.y == 0) return false;
  list->ScrollBy(shift);
  return true;
}

bool IsMain(const GameObject& o) {
  const auto* button = o.GetComponent<Button>();
  return button && button->takesFocus;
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
    if (!o.activeSelf()) return;
    if (Reachable(o) || IsScrollStop(o)) found.push_back(&o);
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
  OrderItemByItem(order);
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
  for (GameObject* o : Order(scene, false)) {
    auto* button = o->GetComponent<Button>();
    if (!button || std::find(button->keys.begin(), button->keys.end(), name) == button->keys.end()) continue;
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
    FocusOn(at == order.end() ? order.front() : focused_);
    visible_ = true;
    return;
  }
  int n = static_cast<int>(order.size());
  int index = (static_cast<int>(at - order.begin()) + step + n) % n;
  FocusOn(order[index]);
}

void KeyFocus::FocusOn(GameObject* o) {
  focused_ = o;
  ScrollIntoView(*o);
  focusedCentre_ = Centre(*o);
  focusedItem_ = ItemOf(*o).second;
}

void KeyFocus::Follow(Scene& scene) {
  std::vector<GameObject*> main;
  bool focusedShown = false, focusedReachable = false, focusedMoved = false;
  // One walk over the tree: the focused pointer is only compared, never followed,
  // until the walk finds it alive.
  std::function<void(GameObject&)> visit = [&](GameObject& o) {
    if (!o.activeSelf()) return;
    if (IsMain(o) && Reachable(o)) main.push_back(&o);
    if (&o == focused_) {
      focusedShown = true;
      focusedReachable = Reachable(o) || IsScrollStop(o);
      focusedMoved = ItemOf(o).second != focusedItem_;
    }
    for (const auto& child : o.children()) visit(*child);
  };
  visit(scene.root());
  // An item of a long list whose card scrolled away (hidden, or filled for another
  // item) leaves the focus: what now stands in its place is another item.
  if (focused_ && focusedItem_ >= 0 && (!focusedShown || focusedMoved)) Clear();
  GameObject* appeared = nullptr;
  for (GameObject* o : main)
    if (!appeared && !Contains(shownMain_, o)) appeared = o;
  shownMain_ = std::move(main);
  if (appeared) {
    FocusOn(appeared);
    return;
  }
  if (!focused_) return;
  if (focusedReachable) {
    focusedCentre_ = Centre(*focused_);
    return;
  }
  for (GameObject* o : Order(scene, false))
    if (o->WorldRect().Contains(focusedCentre_)) {
      FocusOn(o);
      return;
    }
}

void KeyFocus::HandleKey(Scene& scene, Key key, bool mirrored) {
  if (PressBound(scene, BindingName(key))) return;
  const std::vector<GameObject*> order = Order(scene, mirrored);
  if (visible_ && Contains(order, focused_) && !focused_->GetComponent<Button>()) {
    if (ScrollByKey(*focused_, key)) return;
    if (key == Key::Return || key == Key::Space) return;
  }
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
