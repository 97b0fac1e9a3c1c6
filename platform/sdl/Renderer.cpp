// Scene drawing with an SDL renderer (see Renderer.h).
#include "platform/sdl/Renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include "engine/Log.h"
#include "platform/sdl/PictureFile.h"
#include "platform/sdl/ReducedPicture.h"

namespace platform_sdl {
namespace {

// Bytes each cache keeps: the decoded pictures of a few screens, and prepared
// copies and labels in proportion to the output (at 1280 x 720, 7 MB of copies and
// 3.5 MB of labels), enough for every picture and label of a screen and the one
// before it (one-colour parts are filled and take no copy).
constexpr std::size_t kPictureBytes = 8 << 20;
constexpr std::size_t kCopyScreens = 2, kLabelScreens = 1;
constexpr std::size_t kMaxLabelColours = 4;  // tinted copies a label keeps

std::size_t ArgbBytes(int width, int height) { return std::size_t(std::max(width, 1)) * std::max(height, 1) * 4; }
constexpr SDL_Color kWhite{255, 255, 255, 255};

Uint8 Channel(float value) { return static_cast<Uint8>(std::lround(std::clamp(value, 0.f, 1.f) * 255)); }

SDL_Color ToSdl(engine::Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

SDL_Rect Snap(const PixelRect& r) {
  int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
  int x1 = static_cast<int>(std::lround(r.x + r.w)), y1 = static_cast<int>(std::lround(r.y + r.h));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

PixelRect FitAspect(const PixelRect& r, int textureWidth, int textureHeight) {
  if (textureWidth <= 0 || textureHeight <= 0) return r;
  float scale = std::min(r.w / textureWidth, r.h / textureHeight);
  float w = textureWidth * scale, h = textureHeight * scale;
  return {r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, w, h};
}

DrawItem Unsliced(DrawItem item) {
  item.type = engine::ImageType::Simple;
  return item;
}

// Colour and alpha modulation; an opaque texture drawn unfaded needs no blending.
void Tint(SDL_Texture* texture, SDL_Color color, bool opaque = false) {
  SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(texture, color.a);
  SDL_SetTextureBlendMode(texture, opaque && color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

Uint32 Packed(SDL_Color c) { return Uint32(c.a) << 24 | Uint32(c.r) << 16 | Uint32(c.g) << 8 | c.b; }

bool SameColor(SDL_Color a, SDL_Color b) { return Packed(a) == Packed(b); }

SDL_Color Unpacked(Uint32 argb) {
  return {Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), Uint8(argb >> 24)};
}

// A colour multiplied by `tint` as Modulate does it.
SDL_Color Modulated(SDL_Color c, SDL_Color tint) {
  auto times = [](Uint32 a, Uint32 b) { return static_cast<Uint8>(a * b / 255); };
  return {times(c.r, tint.r), times(c.g, tint.g), times(c.b, tint.b), times(c.a, tint.a)};
}

const void* PixelAt(SDL_Surface* s, int x, int y) {
  return static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
}

// `src` of a 32-bit ARGB surface into all of `target` (same format), scaled with SDL's bilinear filter.
bool CopyScaled(SDL_Surface* argb, const SDL_Rect& src, SDL_Surface* target) {
  SDL_Rect from = src;
  if (src.w != target->w || src.h != target->h) return SDL_SoftStretchLinear(argb, &from, target, nullptr) == 0;
  return SDL_ConvertPixels(src.w, src.h, SDL_PIXELFORMAT_ARGB8888, PixelAt(argb, src.x, src.y), argb->pitch,
                           SDL_PIXELFORMAT_ARGB8888, target->pixels, target->pitch) == 0;
}

Uint32* Row(SDL_Surface* s, int y) { return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch); }

// Whether every pixel of a 32-bit surface is opaque.
bool AllOpaque(SDL_Surface* s) {
  Uint32 mask = s->format->Amask;
  for (int y = 0; y < s->h; ++y) {
    const Uint32* row = Row(s, y);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] & mask) != mask) return false;
  }
  return true;
}

// The one value of every pixel of `src` in a 32-bit surface, if there is one.
std::optional<Uint32> OneColor(SDL_Surface* s, const SDL_Rect& src) {
  if (src.w <= 0 || src.h <= 0) return std::nullopt;
  Uint32 first = Row(s, src.y)[src.x];
  for (int y = src.y; y < src.y + src.h; ++y) {
    const Uint32* row = Row(s, y);
    for (int x = src.x; x < src.x + src.w; ++x)
      if (row[x] != first) return std::nullopt;
  }
  return first;
}

// Multiplies every channel of a 32-bit ARGB surface by `color` as SDL's colour and
// alpha modulation does; returns whether every pixel is then opaque.
bool Modulate(SDL_Surface* argb, SDL_Color color) {
  if (SameColor(color, kWhite)) return AllOpaque(argb);
  // One table per channel: value * factor / 255 for every value.
  Uint8 scaled[4][256];
  const Uint8 factors[4] = {color.a, color.r, color.g, color.b};
  for (int c = 0; c < 4; ++c)
    for (Uint32 v = 0; v < 256; ++v) scaled[c][v] = static_cast<Uint8>(v * factors[c] / 255);
  Uint32 alphas = 0xFF;
  for (int y = 0; y < argb->h; ++y) {
    Uint32* row = Row(argb, y);
    for (int x = 0; x < argb->w; ++x) {
      Uint32 p = row[x];
      Uint32 a = scaled[0][p >> 24];
      row[x] = a << 24 | Uint32(scaled[1][(p >> 16) & 0xFF]) << 16 | Uint32(scaled[2][(p >> 8) & 0xFF]) << 8 |
               scaled[3][p & 0xFF];
      alphas &= a;
    }
  }
  return alphas == 0xFF;
}

// RGBA bytes (what PNG decoding gives) turned into ARGB words in place.
void SwapRedAndBlue(SDL_Surface* s) {
  for (int y = 0; y < s->h; ++y) {
    Uint32* row = Row(s, y);
    for (int x = 0; x < s->w; ++x) {
      Uint32 p = row[x];
      row[x] = (p & 0xFF00FF00) | (p & 0xFF) << 16 | (p >> 16 & 0xFF);
    }
  }
}

// The picture as 32-bit ARGB for the software renderer's copies. Decoded RGBA is
// swapped in place and viewed as ARGB (`storage` then keeps the pixels); other
// formats are converted.
SurfacePtr ArgbPixels(SurfacePtr surface, SurfacePtr& storage) {
  Uint32 format = surface->format->format;
  if (format == SDL_PIXELFORMAT_ARGB8888) return surface;
  if (format != SDL_PIXELFORMAT_ABGR8888 || SDL_MUSTLOCK(surface.get()))
    return SurfacePtr(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  SwapRedAndBlue(surface.get());
  SurfacePtr view(SDL_CreateRGBSurfaceWithFormatFrom(surface->pixels, surface->w, surface->h, 32, surface->pitch,
                                                     SDL_PIXELFORMAT_ARGB8888));
  storage = std::move(surface);
  return view;
}

bool IsOpaque(SDL_Surface* surface) {
  if (!surface->format->Amask) return true;
  if (surface->format->BytesPerPixel == 4) return AllOpaque(surface);
  SurfacePtr argb(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0));
  return argb && AllOpaque(argb.get());
}

// Point on the border of a rectangle (half sizes hw, hh) in the direction `angle`,
// clockwise from straight up; y up.
SDL_FPoint EdgePoint(float angle, float hw, float hh) {
  float dx = std::sin(angle), dy = std::cos(angle);
  float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : INFINITY;
  float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : INFINITY;
  float t = std::min(tx, ty);
  return {dx * t, dy * t};
}

}  // namespace

