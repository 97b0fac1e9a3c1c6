// Screenshots without a window: the scene drawn by the software renderer into a
// memory surface (the canvas scaled to fit, with letterbox) and saved as PNG.
// Needs no display (works with SDL_VIDEODRIVER=dummy).
#pragma once
#include <memory>
#include <string>

#include "engine/Display.h"
#include "platform/sdl/Renderer.h"
#include "platform/sdl/SdlHandles.h"

namespace platform_sdl {

class OffscreenDisplay : public engine::Display {
 public:
  OffscreenDisplay();
  ~OffscreenDisplay() override;

  std::string Screenshot(engine::Scene& scene, const std::string& file, int width, int height) override;
  // Draws `scene` at width × height and returns the picture (ARGB8888); null with
  // `error` set when the size is refused or the surface cannot be made.
  SDL_Surface* Render(const engine::Scene& scene, int width, int height, std::string* error = nullptr);

  static constexpr int kMaxSide = 8192;

 private:
  bool Prepare(int width, int height, std::string* error);

  SurfacePtr surface_;
  RendererPtr sdl_;
  std::unique_ptr<Renderer> renderer_;
};

}  // namespace platform_sdl
