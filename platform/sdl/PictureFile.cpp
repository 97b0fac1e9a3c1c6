// PNG and JPEG files decoded and PNG files encoded with libpng and libjpeg
// (see PictureFile.h).
//
// Index: failures and limits · JPEG decoding · PNG decoding · PNG encoding ·
//        loading by content
#include "platform/sdl/PictureFile.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
// (jerror.h after jpeglib.h: it names libjpeg's message codes.)
#include <jerror.h>
#include <png.h>

namespace platform_sdl {
namespace {

// ---- Failures and limits -------------------------------------------------------

constexpr std::size_t kReadBuffer = 1 << 16;

// Both libraries report a fatal error through a callback that must not return: it
// keeps the message and jumps back to the decoding function.
struct Failure {
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX > 256 ? JMSG_LENGTH_MAX : 256];
};

std::FILE* OpenForReading(const std::string& file) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) {
    SDL_SetError("cannot open %s: %s", file.c_str(), std::strerror(errno));
    return nullptr;
  }
  std::setvbuf(in, nullptr, _IOFBF, kReadBuffer);
  return in;
}

bool TooManyPixels(unsigned long width, unsigned long height) {
  return width == 0 || height == 0 || width > kMaxPicturePixels / height;
}

void DescribeSize(char* message, std::size_t size, unsigned long width, unsigned long height) {
  std::snprintf(message, size, "the picture is %lu x %lu pixels, outside the 1 to %lu pixels a picture may have",
                width, height, kMaxPicturePixels);
}

SDL_Surface* MakeBgraSurface(unsigned width, unsigned height) {
  // B, G, R, A bytes in memory: what both decoders write and ARGB8888 on this machine.
  return SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(width), static_cast<int>(height), 32,
                                        SDL_PIXELFORMAT_BGRA32);
}

// ---- JPEG decoding -------------------------------------------------------------

struct JpegFailure {
  jpeg_error_mgr manager;
  Failure failure;
};

[[noreturn]] void OnJpegError(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegFailure*>(info->err);
  (*info->err->format_message)(info, error->failure.message);
  std::longjmp(error->failure.jump, 1);
}

// libjpeg only warns when the data ends early and shows the rest grey; a picture cut
// short is refused instead. Other warnings (stray bytes) leave a usable picture.
void OnJpegMessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) OnJpegError(info);
  if (level < 0) ++info->err->num_warnings;
}

SurfacePtr DecodeJpeg(std::FILE* in, const std::string& file,
                      const std::function<int(unsigned, unsigned)>& chooseReduction, int& reduction) {
  jpeg_decompress_struct info{};
  JpegFailure error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  error.manager.emit_message = OnJpegMessage;
  SDL_Surface* volatile surface = nullptr;
  if (setjmp(error.failure.jump)) {
    jpeg_destroy_decompress(&info);
    SDL_FreeSurface(surface);
    SDL_SetError("%s: %s", file.c_str(), error.failure.message);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, in);
  jpeg_read_header(&info, TRUE);
  const int divisor = chooseReduction(info.image_width, info.image_height);
  if (divisor == 0) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  reduction = divisor;
  info.scale_num = 1;
  info.scale_denom = static_cast<unsigned>(divisor);
  // Blue, green, red, then an opaque filler byte.
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_calc_output_dimensions(&info);
  if (TooManyPixels(info.output_width, info.output_height)) {
    DescribeSize(error.failure.message, sizeof error.failure.message, info.output_width, info.output_height);
    std::longjmp(error.failure.jump, 1);
  }
  jpeg_start_decompress(&info);
  surface = MakeBgraSurface(info.output_width, info.output_height);
  if (!surface) {
    std::snprintf(error.failure.message, sizeof error.failure.message, "%s", SDL_GetError());
    std::longjmp(error.failure.jump, 1);
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = static_cast<JSAMPROW>(surface->pixels) + std::size_t(info.output_scanline) * surface->pitch;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return SurfacePtr(surface);
}

// ---- PNG decoding --------------------------------------------------------------

constexpr std::size_t kPngSignatureBytes = 8;

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  std::longjmp(failure->jump, 1);
}

// Warnings (an odd colour profile, an unknown chunk) leave a usable picture.
void OnPngWarning(png_structp, png_const_charp) {}

