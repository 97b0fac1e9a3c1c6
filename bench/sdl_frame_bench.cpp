// Frame time of the SDL renderer on a gallery-like scene (about 200 objects:
// pictures, sliced panels, 30 labels, a scroll view) at 1280 x 720 with the
// software renderer, against a plain SDL loop drawing the same textures and
// labels. Each reports the median and 99th percentile over 300 frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "engine/Scene.h"
#include "platform/sdl/Renderer.h"
#include "platform/sdl/TextRenderer.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kFrames = 300;
constexpr int kPictures = 12, kCards = 84, kLabels = 30;
// Cards stand six to a row, so 84 of them fill 14 rows and the content is 380 * 14 + 40 = 5360
// units tall. Keep kCards a multiple of six, because the integer division drops a part row.
constexpr float kContentHeight = 380 * (kCards / 6) + 40;
const char* kWords[] = {"l'abeille", "die Biene", "пчела", "蜜蜂", "मधुमक्खी", "نحلة", "la abeja", "pszczoła",
                        "arı", "蜂", "l'ape", "bee"};

// Paints an opaque gradient and saves it under a name made from the index, so a later run
// overwrites the same files. The index shifts red and sets blue, which keeps the pictures apart.
std::string WritePicture(int index, int size) {
  auto dir = std::filesystem::temp_directory_path() / "motmot-sdl-bench";
  std::filesystem::create_directories(dir);
  std::string file = (dir / ("picture" + std::to_string(index) + ".png")).string();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      Uint32 v = SDL_MapRGBA(s->format, (x * 255 / size + index * 20) % 256, y * 255 / size, index * 19 % 256, 255);
      // The pitch counts bytes, so dividing by 4 gives the row step in 32-bit pixels, padding
      // included.
      static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = v;
    }
  IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
  return file;
}

// Zero anchors and pivot make r.x and r.y plain offsets from the parent's corner, in scene units.
// The parent owns the new object; the returned pointer is borrowed.
engine::GameObject* Place(engine::GameObject& parent, engine::Rect r) {
  auto* o = parent.AddChild(std::make_unique<engine::GameObject>("o"));
  o->rect.anchorMin = o->rect.anchorMax = o->rect.pivot = {0, 0};
  o->rect.anchoredPosition = {r.x, r.y};
  o->rect.sizeDelta = {r.w, r.h};
  return o;
}

// Background, header, a scroll view of cards (panel + picture, labels on half of them).
struct Gallery {
  engine::Scene scene{"gallery"};
  std::vector<std::string> pictures;
  std::string panel;
  // Counts what is placed below the root: 3 panels, the content, 84 cards with 84 pictures, and 30
  // labels, 202 in all.
  int objects = 0;

  Gallery() {
    for (int i = 0; i < kPictures; ++i) pictures.push_back(WritePicture(i, 256));
    panel = WritePicture(kPictures, 64);
    Add(scene.root(), {0, 0, 2560, 1440}, {0.95f, 0.93f, 0.88f, 1}, pictures[0]);
    Add(scene.root(), {0, 1240, 2560, 200}, {0.2f, 0.3f, 0.5f, 1}, "");
    auto* view = Add(scene.root(), {80, 40, 2400, 1160}, {1, 1, 1, 0.3f}, "");
    // Starting at 1160 - 5360 = -4200 puts the content's top edge level with the view's, so the
    // first rows are in sight. Place does not count objects, hence the increment below.
    auto* content = Place(*view, {0, 1160 - kContentHeight, 2400, kContentHeight});
    view->AddComponent<engine::ScrollRect>()->content = content;
    ++objects;
    for (int i = 0; i < kCards; ++i) {
      // y grows upwards, so rows are counted down from the content's top: card 7 is column 1, row
      // 1, at x = 40 + 390 = 430 and y = 5360 - 760 = 4600.
      engine::Rect card{40.f + (i % 6) * 390, kContentHeight - 380.f * (i / 6 + 1), 360, 350};
      auto* slot = Add(*content, card, {1, 1, 1, 1}, panel);
      slot->GetComponent<engine::Image>()->type = engine::ImageType::Sliced;
      slot->GetComponent<engine::Image>()->border = 24;
      Add(*slot, {30, 80, 300, 240}, {1, 1, 1, 1}, pictures[i % kPictures]);
      if (i < kLabels) {
        auto* t = Place(*slot, {10, 10, 340, 70})->AddComponent<engine::Text>();
        t->text = kWords[i % std::size(kWords)];
        t->fontSize = 44;
        t->color = {0.1f, 0.1f, 0.2f, 1};
        ++objects;
      }
    }
  }

  engine::GameObject* Add(engine::GameObject& parent, engine::Rect r, engine::Color c, const std::string& file) {
    auto* o = Place(parent, r);
    auto* image = o->AddComponent<engine::Image>();
    image->color = c;
    image->sprite = {file.empty() ? "" : "p", file};
    ++objects;
    return o;
  }
};

