/*
 * Asks for the two orders of a Gaussian profile through the shared pair reader, with the wording
 * chosen by family and the range test built from the caller's limits.
 */
#include "engine/waveoptics/mode_orders.h"

#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"

namespace lumavert {

std::array<int, 2> ReadGaussianOrders(EngineContext& context, GaussianFamily family,
                                      const OrderLimits& limits) {
  const bool laguerre = family == GaussianFamily::kLaguerre;
  // The upper limits hold for both uses below; only the lower bound changes.
  const auto within = [&limits](const std::array<int, 2>& n, const std::array<int, 2>& low) {
    return n[0] >= low[0] && n[0] <= limits.high[0] && n[1] >= low[1] && n[1] <= limits.high[1];
  };
  return ReadIntegerPair(
      context, {.prompt = laguerre ? "     Radial and azimuthal order-parameters (Nr,Na): "
                                   : "     Order-parameters along X,Y axes (Nx,Ny): ",
                .echo = laguerre ? "Order parameters (Nr,Na)" : "Order parameters (Nx,Ny)",
                .echoFormat = "I4, 5X, I4",  // holds -999 and replays what it records
                .check =
                    [&context, &limits, within](const std::array<int, 2>& n) {
                      // A typed pair has to meet both lower limits. With low {0,0} and typedLow
                      // {1,0}, the pair 0,0 passes from the command file but is refused at the
                      // keyboard.
                      return within(n, limits.low) &&
                             AcceptedIfTyped(context, within(n, limits.typedLow));
                    },
                .checkFileValues = true,
                .onFileRefusal = limits.onFileRefusal});
}

}  // namespace lumavert
