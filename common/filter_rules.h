// The rules of a spatial filter's values (FLTR) as the engine takes them from a command file: one
// definition, which the engine applies as it reads a FLTR block and the front end applies to the
// block where it is typed.
#pragma once

namespace lumavert::filter_rules {

// The filter's radius S0 in the frequency domain: not negative.
inline bool RadiusAccepted(float s0) { return s0 >= 0; }
// The amplitude inside or outside the filter's circle: not negative (any phase is taken).
inline bool AmplitudeAccepted(float amplitude) { return amplitude >= 0; }
// The DFT's final mesh: points and lengths above 0. (Its counts' upper bound is the run's NDIM,
// which the front end learns only at Launch.)
inline bool FinalMeshAccepted(int nmax, int nmay, float lmax, float lmay) {
  return nmax > 0 && nmay > 0 && lmax > 0 && lmay > 0;
}
inline bool FinalMeshWithin(int nmax, int nmay, int ndim) { return nmax <= ndim && nmay <= ndim; }

}  // namespace lumavert::filter_rules
