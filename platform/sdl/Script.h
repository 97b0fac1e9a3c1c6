// Splitting text into runs of one writing system, font face and bidirectional
// level (Bidi.h), and the visual order of runs on a line.
//
// Han characters are shared by Japanese and Chinese; a text with any kana in it is
// Japanese and takes the Japanese face, any other Han text takes the Simplified
// Chinese face (the glyph forms of single words such as 猫 differ only slightly).
#pragma once
#include "engine/Utf8.h"
#include "platform/sdl/Bidi.h"
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform_sdl {

enum class Script { Latin, Greek, Cyrillic, Devanagari, Arabic, Han, Kana, Neutral, Inherited };
enum class FontFace { Latin, Devanagari, Arabic, Japanese, Chinese };
inline constexpr int kFontFaceCount = 5;

using engine::DecodeUtf8;
using engine::EncodeUtf8;

// The writing system of one code point; Neutral for spaces, punctuation and
// symbols, Inherited for combining marks and joiners.
Script ScriptOf(char32_t c);
// ISO 15924 tag for the shaper ("Latn", "Arab", ...).
const char* ScriptTag(Script s);
FontFace FaceFor(Script s, bool japanese);
bool HasKana(std::u32string_view text);

// Every code point's script with neutrals and marks resolved to a real script:
// marks take the script before them; a neutral takes the script of the letters
// before it at its own bidirectional level, else of those after it, else the
// script of its level's direction (Arabic on odd levels, Latin on even ones).
std::vector<Script> ResolveScripts(std::u32string_view paragraph, const std::vector<int>& levels);

struct TextRun {
  std::size_t begin = 0, end = 0;  // code point range
  Script script = Script::Latin;
  FontFace face = FontFace::Latin;
  int level = 0;  // bidirectional level: odd runs are shaped and placed right to left
  bool rightToLeft() const { return level % 2 == 1; }
  bool operator==(const TextRun&) const = default;
};

// Maximal runs of equal script, face and level.
std::vector<TextRun> SplitRuns(const std::vector<Script>& scripts, const std::vector<FontFace>& faces,
                               const std::vector<int>& levels);
// Indices of `runs` (in logical order on one line) from left to right: from the
// highest level down to the lowest odd one, each stretch at or above it is reversed.
std::vector<std::size_t> VisualOrder(const std::vector<TextRun>& runs);

// Where a line may start: after spaces, and between Han and kana characters, but
// never inside a katakana word, before closing punctuation (a French " ?" too),
// small kana or the prolonged sound mark, after an opening mark, nor after an
// article ("la", "les", "un"...), which stays with its noun.
bool IsBreakBefore(std::u32string_view paragraph, std::size_t index);
bool IsSpace(char32_t c);

}  // namespace platform_sdl