bool Renderer::LabelKey::operator<(const LabelKey& o) const {
  return std::tie(text, style.pixelSize, style.bold, style.wrapWidth, style.halign) <
         std::tie(o.text, o.style.pixelSize, o.style.bold, o.style.wrapWidth, o.style.halign);
}

Renderer::Renderer(SDL_Renderer* sdl)
    : sdl_(sdl), pictures_(kPictureBytes), labels_(kLabelScreens * ArgbBytes(1280, 720)),
      copies_(kCopyScreens * ArgbBytes(1280, 720)), flats_(ArgbBytes(1280, 720)) {
  SDL_RendererInfo info{};
  software_ = SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

void Renderer::Draw(const DrawList& list) {
  std::size_t screen = ArgbBytes(list.viewport.width, list.viewport.height);
  copies_.SetLimit(kCopyScreens * screen);
  flats_.SetLimit(screen);
  labels_.SetLimit(kLabelScreens * screen);
  SDL_RenderSetClipRect(sdl_, nullptr);
  // Under a picture hiding the canvas, only the letterbox bars need drawing first.
  std::optional<std::size_t> covering = LastCoveringItem(list);
  if (!covering) {
    SDL_SetRenderDrawColor(sdl_, kCanvasColor.r, kCanvasColor.g, kCanvasColor.b, 255);
    SDL_RenderClear(sdl_);
  }
  DrawLetterbox(list.viewport);
  output_ = {0, 0, list.viewport.width, list.viewport.height};
  clips_.assign(1, list.viewport.CanvasArea());
  ApplyClip();
  for (std::size_t i = covering.value_or(0); i < list.items.size(); ++i) {
    const DrawItem& item = list.items[i];
    switch (item.kind) {
      case DrawKind::PushClip: PushClip(item.rect); break;
      case DrawKind::PopClip: PopClip(); break;
      case DrawKind::Image:
        if (ClipIsOpen()) DrawImage(item);
        break;
      case DrawKind::Label:
        if (ClipIsOpen()) DrawLabel(item);
        break;
    }
  }
  SDL_RenderSetClipRect(sdl_, nullptr);
}

// The last top-level item that hides the whole canvas: nothing drawn before it would show.
std::optional<std::size_t> Renderer::LastCoveringItem(const DrawList& list) {
  SDL_Rect canvas = Snap(list.viewport.CanvasArea());
  std::optional<std::size_t> last;
  int depth = 0;
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    const DrawItem& item = list.items[i];
    if (item.kind == DrawKind::PushClip) ++depth;
    if (item.kind == DrawKind::PopClip) --depth;
    if (item.kind == DrawKind::Image && depth == 0 && CoversCanvas(item, canvas)) last = i;
  }
  return last;
}

