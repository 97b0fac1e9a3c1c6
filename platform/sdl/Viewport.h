// The letterbox transform between the 2560 x 1440 canvas (y up) and an output of
// width x height pixels (y down): the canvas scaled to fit, centred, with bars.
#pragma once
#include <algorithm>
#include <cmath>

#include "engine/Math.h"

namespace platform_sdl {

// A rectangle in output pixels, y down: (x, y) is the top-left corner.
struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
  bool Overlaps(const PixelRect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
  bool Contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

struct Viewport {
  int width = 0, height = 0;
  float scale = 1;
  float offsetX = 0, offsetY = 0;

  static Viewport Fit(int width, int height) {
    Viewport v;
    v.width = width;
    v.height = height;
    v.scale = std::min(width / engine::kCanvasWidth, height / engine::kCanvasHeight);
    v.offsetX = (width - engine::kCanvasWidth * v.scale) / 2;
    v.offsetY = (height - engine::kCanvasHeight * v.scale) / 2;
    return v;
  }

  // A canvas rectangle (negative sizes from mirrored scales are normalised).
  PixelRect ToPixels(engine::Rect r) const {
    if (r.w < 0) r = {r.x + r.w, r.y, -r.w, r.h};
    if (r.h < 0) r = {r.x, r.y + r.h, r.w, -r.h};
    return {offsetX + r.x * scale, offsetY + (engine::kCanvasHeight - r.y - r.h) * scale, r.w * scale, r.h * scale};
  }
  engine::Vec2 ToCanvas(float px, float py) const {
    return {(px - offsetX) / scale, engine::kCanvasHeight - (py - offsetY) / scale};
  }
  PixelRect CanvasArea() const { return {offsetX, offsetY, engine::kCanvasWidth * scale, engine::kCanvasHeight * scale}; }
};

}  // namespace platform_sdl
