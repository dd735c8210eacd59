// The rules an incident beam's values (BEAM) must meet before the engine takes them from a
// command file: one definition, which the engine applies as it reads a BEAM block and the front
// end applies to the block where it is typed. Values arrive as the engine reads them: single
// precision, lengths in wavelengths, angles in degrees.
#pragma once

namespace lumavert::beam_rules {

// The environment's refractive index NVIRON.
inline bool EnvironmentIndexAccepted(float n) { return n >= 1.0f; }
// A length that only a positive value makes: an aperture radius RA, a base radius R0.
inline bool PositiveLength(float length) { return length > 0; }
// A pair of 1/e radii (Rmin,Rmax or RX0,RY0): both positive.
inline bool RadiiAccepted(float first, float second) { return first > 0 && second > 0; }
// A laser diode's FWHM divergence angles PHI and PSI: each within (0,180) degrees.
inline bool DivergenceAccepted(float phi, float psi) {
  return phi > 0 && phi < 180 && psi > 0 && psi < 180;
}

// The orders of a Laguerre-Gaussian (Nr,Na) or Hermite-Gaussian (Nx,Ny) beam from a command file:
// inclusive bounds of each. A Laguerre-Gaussian's orders are held to 999 in magnitude (a typed Nr
// must not be negative), a Hermite-Gaussian's to 0 to 999.
struct OrderBounds {
  int low[2];
  int high[2];
};
inline constexpr int kMostOrder = 999;
inline constexpr OrderBounds kLaguerreOrders{{-kMostOrder, -kMostOrder}, {kMostOrder, kMostOrder}};
inline constexpr OrderBounds kHermiteOrders{{0, 0}, {kMostOrder, kMostOrder}};
// A guided mode's Laguerre-Gaussian orders (MODE): 0 <= Nr <= 99, |Na| <= 99; its
// Hermite-Gaussian orders are the beam's.
inline constexpr OrderBounds kModeLaguerreOrders{{0, -99}, {99, 99}};
inline bool OrdersWithin(const OrderBounds& bounds, int first, int second) {
  return first >= bounds.low[0] && first <= bounds.high[0] && second >= bounds.low[1] &&
         second <= bounds.high[1];
}

}  // namespace lumavert::beam_rules
