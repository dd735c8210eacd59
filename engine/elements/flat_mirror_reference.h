// Reference twin of the mirror's Fresnel coefficients: one plane wave, in std::complex. The
// engine reflects the waves of a batch together in vector lanes (MapMirrorSpectrum) and never
// calls this; it runs the lanes' own kernel on one wave, so the tests check that kernel against
// the Fresnel equations through it. Defined in flat_mirror.cpp, beside that kernel.
#pragma once

#include <complex>

namespace lumavert::reference {

// The Fresnel amplitude coefficients rs, rp at the cosine ci of the angle of incidence, for the
// permittivity eps of the mirror relative to the environment.
struct MirrorReflection {
  std::complex<float> rs, rp;
};
MirrorReflection MirrorFresnelCoefficients(std::complex<float> eps, float ci);

}  // namespace lumavert::reference
