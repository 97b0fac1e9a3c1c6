// Decimal numbers (see Decimal.h).
#include "engine/Decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {

#if defined(__cpp_lib_to_chars)
template <class Number>
bool Parse(std::string_view text, Number& out) {
  Number value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Comparing the end pointer with the end of the text refuses a partly read one: "1.5x" stops at
  // the x and fails. std::from_chars also accepts "inf" and "nan", which the isfinite test turns
  // away. A refused text leaves `out` as it was.
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value)) return false;
  out = value;
  return true;
}
#else
template <class Number>
bool Parse(std::string_view text, Number& out) {
  if (text.empty() || text.size() > 64) return false;
  const char first = text.front();
  if (!(first == '-' || first == '.' || (first >= '0' && first <= '9'))) return false;
  // strtod alone would take leading spaces, hexadecimal and "inf", so the characters are checked
  // first. "1e+5" passes, while "0x10" fails at the x.
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) return false;
  // strtod needs a terminating zero, which a string_view does not promise.
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return false;
  out = static_cast<Number>(value);
  return std::isfinite(out);
}
#endif

}  // namespace

bool ParseDecimal(std::string_view text, double& out) { return Parse(text, out); }
bool ParseDecimal(std::string_view text, float& out) { return Parse(text, out); }

std::string ShortestText(float value) {
  std::array<char, 32> buffer{};
#if defined(__cpp_lib_to_chars)
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size() - 1, value);
  return std::string(buffer.data(), result.ptr);
#else
  // Nine significant digits bring back any IEEE single-precision value, so the loop ends with a
  // faithful text at the latest there. 0.1f already matches at one digit, as "0.1".
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buffer.data(), buffer.size(), "%.*g", digits, static_cast<double>(value));
    if (std::strtof(buffer.data(), nullptr) == value) break;
  }
  return buffer.data();
#endif
}

}  // namespace engine
