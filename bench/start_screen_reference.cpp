// The start screen written as a plain SDL program: it reads what the screen shows
// (start_screen_export's JSON: pictures already at their drawn size and in their
// colour, labels, clips), decodes the pictures, renders the labels in their colour
// with SDL_ttf, draws one frame of plain copies and blends in a window of the
// exported size and exits.
// The game's start to its first start-screen frame, and its full redraw of the
// start screen, are measured against this program.
//
// start_screen_reference EXPORT_DIR            one frame, then exit
// start_screen_reference EXPORT_DIR FRAMES     then FRAMES full redraws; prints their median and p99 in ms
// start_screen_reference EXPORT_DIR 0 FILE.png  the frame saved as a picture, to compare with the game's
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <nlohmann/json.hpp>

namespace {

// Load turns the exported items, in their order, into Items whose textures and fonts are ready.
// Draw then replays that list without decoding or rendering text, so the first frame bears the
// preparation cost and the repeated frames measure drawing alone. Pictures and fonts are cached by
// key and owned by Screen, while Items only borrow their textures. The renderer must outlive
// Screen, and Screen must go before SDL_ttf shuts down, which is why main keeps it in an inner
// block.
constexpr const char* kRegular = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf";

struct Item {
  enum Kind { Image, Label, Clip, Unclip } kind = Image;
  SDL_Rect rect{};
  SDL_Color color{};
  SDL_Texture* texture = nullptr;  // null image: a plain colour
  bool opaque = false;
};

// Needs four entries in the order red, green, blue, alpha; the cast keeps the low eight bits, so
// 256 would become 0.
SDL_Color ColorOf(const nlohmann::json& c) {
  return {Uint8(c[0].get<int>()), Uint8(c[1].get<int>()), Uint8(c[2].get<int>()), Uint8(c[3].get<int>())};
}

SDL_Rect RectOf(const nlohmann::json& r) { return {r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>()}; }

class Screen {
 public:
  explicit Screen(SDL_Renderer* renderer) : renderer_(renderer) {}
  // Textures are freed through the cache and the label list, not through items_, because several
  // items can share one picture and would free it twice.
  ~Screen() {
    for (auto& [file, texture] : pictures_) SDL_DestroyTexture(texture.first);
    for (SDL_Texture* t : labels_) SDL_DestroyTexture(t);
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
  }

  // Stops at the first picture that gives no texture; the items read before it stay in the list
  // and can still be drawn.
  bool Load(const nlohmann::json& items) {
    for (const auto& spec : items) {
      Item item;
      item.rect = RectOf(spec["rect"]);
      item.color = ColorOf(spec["color"]);
      std::string kind = spec["kind"];
      // Any other kind keeps the default Image, and an image without a file keeps a null texture,
      // which Draw fills with the item's colour.
      if (kind == "clip") item.kind = Item::Clip;
      if (kind == "unclip") item.kind = Item::Unclip;
      if (kind == "image" && spec.contains("file")) {
        auto [texture, opaque] = Picture(spec["file"]);
        if (!texture) return false;
        item.texture = texture;
        item.opaque = opaque;
      }
      if (kind == "label") {
        item.kind = Item::Label;
        // A label that could not be rendered is left out, since its null texture would make Draw
        // fill its rectangle with the text colour.
        if (!PlaceLabel(spec, item)) continue;
      }
      items_.push_back(item);
    }
    return true;
  }

