// Walking the object tree into a draw list (see DrawList.h).
#include "platform/sdl/DrawList.h"

#include <cmath>
#include <optional>

#include "engine/Engine.h"

namespace platform_sdl {
namespace {

// A line that starts at the left starts at the right on a mirrored screen.
engine::HAlign MirroredAlign(engine::HAlign align) {
  if (align == engine::HAlign::Left) return engine::HAlign::Right;
  if (align == engine::HAlign::Right) return engine::HAlign::Left;
  return align;
}

// Turns the object tree into a flat list of draw items, depth first, so a parent comes before its
// children and later siblings after earlier ones. BuildDrawList fills in the viewport, ListBuilder
// appends the items, and the focus ring goes last, on top of the rest. Rectangles become output
// pixels on the way. The current clip travels down the tree as an argument and is also written
// into the list as push and pop items around a scroll view's children.
engine::Color Multiply(engine::Color a, engine::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Rectangles that do not meet give a size of zero, not a negative one: x 0 to 10 and x 20 to 25
// give x0 = 20, x1 = 10 and a width of 0.
PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  float x0 = std::fmax(a.x, b.x), y0 = std::fmax(a.y, b.y);
  float x1 = std::fmin(a.x + a.w, b.x + b.w), y1 = std::fmin(a.y + a.h, b.y + b.h);
  return {x0, y0, std::fmax(0.f, x1 - x0), std::fmax(0.f, y1 - y0)};
}

DrawItem ClipItem(DrawKind kind, const PixelRect& rect) {
  DrawItem item;
  item.kind = kind;
  item.rect = rect;
  return item;
}

class ListBuilder {
 public:
  explicit ListBuilder(DrawList& list) : list_(list), viewport_(list.viewport) {}

  void Visit(const engine::GameObject& object, const PixelRect& clip) {
    if (!object.activeSelf()) return;
    PixelRect rect = viewport_.ToPixels(object.WorldRect());
    if (const auto* image = object.GetComponent<engine::Image>(); image && image->enabled)
      AddImage(object, *image, rect, clip);
    if (const auto* text = object.GetComponent<engine::Text>(); text && text->enabled && !text->text.empty())
      AddLabel(object, *text, rect, clip);
    bool clips = object.GetComponent<engine::ScrollRect>() != nullptr;
    PixelRect inner = clips ? Intersect(rect, clip) : clip;
    if (clips) list_.items.push_back(ClipItem(DrawKind::PushClip, inner));
    for (const auto& child : object.children()) Visit(*child, inner);
    if (clips) list_.items.push_back(ClipItem(DrawKind::PopClip, clip));
  }

 private:
  void AddImage(const engine::GameObject& object, const engine::Image& image, const PixelRect& rect,
                const PixelRect& clip) {
    engine::Color color = image.color;
    // The tint multiplies alpha too: 0.5 times 0.5 leaves 0.25, and a tint with alpha 0 drops the
    // image.
    if (const auto* button = object.GetComponent<engine::Button>()) color = Multiply(color, button->CurrentTint());
    if (color.a <= 0 || rect.w <= 0 || rect.h <= 0 || !rect.Overlaps(clip)) return;
    if (image.type == engine::ImageType::Filled && image.fillAmount <= 0) return;
    // A mirrored object has a negative scale, but a border needs a positive size.
    float scale = std::fabs(object.WorldScale().x) * viewport_.scale;
    DrawItem item;
    item.rect = rect;
    item.color = color;
    item.file = image.sprite.file;
    item.type = image.type;
    // Other types keep the default border fields, so a border they do not use cannot make two
    // lists differ. At border 10, object scale 2 and viewport scale 1.5, borderPixels is 30.
    if (image.type == engine::ImageType::Sliced) {
      item.border = image.border;
      item.borderPixels = image.border * scale;
      item.fillCenter = image.fillCenter;
    }
    if (image.type == engine::ImageType::Filled) item.fillAmount = std::fmin(image.fillAmount, 1.f);
    item.preserveAspect = image.preserveAspect;
    list_.items.push_back(std::move(item));
  }

  // A label whose text cannot reach into the clip is left out (the rows of a long
  // list out of view). Text may run over its rectangle (a long word, more lines
  // than fit), so the test is against the rectangle grown by its own size and one
  // line on every side.
  void AddLabel(const engine::GameObject& object, const engine::Text& text, const PixelRect& rect,
                const PixelRect& clip) {
    int pixelSize = static_cast<int>(std::lround(text.fontSize * std::fabs(object.WorldScale().y) * viewport_.scale));
    if (text.color.a <= 0 || pixelSize <= 0) return;
    const float reachX = rect.w + pixelSize, reachY = rect.h + pixelSize;
    if (!PixelRect{rect.x - reachX, rect.y - reachY, rect.w + 2 * reachX, rect.h + 2 * reachY}.Overlaps(clip)) return;
    DrawItem item;
    item.kind = DrawKind::Label;
    item.rect = rect;
    item.color = text.color;
    item.text = text.text;
    item.pixelSize = pixelSize;
    item.halign = object.Mirrored() ? MirroredAlign(text.halign) : text.halign;
    item.rightToLeft = object.Mirrored();
    item.valign = text.valign;
    item.wrap = text.wrap;
    item.bold = text.bold;
    list_.items.push_back(std::move(item));
  }

  DrawList& list_;
  const Viewport& viewport_;
};

// The keyboard focus ring: a light band around the focused button with a dark
// line outside it, so that it shows on light and dark screens alike.
void AddFocusRing(DrawList& list, const engine::Rect& focused) {
  constexpr float kBand = 12, kLine = 5;
  const engine::Color kBandColor{1.f, 0.78f, 0.1f, 1}, kLineColor{0.1f, 0.1f, 0.15f, 1};
  // Four bars around a hole; `inset` is the gap between the focused rectangle and the bars' inner
  // edge.
  auto frame = [&](float inset, float width, engine::Color color) {
    engine::Rect r{focused.x - inset - width, focused.y - inset - width, focused.w + 2 * (inset + width),
                   focused.h + 2 * (inset + width)};
    // The upright bars fit between the other two, so no corner is covered twice. For a 200 by 50
    // button and width 12, the outer frame is 224 by 74 and the upright bars are 50 high.
    const engine::Rect sides[] = {{r.x, r.y, r.w, width},
                                  {r.x, r.y + r.h - width, r.w, width},
                                  {r.x, r.y + width, width, r.h - 2 * width},
                                  {r.x + r.w - width, r.y + width, width, r.h - 2 * width}};
    for (const engine::Rect& side : sides) {
      DrawItem item;
      item.rect = list.viewport.ToPixels(side);
      item.color = color;
      list.items.push_back(item);
    }
  };
  frame(0, kBand, kBandColor);
  // Starts where the band ends, covering 12 to 17 canvas units out from the button.
  frame(kBand, kLine, kLineColor);
}

}  // namespace

DrawList BuildDrawList(const engine::Scene& scene, const Viewport& viewport) {
  DrawList list;
  list.viewport = viewport;
  ListBuilder(list).Visit(scene.root(), viewport.CanvasArea());
  ListBuilder(list).Visit(scene.overlay(), viewport.CanvasArea());
  if (std::optional<engine::Rect> ring = engine::Engine::Get().FocusRing(); ring && &scene == engine::Engine::Get().ActiveScene())
    AddFocusRing(list, *ring);
  return list;
}

}  // namespace platform_sdl
