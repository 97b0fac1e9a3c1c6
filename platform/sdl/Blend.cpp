// Blending ARGB pixels over a target (see Blend.h). Alpha 255 is taken as 256 (a
// plus a / 128) so that an opaque pixel replaces what is under it exactly and a
// clear one leaves it, and each channel is (top * a + bottom * (256 - a)) / 256.
#include "platform/sdl/Blend.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform_sdl {
namespace {

std::uint32_t BlendPixel(std::uint32_t top, std::uint32_t bottom) {
  std::uint32_t a = top >> 24;
  a += a >> 7;
  std::uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    std::uint32_t t = shift == 24 ? 255 : (top >> shift) & 0xFF, b = (bottom >> shift) & 0xFF;
    result |= ((t * a + b * (256 - a)) >> 8) << shift;
  }
  return result;
}

#if defined(__SSE2__)
// Two pixels widened to 16 bits a channel, blended.
__m128i BlendTwo(__m128i top, __m128i bottom) {
  // Each pixel's alpha in its four lanes, 255 taken as 256.
  __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(top, 0xFF), 0xFF);
  a = _mm_add_epi16(a, _mm_srli_epi16(a, 7));
  const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  top = _mm_or_si128(top, alphaLanes);  // the top's own alpha counts as 255 for the target's
  __m128i blended = _mm_add_epi16(_mm_mullo_epi16(top, a), _mm_mullo_epi16(bottom, _mm_sub_epi16(_mm_set1_epi16(256), a)));
  return _mm_srli_epi16(blended, 8);
}

void BlendRow(const std::uint32_t* top, std::uint32_t* bottom, int width) {
  const __m128i zero = _mm_setzero_si128();
  int x = 0;
  const __m128i alphas = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 4 <= width; x += 4) {
    __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + x));
    // Four clear pixels leave the target; four opaque ones replace it.
    __m128i a = _mm_and_si128(t, alphas);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) continue;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alphas)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(bottom + x), t);
      continue;
    }
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + x));
    __m128i low = BlendTwo(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero));
    __m128i high = BlendTwo(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bottom + x), _mm_packus_epi16(low, high));
  }
  for (; x < width; ++x) bottom[x] = BlendPixel(top[x], bottom[x]);
}
#else
void BlendRow(const std::uint32_t* top, std::uint32_t* bottom, int width) {
  for (int x = 0; x < width; ++x) bottom[x] = BlendPixel(top[x], bottom[x]);
}
#endif

}  // namespace

void BlendOver(const std::uint32_t* top, int topPitch, std::uint32_t* bottom, int bottomPitch, int width, int height) {
  for (int y = 0; y < height; ++y) {
    BlendRow(reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(top) + std::ptrdiff_t(y) * topPitch),
             reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(bottom) + std::ptrdiff_t(y) * bottomPitch), width);
  }
}

}  // namespace platform_sdl
