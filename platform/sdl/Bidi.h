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

// 1 (right to left) when `rightToLeft`, else the direction of the paragraph's first
// strong letter (0, left to right, when it has none).
int ParagraphLevel(std::u32string_view paragraph, bool rightToLeft);

// The level of every code point: even runs left to right, odd right to left.
std::vector<int> ResolveLevels(std::u32string_view paragraph, int paragraphLevel);

}  // namespace platform_sdl
