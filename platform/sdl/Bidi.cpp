// The bidirectional algorithm's levels for a paragraph without explicit embeddings (see Bidi.h).
#include "platform/sdl/Bidi.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace platform_sdl {
namespace {

// Turns a paragraph's code points into embedding levels. Each code point is classed by a binary
// search in one ordered table, then the weak rules and after them the neutral rules rewrite the
// classes in place until only L, R, EN and AN are left, and these become offsets from the
// paragraph's level. The weak rules go first because they turn marks and leftover separators into
// classes the neutral rules know. The closing passes class the original text again, since the
// rewritten classes no longer show where spaces and tabs stood. No state is kept between calls.
struct ClassRange {
  char32_t first, last;
  BidiClass cls;
};

// Code points whose class is not L, in order; ranges of the scripts and symbols that
// interface texts and word names use (Latin, Greek, Cyrillic, Hebrew, Arabic,
// Devanagari, CJK and their punctuation). Anything else is L.
constexpr ClassRange kClasses[] = {
    {0x0000, 0x0008, BidiClass::BN}, {0x0009, 0x0009, BidiClass::S}, {0x000A, 0x000A, BidiClass::B},
    {0x000B, 0x000B, BidiClass::S}, {0x000C, 0x000C, BidiClass::WS}, {0x000D, 0x000D, BidiClass::B},
    {0x000E, 0x001B, BidiClass::BN}, {0x001C, 0x001E, BidiClass::B}, {0x001F, 0x001F, BidiClass::S},
    {0x0020, 0x0020, BidiClass::WS}, {0x0021, 0x0022, BidiClass::ON}, {0x0023, 0x0025, BidiClass::ET},
    {0x0026, 0x002A, BidiClass::ON}, {0x002B, 0x002B, BidiClass::ES}, {0x002C, 0x002C, BidiClass::CS},
    {0x002D, 0x002D, BidiClass::ES}, {0x002E, 0x002F, BidiClass::CS}, {0x0030, 0x0039, BidiClass::EN},
    {0x003A, 0x003A, BidiClass::CS}, {0x003B, 0x0040, BidiClass::ON}, {0x005B, 0x0060, BidiClass::ON},
    {0x007B, 0x007E, BidiClass::ON}, {0x007F, 0x0084, BidiClass::BN}, {0x0085, 0x0085, BidiClass::B},
    {0x0086, 0x009F, BidiClass::BN}, {0x00A0, 0x00A0, BidiClass::CS}, {0x00A1, 0x00A1, BidiClass::ON},
    {0x00A2, 0x00A5, BidiClass::ET}, {0x00A6, 0x00A9, BidiClass::ON}, {0x00AB, 0x00AC, BidiClass::ON},
    {0x00AD, 0x00AD, BidiClass::BN}, {0x00AE, 0x00AF, BidiClass::ON}, {0x00B0, 0x00B1, BidiClass::ET},
    {0x00B2, 0x00B3, BidiClass::EN}, {0x00B4, 0x00B4, BidiClass::ON}, {0x00B6, 0x00B8, BidiClass::ON},
    {0x00B9, 0x00B9, BidiClass::EN}, {0x00BB, 0x00BF, BidiClass::ON}, {0x00D7, 0x00D7, BidiClass::ON},
    {0x00F7, 0x00F7, BidiClass::ON}, {0x02B9, 0x02BA, BidiClass::ON}, {0x02C2, 0x02CF, BidiClass::ON},
    {0x02D2, 0x02DF, BidiClass::ON}, {0x02E5, 0x02ED, BidiClass::ON}, {0x02EF, 0x02FF, BidiClass::ON},
    {0x0300, 0x036F, BidiClass::NSM}, {0x0374, 0x0375, BidiClass::ON}, {0x037E, 0x037E, BidiClass::ON},
    {0x0384, 0x0385, BidiClass::ON}, {0x0387, 0x0387, BidiClass::ON}, {0x03F6, 0x03F6, BidiClass::ON},
    {0x0483, 0x0489, BidiClass::NSM}, {0x058A, 0x058A, BidiClass::ON}, {0x058D, 0x058F, BidiClass::ET},
    {0x0590, 0x0590, BidiClass::R}, {0x0591, 0x05BD, BidiClass::NSM}, {0x05BE, 0x05BE, BidiClass::R},
    {0x05BF, 0x05BF, BidiClass::NSM}, {0x05C0, 0x05C0, BidiClass::R}, {0x05C1, 0x05C2, BidiClass::NSM},
    {0x05C3, 0x05C3, BidiClass::R}, {0x05C4, 0x05C5, BidiClass::NSM}, {0x05C6, 0x05C6, BidiClass::R},
    {0x05C7, 0x05C7, BidiClass::NSM}, {0x05C8, 0x05FF, BidiClass::R}, {0x0600, 0x0605, BidiClass::AN},
    {0x0606, 0x0607, BidiClass::ON}, {0x0608, 0x0608, BidiClass::AL}, {0x0609, 0x060A, BidiClass::ET},
    {0x060B, 0x060B, BidiClass::AL}, {0x060C, 0x060C, BidiClass::CS}, {0x060D, 0x060D, BidiClass::AL},
    {0x060E, 0x060F, BidiClass::ON}, {0x0610, 0x061A, BidiClass::NSM}, {0x061B, 0x064A, BidiClass::AL},
    {0x064B, 0x065F, BidiClass::NSM}, {0x0660, 0x0669, BidiClass::AN}, {0x066A, 0x066A, BidiClass::ET},
    {0x066B, 0x066C, BidiClass::AN}, {0x066D, 0x066F, BidiClass::AL}, {0x0670, 0x0670, BidiClass::NSM},
    {0x0671, 0x06D5, BidiClass::AL}, {0x06D6, 0x06DC, BidiClass::NSM}, {0x06DD, 0x06DD, BidiClass::AN},
    {0x06DE, 0x06DE, BidiClass::ON}, {0x06DF, 0x06E4, BidiClass::NSM}, {0x06E5, 0x06E6, BidiClass::AL},
    {0x06E7, 0x06E8, BidiClass::NSM}, {0x06E9, 0x06E9, BidiClass::ON}, {0x06EA, 0x06ED, BidiClass::NSM},
    {0x06EE, 0x06EF, BidiClass::AL}, {0x06F0, 0x06F9, BidiClass::EN}, {0x06FA, 0x0710, BidiClass::AL},
    {0x0711, 0x0711, BidiClass::NSM}, {0x0712, 0x072F, BidiClass::AL}, {0x0730, 0x074A, BidiClass::NSM},
    {0x074B, 0x07A5, BidiClass::AL}, {0x07A6, 0x07B0, BidiClass::NSM}, {0x07B1, 0x07BF, BidiClass::AL},
    {0x07C0, 0x07EA, BidiClass::R}, {0x07EB, 0x07F3, BidiClass::NSM}, {0x07F4, 0x07FF, BidiClass::R},
    {0x0800, 0x085F, BidiClass::R}, {0x0860, 0x08FF, BidiClass::AL}, {0x0900, 0x0902, BidiClass::NSM},
    {0x093A, 0x093A, BidiClass::NSM}, {0x093C, 0x093C, BidiClass::NSM}, {0x0941, 0x0948, BidiClass::NSM},
    {0x094D, 0x094D, BidiClass::NSM}, {0x0951, 0x0957, BidiClass::NSM}, {0x0962, 0x0963, BidiClass::NSM},
    {0x1680, 0x1680, BidiClass::WS}, {0x1AB0, 0x1AFF, BidiClass::NSM}, {0x1DC0, 0x1DFF, BidiClass::NSM},
    {0x2000, 0x200A, BidiClass::WS}, {0x200B, 0x200D, BidiClass::BN}, {0x200F, 0x200F, BidiClass::R},
    {0x2010, 0x2027, BidiClass::ON}, {0x2028, 0x2028, BidiClass::WS}, {0x2029, 0x2029, BidiClass::B},
    {0x202A, 0x202E, BidiClass::BN}, {0x202F, 0x202F, BidiClass::CS}, {0x2030, 0x2034, BidiClass::ET},
    {0x2035, 0x2043, BidiClass::ON}, {0x2044, 0x2044, BidiClass::CS}, {0x2045, 0x205E, BidiClass::ON},
    {0x205F, 0x205F, BidiClass::WS}, {0x2060, 0x206F, BidiClass::BN}, {0x2070, 0x2070, BidiClass::EN},
    {0x2074, 0x2079, BidiClass::EN}, {0x207A, 0x207B, BidiClass::ES}, {0x207C, 0x207E, BidiClass::ON},
    {0x2080, 0x2089, BidiClass::EN}, {0x208A, 0x208B, BidiClass::ES}, {0x208C, 0x208E, BidiClass::ON},
    {0x20A0, 0x20CF, BidiClass::ET}, {0x20D0, 0x20FF, BidiClass::NSM}, {0x2100, 0x2101, BidiClass::ON},
    {0x2103, 0x2106, BidiClass::ON}, {0x2108, 0x2109, BidiClass::ON}, {0x2116, 0x2118, BidiClass::ON},
    {0x211E, 0x2123, BidiClass::ON}, {0x2125, 0x2125, BidiClass::ON}, {0x2127, 0x2127, BidiClass::ON},
    {0x2129, 0x2129, BidiClass::ON}, {0x212E, 0x212E, BidiClass::ET}, {0x2140, 0x2144, BidiClass::ON},
    {0x214A, 0x214D, BidiClass::ON}, {0x2150, 0x215F, BidiClass::ON}, {0x2189, 0x2211, BidiClass::ON},
    {0x2212, 0x2212, BidiClass::ES}, {0x2213, 0x2213, BidiClass::ET}, {0x2214, 0x2335, BidiClass::ON},
    {0x237B, 0x2394, BidiClass::ON}, {0x2396, 0x2487, BidiClass::ON}, {0x2488, 0x249B, BidiClass::EN},
    {0x24EA, 0x26AB, BidiClass::ON}, {0x26AD, 0x27FF, BidiClass::ON}, {0x2900, 0x2BFF, BidiClass::ON},
    {0x2CE5, 0x2CEA, BidiClass::ON}, {0x2CF9, 0x2CFF, BidiClass::ON}, {0x2DE0, 0x2DFF, BidiClass::NSM},
    {0x2E00, 0x2E7F, BidiClass::ON}, {0x2E80, 0x2FFB, BidiClass::ON}, {0x3000, 0x3000, BidiClass::WS},
    {0x3001, 0x3004, BidiClass::ON}, {0x3008, 0x3020, BidiClass::ON}, {0x302A, 0x302D, BidiClass::NSM},
    {0x3030, 0x3030, BidiClass::ON}, {0x3036, 0x3037, BidiClass::ON}, {0x303D, 0x303F, BidiClass::ON},
    {0x3099, 0x309A, BidiClass::NSM}, {0x309B, 0x309C, BidiClass::ON}, {0x30A0, 0x30A0, BidiClass::ON},
    {0x30FB, 0x30FB, BidiClass::ON}, {0x31C0, 0x31E3, BidiClass::ON}, {0x321D, 0x321E, BidiClass::ON},
    {0x3250, 0x325F, BidiClass::ON}, {0x327C, 0x327E, BidiClass::ON}, {0x32B1, 0x32BF, BidiClass::ON},
    {0x32CC, 0x32CF, BidiClass::ON}, {0x3377, 0x337A, BidiClass::ON}, {0x33DE, 0x33DF, BidiClass::ON},
    {0x33FF, 0x33FF, BidiClass::ON}, {0x4DC0, 0x4DFF, BidiClass::ON}, {0xFB1D, 0xFB1D, BidiClass::R},
    {0xFB1E, 0xFB1E, BidiClass::NSM}, {0xFB1F, 0xFB28, BidiClass::R}, {0xFB29, 0xFB29, BidiClass::ES},
    {0xFB2A, 0xFB4F, BidiClass::R}, {0xFB50, 0xFD3D, BidiClass::AL}, {0xFD3E, 0xFD4F, BidiClass::ON},
    {0xFD50, 0xFDCF, BidiClass::AL}, {0xFDF0, 0xFDFC, BidiClass::AL}, {0xFDFD, 0xFDFF, BidiClass::ON},
    {0xFE00, 0xFE0F, BidiClass::NSM}, {0xFE10, 0xFE19, BidiClass::ON}, {0xFE20, 0xFE2F, BidiClass::NSM},
    {0xFE30, 0xFE4F, BidiClass::ON}, {0xFE50, 0xFE50, BidiClass::CS}, {0xFE51, 0xFE51, BidiClass::ON},
    {0xFE52, 0xFE52, BidiClass::CS}, {0xFE54, 0xFE54, BidiClass::ON}, {0xFE55, 0xFE55, BidiClass::CS},
    {0xFE56, 0xFE5E, BidiClass::ON}, {0xFE5F, 0xFE5F, BidiClass::ET}, {0xFE60, 0xFE61, BidiClass::ON},
    {0xFE62, 0xFE63, BidiClass::ES}, {0xFE64, 0xFE68, BidiClass::ON}, {0xFE69, 0xFE6A, BidiClass::ET},
    {0xFE6B, 0xFE6B, BidiClass::ON}, {0xFE70, 0xFEFE, BidiClass::AL}, {0xFEFF, 0xFEFF, BidiClass::BN},
    {0xFF01, 0xFF02, BidiClass::ON}, {0xFF03, 0xFF05, BidiClass::ET}, {0xFF06, 0xFF0A, BidiClass::ON},
    {0xFF0B, 0xFF0B, BidiClass::ES}, {0xFF0C, 0xFF0C, BidiClass::CS}, {0xFF0D, 0xFF0D, BidiClass::ES},
    {0xFF0E, 0xFF0F, BidiClass::CS}, {0xFF10, 0xFF19, BidiClass::EN}, {0xFF1A, 0xFF1A, BidiClass::CS},
    {0xFF1B, 0xFF20, BidiClass::ON}, {0xFF3B, 0xFF40, BidiClass::ON}, {0xFF5B, 0xFF65, BidiClass::ON},
    {0xFFE0, 0xFFE1, BidiClass::ET}, {0xFFE2, 0xFFE4, BidiClass::ON}, {0xFFE5, 0xFFE6, BidiClass::ET},
    {0xFFE8, 0xFFEE, BidiClass::ON}, {0xFFF9, 0xFFFD, BidiClass::ON}, {0x1F000, 0x1FAFF, BidiClass::ON},
};

static_assert(std::is_sorted(std::begin(kClasses), std::end(kClasses),
                             [](const ClassRange& a, const ClassRange& b) { return a.last < b.first; }),
              "the class ranges are in order and do not overlap");

// AL counts as strong beside R: it decides a paragraph's direction just as R does, and the weak
// rules must still tell the two apart until the numbers are settled.
bool IsStrong(BidiClass c) { return c == BidiClass::L || c == BidiClass::R || c == BidiClass::AL; }
// BN and NSM are absent because neither reaches the neutral rules: ResolveLevels leaves BN out and
// ResolveWeak replaces NSM. ES, ET and CS are absent because ResolveWeak has made them EN, AN, L
// or ON by then.
bool IsNeutral(BidiClass c) {
  return c == BidiClass::B || c == BidiClass::S || c == BidiClass::WS || c == BidiClass::ON;
}
// A neutral rule's view of a resolved class: numbers count as right to left.
BidiClass DirectionForNeutrals(BidiClass c) { return c == BidiClass::L ? BidiClass::L : BidiClass::R; }

// The weak rules (W1 to W7) over the classes of a paragraph; `sos` is the
// direction at its start (the paragraph's).
void ResolveWeak(std::vector<BidiClass>& t, BidiClass sos) {
  const std::size_t n = t.size();
  // Going front to back lets a row of marks inherit through one another: AL NSM NSM becomes AL AL
  // AL. This runs before the other steps so that a mark on a digit or letter doesn't break up the
  // sequences they look for.
  for (std::size_t k = 0; k < n; ++k)  // marks take the class before them
    if (t[k] == BidiClass::NSM) t[k] = k > 0 ? t[k - 1] : sos;
  // The last strong class seen so far. It starts as L or R, not AL, so digits ahead of the first
  // letter remain EN in this step.
  BidiClass strong = sos;
  for (BidiClass& c : t) {  // numbers after Arabic letters are Arabic numbers
    // The nearest strong letter before a number decides, however many spaces lie between: AL WS EN
    // becomes AL WS AN, while in AL R EN the later R keeps the number EN.
    if (IsStrong(c)) strong = c;
    else if (c == BidiClass::EN && strong == BidiClass::AL) c = BidiClass::AN;
  }
  // Only once the numbers are settled may AL merge into R, as the loop above depends on the
  // difference. From here on L and R are the only strong classes, which the last loop of this
  // function relies on.
  std::replace(t.begin(), t.end(), BidiClass::AL, BidiClass::R);
  // The first and last classes have no neighbour on one side and are skipped; writing the bound as
  // k + 1 < n also keeps an empty vector from wrapping the unsigned size. "1,5" is EN CS EN and
  // becomes three EN, but in "1,,5" neither comma has equal numbers on both sides, so both stay
  // CS.
  for (std::size_t k = 1; k + 1 < n; ++k) {  // one separator between two numbers of a kind
    if (t[k - 1] != t[k + 1]) continue;
    if (t[k] == BidiClass::ES && t[k - 1] == BidiClass::EN) t[k] = BidiClass::EN;
    // A common separator joins Arabic numbers too, whereas the plus and minus signs of the line
    // above join European ones only. Both sides are known to be equal here, so copying the left
    // one is enough.
    if (t[k] == BidiClass::CS && (t[k - 1] == BidiClass::EN || t[k - 1] == BidiClass::AN)) t[k] = t[k - 1];
  }
  // A row of terminators is judged as a whole, so one number at either end converts all of it:
  // "$$5" is ET ET EN and becomes three EN. Numbers already turned into AN don't count, so a
  // percent sign beside them stays ET and ends up neutral.
  for (std::size_t k = 0; k < n;) {  // terminators beside European numbers
    if (t[k] != BidiClass::ET) {
      ++k;
      continue;
    }
    std::size_t end = k;
    while (end < n && t[end] == BidiClass::ET) ++end;
    // The bounds tests come first because a row may touch the start or the end of the paragraph.
    if ((k > 0 && t[k - 1] == BidiClass::EN) || (end < n && t[end] == BidiClass::EN))
      std::fill(t.begin() + k, t.begin() + end, BidiClass::EN);
    k = end;
  }
  // Whatever joined no number becomes an ordinary neutral, such as the minus in "-5", which has no
  // number before it. This must follow the joining steps, which need the separate classes.
  for (BidiClass& c : t)
    if (c == BidiClass::ES || c == BidiClass::ET || c == BidiClass::CS) c = BidiClass::ON;
  // Tracking starts afresh because the first pass left `strong` at the paragraph's last letter.
  strong = sos;
  for (BidiClass& c : t) {  // European numbers in left-to-right text are left to right
    // Other classes leave `strong` alone, so in "Level 5" the digit becomes L across the space and
    // stays with its word even in a right-to-left paragraph. A number whose last strong letter is
    // R stays EN and gets a level of its own later.
    if (c == BidiClass::L || c == BidiClass::R) strong = c;
    else if (c == BidiClass::EN && strong == BidiClass::L) c = BidiClass::L;
  }
}

// The neutral rules (N1, N2): a stretch of neutrals between text of one direction
// takes that direction, else the paragraph's (`embedding`).
void ResolveNeutrals(std::vector<BidiClass>& t, BidiClass embedding) {
  const std::size_t n = t.size();
  for (std::size_t k = 0; k < n;) {
    if (!IsNeutral(t[k])) {
      ++k;
      continue;
    }
    // `end` stops one past the stretch, so the stretch is as long as it can be and both its
    // neighbours, where they exist, are L, R, EN or AN.
    std::size_t end = k;
    while (end < n && IsNeutral(t[end])) ++end;
    // At either edge of the paragraph the embedding direction stands in for the missing neighbour.
    // Numbers act as R here, so the space in R WS EN becomes R and lies between the word and its
    // number, although EN itself is left unchanged.
    BidiClass before = k > 0 ? DirectionForNeutrals(t[k - 1]) : embedding;
    BidiClass after = end < n ? DirectionForNeutrals(t[end]) : embedding;
    // Both sides must agree: L ON L gives L, while L WS R gives the embedding direction. The
    // stretch holds only L or R afterwards, so no neutral is left behind when the loop goes on at
    // `end`.
    std::fill(t.begin() + k, t.begin() + end, before == after ? before : embedding);
    k = end;
  }
}

}  // namespace

