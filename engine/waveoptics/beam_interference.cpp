#include "engine/waveoptics/beam_interference.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/waveoptics/propagation_steps.h"

namespace lumavert {
namespace {

// The stored pixel below a present position and the fraction of the way to the next one, or
// nothing when the pair of stored pixels is not wholly on the stored mesh.
struct StoredCell {
  int index = 0;
  float fraction = 0;
};

std::optional<StoredCell> StoredCellAt(float position, float storedSpacing, int n, int half) {
  const float t = position / storedSpacing;
  if (!(std::abs(t) < 1e9f)) return std::nullopt;  // far off any mesh (and clear of int overflow)
  // The floor, so that a present pixel exactly on a negative stored pixel takes that pixel (a
  // truncation lowered by one for negative positions would drop the stored mesh's first pixel).
  const int below = static_cast<int>(std::floor(t));
  const int index = below + half + 1;
  if (index <= 0 || index >= n) return std::nullopt;
  return StoredCell{index, t - static_cast<float>(below)};
}

void ClearCorner(const MESH& mesh, ComplexArray& a) {
  for (int k = 1; k <= mesh.NMAY; ++k) std::fill(a.column(k), a.column(k) + mesh.NMAX, Complex{});
}

}  // namespace

bool SameMeshLength(float present, float stored) {
  return std::abs(stored - present) <= kSameMeshTolerance * std::abs(present);
}

void AddStoredComponent(const MESH& present, const MESH& stored, Complex alpha,
                        const ComplexArray& s, ComplexArray& a) {
  if (SameMeshLength(present.LMAX, stored.LMAX) && SameMeshLength(present.LMAY, stored.LMAY)) {
    for (int k = 1; k <= present.NMAY; ++k) {
      for (int j = 1; j <= present.NMAX; ++j) a(j, k) += alpha * s(j, k);
    }
    return;
  }
  for (int k = 1; k <= present.NMAY; ++k) {
    const auto row = StoredCellAt(present.Y(k), stored.DY, stored.NMAY, stored.NMAYH);
    if (!row) continue;
    const int jj = row->index;
    const float fy = row->fraction;
    for (int j = 1; j <= present.NMAX; ++j) {
      const auto column = StoredCellAt(present.X(j), stored.DX, stored.NMAX, stored.NMAXH);
      if (!column) continue;
      const int ii = column->index;
      const float fx = column->fraction;
      a(j, k) += alpha * ((1 - fx) * (1 - fy) * s(ii, jj) + fx * (1 - fy) * s(ii + 1, jj) +
                          (1 - fx) * fy * s(ii, jj + 1) + fx * fy * s(ii + 1, jj + 1));
    }
  }
}

void CombineWithStoredBeam(EngineContext& context, const StoredBeam& stored, Complex alpha) {
  EngineArrays& arrays = context.arrays;
  if (context.beamst.CR != 0.0) {
    ApplyApertureAndCurvature(PropagationRecordsOf(context), arrays.AX, arrays.AY, 0, 0, 0, true);
  }
  MESH storedMesh;
  storedMesh.Set(stored.NMAX, stored.NMAY, stored.LMAX, stored.LMAY);
  if (stored.AXON) PlaceCorner(stored.ax, stored.NMAX, stored.NMAY, arrays.AZ);
  if (stored.AYON) PlaceCorner(stored.ay, stored.NMAX, stored.NMAY, arrays.WRKY);

  // The stored curvature is folded on the stored mesh with the stored flags; the present beam's
  // records are what they were afterwards, with CR, XC, YC cleared.
  BEAMST storedBeamst = context.beamst;
  storedBeamst.AXON = stored.AXON;
  storedBeamst.AYON = stored.AYON;
  storedBeamst.CR = stored.CR;
  storedBeamst.XC = stored.XC;
  storedBeamst.YC = stored.YC;
  if (stored.CR != 0.0) {
    PropagationRecords records = PropagationRecordsOf(context);
    PropagationRecords storedRecords{storedMesh, storedBeamst, records.propstep, records.notice};
    ApplyApertureAndCurvature(storedRecords, arrays.AZ, arrays.WRKY, 0, 0, 0, true);
  }
  BEAMST& beamst = context.beamst;
  beamst.CR = 0.0;
  beamst.XC = beamst.YC = 0.0f;

  const auto add = [&](bool storedOn, bool& presentOn, const ComplexArray& s, ComplexArray& a) {
    if (!storedOn) return;
    // An absent component's array holds whatever an earlier beam left there: it starts dark.
    if (!presentOn) ClearCorner(context.mesh, a);
    AddStoredComponent(context.mesh, storedMesh, alpha, s, a);
    presentOn = true;
  };
  add(stored.AXON, beamst.AXON, arrays.AZ, arrays.AX);
  add(stored.AYON, beamst.AYON, arrays.WRKY, arrays.AY);
}

}  // namespace lumavert
