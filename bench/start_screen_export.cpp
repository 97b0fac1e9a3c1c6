// Writes what the start screen's first frame shows, for start_screen_reference:
// its draw list at a window size as JSON (pictures, colours, labels, clips, in
// output pixels) and every picture as a PNG at exactly the size and in the colour
// it is drawn in (sliced ones composed at that size), so the plain program
// decodes no more pixels than it shows and only copies and blends them.
//
// start_screen_export OUT_DIR [WIDTH HEIGHT]     (default 1280 x 720)
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include <SDL.h>
#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include "BenchSupport.h"
#include "app/ScriptDriver.h"
#include "engine/Engine.h"
#include "platform/sdl/DrawList.h"

namespace {

using nlohmann::json;

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

Surface Argb(int w, int h) { return Surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)); }

// Returns null when the file cannot be loaded or converted. The fixed format matters later: Tint
// finds the channels by shifts, and the stretch needs the same format on both sides.
Surface LoadArgb(const std::string& file) {
  Surface loaded(IMG_Load(file.c_str()));
  return Surface(loaded ? SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0) : nullptr);
}

// Empty pieces are skipped, as when the borders leave no middle. The stretch copies pixels with
// their alpha and does not blend them.
void Stretch(SDL_Surface* from, SDL_Rect src, SDL_Surface* to, SDL_Rect dst) {
  if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) return;
  SDL_SoftStretchLinear(from, &src, to, &dst);
}

// Rounds the edges, not the size, so pieces that touch still touch afterwards. With x = 10.4 and w
// = 10.4 the edges become 10 and 21, width 11, and a neighbour starting at 20.8 also begins at 21.
SDL_Rect Snap(const platform_sdl::PixelRect& r) {
  int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
  int x1 = static_cast<int>(std::lround(r.x + r.w)), y1 = static_cast<int>(std::lround(r.y + r.h));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The picture of `item` at its drawn size: stretched, or 9-sliced as the game slices it.
Surface DrawnPicture(const platform_sdl::DrawItem& item, SDL_Surface* source, SDL_Rect dst) {
  Surface out = Argb(dst.w, dst.h);
  if (!out) return nullptr;
  SDL_FillRect(out.get(), nullptr, 0);
  int tw = source->w, th = source->h;
  // Capped so that at least one source pixel is left between the borders, and floored so that the
  // cuts fall on whole pixels. A 64-pixel picture allows at most floor(31.5) = 31.
  float border = std::floor(std::min({item.border, (tw - 1) / 2.f, (th - 1) / 2.f}));
  if (item.type != engine::ImageType::Sliced || border <= 0) {
    Stretch(source, {0, 0, tw, th}, out.get(), {0, 0, dst.w, dst.h});
    return out;
  }
  // The drawn border shrinks in the same proportion as the capped source border, and to at most
  // half the drawn size. With item.border 40 capped to 31, borderPixels 20 gives 15.5; at a drawn
  // width of 24 it is cut to 12 and the middle column vanishes.
  float shown = std::min({item.borderPixels * border / item.border, dst.w / 2.f, dst.h / 2.f});
  const float sx[4] = {0, border, tw - border, float(tw)}, sy[4] = {0, border, th - border, float(th)};
  const float dx[4] = {0, shown, dst.w - shown, float(dst.w)}, dy[4] = {0, shown, dst.h - shown, float(dst.h)};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      Stretch(source, {int(sx[c]), int(sy[r]), int(sx[c + 1] - sx[c]), int(sy[r + 1] - sy[r])}, out.get(),
              Snap({dx[c], dy[r], dx[c + 1] - dx[c], dy[r + 1] - dy[r]}));
  return out;
}

// Multiplies every pixel by the colour, as the picture is drawn in it.
void Tint(SDL_Surface* argb, SDL_Color c) {
  for (int y = 0; y < argb->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w; ++x) {
      Uint32 p = row[x];
      // Each channel, alpha included, is scaled by c / 255 and truncated: 200 at 128 gives 25600 /
      // 255 = 100, while 255 leaves it unchanged.
      row[x] = ((p >> 24) * c.a / 255) << 24 | ((p >> 16 & 0xFF) * c.r / 255) << 16 |
               ((p >> 8 & 0xFF) * c.g / 255) << 8 | (p & 0xFF) * c.b / 255;
    }
  }
}

