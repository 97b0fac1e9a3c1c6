// What one frame shows: the scene's visible images and labels in draw order, in
// output pixels, with the clip rectangles of scroll views. Built without SDL, so a
// window can compare it with the last frame's and skip drawing when nothing changed.
#pragma once
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "platform/sdl/Viewport.h"

namespace platform_sdl {

enum class DrawKind { Image, Label, PushClip, PopClip };

struct DrawItem {
  DrawKind kind = DrawKind::Image;
  PixelRect rect;
  engine::Color color;  // image colour with the button tint, or text colour
  // Images: picture file ("" = plain colour), slicing and fill.
  std::string file;
  engine::ImageType type = engine::ImageType::Simple;
  float border = 0;        // sliced: corner size in source pixels
  float borderPixels = 0;  // the same corner drawn in output pixels
  bool fillCenter = true;  // sliced: whether the middle is drawn
  float fillAmount = 1;
  bool preserveAspect = false;
  // Labels.
  std::string text;
  int pixelSize = 0;
  engine::HAlign halign = engine::HAlign::Center;
  engine::VAlign valign = engine::VAlign::Middle;
  bool wrap = true;
  bool bold = false;
  bool rightToLeft = false;  // on a mirrored screen (see TextStyle::rightToLeft)
  bool operator==(const DrawItem&) const = default;
};

struct DrawList {
  Viewport viewport;
  std::vector<DrawItem> items;
  bool operator==(const DrawList& o) const {
    return viewport.width == o.viewport.width && viewport.height == o.viewport.height && items == o.items;
  }
};

// The scene as drawn at `viewport`, its overlay last; images wholly outside the
// current clip are left out, and labels whose text cannot reach into it.
DrawList BuildDrawList(const engine::Scene& scene, const Viewport& viewport);

}  // namespace platform_sdl
