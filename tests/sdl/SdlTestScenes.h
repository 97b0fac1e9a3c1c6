// Helpers for the SDL backend tests: scenes built in code, test pictures written
// to a scratch folder, and pixel reads from rendered surfaces.
#pragma once
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "tests/ScratchFolder.h"

namespace sdl_test {

struct Rgba {
  int r = 0, g = 0, b = 0, a = 255;
  bool Near(const Rgba& o, int tolerance = 8) const {
    return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance && std::abs(b - o.b) <= tolerance;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
  return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

inline Rgba PixelAt(SDL_Surface* surface, int x, int y) {
  Uint32 value = 0;
  SDL_LockSurface(surface);
  std::memcpy(&value, static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * 4, 4);
  SDL_UnlockSurface(surface);
  Uint8 r, g, b, a;
  SDL_GetRGBA(value, surface->format, &r, &g, &b, &a);
  return {r, g, b, a};
}

// Folder for pictures kept for a look after the run (screenshots), in the build tree.
inline std::filesystem::path OutputDir() {
  auto dir = std::filesystem::path(MOTMOT_BINARY_DIR) / "sdl-test-pictures";
  std::filesystem::create_directories(dir);
  return dir;
}

// Folder of this test process for files it writes and reads back (tests run in
// parallel processes); removed when the process ends.
inline std::filesystem::path ScratchDir() {
  static ScratchFolder scratch("motmot-sdl-test");
  return scratch.path();
}

// An object placed by its bottom-left corner and size in its parent's rectangle (canvas units).
inline engine::GameObject* Place(engine::GameObject& parent, const std::string& name, engine::Rect r) {
  auto* o = parent.AddChild(std::make_unique<engine::GameObject>(name));
  o->rect.anchorMin = o->rect.anchorMax = {0, 0};
  o->rect.pivot = {0, 0};
  o->rect.anchoredPosition = {r.x, r.y};
  o->rect.sizeDelta = {r.w, r.h};
  return o;
}

inline engine::Image* AddImage(engine::GameObject* o, engine::Color color, engine::Sprite sprite = {}) {
  auto* image = o->AddComponent<engine::Image>();
  image->color = color;
  image->sprite = std::move(sprite);
  return image;
}

// A PNG of width × height whose pixel colours `paint` gives (x, y from the top-left).
inline engine::Sprite WritePicture(const std::string& name, int width, int height,
                                   const std::function<Rgba(int, int)>& paint) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Rgba c = paint(x, y);
      Uint32 v = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
      std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, &v, 4);
    }
  std::string file = (ScratchDir() / (name + ".png")).string();
  IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
  return {name, file};
}

}  // namespace sdl_test