// An unfaded opaque picture (or plain colour) drawn over all of the canvas.
bool Renderer::CoversCanvas(const DrawItem& item, const SDL_Rect& canvas) {
  auto covers = [&canvas](const PixelRect& rect) {
    SDL_Rect r = Snap(rect);
    return r.x <= canvas.x && r.y <= canvas.y && r.x + r.w >= canvas.x + canvas.w && r.y + r.h >= canvas.y + canvas.h;
  };
  if (ToSdl(item.color).a != 255 || !covers(item.rect)) return false;
  if (item.type == engine::ImageType::Filled && item.fillAmount < 1) return false;
  const LoadedPicture* picture = PictureOf(item);
  if (!picture) return true;
  if (!picture->opaque) return false;
  return !item.preserveAspect || covers(FitAspect(item.rect, picture->width, picture->height));
}

void Renderer::DrawLetterbox(const Viewport& viewport) {
  SDL_Rect canvas = Snap(viewport.CanvasArea());
  SDL_Rect bars[] = {{0, 0, viewport.width, canvas.y},
                     {0, canvas.y + canvas.h, viewport.width, viewport.height - canvas.y - canvas.h},
                     {0, 0, canvas.x, viewport.height},
                     {canvas.x + canvas.w, 0, viewport.width - canvas.x - canvas.w, viewport.height}};
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) FillRect(bar, kLetterboxColor);
}

Renderer::LoadedPicture* Renderer::Picture(const std::string& file, SDL_Point covers) {
  const bool sized = covers.x > 0 && covers.y > 0;
  LoadedPicture* found = pictures_.Find(file);
  if (found && (!found->reduced || (sized && found->width >= covers.x && found->height >= covers.y))) return found;
  if (missing_.count(file)) return nullptr;
  int reduction = 1;
  SurfacePtr surface = sized ? LoadPictureCovering(file, covers.x, covers.y, reduction) : nullptr;
  LoadedPicture loaded;
  loaded.reduced = surface && reduction > 1;
  if (!surface) surface = LoadPicture(file);
  // A JPEG has no transparency.
  loaded.opaque = surface && (IsJpegFile(file) || IsOpaque(surface.get()));
  if (surface) {
    loaded.width = surface->w;
    loaded.height = surface->h;
    if (software_) loaded.pixels = ArgbPixels(std::move(surface), loaded.storage);
    else loaded.texture.reset(SDL_CreateTextureFromSurface(sdl_, surface.get()));
  }
  if (!loaded.pixels && !loaded.texture) {
    missing_.insert(file);
    engine::Log("render: cannot load picture " + file + ": " + SDL_GetError());
    return nullptr;
  }
  if (loaded.texture) SDL_SetTextureScaleMode(loaded.texture.get(), SDL_ScaleModeLinear);
  std::size_t bytes = ArgbBytes(loaded.width, loaded.height);
  return &pictures_.Insert(file, std::move(loaded), bytes);
}