// The renderer draws into the surface, so the surface is declared, and thus created, first and
// freed last.
struct Target {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  ~Target() {
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
};

// Sorts the samples in place and picks by index: of 300, the median is ms[150] and the 99th
// percentile ms[297]. At least one frame must have been timed.
void Report(benchmark::State& state, std::vector<double>& ms, int objects) {
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
  state.counters["objects"] = objects;
}

template <class Frame>
void TimeFrames(benchmark::State& state, Frame&& frame, int objects) {
  std::vector<double> ms;
  frame();  // caches filled, as after the first frame of a screen
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    frame();
    // The clock is read before push_back runs, so growth of the vector stays out of the sample.
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  Report(state, ms, objects);
}

void BM_GalleryFrame(benchmark::State& state) {
  Gallery gallery;
  Target target;
  platform_sdl::Renderer renderer(target.sdl);
  auto viewport = platform_sdl::Viewport::Fit(kWidth, kHeight);
  TimeFrames(state, [&] {
    renderer.DrawScene(gallery.scene, viewport);
    SDL_RenderPresent(target.sdl);
  }, gallery.objects);
}

// The same pictures, panels and labels, positioned by hand and drawn with plain SDL calls.
void BM_PlainSdlFrame(benchmark::State& state) {
  // Built for its picture files and object count; its scene is not drawn here.
  Gallery gallery;
  Target target;
  // SDL reads this hint when a texture is created, so it must be set before the loads below.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  std::vector<SDL_Texture*> pictures;
  for (const auto& file : gallery.pictures) pictures.push_back(IMG_LoadTexture(target.sdl, file.c_str()));
  SDL_Texture* panel = IMG_LoadTexture(target.sdl, gallery.panel.c_str());
  TTF_Init();
  TTF_Font* latin = TTF_OpenFont("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", 22);
  std::vector<SDL_Texture*> labels;
  for (int i = 0; i < kLabels; ++i) {
    // Rendered in white so that the colour modulation in the frame can give the text its colour.
    // Font size 22 is the scene's 44 at half scale.
    SDL_Surface* s = TTF_RenderUTF8_Blended(latin, kWords[i % std::size(kWords)], {255, 255, 255, 255});
    labels.push_back(SDL_CreateTextureFromSurface(target.sdl, s));
    SDL_FreeSurface(s);
  }
  // The window shows 2560 x 1440 units, so the fixed numbers below are the gallery's halved, with
  // y running down: the view's top is (1440 - 40 - 1160) / 2 = 120.
  const float scale = 0.5f;
  TimeFrames(state, [&] {
    SDL_SetRenderDrawColor(target.sdl, 14, 14, 18, 255);
    SDL_RenderClear(target.sdl);
    SDL_Rect full{0, 0, kWidth, kHeight};
    SDL_RenderCopy(target.sdl, pictures[0], nullptr, &full);
    SDL_SetRenderDrawBlendMode(target.sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(target.sdl, 51, 76, 128, 255);
    SDL_Rect header{0, 0, kWidth, 100};
    SDL_RenderFillRect(target.sdl, &header);
    SDL_Rect view{40, 120, 1200, 580};
    SDL_SetRenderDrawBlendMode(target.sdl, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(target.sdl, 255, 255, 255, 77);
    SDL_RenderFillRect(target.sdl, &view);
    SDL_RenderSetClipRect(target.sdl, &view);
    for (int i = 0; i < kCards; ++i) {
      int x = int(view.x + (40 + (i % 6) * 390) * scale), y = int(view.y + (380 * (i / 6) + 30) * scale);
      // Row 3 would start at 120 + (1140 + 30) / 2 = 705, past the view's end at 700, so three
      // rows, 18 cards, are drawn.
      if (y > view.y + view.h) continue;
      // Nine pieces of the panel, as a sliced image draws them.
      int b = 12, w = 180, h = 175;
      // The 64-pixel panel is cut 24 pixels from each edge. Corners are drawn 12 pixels wide, and
      // the 16-pixel middle stretches to 156 x 151.
      const int sx[4] = {0, 24, 40, 64}, dx[4] = {x, x + b, x + w - b, x + w}, dy[4] = {y, y + b, y + h - b, y + h};
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
          SDL_Rect src{sx[c], sx[r], sx[c + 1] - sx[c], sx[r + 1] - sx[r]};
          SDL_Rect dst{dx[c], dy[r], dx[c + 1] - dx[c], dy[r + 1] - dy[r]};
          SDL_RenderCopy(target.sdl, panel, &src, &dst);
        }
      SDL_Rect picture{x + 15, y + 15, 150, 120};
      SDL_RenderCopy(target.sdl, pictures[i % kPictures], nullptr, &picture);
      if (i < kLabels) {
        int lw = 0, lh = 0;
        SDL_QueryTexture(labels[i], nullptr, nullptr, &lw, &lh);
        SDL_Rect at{x + (w - lw) / 2, y + 140, lw, lh};
        SDL_SetTextureColorMod(labels[i], 26, 26, 51);
        SDL_RenderCopy(target.sdl, labels[i], nullptr, &at);
      }
    }
    // Without this the next frame's background and header would be clipped to the view.
    SDL_RenderSetClipRect(target.sdl, nullptr);
    SDL_RenderPresent(target.sdl);
  }, gallery.objects);
  for (SDL_Texture* t : labels) SDL_DestroyTexture(t);
  for (SDL_Texture* t : pictures) SDL_DestroyTexture(t);
  SDL_DestroyTexture(panel);
  TTF_CloseFont(latin);
  TTF_Quit();
}

BENCHMARK(BM_GalleryFrame)->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSdlFrame)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
