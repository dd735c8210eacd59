// Powers, centroid and diameter of the beam, recomputed after every option that changed it.
//
// Lengths are in wavelengths of the medium and the arrays are taken on the real mesh: the
// centroid and diameter use the pixel positions MESH::X(j), MESH::Y(k). Powers are
// NVIRON*DX*DY*sum|A|^2 over the NMAX x NMAY corner; every sum runs in double precision.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/platform/fortran_format.h"

namespace lumavert {

// Resets the per-step state (PROPSTEP flags, ZDIR, QWX, QWY; ABTYPE "None"; AZON, RAYSON; the
// five statistics), then, when AXON or AYON is set, computes XPOWER, YPOWER, CENX, CENY and DIAM
// and clears a component whose power is at most 1e-10 (its flag and all of its array); with both
// cleared, the mesh is empty and CENX, CENY and DIAM stay 0. Returns
// true when a beam was present on entry, that is when the status block is to be logged. Column
// sums in `fresh` made for these arrays, mesh and components are used instead of reading the
// arrays.
bool ComputeBeamStatistics(MESH const& mesh, BEAMST& beamst, BSTATS& bstats, PROPSTEP& propstep,
                           ABERR& aberr, ComplexArray& ax, ComplexArray& ay,
                           const FreshColumnSums* fresh = nullptr);

// The same on the engine's records, its AX, AY and the column sums the option left, which are
// used up. The caller logs BeamStatusBlock when this returns true (the main menu does, through
// its session log).
bool ComputeBeamStatistics(EngineContext& context);

// The positions MESH::X(j) of the pixels of a column, j = 1..NMAX, in double precision.
std::vector<double> ColumnPositions(const MESH& mesh);

// The intensity sums of columns k..k+count-1 (1-based) from their samples x[c], y[c] (x or y null
// for an absent component) and the pixel positions `xs`, into out[0..count-1]: each column the
// sums ComputeBeamStatistics adds, to the last bit, whatever the columns are taken with.
void SumColumns(const MESH& mesh, const double* xs, const Complex* const* x,
                const Complex* const* y, int k, int count, IntensitySums* out);

// The intensity sums of the whole beam, AX and AY where their flags are set: each column summed
// on its own (on the kernel pool for large meshes) and the columns added in order, so the same
// bits whatever the number of threads. Column sums in `fresh` made for these arrays, mesh and
// components are used instead of reading the arrays.
IntensitySums SumIntensities(const MESH& mesh, const BEAMST& beamst, const ComplexArray& ax,
                             const ComplexArray& ay, const FreshColumnSums* fresh = nullptr);

// The 1/e radii 2 sqrt(<x^2>) and 2 sqrt(<y^2>) of the intensity about its centroid (a
// Gaussian's own w along each axis), 0 for an empty mesh.
struct OneOverERadii {
  double wx = 0.0;
  double wy = 0.0;
};
OneOverERadii MeasureOneOverERadii(const MESH& mesh, const BEAMST& beamst, const ComplexArray& ax,
                                   const ComplexArray& ay);

// The seven SESSION.DAT records of the status block that follows a recomputation.
std::vector<std::string> BeamStatusBlock(const MESH& mesh, const BEAMST& beamst,
                                         const BSTATS& bstats);
// The same block as its layout and the values it writes, for a caller that formats it itself.
std::string_view BeamStatusFormat();
std::vector<FortranValue> BeamStatusValues(const MESH& mesh, const BEAMST& beamst,
                                           const BSTATS& bstats);

}  // namespace lumavert
