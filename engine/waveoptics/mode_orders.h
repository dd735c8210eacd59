// The order pair of a Laguerre- or Hermite-Gaussian profile as the incident beam and the guided
// mode ask for it: the same prompts and echo lines, each caller with its own limits.
#pragma once

#include <array>
#include <functional>

#include "engine/core/engine_state.h"

namespace lumavert {

enum class GaussianFamily { kLaguerre, kHermite };

// Inclusive limits of the two orders, (Nr,Na) or (Nx,Ny). `typedLow` is the lower limit of an
// answer typed at the keyboard; a command-file value is held to `low`.
struct OrderLimits {
  std::array<int, 2> low;
  std::array<int, 2> high;
  std::array<int, 2> typedLow;
  // Shown before the run ends over a command-file value out of the limits; empty: the
  // "ABORT:" text naming the line.
  std::function<void(EngineContext&)> onFileRefusal;
};

// Asks for (Nr,Na) or (Nx,Ny) until an answer within the limits is given.
std::array<int, 2> ReadGaussianOrders(EngineContext& context, GaussianFamily family,
                                      const OrderLimits& limits);

}  // namespace lumavert
