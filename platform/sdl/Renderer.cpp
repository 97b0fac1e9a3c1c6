// Scene drawing with an SDL renderer (see Renderer.h).
//
// Index: 1. cache sizes and pixel helpers  2. pieces of an item and canvas covers
//        3. the frame: drawing and what it plans  4. preparation on the workers
//        5. letterbox, pictures and their decoding  6. drawing images and fills
//        7. labels  8. clips
#include "platform/sdl/Renderer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <tuple>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Threads.h"
#include "platform/sdl/Blend.h"
#include "platform/sdl/PictureFile.h"
#include "platform/sdl/ReducedPicture.h"

namespace platform_sdl {
namespace {

// ---- 1. Cache sizes and pixel helpers ---------------------------------------

// Bytes each cache keeps, in proportion to the output, counted in quarters of a
// screen (at 1280 x 720 a screen is 3.7 MB): a screen of decoded pictures and one
// of prepared copies, half a screen of labels. A frame keeps all it draws however
// large (see RecentCache), so these bound only what is kept for the screens after
// it: the usual screen's pictures, copies and labels come to well under them (one-colour
// parts take no copy).
constexpr std::size_t kPictureQuarters = 4, kCopyQuarters = 4, kLabelQuarters = 2;
// One-colour rectangles at most this many pixels a side are copied from a texture of
// the colour (SDL's software fill costs some ten microseconds a call); larger ones
// are filled, which is as fast as a copy there and keeps no texture.
constexpr int kFlatSide = 128;
constexpr std::size_t kFlatBytes = 16 * kFlatSide * kFlatSide * 4;
constexpr std::size_t kMaxLabelColours = 4;  // tinted copies a label keeps
constexpr int kSharedCopyPixels = 128 * 128;  // a copy this large is a task of its own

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

// `src` of a 32-bit ARGB surface into all of `target` (same format), scaled with
// SDL's bilinear filter and multiplied by `color`: whether every pixel came out
// opaque, nothing when it could not be copied.
std::optional<bool> CopyInto(SDL_Surface* argb, const SDL_Rect& src, SDL_Surface* target, SDL_Color color) {
  // A part of one colour (the middle and straight edges of a 9-sliced panel) is
  // filled, not scaled and tinted pixel by pixel.
  if (std::optional<Uint32> flat = OneColor(argb, src)) {
    SDL_Color tinted = Modulated(Unpacked(*flat), color);
    if (SDL_FillRect(target, nullptr, Packed(tinted)) != 0) return std::nullopt;
    return tinted.a == 255;
  }
  if (!CopyScaled(argb, src, target)) return std::nullopt;
  return Modulate(target, color);
}

bool IsOpaque(SDL_Surface* surface) {
  if (!surface->format->Amask) return true;
  if (surface->format->BytesPerPixel == 4) return AllOpaque(surface);
  SurfacePtr argb(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0));
  return argb && AllOpaque(argb.get());
}

bool IsPartialFill(const DrawItem& item) { return item.type == engine::ImageType::Filled && item.fillAmount < 1; }

// ---- 2. Pieces of an item and canvas covers ---------------------------------

// A part of a picture copied into a rectangle of the output.
struct Piece {
  SDL_Rect src, dst;
};
struct Pieces {
  std::array<Piece, 9> piece;
  int count = 0;
  const Piece* begin() const { return piece.data(); }
  const Piece* end() const { return piece.data() + count; }
};

// What an image item copies of its picture (tw x th pixels): the nine parts of a
// 9-sliced one (eight when its middle is not filled), else the whole picture into its rectangle, fitted when it keeps its
// aspect. Edges on whole pixels: every renderer then covers the same pixels, and
// touching rectangles leave no seam.
Pieces PiecesOf(const DrawItem& item, int tw, int th) {
  Pieces pieces;
  // A border of half the picture or more leaves the seam's middle pixels to stretch.
  float source = std::floor(std::min({item.border, (tw - 1) / 2.f, (th - 1) / 2.f}));
  if (item.type == engine::ImageType::Sliced && item.border > 0 && source > 0) {
    const PixelRect& r = item.rect;
    float shown = item.borderPixels * source / item.border;
    // Corners shrink together when the rectangle is smaller than two of them.
    shown = std::min({shown, r.w / 2, r.h / 2});
    const float sx[4] = {0, source, tw - source, static_cast<float>(tw)};
    const float sy[4] = {0, source, th - source, static_cast<float>(th)};
    const float dx[4] = {r.x, r.x + shown, r.x + r.w - shown, r.x + r.w};
    const float dy[4] = {r.y, r.y + shown, r.y + r.h - shown, r.y + r.h};
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        if (row == 1 && col == 1 && !item.fillCenter) continue;
        SDL_Rect src{static_cast<int>(sx[col]), static_cast<int>(sy[row]), static_cast<int>(sx[col + 1] - sx[col]),
                     static_cast<int>(sy[row + 1] - sy[row])};
        SDL_Rect dst = Snap({dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]});
        if (src.w > 0 && src.h > 0) pieces.piece[pieces.count++] = {src, dst};
      }
    }
    return pieces;
  }
  PixelRect rect = item.preserveAspect ? FitAspect(item.rect, tw, th) : item.rect;
  pieces.piece[pieces.count++] = {{0, 0, tw, th}, Snap(rect)};
  return pieces;
}

