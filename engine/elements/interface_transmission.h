// The field vector of one plane wave carried across a plane interface from a medium of index N1
// into a medium of index N2, as the grating and the multilayer option do when a plane wave enters
// or leaves a denser medium.
//
// The interface normal is the Z axis. u and v are the unit propagation vectors of the incident
// and the transmitted wave (not normalised here); c1 and c2 are the cosines of their angles with
// the normal, taken as magnitudes. Only the field changes: the caller works out v. A bare
// interface applies the Fresnel amplitude transmission coefficients to the s and p parts; a
// perfectly anti-reflection-coated one transmits all the power with one real factor. The result
// carries the final factor N2/N1 of the callers' field normalisation. Single precision throughout.
#pragma once

#include <array>

#include "engine/core/engine_arrays.h"  // Complex

namespace lumavert {

enum class InterfaceKind { kBare, kCoat };

using Direction3 = std::array<float, 3>;

// Replaces (ex, ey, ez) by the transmitted field. When u x v, the in-plane parts or their
// complements are 0.0001 or shorter (normal incidence, or u = v), the field keeps its direction
// and is scaled by the normal-incidence factor. Otherwise the part of the field along u is
// dropped and the transmitted field is transverse to v.
void TransmitFieldThroughInterface(const Direction3& u, const Direction3& v, Complex& ex,
                                   Complex& ey, Complex& ez, float n1, float n2, float c1, float c2,
                                   InterfaceKind kind);

}  // namespace lumavert
