// Picture files decoded and written with libpng and libjpeg: every kind of PNG comes
// out as the same ARGB pixels SDL_image gives, a JPEG is told apart by its content,
// screenshots keep their pixels, and files that cannot be decoded (missing, not a
// picture, cut short, damaged, too big) are refused with the reason, also by the
// renderer, which logs the file once and draws without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "SdlTestScenes.h"
#include "engine/Log.h"
#include "platform/sdl/OffscreenDisplay.h"
#include "platform/sdl/PictureFile.h"

namespace sdl_test {
bool operator==(const Rgba& a, const Rgba& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
}  // namespace sdl_test

using sdl_test::Place;
using sdl_test::Rgba;

namespace {

std::string Scratch(const std::string& name) { return (sdl_test::ScratchDir() / name).string(); }

std::string ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::string& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A width × height picture of varied colours and alphas (noise, so it compresses poorly).
std::vector<Rgba> Pattern(int width, int height) {
  std::vector<Rgba> pixels;
  unsigned seed = 7;
  for (int i = 0; i < width * height; ++i) {
    seed = seed * 1103515245u + 12345u;
    pixels.push_back({int(seed >> 24), int((seed >> 16) & 255), int((seed >> 8) & 255), int((seed >> 4) & 255)});
  }
  return pixels;
}

// Writes `pixels` as a PNG in libpng's `format` (grey, RGB, with alpha, palette, 16 bits).
std::string WritePng(const std::string& name, png_uint_32 format, int width, int height,
                     const std::vector<Rgba>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = format;
  const bool linear = format & PNG_FORMAT_FLAG_LINEAR, colormap = format & PNG_FORMAT_FLAG_COLORMAP;
  const int channels = int(PNG_IMAGE_SAMPLE_CHANNELS(format));
  std::vector<png_uint_16> wide;
  std::vector<png_byte> narrow, map;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const Rgba& p = pixels[i];
    const int values[] = {p.r, p.g, p.b, p.a};
    if (colormap) {
      // One palette entry per pixel: the picture is small.
      narrow.push_back(png_byte(i));
      map.insert(map.end(), {png_byte(p.r), png_byte(p.g), png_byte(p.b), png_byte(p.a)});
    } else if (channels <= 2) {
      (linear ? void(wide.push_back(png_uint_16(p.r * 257))) : void(narrow.push_back(png_byte(p.r))));
      if (channels == 2) (linear ? void(wide.push_back(png_uint_16(p.a * 257))) : void(narrow.push_back(png_byte(p.a))));
    } else {
      for (int c = 0; c < channels; ++c)
        (linear ? void(wide.push_back(png_uint_16(values[c] * 257))) : void(narrow.push_back(png_byte(values[c]))));
    }
  }
  if (colormap) image.colormap_entries = png_uint_32(pixels.size());
  std::string file = Scratch(name + ".png");
  const void* buffer = linear ? static_cast<const void*>(wide.data()) : narrow.data();
  EXPECT_TRUE(png_image_write_to_file(&image, file.c_str(), 0, buffer, 0, colormap ? map.data() : nullptr))
      << image.message;
  return file;
}

// The surface's pixels in reading order, alpha included.
std::vector<Rgba> PixelsOf(SDL_Surface* surface) {
  std::vector<Rgba> pixels;
  for (int y = 0; y < surface->h; ++y)
    for (int x = 0; x < surface->w; ++x) pixels.push_back(sdl_test::PixelAt(surface, x, y));
  return pixels;
}

// What SDL_image, which the game decoded with before, makes of the file, as ARGB.
std::vector<Rgba> SdlImagePixels(const std::string& file) {
  platform_sdl::SurfacePtr loaded(IMG_Load(file.c_str()));
  if (!loaded) return {};
  platform_sdl::SurfacePtr argb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  return PixelsOf(argb.get());
}

TEST(PictureFileTest, EveryKindOfPngDecodesToTheArgbPixelsSdlImageGave) {
  constexpr int kWidth = 13, kHeight = 7;
  const std::vector<Rgba> pattern = Pattern(kWidth, kHeight);
  struct Kind {
    const char* name;
    png_uint_32 format;
  } kinds[] = {{"grey", PNG_FORMAT_GRAY},
               {"grey-alpha", PNG_FORMAT_GA},
               {"rgb", PNG_FORMAT_RGB},
               {"rgba", PNG_FORMAT_RGBA},
               {"palette", PNG_FORMAT_RGBA_COLORMAP},
               {"16-bit", PNG_FORMAT_LINEAR_RGB}};
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const std::string file = WritePng(kind.name, kind.format, kWidth, kHeight, pattern);
    platform_sdl::SurfacePtr decoded = platform_sdl::LoadPicture(file);
    ASSERT_NE(decoded, nullptr) << SDL_GetError();
    EXPECT_EQ(decoded->format->format, Uint32(SDL_PIXELFORMAT_ARGB8888));
    EXPECT_EQ(decoded->w, kWidth);
    EXPECT_EQ(decoded->h, kHeight);
    const std::vector<Rgba> expected = SdlImagePixels(file);
    ASSERT_EQ(expected.size(), pattern.size()) << "SDL_image reads the file";
    EXPECT_EQ(PixelsOf(decoded.get()), expected);
  }
  // The plain RGBA kind keeps every value as written.
  auto rgba = platform_sdl::LoadPicture(Scratch("rgba.png"));
  EXPECT_EQ(PixelsOf(rgba.get()), pattern);
}

