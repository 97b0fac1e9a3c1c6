// A long list whose cards are built only near the view (see ItemList.h).
#include "engine/ItemList.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace engine {
namespace {

float Along(Vec2 v, int axis) { return axis == 0 ? v.x : v.y; }
float StartAlong(const Rect& r, int axis) { return axis == 0 ? r.x : r.y; }
float SizeAlong(const Rect& r, int axis) { return axis == 0 ? r.w : r.h; }

}  // namespace

ItemList& ItemList::Of(GameObject& scrollView) {
  if (auto* list = scrollView.GetComponent<ItemList>()) return *list;
  return *scrollView.AddComponent<ItemList>();
}

ScrollRect* ItemList::Scroll() const { return gameObject() ? gameObject()->GetComponent<ScrollRect>() : nullptr; }

void ItemList::Show(Items items) {
  items_ = std::move(items);
  std::erase_if(slots_, [](const Slot& s) { return s.card->IsDestroyed(); });
  for (Slot& slot : slots_) slot.index = kSpare;
  Refresh();
}

const ItemList::Slot* ItemList::Reference() const {
  for (const Slot& slot : slots_)
    if (slot.index >= 0) return &slot;
  return nullptr;
}

ItemList::Span ItemList::SpanOf(int index) const {
  const int axis = Axis();
  const Slot* reference = Reference();
  const Rect r = reference->card->LayoutRect();
  const Vec3 contentScale = Scroll()->content->WorldScale();
  const float scale = axis == 0 ? contentScale.x : contentScale.y;
  const float step = Along(items_.step, axis) * scale;
  return {StartAlong(r, axis) + static_cast<float>(index - reference->index) * step, SizeAlong(r, axis)};
}

ItemList::Span ItemList::ViewSpan() const {
  const Rect view = gameObject()->LayoutRect();
  return {StartAlong(view, Axis()), SizeAlong(view, Axis())};
}

// A card filled again starts as the template has it where fills change it: the
// parts shown or hidden, the buttons without run-time actions and as interactable,
// the pictures' colour and switch. The two trees have the same shape (a clone).
void ItemList::Restore(GameObject& card, const GameObject& original) {
  card.SetActive(original.activeSelf());
  if (auto* button = card.GetComponent<Button>()) {
    button->RemoveAllListeners();
    button->interactable = original.GetComponent<Button>()->interactable;
  }
  if (auto* image = card.GetComponent<Image>()) {
    image->color = original.GetComponent<Image>()->color;
    image->enabled = original.GetComponent<Image>()->enabled;
  }
  const auto& parts = card.children();
  const auto& originals = original.children();
  for (std::size_t i = 0; i < std::min(parts.size(), originals.size()); ++i) Restore(*parts[i], *originals[i]);
}

void ItemList::Bind(Slot& slot, int index) {
  GameObject& card = *slot.card;
  if (slot.index != kNew) Restore(card, *items_.card);
  slot.index = index;
  card.SetActive(true);
  card.rect.anchoredPosition = items_.first + items_.step * static_cast<float>(index);
  card.name = items_.name(index);
  items_.fill(card, index);
}

void ItemList::Refresh() {
  ScrollRect* scroll = Scroll();
  if (!scroll || !scroll->content || !items_.card) return;
  std::erase_if(slots_, [](const Slot& s) { return s.card->IsDestroyed(); });
  for (Slot& slot : slots_)
    if (slot.index >= items_.count) slot.index = kSpare;
  int first = 0, last = -1;
  if (items_.count > 0) {
    if (!Reference()) {
      // Nothing to reckon from yet: a card for the item about where the view stands.
      const int axis = Axis();
      float t = Along(scroll->normalizedPosition(), axis);
      if (Along(items_.step, axis) < 0) t = 1 - t;
      const int guess = std::clamp(static_cast<int>(std::lround(t * static_cast<float>(items_.count - 1))), 0,
                                   items_.count - 1);
      if (slots_.empty()) slots_.push_back({Instantiate(*items_.card, scroll->content, false), kNew});
      Bind(slots_.front(), guess);
    }
    // The window: the view and half a view (at least one item) on either side.
    const Span view = ViewSpan();
    const Span zero = SpanOf(0);
    const float step = SpanOf(1).start - zero.start;
    const float margin = std::max(view.size / 2, std::abs(step) + zero.size);
    const float from = view.start - margin, to = view.start + view.size + margin;
    if (step == 0) {
      last = items_.count - 1;
    } else {
      // Item i covers [zero.start + i * step, ... + zero.size]; it is in the window
      // when that overlaps [from, to].
      const float a = (from - zero.size - zero.start) / step, b = (to - zero.start) / step;
      first = std::max(0, static_cast<int>(std::floor(std::min(a, b))));
      last = std::min(items_.count - 1, static_cast<int>(std::ceil(std::max(a, b))));
    }
  }
  for (Slot& slot : slots_)
    if (slot.index < first || slot.index > last) slot.index = kSpare;
  for (int index = first; index <= last; ++index) {
    if (CardOf(index)) continue;
    auto spare = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.index == kSpare; });
    if (spare == slots_.end()) {
      slots_.push_back({Instantiate(*items_.card, scroll->content, false), kNew});
      spare = slots_.end() - 1;
    }
    Bind(*spare, index);
  }
  // Spare cards wait hidden and nameless, so that no look-up finds an item they no longer show.
  for (Slot& slot : slots_)
    if (slot.index == kSpare) {
      slot.card->SetActive(false);
      slot.card->name.clear();
    }
}

GameObject* ItemList::Reveal(int index) {
  ScrollRect* scroll = Scroll();
  if (!scroll || !scroll->content || index < 0 || index >= items_.count) return nullptr;
  if (!Reference()) Refresh();
  const Span item = SpanOf(index), view = ViewSpan();
  float shift = 0;
  if (item.start < view.start) shift = view.start - item.start;
  else if (item.start + item.size > view.start + view.size) shift = view.start + view.size - (item.start + item.size);
  if (shift != 0) {
    const Vec3 parentScale = scroll->content->parent() ? scroll->content->parent()->WorldScale() : Vec3{1, 1, 1};
    const float scale = Axis() == 0 ? parentScale.x : parentScale.y;
    float& position = Axis() == 0 ? scroll->content->rect.anchoredPosition.x : scroll->content->rect.anchoredPosition.y;
    position += shift / (scale == 0 ? 1 : scale);
    scroll->SetNormalizedPosition(scroll->normalizedPosition());  // kept within the list's ends
  }
  Refresh();
  return CardOf(index);
}

int ItemList::IndexNamed(std::string_view name) const {
  if (!items_.name) return -1;
  for (int index = 0; index < items_.count; ++index)
    if (items_.name(index) == name) return index;
  return -1;
}

int ItemList::IndexOf(const GameObject& card) const {
  for (const Slot& slot : slots_)
    if (slot.card == &card) return slot.index;
  return -1;
}

GameObject* ItemList::CardOf(int index) const {
  for (const Slot& slot : slots_)
    if (slot.index == index) return slot.card;
  return nullptr;
}

}  // namespace engine
