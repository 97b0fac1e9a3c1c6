// Offscreen screenshots with the software renderer (see OffscreenDisplay.h).
#include "platform/sdl/OffscreenDisplay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/sdl/PictureFile.h"

namespace platform_sdl {
namespace {

// Writes `bytes` to a temporary file beside `file`, syncs it and renames it into
// place, so `file` is either the whole picture or left as it was. Only a regular
// file or none is replaced: a device, a pipe, a folder or a link is refused, so
// the rename never puts a picture where a device node was. "" or the reason.
std::string WriteWholeFile(const std::string& file, const std::string& bytes) {
  struct stat existing {};
  if (lstat(file.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
    return "cannot write " + file + ": it exists and is not a regular file";
  const std::string temporary = file + ".part-" + std::to_string(getpid());
  unlink(temporary.c_str());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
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

OffscreenDisplay::OffscreenDisplay() = default;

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
  renderer_ = std::make_unique<Renderer>(sdl_.get(), WorkerPool::DefaultThreads(), surface_.get());
  return true;
}

SDL_Surface* OffscreenDisplay::Render(const engine::Scene& scene, int width, int height, std::string* error) {
  if (!Prepare(width, height, error)) return nullptr;
  renderer_->DrawScene(scene, Viewport::Fit(width, height));
  // SDL queues draw commands; presenting flushes them into the surface's pixels.
  SDL_RenderPresent(sdl_.get());
  // Still owned by this object: a later call redraws it, or frees it when the size differs.
  return surface_.get();
}

std::string OffscreenDisplay::Screenshot(engine::Scene& scene, const std::string& file, int width, int height) {
  std::string error;
  SDL_Surface* picture = Render(scene, width, height, &error);
  if (!picture) return error;
  std::string png;
  // Encoding finishes in memory first, so a failure here leaves any existing file untouched.
  if (!EncodePng(picture, png)) return "cannot make the PNG of " + file + ": " + SDL_GetError();
  return WriteWholeFile(file, png);
}

}  // namespace platform_sdl