// The picture an item draws, decoded no larger than the item's rectangle needs
// (a 9-sliced picture whole, as its border is counted in its own pixels).
Renderer::LoadedPicture* Renderer::PictureOf(const DrawItem& item) {
  if (item.file.empty()) return nullptr;
  if (item.type == engine::ImageType::Sliced) return Picture(item.file);
  SDL_Point covers{static_cast<int>(std::ceil(item.rect.w)), static_cast<int>(std::ceil(item.rect.h))};
  return Picture(item.file, covers);
}

// The picture's own texture; with the software renderer made on first use, as most
// of its draws come from prepared copies.
SDL_Texture* Renderer::TextureOf(LoadedPicture& picture) {
  if (!picture.texture && picture.pixels) {
    picture.texture.reset(SDL_CreateTextureFromSurface(sdl_, picture.pixels.get()));
    if (picture.texture) SDL_SetTextureScaleMode(picture.texture.get(), SDL_ScaleModeLinear);
  }
  return picture.texture.get();
}

// The part `src` of a picture into `dst`; with the software renderer from a copy
// already at the drawn size and in the drawn colour, so the blit neither scales nor
// tints.
void Renderer::CopyPicture(const std::string& file, LoadedPicture& picture, const SDL_Rect& src,
                           const SDL_Rect& dst, SDL_Color color) {
  if (dst.w <= 0 || dst.h <= 0) return;
  bool plain = src.w == dst.w && src.h == dst.h && SameColor(color, kWhite);
  if (software_ && !plain) {
    if (std::optional<SDL_Color> fill = OpaqueFill(picture, src, color)) return DrawFlat(dst, *fill);
  }
  if (SDL_Texture* copy = software_ && !plain ? PreparedCopy(file, picture, src, dst, color) : nullptr) {
    SDL_RenderCopy(sdl_, copy, nullptr, &dst);
    return;
  }
  SDL_Texture* texture = TextureOf(picture);
  if (!texture) return;
  Tint(texture, color, picture.opaque);
  SDL_RenderCopy(sdl_, texture, &src, &dst);
}

// The colour a part of one colour comes out in when that is opaque (the middle and
// straight edges of a 9-sliced panel): such a part is filled, not kept as a copy.
std::optional<SDL_Color> Renderer::OpaqueFill(LoadedPicture& picture, const SDL_Rect& src, SDL_Color color) {
  if (!picture.pixels) return std::nullopt;
  auto [part, added] = picture.flatParts.try_emplace({src.x, src.y, src.w, src.h});
  if (added) part->second = OneColor(picture.pixels.get(), src);
  if (!part->second) return std::nullopt;
  SDL_Color tinted = Modulated(Unpacked(*part->second), color);
  if (tinted.a != 255) return std::nullopt;
  return tinted;
}

SDL_Texture* Renderer::PreparedCopy(const std::string& file, const LoadedPicture& picture, const SDL_Rect& src,
                                    const SDL_Rect& dst, SDL_Color color) {
  CopyKey key{file, src.x, src.y, src.w, src.h, dst.w, dst.h, Packed(color)};
  if (TexturePtr* found = copies_.Find(key)) return found->get();
  TexturePtr texture = picture.pixels ? MakeCopy(picture.pixels.get(), src, dst.w, dst.h, color) : nullptr;
  if (!texture) return nullptr;
  return copies_.Insert(key, std::move(texture), ArgbBytes(dst.w, dst.h)).get();
}

// A texture of width x height holding `src` of a 32-bit ARGB surface, scaled with
// SDL's bilinear filter and multiplied by `color`; drawn without blending when it
// came out opaque.
TexturePtr Renderer::MakeCopy(SDL_Surface* argb, const SDL_Rect& src, int width, int height, SDL_Color color) {
  TexturePtr texture(SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height));
  void* pixels = nullptr;
  int pitch = 0;
  if (!texture || SDL_LockTexture(texture.get(), nullptr, &pixels, &pitch) != 0) return nullptr;
  SurfacePtr target(SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch, SDL_PIXELFORMAT_ARGB8888));
  // A part of one colour (the middle and straight edges of a 9-sliced panel) is
  // filled, not scaled and tinted pixel by pixel.
  std::optional<Uint32> flat = target ? OneColor(argb, src) : std::nullopt;
  SDL_Color tinted = flat ? Modulated(Unpacked(*flat), color) : SDL_Color{};
  bool copied = flat ? SDL_FillRect(target.get(), nullptr, Packed(tinted)) == 0 : target && CopyScaled(argb, src, target.get());
  bool opaque = copied && (flat ? tinted.a == 255 : Modulate(target.get(), color));
  SDL_UnlockTexture(texture.get());
  if (!copied) return nullptr;
  SDL_SetTextureBlendMode(texture.get(), opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  return texture;
}

