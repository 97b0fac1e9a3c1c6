// Object tree, rectangle transforms and the built-in components (see Object.h).
#include "engine/Object.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Scene.h"

namespace engine {

std::vector<std::string> Button::ActionLabels() const {
  // Same order as Click runs them: persistent actions first, then those added at run time.
  std::vector<std::string> labels;
  for (const Action& a : persistentActions_) labels.push_back(a.label);
  for (const Action& a : runtimeActions_) labels.push_back(a.label);
  return labels;
}

void Button::Click() {
  // Runs a copy of both lists, so an action that changes this button's actions can't upset the
  // loop; such changes count from the next click.
  std::vector<Action> actions = persistentActions_;
  actions.insert(actions.end(), runtimeActions_.begin(), runtimeActions_.end());
  for (const Action& a : actions)
    if (a.call) a.call();
}

Color Button::CurrentTint() const {
  // The order is the priority: a disabled button shows its disabled colour even while pressed or
  // hovered, and pressed wins over hovered.
  if (!interactable) return disabledColor;
  if (pressed) return pressedColor;
  if (hovered) return highlightedColor;
  return normalColor;
}

namespace {
// How far the content can move along each axis inside the viewport (>= 0).
Vec2 ScrollRange(const Rect& viewport, const Rect& content) {
  return {std::max(0.f, content.w - viewport.w), std::max(0.f, content.h - viewport.h)};
}
}  // namespace

// Tells how far the content has been moved, as 0 to 1 of its range on each axis. With a viewport
// at y 0 of height 100 and content of height 300 the range is 200: content at y 0 gives 0, at -50
// gives 0.25, at -200 gives 1. An axis with no range reports the default, 0 for x and 1 for y.
Vec2 ScrollRect::normalizedPosition() const {
  if (!content || !gameObject()) return {0, 1};
  Rect view = gameObject()->LayoutRect();
  Rect box = content->LayoutRect();
  Vec2 range = ScrollRange(view, box);
  Vec2 result{0, 1};
  if (range.x > 0) result.x = std::clamp((view.x - box.x) / range.x, 0.f, 1.f);
  if (range.y > 0) result.y = std::clamp((view.y - box.y) / range.y, 0.f, 1.f);
  return result;
}

// The inverse of normalizedPosition: works out where the content's corner should lie and moves it
// by the difference.
void ScrollRect::SetNormalizedPosition(Vec2 position) {
  if (!content || !gameObject()) return;
  Rect view = gameObject()->LayoutRect();
  Rect box = content->LayoutRect();
  Vec2 range = ScrollRange(view, box);
  Vec3 scale = content->parent() ? content->parent()->WorldScale() : Vec3{1, 1, 1};
  float wantX = view.x - std::clamp(position.x, 0.f, 1.f) * range.x;
  float wantY = view.y - std::clamp(position.y, 0.f, 1.f) * range.y;
  // The difference is in canvas units, but anchoredPosition is multiplied by the parent's world
  // scale in Placed, so it is divided out: 40 units under a scale of 2 add 20. A zero scale is
  // taken as 1 to avoid dividing by zero.
  content->rect.anchoredPosition.x += (wantX - box.x) / (scale.x == 0 ? 1 : scale.x);
  content->rect.anchoredPosition.y += (wantY - box.y) / (scale.y == 0 ? 1 : scale.y);
}

// The other axis is read back and written again, so it keeps its position.
void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }
void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }

// `delta` is a move on screen: on a mirrored screen a move to the right is one to the left in the layout.
void ScrollRect::ScrollBy(Vec2 delta) {
  if (!content || !gameObject()) return;
  if (content->Mirrored()) delta.x = -delta.x;
  Rect view = gameObject()->LayoutRect();
  Rect box = content->LayoutRect();
  Vec2 range = ScrollRange(view, box);
  Vec2 now = normalizedPosition();
  Vec2 next = now;
  // Moving the content to the right lowers the position, hence the minus: with a range of 200, a
  // delta of 50 takes 0.5 to 0.25. Overshoot is clamped in SetNormalizedPosition.
  if (horizontal && range.x > 0) next.x = now.x - delta.x / range.x;
  if (vertical && range.y > 0) next.y = now.y - delta.y / range.y;
  SetNormalizedPosition(next);
}

GameObject::GameObject(std::string n) : name(std::move(n)) {}
GameObject::~GameObject() = default;

// One inactive ancestor is enough to make the object inactive, whatever its own flag says.
bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

Scene* GameObject::scene() const {
  const GameObject* o = this;
  while (o->parent_) o = o->parent_;
  // Only the root's scene_ is consulted, so moving a subtree to another tree needs no update in
  // its objects.
  return o->scene_;
}

