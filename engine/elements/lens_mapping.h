// The steps the lenses that focus a beam share: the pupil mapping that turns the field in the
// lens plane into a plane-wave spectrum pixel by pixel, the frame moves into and out of a lens's
// own frame, the guide blocks they show, and the end of the run when a mesh is refused.
//
// Conventions. Lengths are in wavelengths of the medium; phases in cycles. The mapping reads the
// incident field at a real point (x, y) of the mesh as it is before the lens, by bilinear
// interpolation; samples off the mesh count as zero. Angles of frames are in degrees.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/platform/fortran_format.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/parallel_for.h"
#include "engine/waveoptics/propagation_steps.h"

namespace lumavert {

// The records of the kernels, with their notes on the console when there is one.
PropagationRecords LensRecords(EngineContext& context);

// A catalogue note (40, 190, 670, ...) on the console when there is one.
void ShowLensNote(EngineContext& context, int messageId);

// The records of `format` to the dialogue window (when there is a console) and to SESSION.DAT.
void ShowAndLogRecords(EngineContext& context, std::string_view format,
                       std::initializer_list<FortranValue> values);

// LGUIDE/DGUIDE truncated, 0 when it is not a positive number.
int TruncatedGuide(double value);

// The guide block of the lenses with one guide pair: (17X,42("_")/17X,"NGUIDE=",I9,5X,"LGUIDE=",
// F14.4/17X,42("_")).
void ShowGuidePair(EngineContext& context, float dguide, float lguide);

[[noreturn]] void MeshRefused(EngineContext& context);

// ApplyLensPhase on AX, AY, with the factors an earlier transform left to it; a mesh the
// transform refuses ends the run.
void PropagateLensSpectrum(EngineContext& context, const PendingScale& pending = {});

// The multiple-transform chain after a mapping that kept a quadratic phase out: LENSON and
// LENSQUAD set, QWX = QWY = scale, the mesh divided by scale, the forward transform and the
// chirp, and the forward transform of the chirped field, whose last factors are returned for
// PropagateLensSpectrum to multiply in. A mesh the transforms refuse ends the run.
[[nodiscard]] PendingScale CarryQuadraticSpectrum(EngineContext& context, float scale);

// Moves the emergent field so that the lens axis passes through (lcx, lcy).
void ReturnToLensAxis(EngineContext& context, float lcx, float lcy);

// Divides the lengths and spacings of the mesh by bx along X and by along Y.
void DivideMesh(MESH& mesh, float bx, float by);

void ClearCurvature(BEAMST& beamst);

// Where a real coordinate falls among the samples along one axis of the mesh: the pixel below
// it (1-based) and the weight of the next one; `inside` is false off the mesh.
struct AxisSample {
  int lower = 0;
  float weight = 0;
  bool inside = false;
};

// Along an axis of `count` pixels `spacing` apart with the origin at pixel half + 1.
inline AxisSample LocateAlongAxis(double position, float spacing, int half, int count) {
  const double a = position / spacing + half + 1;
  if (!(a > 0.0 && a < count + 1.0)) return {};
  const int lower = static_cast<int>(std::floor(a));
  return {lower, static_cast<float>(a - lower), true};
}

// Bilinear value of `b` at the point located by `sx` and `sy`; pixels beyond the mesh corner
// count as zero.
inline Complex SampleOrZero(const ComplexArray& b, const MESH& mesh, const AxisSample& sx,
                            const AxisSample& sy) {
  if (!sx.inside || !sy.inside) return {};
  const int i0 = sx.lower, k0 = sy.lower;
  const float fx = sx.weight, fy = sy.weight;
  const auto at = [&](int i, int k) {
    return i >= 1 && i <= mesh.NMAX && k >= 1 && k <= mesh.NMAY ? b(i, k) : Complex{};
  };
  return (1 - fx) * (1 - fy) * at(i0, k0) + fx * (1 - fy) * at(i0 + 1, k0) +
         (1 - fx) * fy * at(i0, k0 + 1) + fx * fy * at(i0 + 1, k0 + 1);
}

// Bilinear value of `b` at the real point (x, y); pixels beyond the mesh corner count as zero.
Complex SampleOrZero(const ComplexArray& b, const MESH& mesh, double x, double y);

// Moves the beam into the frame of a lens centred at (lcx, lcy) whose axes are turned by
// `degrees`, and back out of it after the lens (the inverse move, on the mesh as it is then).
void EnterLensFrame(EngineContext& context, float lcx, float lcy, float degrees);
void LeaveLensFrame(EngineContext& context, float lcx, float lcy, float degrees);

// Where an output pixel takes its light from: the real point (x, y) of the incident mesh, and
// the factor its value is multiplied by.
struct PupilSample {
  double x = 0, y = 0;
  Complex factor;
};

// Copies the present components into AZ, WRKY (the mesh corner only).
void CopyIncidentField(EngineContext& context);

// Each output pixel (j, k) of AX, AY (where present) becomes factor times the incident field at
// its source point; pixels the mapping leaves out (nullopt) are zero. The mapping is called for
// every pixel from several threads at once and must only read shared state. AZ, WRKY are
// overwritten; the stored curvature, which the factors fold in, is left to the caller.
template <typename Mapping>
void MapFromPupil(EngineContext& context, const Mapping& mapping) {
  CopyIncidentField(context);
  const MESH& mesh = context.mesh;
  EngineArrays& a = context.arrays;
  const bool on1 = context.beamst.AXON;
  const bool on2 = context.beamst.AYON;
  ParallelFor(mesh.NMAY, TransformThreadCount(mesh.NMAX, mesh.NMAY), [&](int begin, int end) {
    for (int k = begin + 1; k <= end; ++k) {
      for (int j = 1; j <= mesh.NMAX; ++j) {
        const std::optional<PupilSample> sample = mapping(j, k);
        if (on1)
          a.AX(j, k) =
              sample ? sample->factor * SampleOrZero(a.AZ, mesh, sample->x, sample->y) : Complex{};
        if (on2)
          a.AY(j, k) = sample ? sample->factor * SampleOrZero(a.WRKY, mesh, sample->x, sample->y)
                              : Complex{};
      }
    }
  });
}

// Calls fill(k, factorAt) for every column k of the mesh, on the kernel pool, where factorAt(j)
// gives factor(j, k). With `mirrored`, the factor must be the same at the pixels mirrored through
// the mesh centre (pixel NMAXH+1, NMAYH+1) along either axis, and is asked once for all of them.
template <typename Factor, typename Fill>
void ForEachFactorColumn(const MESH& mesh, bool mirrored, const Factor& factor, const Fill& fill) {
  const int threads = TransformThreadCount(mesh.NMAX, mesh.NMAY);
  if (!mirrored) {
    ParallelFor(mesh.NMAY, threads, [&](int begin, int end) {
      for (int k = begin + 1; k <= end; ++k) fill(k, [&](int j) { return factor(j, k); });
    });
    return;
  }
  // Distances from the centre pixel: one row of factors per |n| serves the columns at +n and -n,
  // and within it the pixels at +m and -m.
  using Value = decltype(factor(1, 1));
  const int cx = mesh.NMAXH + 1, cy = mesh.NMAYH + 1;
  const int lastX = std::max(cx - 1, mesh.NMAX - cx);
  const int lastY = std::max(cy - 1, mesh.NMAY - cy);
  ParallelFor(lastY + 1, threads, [&](int begin, int end) {
    std::vector<Value> row(static_cast<std::size_t>(lastX) + 1);
    for (int n = begin; n < end; ++n) {
      const int kAt = cy + n <= mesh.NMAY ? cy + n : cy - n;
      for (int m = 0; m <= lastX; ++m) row[m] = factor(cx + m <= mesh.NMAX ? cx + m : cx - m, kAt);
      // Column cy (n = 0) is its own mirror and is filled once.
      for (const int k : {cy + n, cy - n}) {
        if (k >= 1 && k <= mesh.NMAY) fill(k, [&](int j) { return row[std::abs(j - cx)]; });
        if (n == 0) break;
      }
    }
  });
}

// MapFromPupil for a lens whose output pixel (j, k) takes the incident field at its own position
// moved by (dx, dy), so that the interpolation weights are found once per row and once per
// column. factor(j, k) gives the pixel's factor, or nullopt where the lens leaves the pixel out;
// `mirrored` as for ForEachFactorColumn.
template <typename Factor>
void MapShiftedPixels(EngineContext& context, double dx, double dy, bool mirrored,
                      const Factor& factor) {
  CopyIncidentField(context);
  const MESH& mesh = context.mesh;
  EngineArrays& a = context.arrays;
  const bool on1 = context.beamst.AXON;
  const bool on2 = context.beamst.AYON;
  std::vector<AxisSample> alongX(static_cast<std::size_t>(mesh.NMAX) + 1);
  std::vector<AxisSample> alongY(static_cast<std::size_t>(mesh.NMAY) + 1);
  for (int j = 1; j <= mesh.NMAX; ++j) {
    alongX[j] = LocateAlongAxis(mesh.X(j) + dx, mesh.DX, mesh.NMAXH, mesh.NMAX);
  }
  for (int k = 1; k <= mesh.NMAY; ++k) {
    alongY[k] = LocateAlongAxis(mesh.Y(k) + dy, mesh.DY, mesh.NMAYH, mesh.NMAY);
  }
  ForEachFactorColumn(mesh, mirrored, factor, [&](int k, const auto& factorAt) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const std::optional<Complex> f = factorAt(j);
      if (on1) a.AX(j, k) = f ? *f * SampleOrZero(a.AZ, mesh, alongX[j], alongY[k]) : Complex{};
      if (on2) a.AY(j, k) = f ? *f * SampleOrZero(a.WRKY, mesh, alongX[j], alongY[k]) : Complex{};
    }
  });
}

}  // namespace lumavert
