// The rules of a diffraction grating's groove values (GRAT): one definition, which the engine
// applies as it reads a GRAT block and the front end applies to the block where it is typed.
// Values arrive as the engine reads them: single precision, lengths in wavelengths.
#pragma once

#include <cmath>

namespace lumavert::grating_rules {

// A period this long (in wavelengths, in the medium the orders leave into) has orders no mesh
// resolves.
inline constexpr float kLongestPeriod = 1e6f;
// Between sloped sidewalls the groove's phase ramps across their width, which the order sums take
// in single precision: beyond this many waves of depth they would keep none of its digits.
inline constexpr float kSlopedDepthLimit = 1e4f;

// The groove corners (A,0), (B,Zeta), (C,Zeta), (D,0) within one period:
// A <= B <= C <= D, A < D and D - A <= Period.
inline bool GroovesHold(float a, float b, float c, float d, float period) {
  return d - a <= period && d >= c && c >= b && a < d && b >= a;
}
// Whether a sidewall slopes (A < B or C < D).
inline bool SlopedSidewalls(float a, float b, float c, float d) { return a < b || c < d; }
// The depth Zeta: any between vertical sidewalls, at most kSlopedDepthLimit waves between sloped.
inline bool DepthCarried(float a, float b, float c, float d, float zeta) {
  return !SlopedSidewalls(a, b, c, d) || std::fabs(zeta) <= kSlopedDepthLimit;
}
// The land's and groove's amplitude coefficients AL, AG: each within -1 to 1, so that the orders
// take no more power than arrives.
inline bool AmplitudesAccepted(float al, float ag) {
  return std::fabs(al) <= 1 && std::fabs(ag) <= 1;
}
// A transmission grating's substrate index Nsub: at least 1.
inline bool SubstrateIndexAccepted(float nsub) { return nsub >= 1; }
// The medium of incidence's index Ninc: at least the environment's index NVIRON.
inline bool IncidenceIndexAccepted(float ninc, float nviron) { return ninc >= nviron; }
// The period, times the index of the medium the orders leave into (Ninc in reflection, Nsub in
// transmission), below kLongestPeriod.
inline bool PeriodResolvable(float periodInMedium) { return periodInMedium < kLongestPeriod; }

}  // namespace lumavert::grating_rules
