// Reference twin of the beam transform's centring: the explicit move of the mesh origin that the
// FFTW path folds into its passes. The engine never calls it; the tests build the plain
// "shift, transform, shift back" beam transform from it and ComputeFft1D and compare the
// production transform with that. A fault found here is mended in fourier_transform.cpp first.
//
// Conventions as in fourier_transform.h: the NMAX x NMAY corner of an NDIM x NDIM column-major
// array, origin at pixel (NMAXH+1, NMAYH+1).
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert::reference {

enum class OriginMove { kCentreToFirst, kFirstToCentre };

// Moves the mesh origin between pixel (NMAXH+1, NMAYH+1) and the first element of the corner by a
// cyclic shift of NMAXH along X and NMAYH along Y. For even NMAX and NMAY this is the exchange of
// diagonally opposite quadrants and both moves are the same; for odd sizes the two directions
// differ and a plain quadrant exchange would not move the origin, so the direction is explicit.
void SwapQuadrants(ComplexArray& a, const MESH& mesh, OriginMove move = OriginMove::kCentreToFirst);

}  // namespace lumavert::reference
