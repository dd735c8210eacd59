// The steps the lenses that focus a beam share: the pupil mapping that turns the field in the
// lens plane into a plane-wave spectrum pixel by pixel, the frame moves into and out of a lens's
// own frame, the guide blocks they show, and the end of the run when a mesh is refused.
//
// Conventions. Lengths are in wavelengths of the medium; phases in cycles. A lens first takes the
// beam onto its own axes (a move by a phase ramp, a turn through the band-limited spectrum,
// neither of which loses light, whatever the beam's tilt or offset), so that its mapping reads the
// incident field on the samples, or between them as the samples define it (PupilPoints); samples
// off the mesh count as zero. Angles of frames are in degrees.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/platform/fortran_format.h"
#include "engine/platform/parallel_for.h"
#include "engine/waveoptics/band_limited_sampler.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/phase_ramp_move.h"
#include "engine/waveoptics/propagation_steps.h"

namespace lumavert {

// The records of the kernels, with their notes on the console when there is one.
PropagationRecords LensRecords(EngineContext& context);

// A catalogue note (40, 190, 670, ...) on the console when there is one.
void ShowLensNote(EngineContext& context, int messageId);

// The records of `format` to the dialogue window (when there is a console) and to SESSION.DAT.
void ShowAndLogRecords(EngineContext& context, std::string_view format,
                       std::initializer_list<FortranValue> values);

// The guide block of the lenses with one guide pair: (17X,42("_")/17X,"NGUIDE=",I9,5X,"LGUIDE=",
// F14.4/17X,42("_")); NGUIDE is the GuideCount of LGUIDE/DGUIDE, which grows with |Z - FL| for
// the focal length `fl`.
void ShowGuidePair(EngineContext& context, float dguide, float lguide, float fl);

[[noreturn]] void MeshRefused(EngineContext& context);

// ApplyLensPhase on AX, AY, with the factors an earlier transform left to it; a mesh the
// transform refuses ends the run.
void PropagateLensSpectrum(EngineContext& context, const PendingScale& pending = {});

// PropagateLensSpectrum, then ReturnToLensAxis: the return's phase ramp is multiplied into the
// spectrum before the transform back where ApplyLensPhase can take it (FoldedMove), which saves
// the move's own transform there and back; else the move follows. Returns what the return kept
// and what it dropped beyond the mesh's edge.
MovedLight PropagateAndReturnToLensAxis(EngineContext& context, const PendingScale& pending,
                                        float lcx, float lcy);

// PropagateLensSpectrum, then LeaveLensFrame: a frame turned by no angle returns as
// PropagateAndReturnToLensAxis does.
MovedLight PropagateAndLeaveLensFrame(EngineContext& context, float lcx, float lcy, float degrees,
                                      TurnedLight* turned = nullptr);

// The multiple-transform chain after a mapping that kept a quadratic phase out: LENSON and
// LENSQUAD set, QWX = QWY = scale, the mesh divided by scale, the forward transform and the
// chirp, and the forward transform of the chirped field, whose last factors are returned for
// PropagateLensSpectrum to multiply in. A mesh the transforms refuse ends the run. `mapping`,
// when given, is the pass over each column of AX, AY that makes the field the chain starts from,
// run inside the first transform as it reads the column.
[[nodiscard]] PendingScale CarryQuadraticSpectrum(EngineContext& context, float scale,
                                                  const BeamColumnPass& mapping = {});

// Moves the emergent field so that the lens axis passes through (lcx, lcy), by a phase ramp on its
// spectrum: the field near a focus holds few samples per feature, and a beam that met the lens off
// its axis crosses the focal samples with a phase ramp that only the exact move keeps. A mesh the
// ramp's transforms refuse ends the run. Returns what the move kept and what it dropped beyond the
// mesh's edge (nothing is measured for a lens on the origin, which moves nothing).
MovedLight ReturnToLensAxis(EngineContext& context, float lcx, float lcy);

// What a move of the present components by (dx, dy) on their mesh would keep and take beyond its
// edge, as MovedLight sums it; the field is left as it is. By (0, 0), all of it, kept.
MovedLight LightMovedBy(const EngineContext& context, double dx, double dy);

// A light's power and its first and second moments along X and Y, summed over its samples.
struct LightMoments {
  double p = 0, x = 0, y = 0, xx = 0, yy = 0;

