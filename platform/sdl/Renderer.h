// Draws a scene (through its draw list) with an SDL renderer: letterbox bars,
// pictures scaled, tinted, 9-sliced or radially filled, labels, and the clip
// rectangles of scroll views. Shared by the window and the offscreen screenshots,
// so both show the same picture. Pictures and rendered labels are cached per renderer.
#pragma once
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/Scene.h"
#include "platform/sdl/DrawList.h"
#include "platform/sdl/SdlHandles.h"
#include "platform/sdl/TextRenderer.h"

namespace platform_sdl {

inline constexpr SDL_Color kLetterboxColor{14, 14, 18, 255};
inline constexpr SDL_Color kCanvasColor{0, 0, 0, 255};

class Renderer {
 public:
  // `sdl` stays owned by the caller and must outlive this renderer.
  explicit Renderer(SDL_Renderer* sdl);

  // Clears to the letterbox, then draws every item clipped to the canvas.
  void Draw(const DrawList& list);
  void DrawScene(const engine::Scene& scene, const Viewport& viewport) { Draw(BuildDrawList(scene, viewport)); }

  struct LoadedPicture {
    TexturePtr texture;
    bool opaque = false;  // no transparent pixel: drawn without blending when not faded
  };
  // A picture file's texture (null when it does not load; logged once).
  const LoadedPicture* Picture(const std::string& file);

 private:
  struct LabelKey {
    std::string text;
    TextStyle style;
    bool operator<(const LabelKey& o) const;
  };
  struct Label {
    TexturePtr texture;
    int width = 0, height = 0;
    std::list<LabelKey>::iterator recent;
  };

  void DrawLetterbox(const Viewport& viewport);
  void DrawImage(const DrawItem& item);
  void DrawFill(const DrawItem& item, SDL_Texture* texture, const PixelRect& rect);
  void DrawSliced(const DrawItem& item, const LoadedPicture& picture);
  void FillRect(const SDL_Rect& rect, SDL_Color color);
  void DrawLabel(const DrawItem& item);
  const Label* FindOrRenderLabel(const std::string& text, const TextStyle& style);
  void PushClip(const PixelRect& rect);
  void PopClip();
  void ApplyClip();
  bool ClipIsOpen() const;

  SDL_Renderer* sdl_;
  TextRenderer text_;
  std::map<std::string, LoadedPicture> pictures_;
  std::set<std::string> missing_;
  std::map<LabelKey, Label> labels_;
  std::list<LabelKey> recentLabels_;  // most recent first
  std::vector<PixelRect> clips_;
  SDL_Rect output_{};
};

}  // namespace platform_sdl
