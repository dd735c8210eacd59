// The Park-Miller "minimal standard" random number generator with the
// multiplier 48271 (x := 48271·x mod (2^31 - 1)), the engine's one source of
// random numbers. It starts from a fixed seed, 1 unless told otherwise, so
// that every run of the same command file gives the same results.
#pragma once

#include <cstdint>

namespace lumavert {

class ParkMiller {
 public:
  static constexpr std::int32_t kModulus = 2147483647;  // 2^31 - 1
  static constexpr std::int32_t kMultiplier = 48271;
  static constexpr std::int32_t kDefaultSeed = 1;

  // The seed must lie in 1 .. kModulus - 1 (0 would stay 0 for ever);
  // others throw std::invalid_argument.
  explicit ParkMiller(std::int32_t seed = kDefaultSeed);

  // The next state, in 1 .. kModulus - 1.
  std::int32_t Next();
  // Next() / kModulus, strictly between 0 and 1. Kept in double: in single
  // precision the largest values would round to exactly 1.
  double Uniform();

  std::int32_t State() const { return state_; }

 private:
  std::int32_t state_;
};

}  // namespace lumavert
