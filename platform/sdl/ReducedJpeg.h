// JPEG pictures decoded at a reduced size. The large backgrounds are stored for the
// largest window and drawn smaller in most: a half-size copy made by the asset
// build ("<name>.half.jpg" beside "<name>.jpg") is decoded when it is big enough,
// and libjpeg scales by 1/2, 1/4 or 1/8 while it decodes, for a fraction of the
// time and memory of a full decode.
#pragma once
#include <string>

#include "platform/sdl/SdlHandles.h"

namespace platform_sdl {

// Whether the file name says JPEG (.jpg or .jpeg, any case).
bool IsJpegFile(const std::string& file);

// The JPEG at `file` (or its half-size copy) decoded at the smallest of its full
// size, 1/2, 1/4 and 1/8 that still covers width x height pixels, as 32-bit ARGB;
// `reduction` is set to the divisor from the stored size. Null (with SDL's error
// set) when the file cannot be decoded so.
SurfacePtr LoadJpegCovering(const std::string& file, int width, int height, int& reduction);

}  // namespace platform_sdl