std::string GameObject::Path() const {
  // The root adds nothing, so a path starts at its child: root, Menu, Play gives "Menu/Play", the
  // form Find takes when called on the root.
  if (!parent_) return "";
  std::string up = parent_->Path();
  return up.empty() ? name : up + "/" + name;
}

GameObject* GameObject::Find(std::string_view path) const {
  std::size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (const auto& child : children_) {
    if (child->name != head) continue;
    if (slash == std::string_view::npos) return child.get();
    // Siblings may share a name: when the rest of the path isn't under this one, the next sibling
    // of that name is tried.
    if (GameObject* found = child->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

// Searches depth first: a child's whole subtree comes before its next sibling, so a deep match
// under the first child wins over a direct child further on.
GameObject* GameObject::FindDescendant(std::string_view n) const {
  for (const auto& child : children_) {
    if (child->name == n) return child.get();
    if (GameObject* found = child->FindDescendant(n)) return found;
  }
  return nullptr;
}

GameObject* GameObject::FindPart(std::string_view n) const {
  // A name with a slash is an exact path from here; a plain name may lie at any depth.
  return n.find('/') == std::string_view::npos ? FindDescendant(n) : Find(n);
}

// For parts the caller can't do without: throws instead of returning nullptr. The root is named by
// its name in the message, as its path is empty.
GameObject* GameObject::Part(std::string_view n) const {
  GameObject* found = FindPart(n);
  if (!found)
    throw std::logic_error("object \"" + (parent_ ? Path() : name) + "\" has no part \"" + std::string(n) + "\"");
  return found;
}

GameObject* GameObject::AddChild(std::unique_ptr<GameObject> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  // The pointer stays good while the child is in the tree, since growing the list moves the owning
  // pointers and not the objects.
  return children_.back().get();
}

// Hands ownership to the caller; dropping the result destroys the whole subtree. Looks at direct
// children only and gives nullptr for others.
std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<GameObject> owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  return owned;
}

// A root object or a null parent changes nothing, and the present parent only moves the object to
// the end. The new parent must not lie inside this object's subtree, or the two would own each
// other.
void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (!parent_ || !newParent || newParent == parent_) {
    if (newParent == parent_) SetAsLastSibling();
    return;
  }
  // Must be measured before the detach, because the pivot depends on the chain of parents.
  Vec2 worldPivot = WorldPivot();
  std::unique_ptr<GameObject> self = parent_->DetachChild(this);
  newParent->AddChild(std::move(self));
  if (!worldPositionStays) return;
  // Only the pivot's place on the canvas is restored; size and scale follow the new parent. The
  // shift is divided by the parent's scale, as anchoredPosition is in the parent's units.
  Vec2 shift = worldPivot - WorldPivot();
  Vec3 scale = newParent->WorldScale();
  rect.anchoredPosition.x += shift.x / (scale.x == 0 ? 1 : scale.x);
  rect.anchoredPosition.y += shift.y / (scale.y == 0 ? 1 : scale.y);
}

void GameObject::SetAsLastSibling() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; });
  // Rotating moves this one object to the end and keeps the order of the others.
  std::rotate(it, it + 1, siblings.end());
}

void GameObject::SetAsFirstSibling() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; });
  std::rotate(siblings.begin(), it, it + 1);
}

void GameObject::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; });
  // Indices out of range are clamped to the first or last place. From A B C D, moving A to 2 gives
  // B C A D, and moving D to 1 gives A D B C, so the index is the final place in both directions.
  auto place = siblings.begin() + std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
  if (place < it)
    std::rotate(place, it, it + 1);
  else
    std::rotate(it, it + 1, place + 1);
}

int GameObject::SiblingIndex() const {
  if (!parent_) return 0;
  const auto& siblings = parent_->children_;
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return static_cast<int>(i);
  return 0;
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
  component->owner_ = this;
  components_.push_back(std::move(component));
}

