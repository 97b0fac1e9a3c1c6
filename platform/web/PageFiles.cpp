// Resource files fetched when first needed (see PageFiles.h).
#include "platform/web/PageFiles.h"

#include <emscripten.h>

#include <cstdint>

#include "engine/Resources.h"
#include "platform/sdl/PictureFile.h"

namespace page {
namespace {

// 1 when the server holds `file` and it is not in the page's file system yet (its
// fetch is then started, once).
EM_JS(int, page_request_file, (const char* file), { return Module.motmotRequestFile(UTF8ToString(file)) ? 1 : 0; });
EM_JS(int, page_take_arrivals, (), {
  const n = Module.motmotArrivals;
  Module.motmotArrivals = 0;
  return n;
});
// 1 with the size of the picture the browser decoded for `file`, 0 when it has none.
EM_JS(int, page_decoded_size, (const char* file, int* width, int* height), {
  const name = UTF8ToString(file);
  Module.motmotPicturesAsked.add(name);
  const picture = Module.motmotDecoded.get(name);
  if (!picture) return 0;
  HEAP32[width >> 2] = picture.width;
  HEAP32[height >> 2] = picture.height;
  return 1;
});
// Copies the decoded picture's RGBA bytes to `pixels`; they stay, the most recently
// used, for a later decode of the same file (another size, or after the renderer let
// the picture go).
EM_JS(void, page_take_decoded, (const char* file, void* pixels), {
  const name = UTF8ToString(file);
  const picture = Module.motmotDecoded.get(name);
  HEAPU8.set(picture.data, pixels);
  Module.motmotDecoded.delete(name);
  Module.motmotDecoded.set(name, picture);
});

// The browser's decode of `file` as ARGB8888, or null when it has none.
platform_sdl::SurfacePtr TakeDecoded(const std::string& file) {
  int width = 0, height = 0;
  if (!page_decoded_size(file.c_str(), &width, &height)) return nullptr;
  if (static_cast<unsigned long>(width) * static_cast<unsigned long>(height) > platform_sdl::kMaxPicturePixels)
    return nullptr;
  // The browser's bytes are R, G, B, A; ARGB8888 pixels are B, G, R, A in memory
  // (rows of exactly 4 × width bytes): red and blue change places, in place.
  platform_sdl::SurfacePtr picture(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!picture) return nullptr;
  page_take_decoded(file.c_str(), picture->pixels);
  auto* pixel = static_cast<std::uint32_t*>(picture->pixels);
  for (std::uint32_t* end = pixel + std::size_t(width) * std::size_t(height); pixel != end; ++pixel)
    *pixel = (*pixel & 0xFF00FF00u) | ((*pixel & 0xFFu) << 16) | ((*pixel >> 16) & 0xFFu);
  return picture;
}

}  // namespace

void InstallArrivingFiles() {
  engine::Resources::SetArrivingFiles([](const std::filesystem::path& file) { return page_request_file(file.c_str()) != 0; });
  platform_sdl::SetDecodedElsewhere(TakeDecoded);
}

int TakeArrivals() { return page_take_arrivals(); }

}  // namespace page