BidiClass BidiClassOf(char32_t c) {
  // A shortcut past the search for ASCII letters. The second half of the test leaves out the six
  // characters between 'Z' and 'a', which the table lists as ON.
  if (c >= U'A' && c <= U'z' && (c <= U'Z' || c >= U'a')) return BidiClass::L;
  const ClassRange* end = std::end(kClasses);
  // Finds the first range that starts after `c`; the one before it is the only range that can hold
  // `c`, provided the table is in order and free of overlaps. For '5' (0x35) the search stops at
  // the range of 0x3A, and the step back reaches 0x30 to 0x39, which is EN.
  const ClassRange* range =
      std::upper_bound(std::begin(kClasses), end, c, [](char32_t v, const ClassRange& r) { return v < r.first; });
  // Keeps the step back below from leaving the table, should its first range ever start above
  // zero.
  if (range == std::begin(kClasses)) return BidiClass::L;
  --range;
  // The range found may end before `c`: 0xC0 leads to 0xBB to 0xBF, lies beyond its end and is
  // therefore L. Code points past the last range fall out the same way.
  return c <= range->last ? range->cls : BidiClass::L;
}

// Digits, spaces and punctuation are passed over, so a text of digits followed by a Hebrew word
// gives 1 whatever Latin text comes later. An empty paragraph gets the fallback.
int ParagraphLevel(std::u32string_view paragraph, bool rightToLeft) {
  for (char32_t c : paragraph) {
    BidiClass cls = BidiClassOf(c);
    if (IsStrong(cls)) return cls == BidiClass::L ? 0 : 1;
  }
  return rightToLeft ? 1 : 0;
}

