// Picture files read and written with libpng and libjpeg directly: a PNG or JPEG
// decoded into a 32-bit ARGB surface (the format the renderer draws from), a JPEG
// optionally scaled down while it is decoded, and a surface encoded as a PNG file.
#pragma once
#include <functional>
#include <string>

#include "platform/sdl/SdlHandles.h"

namespace platform_sdl {

// The most pixels a decoded picture may have (4096 × 4096, 64 MB of ARGB): the
// largest stored picture is 2560 × 1440, and a file claiming more is refused before
// any memory is taken for it.
constexpr unsigned long kMaxPicturePixels = 4096UL * 4096UL;

// The PNG or JPEG at `file` (told apart by its first bytes, not its name) decoded
// whole as ARGB8888. Null, with SDL's error naming the file and the reason, when it
// cannot be opened, is neither kind, is cut short or damaged, or has more than
// kMaxPicturePixels.
SurfacePtr LoadPicture(const std::string& file);

// Pictures decoded before the game asks for them (the page has the browser decode
// each picture as it arrives, off its one thread): `take(file)` gives the ARGB8888
// picture decoded for `file` and forgets it, or null. LoadPicture asks it first.
void SetDecodedElsewhere(std::function<SurfacePtr(const std::string& file)> take);

// The JPEG at `file` decoded as ARGB8888 at 1/`reduction` of its stored size, where
// `chooseReduction` is given that size and returns 1, 2, 4 or 8, or 0 to leave the
// picture undecoded (null, no error). Null with SDL's error set as LoadPicture.
SurfacePtr LoadJpeg(const std::string& file, const std::function<int(unsigned, unsigned)>& chooseReduction,
                    int& reduction);

// The bytes of a PNG file (8-bit RGBA) showing `picture`; false with SDL's error set.
bool EncodePng(SDL_Surface* picture, std::string& bytes);

}  // namespace platform_sdl
