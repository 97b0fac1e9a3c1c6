// Offscreen screenshots with the software renderer (see OffscreenDisplay.h).
#include "platform/sdl/OffscreenDisplay.h"

#include <SDL_image.h>

namespace platform_sdl {

OffscreenDisplay::OffscreenDisplay() { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_WEBP); }

OffscreenDisplay::~OffscreenDisplay() {
  // The caches hold textures of the renderer, which belongs to the surface.
  renderer_.reset();
  sdl_.reset();
  surface_.reset();
}

bool OffscreenDisplay::Prepare(int width, int height, std::string* error) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    if (error)
      *error = "screenshot size " + std::to_string(width) + "x" + std::to_string(height) + " is outside 1.." +
               std::to_string(kMaxSide);
    return false;
  }
  if (surface_ && surface_->w == width && surface_->h == height) return true;
  renderer_.reset();
  sdl_.reset();
  surface_ = MakeArgbSurface(width, height);
  if (surface_) sdl_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
  if (!sdl_) {
    if (error) *error = std::string("cannot make an offscreen picture: ") + SDL_GetError();
    surface_.reset();
    return false;
  }
  renderer_ = std::make_unique<Renderer>(sdl_.get());
  return true;
}

SDL_Surface* OffscreenDisplay::Render(const engine::Scene& scene, int width, int height, std::string* error) {
  if (!Prepare(width, height, error)) return nullptr;
  renderer_->DrawScene(scene, Viewport::Fit(width, height));
  SDL_RenderPresent(sdl_.get());
  return surface_.get();
}

std::string OffscreenDisplay::Screenshot(engine::Scene& scene, const std::string& file, int width, int height) {
  std::string error;
  SDL_Surface* picture = Render(scene, width, height, &error);
  if (!picture) return error;
  if (IMG_SavePNG(picture, file.c_str()) != 0) return "cannot write " + file + ": " + IMG_GetError();
  return "";
}

}  // namespace platform_sdl
