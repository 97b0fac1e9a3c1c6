// Reduced picture decoding: half-size copies and libjpeg scaling (see ReducedPicture.h).
#include "platform/sdl/ReducedPicture.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/sdl/PictureFile.h"

namespace platform_sdl {
namespace {

int CeilDiv(unsigned value, int divisor) { return static_cast<int>((value + divisor - 1) / divisor); }

// The largest of 8, 4, 2 (else 1) that keeps the decoded picture at least width x height.
int ReductionFor(unsigned fullWidth, unsigned fullHeight, int width, int height) {
  for (int divisor : {8, 4, 2})
    if (CeilDiv(fullWidth, divisor) >= width && CeilDiv(fullHeight, divisor) >= height) return divisor;
  return 1;
}

// Decodes the JPEG `file` reduced as far as it still covers width x height; with
// `mustCover`, a picture too small for that is left alone (null, no error).
SurfacePtr Decode(const std::string& file, int width, int height, bool mustCover, int& reduction) {
  return LoadJpeg(
      file,
      [&](unsigned fullWidth, unsigned fullHeight) {
        if (mustCover && (fullWidth < unsigned(width) || fullHeight < unsigned(height))) return 0;
        return ReductionFor(fullWidth, fullHeight, width, height);
      },
      reduction);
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
  SurfacePtr small = LoadPicture(half);
  if (!small || small->w < width || small->h < height) return nullptr;
  reduction = 2;
  return small;
}

}  // namespace platform_sdl
