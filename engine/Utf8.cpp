// UTF-8 decoding and encoding (see Utf8.h).
#include "engine/Utf8.h"

namespace engine {
namespace {
// Converts text between UTF-8, code points and UTF-16, with Utf8SequenceLength as the one judge of
// what is valid. ValidUtf8 and DecodeUtf8 step over a valid sequence by its length and over a bad
// byte by one, so they reach the end on any input. CodeAt gathers bits without checking them, so
// the length and the continuation bytes must be tested first. The UTF-16 functions go through the
// same decoder and encoder and add the surrogate arithmetic.
constexpr char32_t kReplacement = 0xFFFD;

// The code point of the valid sequence of `length` bytes at text[i].
char32_t CodeAt(std::string_view text, std::size_t i, std::size_t length) {
  const auto lead = static_cast<unsigned char>(text[i]);
  // The shift leaves just the payload bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07
  // for four. E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  return code;
}
}  // namespace

// The index must be below text.size(), because the lead byte is read without a check.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  // A continuation byte (0x80 to 0xBF) or a lead from 0xF8 up matches no pattern and gives 0.
  const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  // Must come before the loop, which reads up to text[i + length - 1].
  if (length == 0 || i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return 0;
  // Indexed by length: the smallest code that needs that many bytes. C0 80 decodes to 0, below
  // 0x80, so it is refused as overlong.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  const char32_t code = CodeAt(text, i, length);
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void AppendUtf8(std::string& out, char32_t code) {
  // Replacing the code here keeps the output valid whatever the caller passes.
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = kReplacement;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    // U+00E9 gives 0xC0 | 0x3 = C3, then 0x80 | 0x29 = A9.
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      // U+FFFD takes three bytes, so the result can outgrow the reserved size.
      AppendUtf8(out, kReplacement);
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, i);
    // A text cut off after E2 82 gives two U+FFFD, one for each byte.
    out += length ? CodeAt(text, i, length) : kReplacement;
    i += length ? length : 1;
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

std::u16string ToUtf16(std::string_view text) {
  std::u16string units;
  for (char32_t code : DecodeUtf8(text)) {
    if (code >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600: the top ten bits, 0x3D, give D83D and the low ten, 0x200,
      // give DE00.
      units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      // DecodeUtf8 yields no surrogates, so a single unit can't be taken for half of a pair.
      units.push_back(static_cast<char16_t>(code));
    }
  }
  return units;
}

std::string FromUtf16(std::u16string_view units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      // A lone surrogate lands here and AppendUtf8 replaces it; the unit after it is then judged
      // on its own.
      AppendUtf8(out, unit);
    }
  }
  return out;
}

}  // namespace engine
