// Reduced picture decoding: half-size copies and libjpeg scaling (see ReducedPicture.h).
#include "platform/sdl/ReducedPicture.h"

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <filesystem>

#include <SDL_image.h>
#include <jpeglib.h>

namespace platform_sdl {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

int CeilDiv(unsigned value, int divisor) { return static_cast<int>((value + divisor - 1) / divisor); }

// The largest of 8, 4, 2 (else 1) that keeps the decoded picture at least width x height.
int ReductionFor(unsigned fullWidth, unsigned fullHeight, int width, int height) {
  for (int divisor : {8, 4, 2})
    if (CeilDiv(fullWidth, divisor) >= width && CeilDiv(fullHeight, divisor) >= height) return divisor;
  return 1;
}

// Decodes `file` reduced as far as it still covers width x height; with `mustCover`,
// a picture too small for that is left alone (null, no error).
SurfacePtr Decode(const std::string& file, int width, int height, bool mustCover, int& reduction) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) {
    SDL_SetError("cannot open %s", file.c_str());
    return nullptr;
  }
  jpeg_decompress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  SDL_Surface* volatile surface = nullptr;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    std::fclose(in);
    SDL_FreeSurface(surface);
    SDL_SetError("%s: %s", file.c_str(), error.message);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, in);
  jpeg_read_header(&info, TRUE);
  if (mustCover && (info.image_width < unsigned(width) || info.image_height < unsigned(height))) {
    jpeg_destroy_decompress(&info);
    std::fclose(in);
    return nullptr;
  }
  reduction = ReductionFor(info.image_width, info.image_height, width, height);
  info.scale_num = 1;
  info.scale_denom = static_cast<unsigned>(reduction);
  // Blue, green, red, then an opaque filler byte: ARGB words in memory order.
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                                           32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) {
    std::snprintf(error.message, sizeof error.message, "%s", SDL_GetError());
    std::longjmp(error.jump, 1);
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = static_cast<JSAMPROW>(surface->pixels) + std::size_t(info.output_scanline) * surface->pitch;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(in);
  return SurfacePtr(surface);
}

// "<name>.half.<ext>" beside "<name>.<ext>".
std::string HalfSizeCopy(const std::string& file) {
  std::filesystem::path path(file);
  return (path.parent_path() / (path.stem().string() + ".half" + path.extension().string())).string();
}

}  // namespace

bool IsJpegFile(const std::string& file) {
  std::string extension = std::filesystem::path(file).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
  return extension == ".jpg" || extension == ".jpeg";
}

SurfacePtr LoadPictureCovering(const std::string& file, int width, int height, int& reduction) {
  reduction = 1;
  const std::string half = HalfSizeCopy(file);
  std::error_code error;
  const bool halfExists = std::filesystem::exists(half, error);
  if (IsJpegFile(file)) {
    if (halfExists) {
      if (SurfacePtr small = Decode(half, width, height, true, reduction)) {
        reduction *= 2;
        return small;
      }
    }
    return Decode(file, width, height, false, reduction);
  }
  if (!halfExists) return nullptr;
  SurfacePtr small(IMG_Load(half.c_str()));
  if (!small || small->w < width || small->h < height) return nullptr;
  reduction = 2;
  return small;
}

}  // namespace platform_sdl