// The pixels Picture is asked to cover for an item: none (whole) for a 9-sliced
// picture, as its border is counted in its own pixels.
SDL_Point CoversOf(const DrawItem& item) {
  if (item.type == engine::ImageType::Sliced) return {0, 0};
  return {static_cast<int>(std::ceil(item.rect.w)), static_cast<int>(std::ceil(item.rect.h))};
}

bool IsSized(SDL_Point covers) { return covers.x > 0 && covers.y > 0; }

// Whether a kept decode serves a request to cover `covers` (see Renderer::Picture).
bool Serves(const Renderer::LoadedPicture& kept, SDL_Point covers) {
  return !kept.reduced || (IsSized(covers) && kept.width >= covers.x && kept.height >= covers.y);
}

// Whether `r` reaches over all of `canvas`.
bool Reaches(const SDL_Rect& r, const SDL_Rect& canvas) {
  return r.x <= canvas.x && r.y <= canvas.y && r.x + r.w >= canvas.x + canvas.w && r.y + r.h >= canvas.y + canvas.h;
}

// Whether an unfaded item (other than a partial fill) is drawn over all of the canvas.
bool CoversArea(const DrawItem& item, const SDL_Rect& canvas) {
  return Reaches(Snap(item.rect), canvas) && ToSdl(item.color).a == 255 && !IsPartialFill(item);
}

// Calls `visit(index, item)` for each top-level image (outside every clip) drawn
// over all of the canvas: the ones that may hide what comes before them.
template <class Visit>
void ForEachCanvasCover(const DrawList& list, const SDL_Rect& canvas, Visit&& visit) {
  int depth = 0;
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    const DrawItem& item = list.items[i];
    if (item.kind == DrawKind::PushClip) ++depth;
    if (item.kind == DrawKind::PopClip) --depth;
    if (item.kind == DrawKind::Image && depth == 0 && CoversArea(item, canvas)) visit(i, item);
  }
}

// Calls `visit(item)` for each item from `first` on that lies inside an open clip,
// as Draw meets them.
template <class Visit>
void ForEachUnclipped(const DrawList& list, std::size_t first, Visit&& visit) {
  std::vector<PixelRect> clips{list.viewport.CanvasArea()};
  for (std::size_t i = first; i < list.items.size(); ++i) {
    const DrawItem& item = list.items[i];
    if (item.kind == DrawKind::PushClip) clips.push_back(item.rect);
    if (item.kind == DrawKind::PopClip && clips.size() > 1) clips.pop_back();
    SDL_Rect clip = Snap(clips.back());
    if (clip.w > 0 && clip.h > 0) visit(item);
  }
}

// Whether the item hides the whole canvas, drawing `picture` (null: a plain colour).
bool HidesCanvas(const DrawItem& item, const SDL_Rect& canvas, const Renderer::LoadedPicture* picture) {
  if (!CoversArea(item, canvas)) return false;
  if (!picture) return true;
  if (!picture->opaque) return false;
  if (!item.preserveAspect) return true;
  return Reaches(Snap(FitAspect(item.rect, picture->width, picture->height)), canvas);
}

// Whether drawing a piece in `color` takes a prepared copy (software renderer).
bool NeedsCopy(const Piece& piece, SDL_Color color) {
  const SDL_Rect &src = piece.src, &dst = piece.dst;
  return dst.w > 0 && dst.h > 0 && !(src.w == dst.w && src.h == dst.h && SameColor(color, kWhite));
}

// The one colour of a part of a decoded picture, if it has one (kept with the picture).
std::optional<Uint32> FlatColour(Renderer::LoadedPicture& picture, const SDL_Rect& src) {
  auto [part, added] = picture.flatParts.try_emplace({src.x, src.y, src.w, src.h});
  if (added) part->second = OneColor(picture.pixels.get(), src);
  return part->second;
}

// Whether a part of one colour `flat`, drawn in `color`, is filled opaque rather than copied.
std::optional<SDL_Color> OpaqueFillOf(std::optional<Uint32> flat, SDL_Color color) {
  if (!flat) return std::nullopt;
  SDL_Color tinted = Modulated(Unpacked(*flat), color);
  if (tinted.a != 255) return std::nullopt;
  return tinted;
}

