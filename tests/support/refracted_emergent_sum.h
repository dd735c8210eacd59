// A refraction at a tilted plane (MLYR T, GRAT T's zeroth order) taken exactly by a sum over the
// emergent directions, apart from the engine's samplers: each direction (kx', v) of a grid
// finerX times as fine as the emergent mesh's spectrum along X' (the rows of v as
// BandLimitedPlaneWaveMoments takes them) fetches the incident plane wave whose part along the
// plane it keeps, from the band-limited spectrum of the samples (within their band), weighted by
// |du/dkx'|, and is read on the emergent plane. The same integral as BandLimitedPlaneWaveMoments,
// which sums over the incident directions; but where the band reaches the air's light cone, the
// incident waves near grazing crowd the emergent directions near the glass cone's edge onto a
// root-like map, and a uniform grid of incident directions then leaves a floor over the whole
// mesh that falls only slowly as the grid grows finer (MLYR T at 21 degrees on a mesh of 0.4
// wavelength: 7.7e-4, 2.1e-4, 5.3e-5 per column of the far side 8, 16 and 64 times as fine),
// while over the emergent directions the integrand stays bounded: 1.85e-4 and 1.84e-4 of the
// power on the far side 8 and 16 times as fine. Where both converge they agree (MLYR T at 6
// degrees on a mesh of a wavelength: 1.087e-5 over the incident directions 64 times as fine,
// 1.09e-5 over the emergent ones).
#pragma once

#include <cstddef>
#include <vector>

#include "tests/support/band_limited_sums.h"
#include "tests/support/band_limited_tilt.h"
#include "tests/support/generated_scenes.h"

namespace lumavert::testing {

// The moments of the refraction `law` (kRefractFresnel or kRefractWhole) on its emergent mesh
// (nxOut x nyOut points of pixel dxOut, dyOut in the glass's wavelengths), carried z of them.
inline SceneMoments EmergentGridMoments(const SampledField& f, const PlaneWaveLaw& law, int nxOut,
                                        int nyOut, double dxOut, double dyOut, double z, int finerX,
                                        int finerY) {
  const std::vector<double> intensity =
      EmergentGridIntensity(f, law, nxOut, nyOut, dxOut, dyOut, z, finerX, finerY);
  return MomentsOfIntensity(nxOut, nyOut, dxOut, dyOut, law.index,
                            [&](int j, int k) { return intensity[std::size_t(k) * nxOut + j]; });
}

}  // namespace lumavert::testing