// A picture is known by its first bytes: a JPEG under a .png name still decodes.
TEST(PictureFileTest, JpegIsToldApartByItsContent) {
  platform_sdl::SurfacePtr halves(SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_ARGB8888));
  SDL_Rect left{0, 0, 32, 32};
  SDL_FillRect(halves.get(), nullptr, SDL_MapRGB(halves->format, 0, 0, 255));
  SDL_FillRect(halves.get(), &left, SDL_MapRGB(halves->format, 255, 0, 0));
  const std::string file = Scratch("really-a-jpeg.png");
  ASSERT_EQ(IMG_SaveJPG(halves.get(), file.c_str(), 95), 0);
  platform_sdl::SurfacePtr decoded = platform_sdl::LoadPicture(file);
  ASSERT_NE(decoded, nullptr) << SDL_GetError();
  EXPECT_EQ(decoded->w, 64);
  EXPECT_TRUE(sdl_test::PixelAt(decoded.get(), 8, 16).Near({255, 0, 0}));
  EXPECT_TRUE(sdl_test::PixelAt(decoded.get(), 56, 16).Near({0, 0, 255}));
  EXPECT_EQ(sdl_test::PixelAt(decoded.get(), 56, 16).a, 255);
}

// Encoding keeps every pixel and alpha, from ARGB and from any other format.
TEST(PictureFileTest, PngWrittenFromASurfaceReadsBackTheSame) {
  const std::string rgba = WritePng("source", PNG_FORMAT_RGBA, 21, 9, Pattern(21, 9));
  platform_sdl::SurfacePtr argb = platform_sdl::LoadPicture(rgba);
  ASSERT_NE(argb, nullptr) << SDL_GetError();
  platform_sdl::SurfacePtr abgr(SDL_ConvertSurfaceFormat(argb.get(), SDL_PIXELFORMAT_ABGR8888, 0));
  for (SDL_Surface* source : {argb.get(), abgr.get()}) {
    std::string bytes;
    ASSERT_TRUE(platform_sdl::EncodePng(source, bytes)) << SDL_GetError();
    WriteBytes(Scratch("written.png"), bytes);
    platform_sdl::SurfacePtr back = platform_sdl::LoadPicture(Scratch("written.png"));
    ASSERT_NE(back, nullptr) << SDL_GetError();
    EXPECT_EQ(PixelsOf(back.get()), PixelsOf(argb.get()));
    EXPECT_EQ(SdlImagePixels(Scratch("written.png")), PixelsOf(argb.get())) << "SDL_image reads it alike";
  }
}

// The start of a PNG whose header claims width × height, up to its first data.
std::string PngClaiming(png_uint_32 width, png_uint_32 height) {
  std::string bytes("\x89PNG\r\n\x1a\n", 8);
  unsigned char chunk[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 0, 0, 0, 0, 0, 8, 6, 0, 0, 0, 0, 0, 0, 0};
  png_save_uint_32(chunk + 8, width);
  png_save_uint_32(chunk + 12, height);
  png_save_uint_32(chunk + 21, png_uint_32(crc32(0, chunk + 4, 17)));
  bytes.append(reinterpret_cast<char*>(chunk), sizeof chunk);
  return bytes + std::string("\0\0\0\x40IDAT", 8) + std::string(64, '\0');
}