// The pieces of an item that the software renderer draws from prepared copies:
// neither plain, nor filled in one opaque colour, nor part of a radial fill.
Pieces CopiedPieces(const DrawItem& item, Renderer::LoadedPicture& picture) {
  Pieces copied;
  if (!picture.pixels || IsPartialFill(item)) return copied;
  SDL_Color color = ToSdl(item.color);
  for (const Piece& piece : PiecesOf(item, picture.width, picture.height))
    if (NeedsCopy(piece, color) && !OpaqueFillOf(FlatColour(picture, piece.src), color))
      copied.piece[copied.count++] = piece;
  return copied;
}

TextStyle LabelStyleOf(const DrawItem& item) {
  return {item.pixelSize, item.bold, item.wrap ? std::max(1, static_cast<int>(std::lround(item.rect.w))) : 0,
          item.halign, item.rightToLeft};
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

// ---- 3. The frame: drawing and what it plans --------------------------------

bool Renderer::LabelKey::operator<(const LabelKey& o) const {
  return std::tie(text, style.pixelSize, style.bold, style.wrapWidth, style.halign, style.rightToLeft) <
         std::tie(o.text, o.style.pixelSize, o.style.bold, o.style.wrapWidth, o.style.halign, o.style.rightToLeft);
}

Renderer::Renderer(SDL_Renderer* sdl, int workers, SDL_Surface* target)
    : sdl_(sdl), target_(target), pictures_(kPictureQuarters * ArgbBytes(1280, 720) / 4),
      labels_(kLabelQuarters * ArgbBytes(1280, 720) / 4), copies_(kCopyQuarters * ArgbBytes(1280, 720) / 4),
      flats_(kFlatBytes), workers_(workers) {
  SDL_RendererInfo info{};
  software_ = SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

void Renderer::Draw(const DrawList& list) {
  std::size_t screen = ArgbBytes(list.viewport.width, list.viewport.height);
  pictures_.SetLimit(kPictureQuarters * screen / 4);
  copies_.SetLimit(kCopyQuarters * screen / 4);
  labels_.SetLimit(kLabelQuarters * screen / 4);
  StartRound(list);
  TakeDecodedAhead(list);
  PrepareFrame(list);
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
  // The canvas is cleared to one colour, or a plain colour over it comes first.
  std::optional<SDL_Color> plainCanvas = kCanvasColor;
  for (std::size_t i = covering.value_or(0); i < list.items.size(); ++i) {
    const DrawItem& item = list.items[i];
    switch (item.kind) {
      case DrawKind::PushClip: PushClip(item.rect); break;
      case DrawKind::PopClip: PopClip(); break;
      case DrawKind::Image:
        if (!ClipIsOpen()) break;
        if (plainCanvas && (plainCanvas = PlainOverCanvas(item, *plainCanvas, list.viewport))) break;
        DrawImage(item);
        break;
      case DrawKind::Label:
        if (!ClipIsOpen()) break;
        plainCanvas.reset();
        DrawLabel(item);
        break;
    }
  }
  SDL_RenderSetClipRect(sdl_, nullptr);
  // What was made ahead and not drawn (under a picture that turned out to cover).
  decoded_.clear();
  ready_.clear();
  readyLabels_.clear();
  readyTints_.clear();
}

// A plain colour over all of a canvas that shows one colour `under`: the two
// blended here, once, and filled opaque (a dimmed backdrop under a dialog), as
// blending every pixel costs the software renderer some thirty times as much. The
// canvas's colour after it, or nothing (having drawn nothing) when the item is no
// such colour.
std::optional<SDL_Color> Renderer::PlainOverCanvas(const DrawItem& item, SDL_Color under, const Viewport& viewport) {
  SDL_Rect canvas = Snap(viewport.CanvasArea());
  if (!item.file.empty() || IsPartialFill(item) || clips_.size() > 1 || !Reaches(Snap(item.rect), canvas))
    return std::nullopt;
  SDL_Color over = ToSdl(item.color);
  auto blend = [a = over.a](Uint8 top, Uint8 bottom) {
    return static_cast<Uint8>((top * a + bottom * (255 - a) + 127) / 255);
  };
  SDL_Color shown{blend(over.r, under.r), blend(over.g, under.g), blend(over.b, under.b), 255};
  FillRect(canvas, shown);
  return shown;
}

// A new round of the caches, in which the pictures this frame draws are in use
// from the start: no decode or copy the frame makes can drop them, however large.
void Renderer::StartRound(const DrawList& list) {
  pictures_.StartRound();
  copies_.StartRound();
  labels_.StartRound();
  for (const DrawItem& item : list.items)
    if (item.kind == DrawKind::Image && !item.file.empty()) pictures_.Find(item.file);
}

void Renderer::DecodeAhead(const std::string& file, SDL_Point covers) {
  if (file.empty() || missing_.count(file) || !engine::kThreadsAvailable) return;
  for (const Ahead& ahead : ahead_)
    if (ahead.file == file) return;
  if (const LoadedPicture* kept = pictures_.Peek(file); kept && Serves(*kept, covers)) return;
  bool software = software_;
  ahead_.push_back({file, covers, std::async(std::launch::async, [file, covers, software] {
                      return DecodePicture(file, covers, software);
                    })});
}

// Pictures decoded ahead, kept once done, or at once when this frame draws them.
void Renderer::TakeDecodedAhead(const DrawList& list) {
  std::erase_if(ahead_, [&](Ahead& ahead) {
    bool drawn = std::any_of(list.items.begin(), list.items.end(),
                             [&](const DrawItem& item) { return item.kind == DrawKind::Image && item.file == ahead.file; });
    if (!drawn && ahead.decoded.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    Decoded decoded = ahead.decoded.get();
    const LoadedPicture* kept = pictures_.Peek(ahead.file);
    if (kept && Serves(*kept, ahead.covers)) return true;
    // One that does not load is left to drawing, which says why.
    if (!MakeDrawable(decoded)) return true;
    std::size_t bytes = ArgbBytes(decoded.picture.width, decoded.picture.height);
    pictures_.Insert(ahead.file, std::move(decoded.picture), bytes);
    return true;
  });
}

// The pictures, copies and labels the frame needs that are not kept, made on the
// workers, their textures here. A few new labels alone are rendered as they are
// drawn: handing them over would cost more than it saves.
void Renderer::PrepareFrame(const DrawList& list) {
  constexpr std::size_t kLabelsWorthAWorker = 8;
  if (!workers_.Threads()) return;
  std::size_t first = FirstDrawnItem(list);
  std::vector<FileWork> work = PicturesToPrepare(list, first);
  std::vector<LabelWork> labels = LabelsToRender(list, first);
  if (work.empty() && labels.size() < kLabelsWorthAWorker) return;
  // The labels first: the longest run of work, and all on one thread.
  if (!labels.empty()) workers_.Add([this, &labels] { RenderLabels(labels); });
  for (FileWork& file : work) workers_.Add([this, &file] { Prepare(file); });
  workers_.Finish();
  for (FileWork& file : work) {
    for (auto& [request, decoded] : file.decoded) decoded_.insert_or_assign(request, std::move(decoded));
    for (CopyWork& copy : file.copies)
      if (copy.made.texture) ready_.insert_or_assign(copy.key, ReadyCopy{std::move(copy.made.texture), copy.from->id});
  }
  for (LabelWork& label : labels) {
    for (std::size_t i = 0; i < label.tinted.size(); ++i)
      if (label.tinted[i].texture) readyTints_.insert_or_assign({label.key, label.colours[i]}, std::move(label.tinted[i].texture));
    if (label.glyphs) readyLabels_.insert_or_assign(label.key, std::move(label.glyphs));
  }
}

// The item drawing surely starts from: the last top-level one that hides the
// canvas as far as can be told before decoding (a plain colour, or a kept opaque
// picture). Drawing may start later, under a picture decoded in this frame.
std::size_t Renderer::FirstDrawnItem(const DrawList& list) const {
  SDL_Rect canvas = Snap(list.viewport.CanvasArea());
  std::size_t first = 0;
  ForEachCanvasCover(list, canvas, [&](std::size_t i, const DrawItem& item) {
    bool plain = item.file.empty() || missing_.count(item.file);
    const LoadedPicture* kept = plain ? nullptr : pictures_.Peek(item.file);
    bool known = plain || (kept && Serves(*kept, CoversOf(item)));
    if (known && HidesCanvas(item, canvas, kept)) first = i;
  });
  return first;
}

// ---- 4. Preparation on the workers ------------------------------------------

// Per picture file, the draws that will ask for it (the candidates for hiding the
// canvas first, as LastCoveringItem asks, then every image drawn from `first`),
// kept only when one of them needs a decode or a copy that is not kept.
std::vector<Renderer::FileWork> Renderer::PicturesToPrepare(const DrawList& list, std::size_t first) {
  SDL_Rect canvas = Snap(list.viewport.CanvasArea());
  std::vector<FileWork> files;
  std::map<std::string, std::size_t> index;
  auto use = [&](const DrawItem& item) {
    if (item.file.empty() || missing_.count(item.file)) return;
    auto [it, added] = index.try_emplace(item.file, files.size());
    if (added) files.push_back({item.file, {}, pictures_.Peek(item.file), {}, {}});
    files[it->second].items.push_back(&item);
  };
  ForEachCanvasCover(list, canvas, [&](std::size_t, const DrawItem& item) { use(item); });
  ForEachUnclipped(list, first, [&](const DrawItem& item) {
    if (item.kind == DrawKind::Image) use(item);
  });
  std::erase_if(files, [this](const FileWork& file) { return !NeedsWork(file); });
  return files;
}

// Whether drawing a file's items would decode it or make a copy.
bool Renderer::NeedsWork(const FileWork& work) {
  if (!work.kept) return true;
  for (const DrawItem* item : work.items) {
    if (!Serves(*work.kept, CoversOf(*item))) return true;
    if (!software_) continue;
    for (const Piece& piece : CopiedPieces(*item, *work.kept))
      if (!copies_.Peek(CopyKeyOf(work.file, piece.src, piece.dst, ToSdl(item->color)))) return true;
  }
  return false;
}


// Worker: goes through the file's draws as drawing will, decoding where the
// decode then at hand would not serve and making each copy not kept. Reads the
// caches, which the drawing thread leaves alone until the workers finish, and
// notes one-colour parts on the file's kept picture, which no other worker reads.
void Renderer::Prepare(FileWork& work) {
  LoadedPicture* current = work.kept;
  std::set<CopyKey> made;
  for (const DrawItem* item : work.items) {
    SDL_Point covers = CoversOf(*item);
    if (!current || !Serves(*current, covers)) {
      Decoded& decoded =
          work.decoded.emplace_back(RequestOf(work.file, covers), DecodePicture(work.file, covers, software_)).second;
      current = &decoded.picture;
      if (!decoded.picture.pixels && !decoded.picture.storage) break;  // drawing gives up on the file too
    }
    if (!software_) continue;
    SDL_Color color = ToSdl(item->color);
    for (const Piece& piece : CopiedPieces(*item, *current)) {
      CopyKey key = CopyKeyOf(work.file, piece.src, piece.dst, color);
      if (!copies_.Peek(key) && made.insert(key).second) work.copies.push_back({std::move(key), current, piece.src, color, {}});
    }
  }
  // Large copies on other workers as well, each its own task.
  for (CopyWork& copy : work.copies) {
    if (copy.key.width * copy.key.height >= kSharedCopyPixels) workers_.Add([this, &copy] { MakeCopyPixels(copy); });
    else MakeCopyPixels(copy);
  }
}

// Worker: the pixels of one prepared copy.
void Renderer::MakeCopyPixels(CopyWork& copy) {
  copy.made.pixels.reset(SDL_CreateRGBSurfaceWithFormat(0, copy.key.width, copy.key.height, 32, SDL_PIXELFORMAT_ARGB8888));
  CopyToTexture(copy.from->pixels.get(), copy.src, copy.color, copy.made);
}

// Worker: `src` of `from` scaled to all of `copy.pixels` and tinted, then handed
// to the drawing thread to be made a texture.
void Renderer::CopyToTexture(SDL_Surface* from, const SDL_Rect& src, SDL_Color color, CopiedPixels& copy) {
  std::optional<bool> opaque = copy.pixels ? CopyInto(from, src, copy.pixels.get(), color) : std::nullopt;
  if (!opaque) {
    copy.pixels.reset();
    return;
  }
  copy.opaque = *opaque;
  workers_.AddForCaller([this, &copy] {
    copy.texture = TextureOfCopy(copy);
    copy.pixels.reset();
  });
}

// The labels drawn from `first` that are not kept, each once with the colours it
// is drawn in (software renderer), in drawing order.
std::vector<Renderer::LabelWork> Renderer::LabelsToRender(const DrawList& list, std::size_t first) const {
  std::vector<LabelWork> labels;
  std::map<LabelKey, std::size_t> index;
  ForEachUnclipped(list, first, [&](const DrawItem& item) {
    if (item.kind != DrawKind::Label) return;
    LabelKey key{item.text, LabelStyleOf(item)};
    if (labels_.Peek(key)) return;
    auto [it, added] = index.try_emplace(key, labels.size());
    if (added) labels.push_back({std::move(key), {}, nullptr, {}});
    std::vector<Uint32>& colours = labels[it->second].colours;
    Uint32 colour = Packed(ToSdl(item.color));
    if (software_ && std::find(colours.begin(), colours.end(), colour) == colours.end()) colours.push_back(colour);
  });
  return labels;
}

// Worker (one for all labels, as the text renderer serves one thread at a time);
// the tinted copies are tasks for the others.
void Renderer::RenderLabels(std::vector<LabelWork>& labels) {
  for (LabelWork& label : labels) {
    label.glyphs = text_.Render(label.key.text, label.key.style);
    if (!label.glyphs) continue;
    label.tinted.resize(label.colours.size());
    for (std::size_t i = 0; i < label.colours.size(); ++i) {
      workers_.Add([this, &label, i] {
        SDL_Surface* glyphs = label.glyphs.get();
        label.tinted[i].pixels.reset(SDL_CreateRGBSurfaceWithFormat(0, glyphs->w, glyphs->h, 32, SDL_PIXELFORMAT_ARGB8888));
        CopyToTexture(glyphs, {0, 0, glyphs->w, glyphs->h}, Unpacked(label.colours[i]), label.tinted[i]);
      });
    }
  }
}

// The last top-level item that hides the whole canvas: nothing drawn before it would show.
std::optional<std::size_t> Renderer::LastCoveringItem(const DrawList& list) {
  SDL_Rect canvas = Snap(list.viewport.CanvasArea());
  std::optional<std::size_t> last;
  ForEachCanvasCover(list, canvas, [&](std::size_t i, const DrawItem& item) {
    if (HidesCanvas(item, canvas, PictureOf(item))) last = i;
  });
  return last;
}

// ---- 5. Letterbox, pictures and their decoding ------------------------------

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
  LoadedPicture* found = pictures_.Find(file);
  if (found && Serves(*found, covers)) return found;
  if (missing_.count(file)) return nullptr;
  Decoded decoded;
  if (auto ahead = decoded_.find(RequestOf(file, covers)); ahead != decoded_.end()) {
    decoded = std::move(ahead->second);
    decoded_.erase(ahead);
  } else {
    decoded = DecodePicture(file, covers, software_);
  }
  if (!MakeDrawable(decoded)) {
    if (engine::Resources::WillArrive(file)) return nullptr;  // drawn once it has come
    missing_.insert(file);
    engine::Log("render: cannot load picture " + file + ": " + decoded.error);
    return nullptr;
  }
  std::size_t bytes = ArgbBytes(decoded.picture.width, decoded.picture.height);
  return &pictures_.Insert(file, std::move(decoded.picture), bytes);
}

// Whether a decode can be drawn; renderers other than the software one draw from a
// texture of the decoded surface, made here.
bool Renderer::MakeDrawable(Decoded& decoded) {
  LoadedPicture& loaded = decoded.picture;
  if (!software_ && loaded.storage) {
    loaded.texture.reset(SDL_CreateTextureFromSurface(sdl_, loaded.storage.get()));
    if (!loaded.texture) decoded.error = SDL_GetError();
    loaded.storage.reset();
  }
  if (loaded.texture) SDL_SetTextureScaleMode(loaded.texture.get(), SDL_ScaleModeLinear);
  return loaded.pixels || loaded.texture;
}

// Decodes a picture file (on any thread): reduced as far as it still covers
// `covers` (see ReducedPicture.h), else whole; for the software renderer as 32-bit
// ARGB pixels, for others as the decoded surface in `storage`.
Renderer::Decoded Renderer::DecodePicture(const std::string& file, SDL_Point covers, bool software) {
  static std::atomic<std::uint64_t> decodes{0};
  Decoded decoded;
  LoadedPicture& loaded = decoded.picture;
  int reduction = 1;
  SurfacePtr surface = IsSized(covers) ? LoadPictureCovering(file, covers.x, covers.y, reduction) : nullptr;
  loaded.reduced = surface && reduction > 1;
  if (!surface) surface = LoadPicture(file);
  if (!surface) {
    decoded.error = SDL_GetError();
    return decoded;
  }
  // A JPEG has no transparency.
  loaded.opaque = IsJpegFile(file) || IsOpaque(surface.get());
  loaded.width = surface->w;
  loaded.height = surface->h;
  loaded.id = ++decodes;
  if (!software) {
    loaded.storage = std::move(surface);
    return decoded;
  }
  loaded.pixels = ArgbPixels(std::move(surface), loaded.storage);
  if (!loaded.pixels) decoded.error = SDL_GetError();
  return decoded;
}

Renderer::Request Renderer::RequestOf(const std::string& file, SDL_Point covers) {
  return {file, IsSized(covers) ? std::pair{covers.x, covers.y} : std::pair{0, 0}};
}

Renderer::CopyKey Renderer::CopyKeyOf(const std::string& file, const SDL_Rect& src, const SDL_Rect& dst,
                                      SDL_Color color) {
  return {file, src.x, src.y, src.w, src.h, dst.w, dst.h, Packed(color)};
}

// The picture an item draws, decoded no larger than the item's rectangle needs.
Renderer::LoadedPicture* Renderer::PictureOf(const DrawItem& item) {
  if (item.file.empty()) return nullptr;
  return Picture(item.file, CoversOf(item));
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

// ---- 6. Drawing images and fills --------------------------------------------

// The part `src` of a picture into `dst`; with the software renderer from a copy
// already at the drawn size and in the drawn colour, so the blit neither scales nor
// tints.
void Renderer::CopyPicture(const std::string& file, LoadedPicture& picture, const SDL_Rect& src,
                           const SDL_Rect& dst, SDL_Color color) {
  if (dst.w <= 0 || dst.h <= 0) return;
  if (software_ && NeedsCopy({src, dst}, color)) {
    if (std::optional<SDL_Color> fill = OpaqueFill(picture, src, color)) return DrawFlat(dst, *fill);
  }
  if (SDL_Texture* copy = software_ && NeedsCopy({src, dst}, color) ? PreparedCopy(file, picture, src, dst, color) : nullptr) {
    DrawCopy(copy, dst);
    return;
  }
  // Drawn as it is: blended here from its pixels when it has transparency.
  if (software_ && !picture.opaque && picture.pixels && !NeedsCopy({src, dst}, color) &&
      BlendOntoTarget(picture.pixels->pixels, picture.pixels->pitch, src, dst))
    return;
  SDL_Texture* texture = TextureOf(picture);
  if (!texture) return;
  Tint(texture, color, picture.opaque);
  SDL_RenderCopy(sdl_, texture, &src, &dst);
}

// The colour a part of one colour comes out in when that is opaque (the middle and
// straight edges of a 9-sliced panel): such a part is filled, not kept as a copy.
std::optional<SDL_Color> Renderer::OpaqueFill(LoadedPicture& picture, const SDL_Rect& src, SDL_Color color) {
  if (!picture.pixels) return std::nullopt;
  return OpaqueFillOf(FlatColour(picture, src), color);
}

SDL_Texture* Renderer::PreparedCopy(const std::string& file, const LoadedPicture& picture, const SDL_Rect& src,
                                    const SDL_Rect& dst, SDL_Color color) {
  CopyKey key = CopyKeyOf(file, src, dst, color);
  if (TexturePtr* found = copies_.Find(key)) return found->get();
  TexturePtr texture;
  if (auto ahead = ready_.find(key); ahead != ready_.end() && ahead->second.source == picture.id) {
    texture = std::move(ahead->second.texture);
    ready_.erase(ahead);
  } else if (picture.pixels) {
    texture = MakeCopy(picture.pixels.get(), src, dst.w, dst.h, color);
  }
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
  std::optional<bool> opaque = target ? CopyInto(argb, src, target.get(), color) : std::nullopt;
  SDL_UnlockTexture(texture.get());
  if (!opaque) return nullptr;
  SDL_SetTextureBlendMode(texture.get(), *opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  return texture;
}

// A prepared copy or tinted label (software renderer) drawn whole at `dst`; one
// with transparency blended here from its pixels.
void Renderer::DrawCopy(SDL_Texture* copy, const SDL_Rect& dst) {
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_GetTextureBlendMode(copy, &mode) == 0 && mode == SDL_BLENDMODE_BLEND &&
      SDL_LockTexture(copy, nullptr, &pixels, &pitch) == 0) {
    bool blended = BlendOntoTarget(pixels, pitch, {0, 0, dst.w, dst.h}, dst);
    SDL_UnlockTexture(copy);
    if (blended) return;
  }
  SDL_RenderCopy(sdl_, copy, nullptr, &dst);
}

// Software renderer: `src` of 32-bit ARGB pixels blended over the surface drawn
// into at `dst` (the same size), inside the current clip, once what SDL has queued
// is drawn. False, drawing nothing, when that surface is not known or not of a
// format blended here.
bool Renderer::BlendOntoTarget(const void* pixels, int pitch, const SDL_Rect& src, const SDL_Rect& dst) {
  SDL_Surface* target = Target();
  if (!target || SDL_MUSTLOCK(target) || target->format->BytesPerPixel != 4 || target->format->Rmask != 0xFF0000 ||
      target->format->Gmask != 0xFF00 || target->format->Bmask != 0xFF)
    return false;
  SDL_Rect clip = Snap(clips_.back()), bounds{0, 0, target->w, target->h}, inside, shown;
  if (!SDL_IntersectRect(&clip, &bounds, &inside) || !SDL_IntersectRect(&dst, &inside, &shown)) return true;
  SDL_RenderFlush(sdl_);
  const auto* from = static_cast<const Uint8*>(pixels) + std::ptrdiff_t(src.y + shown.y - dst.y) * pitch +
                     (src.x + shown.x - dst.x) * 4;
  auto* to = static_cast<Uint8*>(target->pixels) + std::ptrdiff_t(shown.y) * target->pitch + shown.x * 4;
  BlendOver(reinterpret_cast<const std::uint32_t*>(from), pitch, reinterpret_cast<std::uint32_t*>(to), target->pitch,
            shown.w, shown.h);
  return true;
}

// Software renderer: a see-through colour over `rect` (a screen fading in), blended
// here as a row of it over every row, several times faster than SDL's blended fill.
bool Renderer::BlendColourOntoTarget(const SDL_Rect& rect, SDL_Color color) {
  if (rect.w <= 0 || rect.h <= 0 || clips_.empty()) return rect.w <= 0 || rect.h <= 0;
  const std::vector<std::uint32_t> row(rect.w, Packed(color));
  return BlendOntoTarget(row.data(), 0, {0, 0, rect.w, rect.h}, rect);
}

// The surface the software renderer draws into: the one it was made for, or its window's.
SDL_Surface* Renderer::Target() const {
  if (target_) return target_;
  SDL_Window* window = SDL_RenderGetWindow(sdl_);
  return window ? SDL_GetWindowSurface(window) : nullptr;
}

// A texture of a copy whose pixels a worker made.
TexturePtr Renderer::TextureOfCopy(const CopiedPixels& copy) {
  SDL_Surface* pixels = copy.pixels.get();
  TexturePtr texture(SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pixels->w, pixels->h));
  if (!texture || SDL_UpdateTexture(texture.get(), nullptr, pixels->pixels, pixels->pitch) != 0) return nullptr;
  SDL_SetTextureBlendMode(texture.get(), copy.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  return texture;
}

// An opaque rectangle of one colour: a small one copied from a texture of that colour
// kept at the largest small size drawn so far, a large one filled (see kFlatSide).
void Renderer::DrawFlat(const SDL_Rect& dst, SDL_Color color) {
  if (dst.w > kFlatSide || dst.h > kFlatSide) return FillRect(dst, color);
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
  if (software_ && color.a != 255 && BlendColourOntoTarget(rect, color)) return;
  SDL_SetRenderDrawBlendMode(sdl_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
  SDL_RenderFillRect(sdl_, &rect);
}

void Renderer::DrawImage(const DrawItem& item) {
  LoadedPicture* picture = PictureOf(item);
  if (IsPartialFill(item)) {
    PixelRect rect = picture && item.preserveAspect ? FitAspect(item.rect, picture->width, picture->height) : item.rect;
    return DrawFill(item, picture ? TextureOf(*picture) : nullptr, rect);
  }
  SDL_Color color = ToSdl(item.color);
  if (!picture) return FillRect(Snap(item.rect), color);
  for (const Piece& piece : PiecesOf(item, picture->width, picture->height))
    CopyPicture(item.file, *picture, piece.src, piece.dst, color);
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

// ---- 7. Labels --------------------------------------------------------------

Renderer::Label* Renderer::FindOrRenderLabel(const LabelKey& key) {
  if (Label* found = labels_.Find(key)) return found;
  SurfacePtr surface;
  if (auto ahead = readyLabels_.find(key); ahead != readyLabels_.end()) {
    surface = std::move(ahead->second);
    readyLabels_.erase(ahead);
  } else {
    surface = text_.Render(key.text, key.style);
  }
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
  LabelKey key{item.text, LabelStyleOf(item)};
  Label* label = FindOrRenderLabel(key);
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
    if (SDL_Texture* tinted = TintedLabel(key, *label, color)) DrawCopy(tinted, dst);
    return;
  }
  Tint(label->texture.get(), color);
  SDL_RenderCopy(sdl_, label->texture.get(), nullptr, &dst);
}

// Software renderer: the label's glyphs already in `color`.
SDL_Texture* Renderer::TintedLabel(const LabelKey& key, Label& label, SDL_Color color) {
  if (auto it = label.tinted.find(Packed(color)); it != label.tinted.end()) return it->second.get();
  TexturePtr texture;
  if (auto ahead = readyTints_.find({key, Packed(color)}); ahead != readyTints_.end()) {
    texture = std::move(ahead->second);
    readyTints_.erase(ahead);
  } else {
    texture = MakeCopy(label.pixels.get(), {0, 0, label.width, label.height}, label.width, label.height, color);
  }
  if (!texture) return nullptr;
  if (label.tinted.size() >= kMaxLabelColours) label.tinted.clear();
  return (label.tinted[Packed(color)] = std::move(texture)).get();
}

// ---- 8. Clips ---------------------------------------------------------------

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