void ReadFromFile(png_structp png, png_bytep data, png_size_t length) {
  auto* in = static_cast<std::FILE*>(png_get_io_ptr(png));
  if (std::fread(data, 1, length, in) != length) png_error(png, "the file ends before the picture does");
}

// Decodes the PNG whose signature has just been read from `in`, with the transforms
// that turn every kind (palette, grey, 16 bits, with or without alpha) into 8-bit BGRA.
SurfacePtr DecodePng(std::FILE* in, const std::string& file) {
  Failure failure{};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    SDL_SetError("%s: out of memory for the PNG reader", file.c_str());
    return nullptr;
  }
  SDL_Surface* volatile surface = nullptr;
  if (setjmp(failure.jump)) {
    png_destroy_read_struct(&png, &info, nullptr);
    SDL_FreeSurface(surface);
    SDL_SetError("%s: %s", file.c_str(), failure.message);
    return nullptr;
  }
  png_set_read_fn(png, in, ReadFromFile);
  png_set_sig_bytes(png, kPngSignatureBytes);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (TooManyPixels(width, height)) {
    DescribeSize(failure.message, sizeof failure.message, width, height);
    std::longjmp(failure.jump, 1);
  }
  png_set_expand(png);  // palette to RGB, grey to 8 bits, transparent colour to alpha
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // opaque alpha where the file has none
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::size_t(width) * 4) png_error(png, "unexpected PNG row layout");
  surface = MakeBgraSurface(width, height);
  if (!surface) png_error(png, SDL_GetError());
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y)
      png_read_row(png, static_cast<png_bytep>(surface->pixels) + std::size_t(y) * surface->pitch, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return SurfacePtr(surface);
}

// ---- PNG encoding --------------------------------------------------------------

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

bool EncodeBgra(SDL_Surface* picture, std::string& bytes) {
  Failure failure{};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    SDL_SetError("out of memory for the PNG writer");
    return false;
  }
  if (setjmp(failure.jump)) {
    png_destroy_write_struct(&png, &info);
    SDL_SetError("%s", failure.message);
    return false;
  }
  png_set_write_fn(png, &bytes, AppendToString, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture->w), static_cast<png_uint_32>(picture->h), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);
  for (int y = 0; y < picture->h; ++y)
    png_write_row(png, static_cast<png_const_bytep>(picture->pixels) + std::size_t(y) * picture->pitch);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

// ---- Loading by content --------------------------------------------------------

SurfacePtr LoadJpeg(const std::string& file, const std::function<int(unsigned, unsigned)>& chooseReduction,
                    int& reduction) {
  std::FILE* in = OpenForReading(file);
  if (!in) return nullptr;
  SurfacePtr surface = DecodeJpeg(in, file, chooseReduction, reduction);
  std::fclose(in);
  return surface;
}

namespace {
std::function<SurfacePtr(const std::string&)>& DecodedElsewhere() {
  static std::function<SurfacePtr(const std::string&)> take;
  return take;
}
}  // namespace

void SetDecodedElsewhere(std::function<SurfacePtr(const std::string& file)> take) { DecodedElsewhere() = std::move(take); }

SurfacePtr LoadPicture(const std::string& file) {
  if (DecodedElsewhere())
    if (SurfacePtr decoded = DecodedElsewhere()(file)) return decoded;
  std::FILE* in = OpenForReading(file);
  if (!in) return nullptr;
  unsigned char start[kPngSignatureBytes];
  const std::size_t got = std::fread(start, 1, sizeof start, in);
  SurfacePtr surface;
  if (got == sizeof start && png_sig_cmp(start, 0, sizeof start) == 0) {
    surface = DecodePng(in, file);
  } else if (got >= 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF) {
    std::rewind(in);
    int reduction = 1;
    surface = DecodeJpeg(in, file, [](unsigned, unsigned) { return 1; }, reduction);
  } else {
    SDL_SetError("%s is neither a PNG nor a JPEG picture", file.c_str());
  }
  std::fclose(in);
  return surface;
}

bool EncodePng(SDL_Surface* picture, std::string& bytes) {
  if (picture->format->format == SDL_PIXELFORMAT_BGRA32 && !SDL_MUSTLOCK(picture)) return EncodeBgra(picture, bytes);
  SurfacePtr bgra(SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_BGRA32, 0));
  return bgra && EncodeBgra(bgra.get(), bytes);
}

}  // namespace platform_sdl