  void Add(const LightMoments& o) {
    p += o.p;
    x += o.x;
    y += o.y;
    xx += o.xx;
    yy += o.yy;
  }
  void Add(double i, double u, double v) {
    p += i;
    x += i * u;
    y += i * v;
    xx += i * u * u;
    yy += i * v * v;
  }
  double VarianceX() const { return xx / p - (x / p) * (x / p); }
  double VarianceY() const { return yy / p - (y / p) * (y / p); }
};

// The larger relative change of the second moment about the centroid, along X or along Y, from
// all of a light to the part kept of it: 0 when either holds no light.
double WidthChange(const LightMoments& all, const LightMoments& kept);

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
// `degrees`, and back out of it after the lens (the inverse move, on the mesh as it is then). The
// way in keeps the light as the way out does: a move alone is a phase ramp on the beam's spectrum
// (whole pixels copy the samples), a turn goes through the band-limited spectrum with the move in
// it as a phase ramp, which passes a tilted or off-axis beam's ramp whole; the curvature centre
// follows. A mesh the ramp's transforms refuse ends the run. The way out returns what it kept and
// what it dropped beyond the mesh's edge. With `turned`, a turn leaves there what it did with
// the light (TurnedLight), and the way out of a turned frame off the origin the relative change
// of the second moments that the light its place takes beyond the mesh's edge makes, besides the
// frame's corners wherever it stands (TurnedLight::widthChange); a frame not turned leaves it as
// it is.
void EnterLensFrame(EngineContext& context, float lcx, float lcy, float degrees,
                    TurnedLight* turned = nullptr);
MovedLight LeaveLensFrame(EngineContext& context, float lcx, float lcy, float degrees,
                          TurnedLight* turned = nullptr);

// What the way into the frame of a lens centred at (lcx, lcy) whose axes are turned by `degrees`
// keeps of the present components and drops beyond the frame's edge (the beam's mesh about the
// lens centre, turned), as MovedLight sums it on the field before the move; the field is left as
// it is. Light at a point of the lens frame (x, y) that the lens's aperture stops (`passes` false)
// is not the frame's to lose and counts as kept.
MovedLight LightIntoLensFrame(const EngineContext& context, float lcx, float lcy, float degrees,
                              const std::function<bool(double x, double y)>& passes);

// EnterLensFrame without a turn and without the decentring's progress note, for the lenses whose
// pupil mapping is taken about their own centre (PFOC, SPLN, TRNG's XPHOB): afterwards the lens
// stands on the mesh centre.
void MoveOntoLensAxis(EngineContext& context, float lcx, float lcy);

// Where an output pixel takes its light from: the real point (x, y) of the incident mesh, and
// the factor its value is multiplied by.
struct PupilSample {
  double x = 0, y = 0;
  Complex factor;
};

// Copies the present components into AZ, WRKY (the mesh corner only).
void CopyIncidentField(EngineContext& context);

// Leaves the present components in AZ, WRKY, as CopyIncidentField does, for a caller that then
// writes the whole mesh corner of AX, AY: where the mesh fills both arrays the two are exchanged
// instead of copied.
void TakeIncidentField(EngineContext& context);

// Where a pupil mapping's source points fall: on the samples (a reflection through the lens
// centre, APRX's pixel-to-pixel order), where a bilinear fetch copies them, or between them (a
// scale that departs from 1 with the ray's angle), where the incident field is taken as its
// samples define it, band-limited: bilinear weights there lose up to a percent of the power of a
// sharp-edged beam, whose spectrum fills the mesh's band.
enum class PupilPoints { kOnSamples, kBetweenSamples };

// Each output pixel (j, k) of AX, AY (where present) becomes factor times the incident field at
// its source point; pixels the mapping leaves out (nullopt) are zero. The mapping is called for
// every pixel from several threads at once and must only read shared state. AZ, WRKY are
// overwritten; the stored curvature, which the factors fold in, is left to the caller. A mesh
// whose band-limited field finds no memory ends the run.
template <typename Mapping>
void MapFromPupil(EngineContext& context, PupilPoints points, const Mapping& mapping) {
  CopyIncidentField(context);
  const MESH& mesh = context.mesh;
  EngineArrays& a = context.arrays;
  const bool on1 = context.beamst.AXON;
  const bool on2 = context.beamst.AYON;
  BandLimitedField field;
  const bool between = points == PupilPoints::kBetweenSamples;
  if (between && !field.FromField(mesh, on1 ? &a.AZ : nullptr, on2 ? &a.WRKY : nullptr)) {
    MeshRefused(context);
  }
  ParallelFor(mesh.NMAY, TransformThreadCount(mesh.NMAX, mesh.NMAY), [&](int begin, int end) {
    for (int k = begin + 1; k <= end; ++k) {
      for (int j = 1; j <= mesh.NMAX; ++j) {
        const std::optional<PupilSample> sample = mapping(j, k);
        if (between) {
          const std::array<Complex, 2> v =
              sample ? field.At(sample->x, sample->y) : std::array<Complex, 2>{};
          if (on1) a.AX(j, k) = sample ? sample->factor * v[0] : Complex{};
          if (on2) a.AY(j, k) = sample ? sample->factor * v[1] : Complex{};
          continue;
        }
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

// Pixel distances from the mesh centre (pixel NMAXH+1, NMAYH+1), up to the farthest along each
// axis.
struct MirroredDistances {
  int cx, cy, lastX, lastY;

  explicit MirroredDistances(const MESH& mesh)
      : cx(mesh.NMAXH + 1),
        cy(mesh.NMAYH + 1),
        lastX(std::max(cx - 1, mesh.NMAX - cx)),
        lastY(std::max(cy - 1, mesh.NMAY - cy)),
        nmax_(mesh.NMAX),
        nmay_(mesh.NMAY) {}

  // row[m] = factor at the distances (m, n), m = 0..lastX, asked on the upper side of the
  // centre where the mesh has a pixel there.
  template <typename Factor, typename Value>
  void FillRow(int n, const Factor& factor, Value* row) const {
    const int k = cy + n <= nmay_ ? cy + n : cy - n;
    for (int m = 0; m <= lastX; ++m) row[m] = factor(cx + m <= nmax_ ? cx + m : cx - m, k);
  }

 private:
  int nmax_, nmay_;
};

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
  const MirroredDistances d(mesh);
  ParallelFor(d.lastY + 1, threads, [&](int begin, int end) {
    std::vector<Value> row(static_cast<std::size_t>(d.lastX) + 1);
    const int cx = d.cx, cy = d.cy;
    for (int n = begin; n < end; ++n) {
      d.FillRow(n, factor, row.data());
      // Column cy (n = 0) is its own mirror and is filled once.
      for (const int k : {cy + n, cy - n}) {
        if (k >= 1 && k <= mesh.NMAY) fill(k, [&](int j) { return row[std::abs(j - cx)]; });
        if (n == 0) break;
      }
    }
  });
}

// The bilinear samples of AZ (component 1) or WRKY (component 2) at each pixel's position on the
// mesh `mesh` moved by (dx, dy), with the weights found once per row and once per column.
class ShiftedSamples {
 public:
  ShiftedSamples(const MESH& mesh, double dx, double dy)
      : mesh_(mesh),
        alongX_(static_cast<std::size_t>(mesh.NMAX) + 1),
        alongY_(static_cast<std::size_t>(mesh.NMAY) + 1) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      alongX_[j] = LocateAlongAxis(mesh.X(j) + dx, mesh.DX, mesh.NMAXH, mesh.NMAX);
    }
    for (int k = 1; k <= mesh.NMAY; ++k) {
      alongY_[k] = LocateAlongAxis(mesh.Y(k) + dy, mesh.DY, mesh.NMAYH, mesh.NMAY);
    }
  }

  // Column k of the mapped field: factorAt(j) times the sample of `from`, 0 where it is nullopt.
  // The two source rows are copied between zeros first, so that the pixels beyond the mesh read
  // zero without a test; the weights and the sum are those of SampleOrZero, so are the bits.
  template <typename FactorAt>
  void FillColumn(const ComplexArray& from, int k, const FactorAt& factorAt, Complex* out) const {
    const int count = mesh_.NMAX;
    const AxisSample& sy = alongY_[k];
    thread_local std::vector<Complex> rows;
    rows.assign(2 * (static_cast<std::size_t>(count) + 2), Complex{});
    Complex* const lower = rows.data();
    Complex* const upper = lower + count + 2;
    if (sy.inside) {
      if (sy.lower >= 1) std::copy_n(from.column(sy.lower), count, lower + 1);
      if (sy.lower + 1 <= mesh_.NMAY) std::copy_n(from.column(sy.lower + 1), count, upper + 1);
    }
    const float fy = sy.weight;
    for (int j = 1; j <= count; ++j) {
      const std::optional<Complex> f = factorAt(j);
      if (!f) {
        out[j - 1] = Complex{};
        continue;
      }
      const AxisSample& sx = alongX_[j];
      Complex sample{};
      if (sx.inside && sy.inside) {
        const int i = sx.lower;
        const float fx = sx.weight;
        sample = (1 - fx) * (1 - fy) * lower[i] + fx * (1 - fy) * lower[i + 1] +
                 (1 - fx) * fy * upper[i] + fx * fy * upper[i + 1];
      }
      out[j - 1] = *f * sample;
    }
  }

 private:
  MESH mesh_;
  std::vector<AxisSample> alongX_, alongY_;
};

// MapFromPupil for a lens whose output pixel (j, k) takes the incident field at its own position
// moved by (dx, dy), so that the interpolation weights are found once per row and once per
// column. factor(j, k) gives the pixel's factor, or nullopt where the lens leaves the pixel out;
// `mirrored` as for ForEachFactorColumn.
template <typename Factor>
void MapShiftedPixels(EngineContext& context, double dx, double dy, bool mirrored,
                      const Factor& factor) {
  CopyIncidentField(context);
  const ShiftedSamples samples(context.mesh, dx, dy);
  EngineArrays& a = context.arrays;
  const bool on1 = context.beamst.AXON;
  const bool on2 = context.beamst.AYON;
  ForEachFactorColumn(context.mesh, mirrored, factor, [&](int k, const auto& factorAt) {
    if (on1) samples.FillColumn(a.AZ, k, factorAt, a.AX.column(k));
    if (on2) samples.FillColumn(a.WRKY, k, factorAt, a.AY.column(k));
  });
}

// MapShiftedPixels followed by CarryQuadraticSpectrum(context, scale), the mapping made column by
// column inside the chain's first transform as it reads the columns: the same bits at one pass
// over memory less. The factors are those of the lens plane's mesh; with `mirrored` they are
// found once for the four mirrored pixels before the chain starts, else as each column is made,
// so `factor` must not read the context's mesh, which the chain divides first.
template <typename Factor>
[[nodiscard]] PendingScale MapShiftedPixelsAndCarry(EngineContext& context, double dx, double dy,
                                                    bool mirrored, const Factor& factor,
                                                    float scale) {
  const MESH& mesh = context.mesh;
  const ShiftedSamples samples(mesh, dx, dy);
  // With `mirrored`, the factors at every distance from the centre pixel, a row per |n|.
  const MirroredDistances d(mesh);
  const auto width = static_cast<std::size_t>(d.lastX) + 1;
  // Kept from call to call: every factor is written before it is read, and a fresh vector of
  // this size would cost its clearing and its first touches on every call. The workers reach the
  // calling thread's through `quadrant`.
  thread_local std::vector<std::optional<Complex>> kept;
  std::optional<Complex>* quadrant = nullptr;
  if (mirrored) {
    kept.resize(std::max(kept.size(), width * (static_cast<std::size_t>(d.lastY) + 1)));
    quadrant = kept.data();
    ParallelFor(d.lastY + 1, TransformThreadCount(mesh.NMAX, mesh.NMAY), [&](int begin, int end) {
      for (int n = begin; n < end; ++n) d.FillRow(n, factor, quadrant + n * width);
    });
  }
  TakeIncidentField(context);
  const EngineArrays& a = context.arrays;
  const BeamColumnPass mapping = [&](int component, int k, Complex* column) {
    const ComplexArray& from = component == 1 ? a.AZ : a.WRKY;
    if (mirrored) {
      const std::optional<Complex>* row = quadrant + std::abs(k - d.cy) * width;
      samples.FillColumn(
          from, k, [&](int j) { return row[std::abs(j - d.cx)]; }, column);
    } else {
      samples.FillColumn(
          from, k, [&](int j) { return factor(j, k); }, column);
    }
  };
  return CarryQuadraticSpectrum(context, scale, mapping);
}

}  // namespace lumavert
