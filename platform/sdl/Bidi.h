// The embedding levels of the Unicode bidirectional algorithm for one paragraph of
// interface text: each code point's direction class, the weak rules (marks, numbers
// and their separators), the neutral rules (spaces and punctuation between runs of
// different direction take the direction of the strong text around them, else the
// paragraph's) and the implicit levels. Interface texts hold no explicit embeddings,
// overrides or isolates: those format characters are ignored as the algorithm
// ignores boundary neutrals, and brackets resolve as other neutrals do.
#pragma once
#include <string_view>
#include <vector>

namespace platform_sdl {

enum class BidiClass : unsigned char { L, R, AL, EN, ES, ET, AN, CS, NSM, BN, B, S, WS, ON };

BidiClass BidiClassOf(char32_t c);

// The direction of the paragraph's first strong letter (0 left to right, 1 right to
// left), or the screen's when it has none (`rightToLeft`: a mirrored screen). So
// on an Arabic screen "0 / 100" reads right to left and a French word keeps its own
// direction, as phones lay out text by default.
int ParagraphLevel(std::u32string_view paragraph, bool rightToLeft);

// The level of every code point: even runs left to right, odd right to left.
std::vector<int> ResolveLevels(std::u32string_view paragraph, int paragraphLevel);

}  // namespace platform_sdl