// An opaque rectangle of one colour, copied from a texture of that colour kept at the
// largest size drawn so far: SDL's software fill is several times slower than a copy.
void Renderer::DrawFlat(const SDL_Rect& dst, SDL_Color color) {
  Flat* flat = flats_.Find(Packed(color));
  if (!flat || flat->width < dst.w || flat->height < dst.h) {
    int width = std::max(dst.w, flat ? flat->width : 0), height = std::max(dst.h, flat ? flat->height : 0);
    SurfacePtr one = MakeArgbSurface(1, 1);
    if (!one || SDL_FillRect(one.get(), nullptr, Packed(color)) != 0) return FillRect(dst, color);
    TexturePtr texture = MakeCopy(one.get(), {0, 0, 1, 1}, width, height, kWhite);
    if (!texture) return FillRect(dst, color);
    flat = &flats_.Insert(Packed(color), {std::move(texture), width, height}, ArgbBytes(width, height));
  }
  SDL_Rect part{0, 0, dst.w, dst.h};
  SDL_RenderCopy(sdl_, flat->texture.get(), &part, &dst);
}

void Renderer::FillRect(const SDL_Rect& rect, SDL_Color color) {
  SDL_SetRenderDrawBlendMode(sdl_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
  SDL_RenderFillRect(sdl_, &rect);
}

void Renderer::DrawImage(const DrawItem& item) {
  LoadedPicture* picture = PictureOf(item);
  PixelRect rect = item.rect;
  if (picture && item.type == engine::ImageType::Sliced && item.border > 0) return DrawSliced(item, *picture);
  if (picture && item.preserveAspect) rect = FitAspect(rect, picture->width, picture->height);
  if (item.type == engine::ImageType::Filled && item.fillAmount < 1)
    return DrawFill(item, picture ? TextureOf(*picture) : nullptr, rect);
  // Edges on whole pixels: every renderer then covers the same pixels, and touching
  // rectangles leave no seam.
  SDL_Color color = ToSdl(item.color);
  SDL_Rect dst = Snap(rect);
  if (!picture) return FillRect(dst, color);
  CopyPicture(item.file, *picture, {0, 0, picture->width, picture->height}, dst, color);
}

void Renderer::DrawFill(const DrawItem& item, SDL_Texture* texture, const PixelRect& rect) {
  // A pie from the top, clockwise: a fan from the centre through the corners it passes.
  float hw = rect.w / 2, hh = rect.h / 2;
  float cx = rect.x + hw, cy = rect.y + hh;
  float sweep = item.fillAmount * 2 * std::numbers::pi_v<float>;
  float corner = std::atan2(hw, hh);
  std::vector<float> angles{0};
  for (float a : {corner, std::numbers::pi_v<float> - corner, std::numbers::pi_v<float> + corner,
                  2 * std::numbers::pi_v<float> - corner})
    if (a < sweep) angles.push_back(a);
  angles.push_back(sweep);

  SDL_Color color = ToSdl(item.color);
  std::vector<SDL_Vertex> vertices{{{cx, cy}, color, {0.5f, 0.5f}}};
  for (float a : angles) {
    SDL_FPoint p = EdgePoint(a, hw, hh);
    vertices.push_back({{cx + p.x, cy - p.y}, color, {(p.x + hw) / rect.w, (hh - p.y) / rect.h}});
  }
  std::vector<int> indices;
  for (int i = 1; i + 1 < static_cast<int>(vertices.size()); ++i) indices.insert(indices.end(), {0, i, i + 1});
  if (texture) Tint(texture, {255, 255, 255, 255});
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(sdl_, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                     static_cast<int>(indices.size()));
}

void Renderer::DrawSliced(const DrawItem& item, LoadedPicture& picture) {
  int tw = picture.width, th = picture.height;
  const PixelRect& r = item.rect;
  // A border of half the picture or more leaves the seam's middle pixels to stretch.
  float source = std::floor(std::min({item.border, (tw - 1) / 2.f, (th - 1) / 2.f}));
  if (source <= 0) return DrawImage(Unsliced(item));
  float shown = item.borderPixels * source / item.border;
  // Corners shrink together when the rectangle is smaller than two of them.
  shown = std::min({shown, r.w / 2, r.h / 2});
  const float sx[4] = {0, source, tw - source, static_cast<float>(tw)};
  const float sy[4] = {0, source, th - source, static_cast<float>(th)};
  const float dx[4] = {r.x, r.x + shown, r.x + r.w - shown, r.x + r.w};
  const float dy[4] = {r.y, r.y + shown, r.y + r.h - shown, r.y + r.h};
  SDL_Color color = ToSdl(item.color);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      SDL_Rect src{static_cast<int>(sx[col]), static_cast<int>(sy[row]), static_cast<int>(sx[col + 1] - sx[col]),
                   static_cast<int>(sy[row + 1] - sy[row])};
      SDL_Rect dst = Snap({dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]});
      if (src.w > 0 && src.h > 0) CopyPicture(item.file, picture, src, dst, color);
    }
  }
}

