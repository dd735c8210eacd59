// The numbers behind the choice of a propagation regime: the guide values of mesh size and
// length each regime needs, the suggested regime, and the extended-Fresnel parameters (q, p).
//
// Lengths are in wavelengths of the medium; RA is the aperture radius of the beam, DGUIDE the
// largest pixel spacing the emergent beam allows, SMAX the largest direction sine that carries
// significant power. Everything is computed in single precision, as the guide table shows it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/engine_state.h"

namespace lumavert {

enum class PropagationRegime { kFraunhofer, kDirectFresnel, kExtendedFresnel };

// "FRNHF", "DFRNL", "XFRNL".
std::string_view RegimeWord(PropagationRegime regime);
// "Fraunhofer", "Direct Fresnel", "Extended Fresnel".
std::string_view RegimeName(PropagationRegime regime);
// The regime of a word exactly as above; nothing for any other text.
std::optional<PropagationRegime> RegimeOfWord(std::string_view word);

// Sets FRAUNHOFER, FRESNEL, XFRESNEL for the regime.
void SetRegimeFlags(PROPSTEP& step, PropagationRegime regime);

// The regime the distance alone suggests: DFRNL up to 3 RA^2, XFRNL up to 5 RA^2, FRNHF beyond.
PropagationRegime SuggestRegime(float zprop, float ra);

// q in [1, 1/cos(asin S)] where t - S q (t = tan asin S) meets (q^(2/3) - 1)^(3/2), and p the
// value of both there. S = 0 gives (1, 0). The halving stops at agreement within 1e-6 or after a
// fixed number of steps, whichever comes first; S outside (0, 1) gives (1, 0).
struct RegimeParameter {
  float q = 1;
  float p = 0;
};
RegimeParameter BisectRegimeParameter(float s);

// One row of the guide table: the mesh length LGUIDE and the point count NGUIDE it needs.
struct RegimeGuide {
  double n = 0;  // as computed: GuideCount makes the count of it
  float l = 0;
};

// The three rows from ZPROP, RA, DGUIDE and SMAX; `parameter` is BisectRegimeParameter(SMAX).
// NGUIDE is the quotient truncated, however large (infinite for a zero spacing).
struct RegimeGuides {
  RegimeGuide fraunhofer, direct, extended;
  RegimeParameter parameter;
};
RegimeGuides ComputeRegimeGuides(const PROPSTEP& step);
// The extended-Fresnel row alone, for a given (q, p).
RegimeGuide ExtendedFresnelGuide(const PROPSTEP& step, RegimeParameter parameter);

}  // namespace lumavert
