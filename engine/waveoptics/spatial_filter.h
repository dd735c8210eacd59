// The main-menu option FLTR: filters the beam in the spatial-frequency domain. The beam goes to
// its plane-wave spectrum over (Sx, Sy), is multiplied by a circular mask (one complex value
// inside a circle of radius S0 about (CSX, CSY), another outside it, evanescent points cleared)
// and comes back to the XY plane.
//
// Conventions. Lengths are in wavelengths of the medium, so spatial frequencies in cycles per
// wavelength are direction cosines. The forward transform is FourierTransformBeam direction +1,
// kernel exp(-2 pi i (Sx x + Sy y)) with the weight DX*DY; the way back is direction -1. With
// the FFT the spectrum lies on the reciprocal mesh of the beam's; with the DFT it is sampled on a
// chosen Nmax x Nmay grid of spacing 1/Lmax, 1/Lmay, so the beam returns on a mesh of Nmax x Nmay
// points over Lmax x Lmay wavelengths.
#pragma once

#include <functional>

#include "engine/core/engine_state.h"

namespace lumavert {

// The filter's transmission at a spatial frequency: `inside` within the circle (its rim
// included), `outside` beyond it, zero where Sx^2 + Sy^2 >= 1.
struct SpectralMask {
  float csx = 0, csy = 0, s0 = 0;
  Complex inside{1, 0}, outside{1, 0};

  Complex operator()(double sx, double sy) const;
};

// Multiplies the present components of a spectrum on the reciprocal mesh by the mask.
void MultiplySpectrum(const MESH& spectral, const BEAMST& beamst, const SpectralMask& mask,
                      ComplexArray& ax, ComplexArray& ay);

// The reciprocal mesh of an Nmax x Nmay grid of spacing 1/lmax, 1/lmay: the spectrum's mesh as
// FourierTransformBeam would leave it for a beam on Nmax x Nmay points over lmax x lmay.
MESH SpectralGrid(int nmax, int nmay, float lmax, float lmay);

// The Fourier sum of `field` (on the real mesh `mesh`) at the points of `spectral`, with the
// weight DX*DY, into the corner of `spectrum`: the direct discrete Fourier transform, evaluated
// as two one-dimensional passes (along X for every row, then along Y), in double precision.
// Calls progress(rowsDone) after every tenth output row of the second pass, on this thread.
void SampleSpectrum(const MESH& mesh, const ComplexArray& field, const MESH& spectral,
                    ComplexArray& spectrum, const std::function<void(int)>& progress = {});

// The option: 1 when the beam was filtered, 2 when the filter was abandoned at the coarse-mesh
// warning (nothing changed, nothing recorded).
int ApplySpatialFilter(EngineContext& context);

}  // namespace lumavert
