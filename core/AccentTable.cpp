// The generated table of base letters (see AccentTable.h).
#include "core/AccentTable.h"

#include <algorithm>
#include <iterator>

namespace {
struct BaseLetter {
  char32_t letter;
  char32_t base;
};
constexpr BaseLetter kBaseLetters[] = {
#include "AccentTable.inc"
};

// Hangul syllables decompose by arithmetic: the leading consonant comes first.
constexpr char32_t kHangulFirst = 0xAC00, kHangulLast = 0xD7A3, kLeadingFirst = 0x1100;
constexpr char32_t kSyllablesPerLeading = 21 * 28;
}  // namespace

char32_t BaseLetterFromTable(char32_t c) {
  if (c >= kHangulFirst && c <= kHangulLast) return kLeadingFirst + (c - kHangulFirst) / kSyllablesPerLeading;
  auto found = std::lower_bound(std::begin(kBaseLetters), std::end(kBaseLetters), c,
                                [](const BaseLetter& row, char32_t letter) { return row.letter < letter; });
  return found != std::end(kBaseLetters) && found->letter == c ? found->base : c;
}
