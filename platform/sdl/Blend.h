// Blending 32-bit ARGB pixels over a 32-bit target by their alpha, as SDL's blend
// mode does (each channel: top * a + bottom * (1 - a); the target's alpha becomes
// a + its alpha * (1 - a)), four pixels at a time where the processor has SSE2.
// The software renderer's own blit of a picture with transparency does the same
// some ten times slower.
#pragma once
#include <cstdint>

namespace platform_sdl {

// `width` x `height` pixels from `top` (rows `topPitch` bytes apart) over `bottom`
// (rows `bottomPitch` bytes apart); red, green and blue in the same places in both.
void BlendOver(const std::uint32_t* top, int topPitch, std::uint32_t* bottom, int bottomPitch, int width, int height);

}  // namespace platform_sdl