// A JPEG whose frame header is changed to claim width × height.
std::string JpegClaiming(const std::string& jpeg, int width, int height) {
  std::string bytes = jpeg;
  const std::size_t frame = bytes.find("\xFF\xC0");
  if (frame == std::string::npos) return "";
  bytes[frame + 5] = char(height >> 8), bytes[frame + 6] = char(height & 255);
  bytes[frame + 7] = char(width >> 8), bytes[frame + 8] = char(width & 255);
  return bytes;
}

struct BadFile {
  const char* name;
  std::string bytes;
  const char* reason;  // part of the error
};

std::vector<BadFile> BadFiles() {
  const std::string png = ReadBytes(WritePng("whole", PNG_FORMAT_RGBA, 64, 64, Pattern(64, 64)));
  platform_sdl::SurfacePtr noise(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888));
  std::vector<Rgba> pattern = Pattern(64, 64);
  for (int i = 0; i < 64 * 64; ++i)
    static_cast<Uint32*>(noise->pixels)[i] = SDL_MapRGB(noise->format, pattern[i].r, pattern[i].g, pattern[i].b);
  IMG_SaveJPG(noise.get(), Scratch("whole.jpg").c_str(), 90);
  const std::string jpeg = ReadBytes(Scratch("whole.jpg"));
  std::string damagedPng = png;
  for (std::size_t i = 100; i < 400; ++i) damagedPng[i] = char(i);
  return {{"empty", "", "neither a PNG nor a JPEG"},
          {"text", "<html>not found</html>", "neither a PNG nor a JPEG"},
          {"png-cut-short", png.substr(0, png.size() / 2), "ends before the picture does"},
          {"png-damaged", damagedPng, "IDAT: "},
          {"png-too-big", PngClaiming(100000, 100000), "100000 x 100000 pixels"},
          {"png-of-no-pixels", PngClaiming(0, 16), "Invalid IHDR data"},
          {"jpeg-cut-short", jpeg.substr(0, jpeg.size() / 2), "Premature end of JPEG file"},
          {"jpeg-header-only", jpeg.substr(0, 4), "Premature end of JPEG file"},
          {"jpeg-too-big", JpegClaiming(jpeg, 65000, 65000), "65000 x 65000 pixels"}};
}

TEST(PictureFileTest, FilesThatCannotBeDecodedAreRefusedWithTheReason) {
  for (const BadFile& bad : BadFiles()) {
    SCOPED_TRACE(bad.name);
    const std::string file = Scratch(std::string(bad.name) + ".png");
    WriteBytes(file, bad.bytes);
    SDL_ClearError();
    EXPECT_EQ(platform_sdl::LoadPicture(file), nullptr);
    const std::string error = SDL_GetError();
    EXPECT_NE(error.find(file), std::string::npos) << error;
    EXPECT_NE(error.find(bad.reason), std::string::npos) << error;
  }
  EXPECT_EQ(platform_sdl::LoadPicture(Scratch("absent.png")), nullptr);
  EXPECT_NE(std::string(SDL_GetError()).find("cannot open " + Scratch("absent.png")), std::string::npos);
}

// Bad files in a scene: each logged once with its reason, the rest of the scene drawn.
TEST(PictureFileTest, RendererLogsAPictureItCannotDecodeOnceAndDrawsTheRest) {
  std::vector<std::string> logged;
  engine::LogSink previous = engine::SetLogSink([&](std::string_view line) { logged.emplace_back(line); });
  engine::Scene scene("bad pictures");
  sdl_test::AddImage(Place(scene.root(), "ground", {0, 0, 2560, 1440}), {0, 1, 0, 1});
  std::vector<std::string> files;
  for (const BadFile& bad : BadFiles()) {
    files.push_back(Scratch(std::string("drawn-") + bad.name + (bad.name[0] == 'j' ? ".jpg" : ".png")));
    WriteBytes(files.back(), bad.bytes);
    sdl_test::AddImage(Place(scene.root(), bad.name, {100, 100, 1000, 600}), {1, 1, 1, 1}, {bad.name, files.back()});
  }
  platform_sdl::OffscreenDisplay display;
  for (int frame = 0; frame < 2; ++frame) {
    SDL_Surface* drawn = display.Render(scene, 640, 360);
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(sdl_test::PixelAt(drawn, 320, 180).Near({0, 255, 0}, 0));
  }
  engine::SetLogSink(std::move(previous));
  EXPECT_EQ(logged.size(), files.size());
  for (const std::string& file : files) {
    const std::string line = "render: cannot load picture " + file + ": " + file;
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(), [&](const std::string& l) { return l.rfind(line, 0) == 0; }), 1)
        << file;
  }
}

}  // namespace
