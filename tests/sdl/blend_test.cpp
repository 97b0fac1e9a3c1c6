// Blending ARGB pixels over a target: clear pixels leave it, opaque ones replace it
// exactly, others mix each channel by alpha (within one step of the exact mix) and
// raise the target's alpha; rows of every length and pitch, in groups of four and
// the pixels left over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/sdl/Blend.h"

namespace {

using platform_sdl::BlendOver;

std::uint32_t Channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// The exact mix: each colour channel top * a + bottom * (1 - a), alpha a + bottom's * (1 - a).
bool NearExactMix(std::uint32_t top, std::uint32_t bottom, std::uint32_t got) {
  double a = Channel(top, 24) / 255.0;
  for (int shift = 0; shift < 32; shift += 8) {
    double t = shift == 24 ? 255 : Channel(top, shift), b = Channel(bottom, shift);
    if (std::fabs(t * a + b * (1 - a) - Channel(got, shift)) > 1.01) return false;
  }
  return true;
}

TEST(BlendTest, ClearLeavesOpaqueReplacesAndTheRestMixByAlpha) {
  struct Case {
    std::uint32_t top, bottom, exact;  // exact: the one result allowed, 0 for "the mix"
  };
  const std::vector<Case> cases = {
      {0x00FFFFFF, 0x80102030, 0x80102030}, {0xFF405060, 0x00102030, 0xFF405060}, {0x80FF0000, 0xFF0000FF, 0},
      {0x21FFFFFF, 0xFF203040, 0},          {0xDE123456, 0x40FEDCBA, 0},          {0x01FFFFFF, 0x00000000, 0},
      {0xFE000000, 0xFFFFFFFF, 0},
  };
  // Each case in rows of one to nine pixels, every pixel of a row the same case,
  // so that groups of four, mixed groups and the pixels after them are all met.
  for (const Case& c : cases) {
    for (int width = 1; width <= 9; ++width) {
      std::vector<std::uint32_t> top(width, c.top), bottom(width, c.bottom);
      BlendOver(top.data(), width * 4, bottom.data(), width * 4, width, 1);
      for (std::uint32_t got : bottom) {
        if (c.exact) EXPECT_EQ(got, c.exact) << std::hex << c.top << " over " << c.bottom;
        else EXPECT_TRUE(NearExactMix(c.top, c.bottom, got)) << std::hex << c.top << " over " << c.bottom << " gave " << got;
      }
    }
  }
  // A row that mixes the cases, as a picture's edge does, with rows apart by a wider pitch.
  std::vector<std::uint32_t> top, bottom;
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 11; ++i) {
      top.push_back(cases[(i + row) % cases.size()].top);
      bottom.push_back(cases[(i + row) % cases.size()].bottom);
    }
  std::vector<std::uint32_t> before = bottom;
  BlendOver(top.data(), 11 * 4, bottom.data(), 11 * 4, 9, 2);
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 11; ++i) {
      std::size_t at = row * 11 + i;
      if (i >= 9) EXPECT_EQ(bottom[at], before[at]) << "outside the width";
      else EXPECT_TRUE(NearExactMix(top[at], before[at], bottom[at])) << "row " << row << " pixel " << i;
    }
}

}  // namespace
