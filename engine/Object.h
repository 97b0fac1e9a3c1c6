// The object tree: named objects with a rectangle transform and components.
//
// Coordinates are canvas units (2560 x 1440 reference canvas), y up. A rectangle
// transform places an object relative to its parent as a layout rectangle does:
// anchors (fractions of the parent's rectangle), a pivot (fraction of the object's
// own rectangle), the anchored position (pivot offset from the anchor point) and
// sizeDelta (size added to the anchors' span; the size itself when both anchors
// coincide). Scale applies around the pivot and to all children.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Resources.h"

namespace engine {

class GameObject;
class Scene;

struct RectTransform {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};
  Vec3 localScale{1, 1, 1};
};

class Component {
 public:
  virtual ~Component() = default;
  GameObject* gameObject() const { return owner_; }
  // A copy for Instantiate (without owner).
  virtual std::unique_ptr<Component> Clone() const = 0;

 private:
  friend class GameObject;
  GameObject* owner_ = nullptr;
};

enum class ImageType { Simple, Sliced, Filled };

// A picture (or a plain coloured rectangle when it has no sprite).
class Image : public Component {
 public:
  Sprite sprite;
  Color color;
  ImageType type = ImageType::Simple;
  float border = 0;          // sliced: corner size in source pixels, drawn at 1 canvas unit per pixel
  bool fillCenter = true;    // sliced: whether the middle is drawn (not under an opaque panel it sits beneath)
  float fillAmount = 1;      // filled: radial fill, clockwise from the top, 0..1
  bool preserveAspect = false;
  bool enabled = true;
  bool raycastTarget = true;  // whether the picture blocks pointer presses to buttons below it
  // Drawn instead of `sprite` on a mirrored (right-to-left) screen: an arrow that points the other way.
  Sprite mirroredSprite;
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Image>(*this); }
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// A text label; "\n" breaks lines, long lines wrap at the rectangle's width when `wrap` is set.
class Text : public Component {
 public:
  std::string text;
  float fontSize = 48;
  Color color{0, 0, 0, 1};
  HAlign halign = HAlign::Center;
  VAlign valign = VAlign::Middle;
  bool wrap = true;
  bool bold = false;
  bool enabled = true;
  // Whether the text is an English interface text, translated when the scene becomes
  // active (not a French word, a code or a name).
  bool translate = true;
  // The size as written, before FitLabel shrank it to fit its box (0: never shrunk).
  float writtenSize = 0;
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Text>(*this); }
};

// A clickable button. Its click actions come in two lists: those the scene file
// sets (kept for the scene's life) and those added by code at run time, which
// RemoveAllListeners clears. Each action carries the label the driver's dump
// shows ("StartManager.ClickMissionComplete(3)").
class Button : public Component {
 public:
  struct Action {
    std::string label;
    std::function<void()> call;
  };
  bool interactable = true;
  // Tints multiplied into the object's image colour for the pointer states.
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.92f, 0.92f, 0.92f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  // Keys that press the button from anywhere on its screen ("1", "l", "left"; see KeyFocus).
  std::vector<std::string> keys;
  // A panel's main button: the keyboard focus moves to it when it appears.
  bool takesFocus = false;
  bool hovered = false;  // set by the input layer
  bool pressed = false;

  void AddListener(Action action) { runtimeActions_.push_back(std::move(action)); }
  void RemoveAllListeners() { runtimeActions_.clear(); }
  // Every action, the scene-set ones too (a button whose purpose changes at run time).
  void RemoveAllActions() {
    persistentActions_.clear();
    runtimeActions_.clear();
  }
  void AddPersistentAction(Action action) { persistentActions_.push_back(std::move(action)); }
  // Scene-set actions first, then run-time ones.
  std::vector<std::string> ActionLabels() const;
  // Runs every action in order (a copy, so an action may change the list).
  void Click();
  Color CurrentTint() const;
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Button>(*this); }

 private:
  std::vector<Action> persistentActions_;
  std::vector<Action> runtimeActions_;
};

