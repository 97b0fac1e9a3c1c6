// Decimal numbers read and written alike in every build, whatever the locale:
// std::from_chars and std::to_chars where the C++ library has them for floating
// point, the C library's conversions (in the page's "C" locale) where it has not
// (emscripten's libc++). Text is read whole: no spaces, no "+", no hexadecimal,
// no infinity or NaN.
#pragma once
#include <string>
#include <string_view>

namespace engine {

bool ParseDecimal(std::string_view text, double& out);
bool ParseDecimal(std::string_view text, float& out);
// The shortest text that reads back as `value` ("0.1", not "0.100000001").
std::string ShortestText(float value);

}  // namespace engine
