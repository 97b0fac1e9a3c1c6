// Draws a scene (through its draw list) with an SDL renderer: letterbox bars,
// pictures scaled, tinted, 9-sliced or radially filled, labels, and the clip
// rectangles of scroll views. Shared by the window and the offscreen screenshots,
// so both show the same picture. Pictures and rendered labels are cached per renderer.
//
// With the software renderer a scaled or tinted copy is a slow blend through
// temporary surfaces, so pictures are kept scaled to each size they are drawn at
// (with the bilinear filter SDL uses) and tinted in each colour they are drawn in,
// labels tinted too, and all are drawn as plain copies or plain alpha blends;
// whatever lies under the last opaque picture covering the whole canvas is not
// drawn at all. (SDL's own colour modulation blends several times slower.) Those
// with transparency are blended onto the renderer's surface here (Blend.h), as
// SDL's own blend of a large picture takes a good part of a frame.
//
// Decoded pictures, prepared copies and labels are each kept up to a number of
// bytes, the least recently drawn dropped first, so memory stays flat however
// many pictures the game shows.
//
// A frame first works out which pictures, copies and labels its draw list needs
// that are not kept yet; a few worker threads decode those pictures, make the
// copies' pixels and (one of them) render the labels and their tinted pixels,
// while this thread makes textures of what they hand back; then the frame is
// drawn. Drawing asks the caches in the same order as without the workers, so what
// is kept and what is drawn are the same.
#pragma once
#include <cstdint>
#include <future>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <SDL.h>

#include "engine/Scene.h"
#include "platform/sdl/DrawList.h"
#include "platform/sdl/RecentCache.h"
#include "platform/sdl/SdlHandles.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/sdl/WorkerPool.h"

namespace platform_sdl {

inline constexpr SDL_Color kLetterboxColor{14, 14, 18, 255};
inline constexpr SDL_Color kCanvasColor{0, 0, 0, 255};


class Renderer {
 public:
  // `sdl` stays owned by the caller and must outlive this renderer. With no
  // worker threads every picture is decoded and copied as it is drawn. A software
  // renderer made for a surface (not a window) names it as `target`, so that
  // pictures with transparency are blended onto it here rather than by SDL.
  explicit Renderer(SDL_Renderer* sdl, int workers = WorkerPool::DefaultThreads(), SDL_Surface* target = nullptr);

  // Clears to the letterbox, then draws every item clipped to the canvas.
  void Draw(const DrawList& list);
  void DrawScene(const engine::Scene& scene, const Viewport& viewport) { Draw(BuildDrawList(scene, viewport)); }

  struct LoadedPicture {
    TexturePtr texture;   // software renderer: made on first use (see TextureOf)
    SurfacePtr pixels;    // software renderer: 32-bit ARGB, the source of the prepared copies
    SurfacePtr storage;   // software renderer: the decoded picture when `pixels` views it
    bool opaque = false;  // no transparent pixel: drawn without blending when not faded
    int width = 0, height = 0;  // as decoded
    bool reduced = false;       // decoded smaller than stored (see Picture)
    // Software renderer: the one colour of each part drawn so far, when it has one.
    std::map<std::tuple<int, int, int, int>, std::optional<Uint32>> flatParts;
    std::uint64_t id = 0;       // this decode, told apart from others of the same file
  };
  // A loaded picture file (null when it does not load; logged once). A picture
  // drawn over at most `covers` output pixels is decoded reduced where it can be
  // (see ReducedPicture.h), no smaller than that, and decoded again should it later
  // be drawn larger or be asked for whole (no size).
  LoadedPicture* Picture(const std::string& file, SDL_Point covers = {0, 0});

  // Decodes a picture on a thread of its own, to cover `covers` pixels (as Picture),
  // for a scene still to come: the first frame drawn once it is done keeps it as if
  // it had been drawn (a frame that draws it waits for it). Nothing when it is kept
  // already or on its way.
  void DecodeAhead(const std::string& file, SDL_Point covers);
  // Whether a picture decoded ahead has not been taken by a frame yet.
  bool DecodingAhead() const { return !ahead_.empty(); }

 private:
  struct LabelKey {
    std::string text;
    TextStyle style;
    bool operator<(const LabelKey& o) const;
  };
  struct Label {
    TexturePtr texture;  // white glyphs (not made for the software renderer)
    SurfacePtr pixels;   // software renderer: the glyphs, source of the tinted copies
    std::map<Uint32, TexturePtr> tinted;  // software renderer: by colour, the last few
    int width = 0, height = 0;
  };
  // A part of a picture file at a size in output pixels, in a colour.
  struct CopyKey {
    std::string file;
    int x, y, w, h, width, height;
    Uint32 color;
    bool operator<(const CopyKey& o) const {
      return std::tie(file, x, y, w, h, width, height, color) <
             std::tie(o.file, o.x, o.y, o.w, o.h, o.width, o.height, o.color);
    }
  };