// A scroll view: the object is the viewport (its children are clipped to it) and
// `content` the moving child. Normalised position (0,0) = left/bottom end, (0,1) = top.
class ScrollRect : public Component {
 public:
  GameObject* content = nullptr;
  bool horizontal = true;
  bool vertical = true;
  Vec2 normalizedPosition() const;
  void SetNormalizedPosition(Vec2 position);
  void SetHorizontalNormalizedPosition(float x);
  void SetVerticalNormalizedPosition(float y);
  // Moves the content by `delta` canvas units, kept within its ends.
  void ScrollBy(Vec2 delta);
  std::unique_ptr<Component> Clone() const override { return std::make_unique<ScrollRect>(*this); }
};

// A box collider on the object's rectangle. Behaviours on a trigger's object
// are told (OnTriggerEnter2D) when another collider starts to overlap it.
class BoxCollider : public Component {
 public:
  bool isTrigger = false;
  bool enabled = true;
  std::unique_ptr<Component> Clone() const override { return std::make_unique<BoxCollider>(*this); }
};

class GameObject {
 public:
  explicit GameObject(std::string name = "");
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag;
  RectTransform rect;
  // False for an object whose children keep their places on a mirrored screen (a
  // picture scene's background with its objects): the object itself is placed as
  // mirrored and its subtree moves with it unmirrored.
  bool mirror = true;

  bool activeSelf() const { return active_; }
  void SetActive(bool active) { active_ = active; }
  // Active itself and every ancestor active.
  bool activeInHierarchy() const;

  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  Scene* scene() const;
  // Slash path from the scene root ("panelContent/imgWord").
  std::string Path() const;

  // A direct child by name, or a descendant by slash path ("bar/progressBar").
  GameObject* Find(std::string_view path) const;
  // The first descendant (depth first, in order) with this name.
  GameObject* FindDescendant(std::string_view name) const;
  // The descendant `name`, or the one at a slash path `name` (nullptr when none).
  GameObject* FindPart(std::string_view name) const;
  // A part the caller relies on (as FindPart), never null: a missing part throws
  // std::logic_error naming this object and the part.
  GameObject* Part(std::string_view name) const;

  GameObject* AddChild(std::unique_ptr<GameObject> child);
  // Moves this object under `newParent` (last sibling). With worldPositionStays the
  // anchored position is changed so that the object stays where it is on screen.
  void SetParent(GameObject* newParent, bool worldPositionStays = true);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  // Moves this object to place `index` among its siblings (drawn after those before it).
  void SetSiblingIndex(int index);
  int SiblingIndex() const;
  // Removes the child from the tree and hands it over.
  std::unique_ptr<GameObject> DetachChild(GameObject* child);

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    AttachComponent(std::move(component));
    return raw;
  }
  void AttachComponent(std::unique_ptr<Component> component);
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // World placement (canvas units, y up). WorldRect is where the object is drawn and
  // pressed: on a mirrored screen its layout reflected about the canvas's middle
  // (see `mirror`). LayoutRect and WorldPivot are the layout as written, left to
  // right, which anchored positions are reckoned in.
  Vec3 WorldScale() const;
  Vec2 WorldPivot() const;
  Rect WorldRect() const;
  Rect LayoutRect() const;
  // True when the object is drawn mirrored (a mirrored screen, outside any subtree that keeps its layout).
  bool Mirrored() const;

  bool IsDestroyed() const { return destroyed_; }
  // A deep copy of this object, its components and children (not parented).
  std::unique_ptr<GameObject> CloneTree() const;

 private:
  friend class Scene;
  friend class Engine;
  // Rectangle of this object in its parent's local frame (relative to the parent's pivot, unscaled).
  Rect LocalRect() const;
  // The local rectangle, the pivot in the canvas and the scale in the canvas, found
  // in one pass from the root down: each level's follows from its parent's.
  struct Placement {
    Rect local;
    Vec2 pivot;
    Vec3 scale;
  };
  Placement Placed() const;

  bool active_ = true;
  bool destroyed_ = false;
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;  // set on the root; others ask their root
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
