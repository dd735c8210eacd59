// The rules of a mesh's value lines (NMAX,NMAY then LMAX,LMAY, in BEAM and TRAY blocks): one
// definition, which the engine applies as it reads the lines and the front end applies where
// they are typed. The counts' upper bound is the run's NDIM, which the front end learns only at
// Launch.
#pragma once

namespace lumavert::mesh_rules {

// The counts, as whole numbers: at least 1.
inline bool CountsAboveZero(int nmax, int nmay) { return nmax >= 1 && nmay >= 1; }
// The counts within the arrays of a run of NDIM points a side.
inline bool CountsWithin(int nmax, int nmay, int ndim) { return nmax <= ndim && nmay <= ndim; }
// The sides LMAX, LMAY: each above 0.
inline bool LengthsAccepted(float lmax, float lmay) { return lmax > 0 && lmay > 0; }

}  // namespace lumavert::mesh_rules