  // A picture decoded on any thread, with why it did not load when it did not.
  struct Decoded {
    LoadedPicture picture;
    std::string error;
  };
  // A prepared copy made ahead from the decode `source`.
  struct ReadyCopy {
    TexturePtr texture;
    std::uint64_t source = 0;
  };
  // Copied pixels on their way to a texture (made on this thread).
  struct CopiedPixels {
    SurfacePtr pixels;  // null when they could not be made
    bool opaque = false;
    TexturePtr texture;
  };
  // A file as Picture is asked for it: the pixels it must cover, {0, 0} for whole.
  using Request = std::pair<std::string, std::pair<int, int>>;
  // A copy a worker makes of part of a decode.
  struct CopyWork {
    CopyKey key;
    const LoadedPicture* from;
    SDL_Rect src;
    SDL_Color color;
    CopiedPixels made;
  };
  // A label a worker renders, with its tinted copies in the colours it is drawn in.
  struct LabelWork {
    LabelKey key;
    std::vector<Uint32> colours;
    SurfacePtr glyphs;
    std::vector<CopiedPixels> tinted;  // by `colours`, once the glyphs are rendered
  };
  // What the workers make for one picture file: its decodes and copies.
  struct FileWork {
    std::string file;
    std::vector<const DrawItem*> items;  // its draws, in the order drawing asks for them
    LoadedPicture* kept = nullptr;  // as the picture cache holds it now
    std::list<std::pair<Request, Decoded>> decoded;  // a list: later draws look at earlier decodes
    std::vector<CopyWork> copies;
  };

  struct Ahead {
    std::string file;
    SDL_Point covers;
    std::future<Decoded> decoded;
  };

  void StartRound(const DrawList& list);
  std::optional<SDL_Color> PlainOverCanvas(const DrawItem& item, SDL_Color under, const Viewport& viewport);
  void TakeDecodedAhead(const DrawList& list);
  void PrepareFrame(const DrawList& list);
  std::size_t FirstDrawnItem(const DrawList& list) const;
  std::vector<FileWork> PicturesToPrepare(const DrawList& list, std::size_t first);
  bool NeedsWork(const FileWork& work);
  void Prepare(FileWork& work);
  void MakeCopyPixels(CopyWork& copy);
  void CopyToTexture(SDL_Surface* from, const SDL_Rect& src, SDL_Color color, CopiedPixels& copy);
  std::vector<LabelWork> LabelsToRender(const DrawList& list, std::size_t first) const;
  void RenderLabels(std::vector<LabelWork>& labels);
  static Decoded DecodePicture(const std::string& file, SDL_Point covers, bool software);
  bool MakeDrawable(Decoded& decoded);
  static Request RequestOf(const std::string& file, SDL_Point covers);
  static CopyKey CopyKeyOf(const std::string& file, const SDL_Rect& src, const SDL_Rect& dst, SDL_Color color);
  LoadedPicture* PictureOf(const DrawItem& item);
  std::optional<std::size_t> LastCoveringItem(const DrawList& list);
  void DrawLetterbox(const Viewport& viewport);
  void DrawImage(const DrawItem& item);
  void DrawFill(const DrawItem& item, SDL_Texture* texture, const PixelRect& rect);
  SDL_Texture* TextureOf(LoadedPicture& picture);
  void CopyPicture(const std::string& file, LoadedPicture& picture, const SDL_Rect& src, const SDL_Rect& dst,
                   SDL_Color color);
  std::optional<SDL_Color> OpaqueFill(LoadedPicture& picture, const SDL_Rect& src, SDL_Color color);
  SDL_Texture* PreparedCopy(const std::string& file, const LoadedPicture& picture, const SDL_Rect& src,
                            const SDL_Rect& dst, SDL_Color color);
  TexturePtr MakeCopy(SDL_Surface* argb, const SDL_Rect& src, int width, int height, SDL_Color color);
  TexturePtr TextureOfCopy(const CopiedPixels& copy);
  void DrawCopy(SDL_Texture* copy, const SDL_Rect& dst);
  bool BlendOntoTarget(const void* pixels, int pitch, const SDL_Rect& src, const SDL_Rect& dst);
  SDL_Surface* Target() const;
  SDL_Texture* TintedLabel(const LabelKey& key, Label& label, SDL_Color color);
  void FillRect(const SDL_Rect& rect, SDL_Color color);
  bool BlendColourOntoTarget(const SDL_Rect& rect, SDL_Color color);
  void DrawFlat(const SDL_Rect& dst, SDL_Color color);
  void DrawLabel(const DrawItem& item);
  Label* FindOrRenderLabel(const LabelKey& key);
  void PushClip(const PixelRect& rect);
  void PopClip();
  void ApplyClip();
  bool ClipIsOpen() const;

  SDL_Renderer* sdl_;
  SDL_Surface* target_;
  bool software_ = false;
  TextRenderer text_;
  RecentCache<std::string, LoadedPicture> pictures_;
  std::set<std::string> missing_;
  RecentCache<LabelKey, Label> labels_;
  RecentCache<CopyKey, TexturePtr> copies_;
  struct Flat {
    TexturePtr texture;
    int width = 0, height = 0;
  };
  RecentCache<Uint32, Flat> flats_;  // software renderer: one small opaque texture per colour
  // Made ahead for the frame being drawn, taken as drawing asks for them.
  std::map<Request, Decoded> decoded_;
  std::map<CopyKey, ReadyCopy> ready_;
  std::map<LabelKey, SurfacePtr> readyLabels_;
  std::map<std::pair<LabelKey, Uint32>, TexturePtr> readyTints_;
  WorkerPool workers_;
  std::vector<Ahead> ahead_;
  std::vector<PixelRect> clips_;
  SDL_Rect output_{};
};

}  // namespace platform_sdl
