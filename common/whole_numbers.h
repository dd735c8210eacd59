// How a value of a command file becomes a whole number where one is asked (a count, an ID, a
// file identifier): one definition, which the engine applies as it reads the value and the front
// end applies where it is typed. The value arrives as the engine reads it, in single precision,
// and is cut toward zero.
#pragma once

#include <cmath>
#include <optional>

namespace lumavert {

enum class WholeNumberRead { kWhole, kNoWholePart, kTooLarge };

// A fraction with no whole part (0.5, 1e-30) names no whole number at all: cut, it would become
// the 0 that means none. Beyond the int range (2^31 is exact in float) no whole number holds it.
inline WholeNumberRead ReadAsWholeNumber(float value) {
  const float truncated = std::trunc(value);
  constexpr float kLimit = 2147483648.0f;
  if (truncated == 0 && value != 0) return WholeNumberRead::kNoWholePart;
  if (std::isfinite(truncated) && truncated < kLimit && truncated >= -kLimit) {
    return WholeNumberRead::kWhole;
  }
  return WholeNumberRead::kTooLarge;
}

// The whole number a value is read as; none where the engine refuses it.
inline std::optional<int> WholeNumberOf(float value) {
  if (ReadAsWholeNumber(value) != WholeNumberRead::kWhole) return std::nullopt;
  return static_cast<int>(std::trunc(value));
}

}  // namespace lumavert