std::vector<int> ResolveLevels(std::u32string_view paragraph, int paragraphLevel) {
  const std::size_t n = paragraph.size();
  // Only the parity of the level matters for direction. The same value serves as the class before
  // the first character and as the answer for undecided neutrals.
  const BidiClass embedding = paragraphLevel % 2 ? BidiClass::R : BidiClass::L;
  // The rules see every character but the boundary neutrals (joiners, format characters).
  std::vector<std::size_t> seen;
  // Runs parallel to `seen`: t[k] is the class of paragraph[seen[k]]. With the boundary neutrals
  // taken out, a joiner between a digit and its comma can't keep the rules from seeing them as
  // neighbours.
  std::vector<BidiClass> t;
  for (std::size_t i = 0; i < n; ++i)
    if (BidiClass cls = BidiClassOf(paragraph[i]); cls != BidiClass::BN) {
      seen.push_back(i);
      t.push_back(cls);
    }
  ResolveWeak(t, embedding);
  ResolveNeutrals(t, embedding);

  // Starting from the paragraph's level also settles a boundary neutral at index 0, which has no
  // character before it to copy from.
  std::vector<int> levels(n, paragraphLevel);
  for (std::size_t k = 0; k < seen.size(); ++k) {
    int& level = levels[seen[k]];
    // Only L, R, EN and AN occur here. For Latin "ab", a space, two Hebrew letters, a space and
    // "12" at level 0, the result is 0 0 0 1 1 1 2 2: the first space takes the paragraph's
    // direction, the second counts as R, and the digits rise to the next even level so that they
    // still read left to right. In an odd paragraph everything but R goes up by one.
    if (paragraphLevel % 2 == 0)
      level += t[k] == BidiClass::R ? 1 : (t[k] == BidiClass::AN || t[k] == BidiClass::EN) ? 2 : 0;
    else
      level += t[k] == BidiClass::R ? 0 : 1;
  }
  // A boundary neutral takes the level of the character before it.
  for (std::size_t i = 1; i < n; ++i)
    if (BidiClassOf(paragraph[i]) == BidiClass::BN) levels[i] = levels[i - 1];
  // Separators, and the spaces before them and at the end, are at the paragraph's level.
  bool trailing = true;
  // Walks backwards because whether a space is reset depends on what follows it. The decrement
  // inside the test lets the unsigned index reach 0 and ends at once for an empty paragraph.
  for (std::size_t i = n; i-- > 0;) {
    // Looks at the text rather than at `t`, where spaces and separators have already been resolved
    // to L or R.
    BidiClass cls = BidiClassOf(paragraph[i]);
    if (cls == BidiClass::S || cls == BidiClass::B) trailing = true;
    // With Hebrew letters on both sides of a space and a tab at level 0, the neutral rules give
    // all of them level 1; here the tab and the space before it return to 0. The first character
    // of another class ends the stretch, and spaces further back keep their resolved level until
    // the next separator.
    if (trailing && (cls == BidiClass::S || cls == BidiClass::B || cls == BidiClass::WS || cls == BidiClass::BN))
      levels[i] = paragraphLevel;
    else
      trailing = false;
  }
  return levels;
}

}  // namespace platform_sdl
