// Script itemisation, run ordering and break opportunities (see Script.h).
#include "platform/sdl/Script.h"

#include <algorithm>
#include <optional>

namespace platform_sdl {
namespace {

bool InRange(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

// Closing marks, small kana and the prolonged sound mark never start a line;
// opening marks never end one (the Japanese and Chinese rules of line breaking).
constexpr std::u32string_view kNoLineStart =
    U"。、，．・：；？！）」』】〕〉》〙〗〟’”ー々〻ゝゞヽヾぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ"
    U"ㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿｧｨｩｪｫｬｭｮｯｰ!),.:;?]}»%";
constexpr std::u32string_view kNoLineEnd = U"（「『【〔〈《〘〖〝‘“([{«";
// Articles and short determiners that stay on the line of the word they introduce
// ("la" is never left alone at the end of a line).
constexpr std::u32string_view kKeptWithNext[] = {U"le", U"la", U"les", U"un", U"une", U"des", U"du", U"de", U"au", U"aux"};

bool IsCjk(Script s) { return s == Script::Han || s == Script::Kana; }

// Katakana letters and the prolonged sound mark: a run of them is one word (the
// middle dot between two such words is not one of them).
bool IsKatakanaLetter(char32_t c) {
  return (InRange(c, 0x30A1, 0x30FF) && c != 0x30FB) || InRange(c, 0x31F0, 0x31FF) || InRange(c, 0xFF66, 0xFF9F);
}

char32_t AsciiLower(char32_t c) { return InRange(c, 'A', 'Z') ? c + ('a' - 'A') : c; }

// Whether the word before the spaces that end at `end` stays with the next one: an
// article, or an opening mark written apart ("« bonjour »").
bool KeptWithNext(std::u32string_view p, std::size_t end) {
  while (end > 0 && IsSpace(p[end - 1])) --end;
  std::size_t begin = end;
  while (begin > 0 && !IsSpace(p[begin - 1])) --begin;
  std::u32string word;
  for (std::size_t i = begin; i < end; ++i) word.push_back(AsciiLower(p[i]));
  if (word.size() == 1 && kNoLineEnd.find(word[0]) != std::u32string_view::npos) return true;
  return std::find(std::begin(kKeptWithNext), std::end(kKeptWithNext), word) != std::end(kKeptWithNext);
}

std::optional<Script> StrongAt(const std::vector<Script>& scripts, std::size_t i) {
  Script s = scripts[i];
  if (s == Script::Neutral || s == Script::Inherited) return std::nullopt;
  return s;
}

// The neutrals of [begin, end), one level's stretch: each takes the script of the
// letters before it in the stretch, else of the first after it, else `otherwise`.
void ResolveNeutralScripts(std::vector<Script>& scripts, std::size_t begin, std::size_t end, Script otherwise) {
  std::optional<Script> before;
  for (std::size_t i = begin; i < end; ++i) {
    if (std::optional<Script> strong = StrongAt(scripts, i)) {
      before = strong;
      continue;
    }
    std::optional<Script> fill = before;
    for (std::size_t j = i + 1; !fill && j < end; ++j) fill = StrongAt(scripts, j);
    scripts[i] = fill.value_or(otherwise);
  }
}

}  // namespace


// The order of the tests matters: combining marks are taken out first because U+0300 to U+036F
// would otherwise fall under the broad Latin test for everything below U+0370. ASCII digits count
// as Latin, so they are strong characters here and not neutrals.
Script ScriptOf(char32_t c) {
  if (InRange(c, 0x0300, 0x036F) || InRange(c, 0x200C, 0x200D) || InRange(c, 0xFE00, 0xFE0F)) return Script::Inherited;
  if (InRange(c, '0', '9') || InRange(c, 'A', 'Z') || InRange(c, 'a', 'z')) return Script::Latin;
  if (c < 0xC0) return (c == 0xAA || c == 0xB5 || c == 0xBA) ? Script::Latin : Script::Neutral;
  if (c == 0xD7 || c == 0xF7) return Script::Neutral;
  if (c < 0x0370 || InRange(c, 0x1E00, 0x1EFF)) return Script::Latin;
  if (InRange(c, 0x0370, 0x03FF) || InRange(c, 0x1F00, 0x1FFF)) return Script::Greek;
  if (InRange(c, 0x0400, 0x052F)) return Script::Cyrillic;
  // The Arabic comma and question mark stay neutral although they lie inside the block, so they
  // take their script from the text around them.
  if (InRange(c, 0x0600, 0x06FF) || InRange(c, 0x0750, 0x077F) || InRange(c, 0x08A0, 0x08FF) ||
      InRange(c, 0xFB50, 0xFDFF) || InRange(c, 0xFE70, 0xFEFF))
    return c == 0x060C || c == 0x061F ? Script::Neutral : Script::Arabic;
  if (InRange(c, 0x0900, 0x097F) || InRange(c, 0xA8E0, 0xA8FF)) return Script::Devanagari;
  if (InRange(c, 0x3040, 0x30FF) || InRange(c, 0x31F0, 0x31FF) || InRange(c, 0xFF66, 0xFF9F)) return Script::Kana;
  // Ideographic punctuation and fullwidth forms count as Han, so they are never resolved as
  // neutrals, and a full stop such as 。 does not make HasKana true.
  if (InRange(c, 0x3000, 0x303F) || InRange(c, 0x3400, 0x4DBF) || InRange(c, 0x4E00, 0x9FFF) ||
      InRange(c, 0xF900, 0xFAFF) || InRange(c, 0xFF00, 0xFF65) || InRange(c, 0x20000, 0x3FFFF))
    return Script::Han;
  return Script::Neutral;
}

const char* ScriptTag(Script s) {
  switch (s) {
    case Script::Greek: return "Grek";
    case Script::Cyrillic: return "Cyrl";
    case Script::Devanagari: return "Deva";
    case Script::Arabic: return "Arab";
    case Script::Han: return "Hani";
    case Script::Kana: return "Kana";
    default: return "Latn";
  }
}

FontFace FaceFor(Script s, bool japanese) {
  switch (s) {
    case Script::Devanagari: return FontFace::Devanagari;
    case Script::Arabic: return FontFace::Arabic;
    case Script::Kana: return FontFace::Japanese;
    // Render works out `japanese` once for the whole text, so a paragraph of Han alone still takes
    // the Japanese face when another paragraph has kana.
    case Script::Han: return japanese ? FontFace::Japanese : FontFace::Chinese;
    default: return FontFace::Latin;
  }
}

bool HasKana(std::u32string_view text) {
  return std::any_of(text.begin(), text.end(), [](char32_t c) { return ScriptOf(c) == Script::Kana; });
}

std::vector<Script> ResolveScripts(std::u32string_view paragraph, const std::vector<int>& levels) {
  std::vector<Script> scripts(paragraph.size());
  for (std::size_t i = 0; i < paragraph.size(); ++i) {
    scripts[i] = ScriptOf(paragraph[i]);
    if (scripts[i] == Script::Inherited) scripts[i] = i > 0 ? scripts[i - 1] : Script::Neutral;
  }
  for (std::size_t start = 0; start < scripts.size();) {
    std::size_t end = start;
    while (end < scripts.size() && levels[end] == levels[start]) ++end;
    ResolveNeutralScripts(scripts, start, end, levels[start] % 2 ? Script::Arabic : Script::Latin);
    start = end;
  }
  return scripts;
}

std::vector<TextRun> SplitRuns(const std::vector<Script>& scripts, const std::vector<FontFace>& faces,
                               const std::vector<int>& levels) {
  std::vector<TextRun> runs;
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    if (!runs.empty() && runs.back().script == scripts[i] && runs.back().face == faces[i] &&
        runs.back().level == levels[i]) {
      runs.back().end = i + 1;
      continue;
    }
    runs.push_back({i, i + 1, scripts[i], faces[i], levels[i]});
  }
  return runs;
}

std::vector<std::size_t> VisualOrder(const std::vector<TextRun>& runs) {
  std::vector<std::size_t> order(runs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  int top = 0, lowestOdd = 1 << 30;
  for (const TextRun& r : runs) {
    top = std::max(top, r.level);
    if (r.rightToLeft()) lowestOdd = std::min(lowestOdd, r.level);
  }
  for (int level = top; level >= lowestOdd; --level) {
    std::size_t i = 0;
    while (i < order.size()) {
      if (runs[order[i]].level < level) {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < order.size() && runs[order[end]].level >= level) ++end;
      std::reverse(order.begin() + i, order.begin() + end);
      i = end;
    }
  }
  return order;
}

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

bool IsBreakBefore(std::u32string_view p, std::size_t i) {
  if (i == 0 || i >= p.size()) return false;
  char32_t prev = p[i - 1], cur = p[i];
  if (IsSpace(cur) || kNoLineStart.find(cur) != std::u32string_view::npos) return false;
  if (IsSpace(prev)) return !KeptWithNext(p, i);
  if (kNoLineEnd.find(prev) != std::u32string_view::npos) return false;
  if (IsKatakanaLetter(prev) && IsKatakanaLetter(cur)) return false;
  return IsCjk(ScriptOf(prev)) || IsCjk(ScriptOf(cur));
}

}  // namespace platform_sdl
