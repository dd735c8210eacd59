/*
 * Each draw, integer or real, advances the generator's one state by modular multiplication.
 */
#include "engine/platform/park_miller.h"

#include <stdexcept>
#include <string>

namespace lumavert {

ParkMiller::ParkMiller(std::int32_t seed) : state_(seed) {
  if (seed < 1 || seed >= kModulus) {
    throw std::invalid_argument("random seed " + std::to_string(seed) +
                                " is not between 1 and 2147483646");
  }
}

std::int32_t ParkMiller::Next() {
  // The product can reach about 1.04e14, beyond 32 bits, so the state is widened before
  // multiplying.
  state_ = static_cast<std::int32_t>(static_cast<std::int64_t>(state_) * kMultiplier % kModulus);
  return state_;
}

double ParkMiller::Uniform() { return static_cast<double>(Next()) / kModulus; }

}  // namespace lumavert