// Computes the object's rectangle, pivot and scale by first placing its parent, up to the root,
// which is laid out in the whole canvas. Nothing is cached, so a change to any ancestor's rect
// shows at the next call.
GameObject::Placement GameObject::Placed() const {
  Placement above{{0, 0, kCanvasWidth, kCanvasHeight}, {0, 0}, {1, 1, 1}};
  // The parent's rectangle in its own frame: relative to its pivot.
  Rect p = above.local;
  if (parent_) {
    above = parent_->Placed();
    // A parent 200 wide with pivot 0.5 spans -100 to 100 here.
    p = {-parent_->rect.pivot.x * above.local.w, -parent_->rect.pivot.y * above.local.h, above.local.w,
         above.local.h};
  }
  float ax0 = p.x + rect.anchorMin.x * p.w, ax1 = p.x + rect.anchorMax.x * p.w;
  float ay0 = p.y + rect.anchorMin.y * p.h, ay1 = p.y + rect.anchorMax.y * p.h;
  // sizeDelta is added to the span between the anchors: anchors 0 and 1 in a parent 200 wide with
  // sizeDelta -20 give 180, while equal anchors make sizeDelta the width itself.
  float w = (ax1 - ax0) + rect.sizeDelta.x;
  float h = (ay1 - ay0) + rect.sizeDelta.y;
  float px = ax0 + (ax1 - ax0) * rect.pivot.x + rect.anchoredPosition.x;
  float py = ay0 + (ay1 - ay0) * rect.pivot.y + rect.anchoredPosition.y;
  Placement placed;
  placed.local = {px - rect.pivot.x * w, py - rect.pivot.y * h, w, h};
  const Rect& local = placed.local;
  const Vec2 pivotLocal{local.x + rect.pivot.x * local.w, local.y + rect.pivot.y * local.h};
  // The offset from the parent's pivot grows with the parent's world scale; the object's own scale
  // doesn't move its pivot.
  placed.pivot = parent_ ? Vec2{above.pivot.x + pivotLocal.x * above.scale.x, above.pivot.y + pivotLocal.y * above.scale.y}
                         : pivotLocal;
  placed.scale = {rect.localScale.x * above.scale.x, rect.localScale.y * above.scale.y,
                  rect.localScale.z * above.scale.z};
  return placed;
}

Rect GameObject::LocalRect() const { return Placed().local; }
Vec3 GameObject::WorldScale() const { return Placed().scale; }
Vec2 GameObject::WorldPivot() const { return Placed().pivot; }

Rect GameObject::LayoutRect() const {
  const Placement placed = Placed();
  // The scaled size is laid around the fixed pivot: width 100, pivot 0.5 and scale 2 give 200,
  // reaching 100 to each side.
  float w = placed.local.w * placed.scale.x, h = placed.local.h * placed.scale.y;
  return {placed.pivot.x - rect.pivot.x * w, placed.pivot.y - rect.pivot.y * h, w, h};
}

namespace {
Rect MirroredAcrossCanvas(const Rect& r) { return {kCanvasWidth - r.x - r.w, r.y, r.w, r.h}; }
}  // namespace

// The topmost object from here to the root that keeps its subtree's layout (or
// nullptr), and whether the tree belongs to a mirrored scene.
static std::pair<const GameObject*, bool> KeeperAndMirrored(const GameObject* o) {
  // Each hit on the way up overwrites the last, so the topmost one remains. The loop stops at the
  // root, whose own mirror flag is not looked at.
  const GameObject* keeper = nullptr;
  for (; o->parent(); o = o->parent())
    if (!o->mirror) keeper = o;
  const Scene* scene = o->scene();
  return {keeper, scene && scene->mirrored()};
}

bool GameObject::Mirrored() const {
  auto [keeper, mirrored] = KeeperAndMirrored(this);
  // The keeper itself still changes sides; only the objects below it keep their layout.
  return mirrored && (!keeper || keeper == this);
}

Rect GameObject::WorldRect() const {
  Rect layout = LayoutRect();
  auto [keeper, mirrored] = KeeperAndMirrored(this);
  if (!mirrored) return layout;
  if (!keeper || keeper == this) return MirroredAcrossCanvas(layout);
  Rect kept = keeper->LayoutRect();
  // Everything under a keeper moves by the keeper's own shift, as one block. On a canvas 1000
  // wide, a keeper at x 100 and 200 wide goes to 700, so its contents all move by 600.
  float shift = MirroredAcrossCanvas(kept).x - kept.x;
  return {layout.x + shift, layout.y, layout.w, layout.h};
}

// Builds a separate tree with no parent, to be placed with AddChild. A scroll view's content is
// found again by name, taking the first match in FindDescendant's order, so that name should be
// unique below the scroll view.
std::unique_ptr<GameObject> GameObject::CloneTree() const {
  auto copy = std::make_unique<GameObject>(name);
  copy->tag = tag;
  copy->mirror = mirror;
  copy->rect = rect;
  copy->active_ = active_;
  for (const auto& c : components_) copy->AttachComponent(c->Clone());
  for (const auto& child : children_) copy->AddChild(child->CloneTree());
  // Scroll views keep pointing at their own content inside the copy.
  for (const auto& c : copy->components_)
    if (auto* scroll = dynamic_cast<ScrollRect*>(c.get()); scroll && scroll->content)
      scroll->content = copy->FindDescendant(scroll->content->name);
  return copy;
}

}  // namespace engine
