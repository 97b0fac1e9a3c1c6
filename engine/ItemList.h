// A long list in a scroll view whose cards are built only near the view. The
// screen gives the card template, the number of items, where item 0 is placed and
// the step from one item to the next (anchored positions in the content), and how
// to fill a card for an item and name it. The list keeps cards for the items in
// the view and about half a view on either side; as the view scrolls, the cards of
// items that left that window are filled again for the items that entered it, so a
// list of 2,000 items costs what a list of a few costs. A card keeps its item while
// the item stays in the window. The content's size, which the screen sets, still
// covers every item.
//
// The component sits on the scroll view's object. The screen calls Refresh every
// frame; the key focus refreshes the list when it scrolls it, and the script
// driver reaches an item that has no card by its name (Reveal).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace engine {

class ItemList : public Component {
 public:
  using Fill = std::function<void(GameObject& card, int index)>;
  using Name = std::function<std::string(int index)>;
  struct Items {
    const GameObject* card = nullptr;  // the template
    int count = 0;
    Vec2 first;  // anchored position of item 0
    Vec2 step;   // from one item to the next, along one axis
    Fill fill;
    Name name;
  };

  // The list of the scroll view `scrollView`, added to it the first time.
  static ItemList& Of(GameObject& scrollView);

  // Shows `items` in the scroll view's content, in place of what it showed: the
  // cards it has are filled again, none is destroyed.
  void Show(Items items);
  // Builds the cards the view needs where it is now.
  void Refresh();
  // Scrolls the view the least that shows item `index` whole, and builds it; its card.
  GameObject* Reveal(int index);
  // The item named `name`, or -1.
  int IndexNamed(std::string_view name) const;
  // The item a card of this list shows, or -1.
  int IndexOf(const GameObject& card) const;
  // The card of item `index` while it has one, or nullptr.
  GameObject* CardOf(int index) const;
  int count() const { return items_.count; }

  // Lists are set up by their screens: a copy starts empty.
  std::unique_ptr<Component> Clone() const override { return std::make_unique<ItemList>(); }

 private:
  static constexpr int kSpare = -1;  // a card waiting for an item
  static constexpr int kNew = -2;    // a card just cloned, as the template is
  struct Slot {
    GameObject* card;
    int index;  // the item shown, or kSpare, or kNew
  };
  struct Span {
    float start, size;  // along the list's axis, in the canvas
  };
  ScrollRect* Scroll() const;
  int Axis() const { return std::abs(items_.step.x) >= std::abs(items_.step.y) ? 0 : 1; }
  // Where item `index` lies along the axis, reckoned from a card that has an item.
  Span SpanOf(int index) const;
  Span ViewSpan() const;
  const Slot* Reference() const;
  static void Restore(GameObject& card, const GameObject& original);
  void Bind(Slot& slot, int index);

  Items items_;
  std::vector<Slot> slots_;
};

}  // namespace engine
