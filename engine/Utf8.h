// UTF-8 text: decoding to code points or UTF-16 code units and back. Bytes that
// do not form a valid sequence (bad lead or continuation bytes, overlong forms,
// surrogates, values above U+10FFFF) read as U+FFFD, one per byte, so any input
// gives valid text.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Length in bytes of the valid sequence that starts at text[i], or 0 when none does.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);
void AppendUtf8(std::string& out, char32_t code);
bool IsValidUtf8(std::string_view text);
// `text` with U+FFFD in place of each byte that is not part of a valid sequence.
std::string ValidUtf8(std::string_view text);
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
std::u16string ToUtf16(std::string_view text);
// An unpaired surrogate becomes U+FFFD.
std::string FromUtf16(std::u16string_view units);

}  // namespace engine