SDL_Color Sdl(const engine::Color& c) {
  auto channel = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// Clamps and rounds exactly as Sdl does, so the colour in the JSON and in the picture key matches
// the one Tint applies.
json Rgba(const engine::Color& c) {
  auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
  return json::array({channel(c.r), channel(c.g), channel(c.b), channel(c.a)});
}

}  // namespace

int main(int argc, char** argv) {
  // A width without a height is refused.
  if (argc != 2 && argc != 4) {
    std::cerr << "usage: start_screen_export OUT_DIR [WIDTH HEIGHT]\n";
    return 2;
  }
  std::filesystem::path out = argv[1];
  int width = argc == 4 ? std::atoi(argv[2]) : 1280, height = argc == 4 ? std::atoi(argv[3]) : 720;
  std::filesystem::create_directories(out);
  bench::SetUpFakeEngine();
  if (!engine::Engine::Get().LoadSceneNow("start")) return 1;
  ScriptDriver driver(std::cout);
  driver.Settle();
  platform_sdl::DrawList list =
      platform_sdl::BuildDrawList(*engine::Engine::Get().ActiveScene(), platform_sdl::Viewport::Fit(width, height));

  std::map<std::string, Surface> sources;
  std::map<std::string, std::string> written;  // by file, kind and drawn size
  json items = json::array();
  for (const platform_sdl::DrawItem& item : list.items) {
    SDL_Rect r = Snap(item.rect);
    json entry{{"rect", {r.x, r.y, r.w, r.h}}, {"color", Rgba(item.color)}};
    switch (item.kind) {
      case platform_sdl::DrawKind::PushClip: entry["kind"] = "clip"; break;
      case platform_sdl::DrawKind::PopClip: entry["kind"] = "unclip"; break;
      case platform_sdl::DrawKind::Label:
        entry.update({{"kind", "label"}, {"text", item.text}, {"size", item.pixelSize}, {"bold", item.bold},
                      {"wrap", item.wrap ? r.w : 0}, {"halign", static_cast<int>(item.halign)},
                      {"valign", static_cast<int>(item.valign)}});
        break;
      case platform_sdl::DrawKind::Image: {
        entry["kind"] = "image";
        // The breaks here leave the switch, not the loop, so an image with no file name or an
        // unreadable file is still listed, with its rectangle and colour but no "file" entry.
        if (item.file.empty()) break;
        Surface& source = sources[item.file];
        if (!source) source = LoadArgb(item.file);
        if (!source) break;
        if (item.preserveAspect) {
          // Fits the whole picture inside the rectangle and centres it: a 50 x 50 source in 200 x
          // 100 takes scale 2, becomes 100 x 100 and moves 50 to the right. r is replaced too,
          // since the key and the drawn size below depend on it.
          float scale = std::min(item.rect.w / source->w, item.rect.h / source->h);
          float w = source->w * scale, h = source->h * scale;
          r = Snap({item.rect.x + (item.rect.w - w) / 2, item.rect.y + (item.rect.h - h) / 2, w, h});
          entry["rect"] = {r.x, r.y, r.w, r.h};
        }
        // Items that agree in file, slicing, drawn size and colour share one PNG; a second size or
        // colour of the same file gets its own.
        std::string key = item.file + (item.type == engine::ImageType::Sliced ? " sliced " : " ") +
                          std::to_string(r.w) + "x" + std::to_string(r.h) + " " + Rgba(item.color).dump();
        std::string& file = written[key];
        if (file.empty()) {
          // The lookup above has already inserted the key, so numbering starts at 1 and each new
          // key gets a new name.
          file = (out / ("picture-" + std::to_string(written.size()) + ".png")).string();
          Surface drawn = DrawnPicture(item, source.get(), r);
          if (!drawn) return 1;
          // The colour is now part of the PNG. The entry still carries it, so a reader that tinted
          // this picture again would apply it twice.
          Tint(drawn.get(), Sdl(item.color));
          if (IMG_SavePNG(drawn.get(), file.c_str()) != 0) return 1;
        }
        entry["file"] = file;
        break;
      }
    }
    // Entries keep the order of the draw list, which decides what covers what and which items lie
    // between a clip and its unclip.
    items.push_back(entry);
  }
  std::ofstream(out / "start-screen.json") << json{{"width", width}, {"height", height}, {"items", items}}.dump(1);
  std::cout << "start screen: " << items.size() << " items, " << written.size() << " pictures at drawn size\n";
  engine::Engine::Get().Reset();
  return 0;
}