  void Draw() {
    // A clip left open by the previous frame's last items would otherwise cut the first items of
    // this one.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // Open clips form a stack. Each new rectangle replaces the current one without being
    // intersected with it, and Unclip brings back the one below.
    std::vector<SDL_Rect> clips;
    for (const Item& item : items_) {
      switch (item.kind) {
        case Item::Clip:
          clips.push_back(item.rect);
          SDL_RenderSetClipRect(renderer_, &clips.back());
          break;
        case Item::Unclip:
          // An Unclip with nothing open is harmless: the stack stays empty and clipping is off.
          if (!clips.empty()) clips.pop_back();
          SDL_RenderSetClipRect(renderer_, clips.empty() ? nullptr : &clips.back());
          break;
        case Item::Image:
        case Item::Label:
          if (!item.texture) {
            // Full alpha needs no blending, so the fill is a plain write; any lower alpha mixes
            // with what is already drawn.
            SDL_SetRenderDrawBlendMode(renderer_, item.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, item.color.r, item.color.g, item.color.b, item.color.a);
            SDL_RenderFillRect(renderer_, &item.rect);
            break;
          }
          SDL_SetTextureBlendMode(item.texture, item.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
          SDL_RenderCopy(renderer_, item.texture, nullptr, &item.rect);
          break;
      }
    }
    // With a vsynced renderer this call can wait for the display, and that wait is part of the
    // frame times main takes.
    SDL_RenderPresent(renderer_);
  }

 private:
  std::pair<SDL_Texture*, bool> Picture(const std::string& file) {
    auto found = pictures_.find(file);
    if (found != pictures_.end()) return found->second;
    SDL_Surface* surface = IMG_Load(file.c_str());
    if (!surface) return {nullptr, false};
    // A surface without an alpha mask has no alpha channel, so its texture can be copied without
    // blending.
    bool opaque = !surface->format->Amask;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    return pictures_[file] = {texture, opaque};
  }

  TTF_Font* Font(int size, bool bold) {
    // The reference points into the map, so an opened font is stored by the assignment below; a
    // failed open leaves null and is tried again at the next call.
    TTF_Font*& font = fonts_[{size, bold}];
    if (!font) font = TTF_OpenFont(bold ? kBold : kRegular, size);
    return font;
  }

  // The label's glyphs in its colour, placed in its rectangle by its alignment.
  bool PlaceLabel(const nlohmann::json& spec, Item& item) {
    TTF_Font* font = Font(spec["size"], spec["bold"]);
    std::string text = spec["text"];
    if (!font || text.empty()) return false;
    int wrap = spec["wrap"];
    // A positive wrap is the line width in pixels; zero or less keeps the text free of automatic
    // wrapping.
    SDL_Surface* glyphs = wrap > 0 ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), item.color, wrap)
                                   : TTF_RenderUTF8_Blended(font, text.c_str(), item.color);
    if (!glyphs) return false;
    item.texture = SDL_CreateTextureFromSurface(renderer_, glyphs);
    labels_.push_back(item.texture);
    int h = spec["halign"], v = spec["valign"];
    SDL_Rect& r = item.rect;
    // 0 aligns left, 2 right and anything else centres. With x 100, width 200 and glyphs 80 wide,
    // that gives 100, 220 and 160. Glyphs 240 wide centre at 80, sticking out 20 on each side.
    int x = h == 0 ? r.x : h == 2 ? r.x + r.w - glyphs->w : r.x + (r.w - glyphs->w) / 2;
    int y = v == 0 ? r.y : v == 2 ? r.y + r.h - glyphs->h : r.y + (r.h - glyphs->h) / 2;
    // The rectangle takes the glyphs' own size so that Draw copies them unscaled.
    r = {x, y, glyphs->w, glyphs->h};
    SDL_FreeSurface(glyphs);
    return item.texture != nullptr;
  }

  SDL_Renderer* renderer_;
  std::vector<Item> items_;
  std::map<std::string, std::pair<SDL_Texture*, bool>> pictures_;
  std::vector<SDL_Texture*> labels_;
  std::map<std::tuple<int, bool>, TTF_Font*> fonts_;
};

// Sorts its own copy, so the caller's order is kept. For 200 times, 50 picks index 100 and 99
// picks index 198. The list must not be empty.
double Percentile(std::vector<double> ms, int percent) {
  std::sort(ms.begin(), ms.end());
  return ms[std::min(ms.size() - 1, ms.size() * percent / 100)];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: start_screen_reference EXPORT_DIR [FRAMES]\n");
    return 2;
  }
  std::ifstream in(std::string(argv[1]) + "/start-screen.json");
  // Parsing without exceptions turns a missing or malformed file into a discarded value, which
  // ends the program with status 1.
  nlohmann::json screen = nlohmann::json::parse(in, nullptr, false);
  if (screen.is_discarded()) return 1;
  int frames = argc > 2 ? std::atoi(argv[2]) : 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) return 1;
  IMG_Init(IMG_INIT_PNG);
  SDL_Window* window = SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen["width"],
                                        screen["height"], SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
                                  : nullptr;
  // Falls back to software rendering where no accelerated renderer can be created.
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) return 1;
  SDL_PumpEvents();
  int status = 0;
  {
    Screen start(renderer);
    if (!start.Load(screen["items"])) status = 1;
    start.Draw();
    if (argc > 3) {
      SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, screen["width"], screen["height"], 32, SDL_PIXELFORMAT_ARGB8888);
      SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch);
      if (IMG_SavePNG(shot, argv[3]) != 0) status = 1;
      SDL_FreeSurface(shot);
    }
    std::vector<double> times;
    // The frame drawn above is not counted; with zero frames the list stays empty and nothing is
    // printed.
    for (int i = 0; i < frames; ++i) {
      auto begin = std::chrono::steady_clock::now();
      start.Draw();
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    if (!times.empty()) std::printf("frame median %.2f ms, p99 %.2f ms\n", Percentile(times, 50), Percentile(times, 99));
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
  return status;
}
