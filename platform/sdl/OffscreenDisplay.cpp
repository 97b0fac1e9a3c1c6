// Offscreen screenshots with the software renderer (see OffscreenDisplay.h).
#include "platform/sdl/OffscreenDisplay.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace platform_sdl {
namespace {

// An SDL stream that appends everything written to it to a string.
SDL_RWops* StringWriter(std::string* out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = out;
  rw->size = [](SDL_RWops* ctx) -> Sint64 { return static_cast<Sint64>(static_cast<std::string*>(ctx->hidden.unknown.data1)->size()); };
  rw->seek = [](SDL_RWops* ctx, Sint64 offset, int whence) -> Sint64 {
    const auto size = static_cast<Sint64>(static_cast<std::string*>(ctx->hidden.unknown.data1)->size());
    return offset == 0 && whence != RW_SEEK_SET ? size : SDL_SetError("a PNG in memory is written in order");
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* ctx, const void* data, size_t size, size_t count) -> size_t {
    static_cast<std::string*>(ctx->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
    return count;
  };
  rw->close = [](SDL_RWops* ctx) -> int {
    SDL_FreeRW(ctx);
    return 0;
  };
  return rw;
}

// Writes `bytes` to a temporary file beside `file`, syncs it and renames it into
// place, so `file` is either the whole picture or left as it was. "" or the reason.
std::string WriteWholeFile(const std::string& file, const std::string& bytes) {
  const std::string temporary = file + ".part-" + std::to_string(getpid());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot write " + file + ": " + std::strerror(errno);
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const int writeError = written == bytes.size() ? 0 : (errno ? errno : ENOSPC);
  const bool synced = writeError == 0 && fsync(fd) == 0;
  const int syncError = errno;
  const bool closed = close(fd) == 0;
  if (writeError || !synced || !closed || std::rename(temporary.c_str(), file.c_str()) != 0) {
    const int error = writeError ? writeError : !synced ? syncError : errno;
    unlink(temporary.c_str());
    return "cannot write " + file + ": " + std::strerror(error);
  }
  return "";
}

}  // namespace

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
  std::string png;
  SDL_RWops* out = StringWriter(&png);
  if (!out || IMG_SavePNG_RW(picture, out, 1) != 0) return "cannot make the PNG of " + file + ": " + IMG_GetError();
  return WriteWholeFile(file, png);
}

}  // namespace platform_sdl
