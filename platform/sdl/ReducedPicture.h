// Pictures decoded at a reduced size. Backgrounds and interface pictures are stored
// for the largest window and drawn smaller in most: a half-size copy made by the
// asset build ("<name>.half.<ext>" beside "<name>.<ext>") is decoded instead when it
// is big enough, and a JPEG is scaled by 1/2, 1/4 or 1/8 while libjpeg decodes it,
// for a fraction of the time and memory of a full decode.
#pragma once
#include <string>

#include "platform/sdl/SdlHandles.h"

namespace platform_sdl {

// Whether the file name says JPEG (.jpg or .jpeg, any case).
bool IsJpegFile(const std::string& file);

// The picture at `file` (or its half-size copy) decoded no larger than it must be
// to cover width x height pixels: for a JPEG at the smallest of its full size, 1/2,
// 1/4 and 1/8 that still covers, as 32-bit ARGB. `reduction` is set to the divisor
// from the stored size. Null when the half-size copy of another kind of picture is
// missing or too small (the caller decodes the file whole), and for a JPEG that
// cannot be decoded so (with SDL's error set).
SurfacePtr LoadPictureCovering(const std::string& file, int width, int height, int& reduction);

}  // namespace platform_sdl