Renderer::Label* Renderer::FindOrRenderLabel(const std::string& text, const TextStyle& style) {
  LabelKey key{text, style};
  if (Label* found = labels_.Find(key)) return found;
  SurfacePtr surface = text_.Render(text, style);
  if (!surface) return nullptr;
  int width = surface->w, height = surface->h;
  // The software renderer draws labels only from tinted copies.
  // Weighed as the glyphs and one tinted copy, the usual case.
  if (software_) return &labels_.Insert(key, {nullptr, std::move(surface), {}, width, height}, 2 * ArgbBytes(width, height));
  TexturePtr texture(SDL_CreateTextureFromSurface(sdl_, surface.get()));
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
  return &labels_.Insert(key, {std::move(texture), nullptr, {}, width, height}, ArgbBytes(width, height));
}

void Renderer::DrawLabel(const DrawItem& item) {
  const PixelRect& r = item.rect;
  TextStyle style{item.pixelSize, item.bold, item.wrap ? std::max(1, static_cast<int>(std::lround(r.w))) : 0,
                  item.halign};
  Label* label = FindOrRenderLabel(item.text, style);
  if (!label) return;
  float x = item.halign == engine::HAlign::Left    ? r.x
            : item.halign == engine::HAlign::Right ? r.x + r.w - label->width
                                                   : r.x + (r.w - label->width) / 2;
  float y = item.valign == engine::VAlign::Top      ? r.y
            : item.valign == engine::VAlign::Bottom ? r.y + r.h - label->height
                                                    : r.y + (r.h - label->height) / 2;
  SDL_Rect dst{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), label->width, label->height};
  SDL_Color color = ToSdl(item.color);
  if (label->pixels) {
    if (SDL_Texture* tinted = TintedLabel(*label, color)) SDL_RenderCopy(sdl_, tinted, nullptr, &dst);
    return;
  }
  Tint(label->texture.get(), color);
  SDL_RenderCopy(sdl_, label->texture.get(), nullptr, &dst);
}

// Software renderer: the label's glyphs already in `color`.
SDL_Texture* Renderer::TintedLabel(Label& label, SDL_Color color) {
  if (auto it = label.tinted.find(Packed(color)); it != label.tinted.end()) return it->second.get();
  TexturePtr texture = MakeCopy(label.pixels.get(), {0, 0, label.width, label.height}, label.width, label.height, color);
  if (!texture) return nullptr;
  if (label.tinted.size() >= kMaxLabelColours) label.tinted.clear();
  return (label.tinted[Packed(color)] = std::move(texture)).get();
}

void Renderer::PushClip(const PixelRect& rect) {
  clips_.push_back(rect);
  ApplyClip();
}

void Renderer::PopClip() {
  if (clips_.size() > 1) clips_.pop_back();
  ApplyClip();
}

bool Renderer::ClipIsOpen() const {
  SDL_Rect clip = Snap(clips_.back());
  return clip.w > 0 && clip.h > 0;
}

// A clip covering the whole output is switched off: the software renderer copies
// scaled pictures faster without one.
void Renderer::ApplyClip() {
  SDL_Rect clip = Snap(clips_.back());
  bool whole = clip.x <= 0 && clip.y <= 0 && clip.x + clip.w >= output_.w && clip.y + clip.h >= output_.h;
  SDL_RenderSetClipRect(sdl_, whole ? nullptr : &clip);
}

}  // namespace platform_sdl
