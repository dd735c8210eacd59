// The repositioning moves the beam by a phase ramp on its spectrum where its centroid lies a
// fraction of a pixel off the centre (bilinear moves would blur it a little more at every step),
// by copying samples where it lies whole pixels off. The repositioning sums (powers before and
// after the move) run in double precision over the mesh in one fixed order; the per-pixel passes
// run column by column on the kernel pool. A plain propagation (no move, no curvature to fold)
// makes its working copy by exchanging the storage of AX and AZ (AY and WRKY) and exchanges it back
// at the end, so that beside the transforms (which also carry the phase multiplication) it makes no
// full pass over the arrays; copies between arrays of different shapes run on the kernel pool.
#include "engine/waveoptics/environment_propagation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "engine/platform/parallel_for.h"
#include "engine/waveoptics/band_limited_sampler.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/phase_ramp_move.h"
#include "engine/waveoptics/propagation_steps.h"
#include "engine/waveoptics/windowed_sinc_sample.h"

namespace lumavert {
namespace {

// Runs body(k) for every column k of the whole array, on the pool when it is large.
void ForEachArrayColumn(const ComplexArray& a, const std::function<void(int k)>& body) {
  ParallelFor(a.cols(), TransformThreadCount(a.rows(), a.cols()), [&](int begin, int end) {
    for (int k = begin + 1; k <= end; ++k) body(k);
  });
}

// Copies or clears whole arrays, column by column on the pool.
void CopyWhole(const ComplexArray& from, ComplexArray& to) {
  if (from.rows() != to.rows() || from.cols() != to.cols()) {
    to = from;
    return;
  }
  const int rows = from.rows();
  ForEachArrayColumn(from, [&](int k) { std::copy_n(from.column(k), rows, to.column(k)); });
}

// The working copy of a plain propagation: the arrays exchange their storage, which gives the
// copy the beam at no cost; the beam's array holds the copy's old contents meanwhile and takes
// the result back through GiveBack. Arrays of different shapes are copied. Returns whether the
// storage was exchanged.
bool HandOver(ComplexArray& beam, ComplexArray& copy) {
  if (beam.rows() != copy.rows() || beam.cols() != copy.cols()) {
    CopyWhole(beam, copy);
    return false;
  }
  std::swap(beam, copy);
  return true;
}

void GiveBack(ComplexArray& copy, ComplexArray& beam, bool handedOver) {
  if (handedOver) {
    std::swap(beam, copy);
  } else {
    CopyWhole(copy, beam);
  }
}

void ClearWhole(ComplexArray& a) {
  ForEachArrayColumn(a, [&a](int k) { std::fill_n(a.column(k), a.rows(), Complex{}); });
}

void MultiplyWhole(ComplexArray& a, float factor) {
  ForEachArrayColumn(a, [&a, factor](int k) {
    Complex* column = a.column(k);
    for (int j = 0; j < a.rows(); ++j) column[j] *= factor;
  });
}

// The sum of |a|^2 over the mesh, pixel by pixel in column order, each square in single precision.
double SerialPower(const MESH& mesh, const ComplexArray& a) {
  double sum = 0.0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) sum += std::norm(a(j, k));
  }
  return sum;
}

// sqrt(before/after) applied to the whole array when after > 0: the moved beam keeps its power.
void RestorePower(ComplexArray& a, double before, double after) {
  if (after > 0.0) MultiplyWhole(a, static_cast<float>(std::sqrt(before / after)));
}

using SourcePoint = std::optional<std::pair<float, float>>;

Complex Unit(float, float) { return {1.0f, 0.0f}; }

// One component of a move: from, to, and whether the beam has it.
struct MovedComponent {
  bool on;
  const ComplexArray& from;
  ComplexArray& to;
};

// A move over the mesh of the components that are on: `to` takes `factor` times the bilinear
// resampling of `from` at the source point of each pixel (none: the pixel stays zero). With
// keepPower each result is scaled back to the power its `from` had over the mesh. The source
// point, its place on the mesh and the factor are worked out once per pixel for both, column by
// column on the pool; the powers are summed apart, in one fixed order whatever the thread count.
template <typename Source, typename Factor>
void MoveComponents(const MESH& mesh, MovedComponent first, MovedComponent second, Source source,
                    Factor factor, bool keepPower) {
  double before[2] = {0.0, 0.0};
  MovedComponent* moves[2] = {&first, &second};
  for (int c = 0; c < 2; ++c) {
    if (keepPower && moves[c]->on) before[c] = SerialPower(mesh, moves[c]->from);
  }
  ForEachColumn(mesh, [&](int k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      for (int c = 0; c < 2; ++c) {
        if (moves[c]->on) moves[c]->to(j, k) = {};
      }
      const SourcePoint point = source(mesh.X(j), mesh.Y(k));
      if (!point) continue;
      const auto at = LocateOnMesh(mesh, point->first, point->second);
      if (!at) continue;
      const Complex f = factor(point->first, point->second);
      for (int c = 0; c < 2; ++c) {
        if (moves[c]->on) moves[c]->to(j, k) = f * InterpolateOnMesh(moves[c]->from, *at);
      }
    }
  });
  if (!keepPower) return;
  for (int c = 0; c < 2; ++c) {
    if (moves[c]->on) {
      RestorePower(moves[c]->to, before[c], SerialPower(mesh, moves[c]->to));
    }
  }
}

// Whether the regime's step commutes with a move of the whole field: the angular-spectrum step on
// an unchanged mesh does, as it only multiplies the spectrum; the far field and the extended
// Fresnel chirp do not.
bool CommutesWithMoves(const PROPSTEP& step) { return step.FRESNEL && !step.XFRESNEL; }

// Whether pixel (j, k), moved by (-xs, -ys), lands on the mesh.
bool LandsOnMesh(const MESH& mesh, int j, int k, double xs, double ys) {
  return LocateOnAxis(static_cast<float>(mesh.X(j) - xs), mesh.DX, mesh.NMAXH, mesh.NMAX) &&
         LocateOnAxis(static_cast<float>(mesh.Y(k) - ys), mesh.DY, mesh.NMAYH, mesh.NMAY);
}

// The repositioning's move to the centre where the centroid lies a fraction of a pixel off it:
// the cut at r3 about the centroid and the factor of each pixel are applied in the beam's own
// frame, and the whole field is then moved by the phase ramp (unless `move` is false, for a
// regime that commutes with the move and its way back), so nothing is blurred. Light that would
// land off the mesh is cleared, the result cut again at r3 about the origin (the move's ripple)
// and brought back to the power the beam had.
template <typename Factor>
bool CutAndMoveToCentre(PropagationRecords records, EnvironmentArrays arrays,
                        const StandardPathChoice& choice, Factor factor, double r3Squared,
                        bool move) {
  const MESH& mesh = records.mesh;
  const BEAMST& beamst = records.beamst;
  const bool on1 = beamst.AXON, on2 = beamst.AYON;
  const double before1 = on1 ? SerialPower(mesh, arrays.ax) : 0.0;
  const double before2 = on2 ? SerialPower(mesh, arrays.ay) : 0.0;
  ForEachColumn(mesh, [&](int k) {
    const double y = static_cast<double>(mesh.Y(k)) - choice.ceny;
    for (int j = 1; j <= mesh.NMAX; ++j) {
      if (on1) arrays.az(j, k) = {};
      if (on2) arrays.wrky(j, k) = {};
      const double x = static_cast<double>(mesh.X(j)) - choice.cenx;
      if (x * x + y * y > r3Squared || !LandsOnMesh(mesh, j, k, choice.cenx, choice.ceny)) continue;
      const Complex f = factor(mesh.X(j), mesh.Y(k));
      if (on1) arrays.az(j, k) = f * arrays.ax(j, k);
      if (on2) arrays.wrky(j, k) = f * arrays.ay(j, k);
    }
  });
  if (move) {
    if (!MoveFieldByPhaseRamp(mesh, beamst, arrays.az, arrays.wrky, choice.cenx, choice.ceny)) {
      return false;
    }
    ForEachColumn(mesh, [&](int k) {
      const double y = mesh.Y(k);
      for (int j = 1; j <= mesh.NMAX; ++j) {
        const double x = mesh.X(j);
        if (x * x + y * y <= r3Squared) continue;
        if (on1) arrays.az(j, k) = {};
        if (on2) arrays.wrky(j, k) = {};
      }
    });
  }
  if (on1) RestorePower(arrays.az, before1, SerialPower(mesh, arrays.az));
  if (on2) RestorePower(arrays.wrky, before2, SerialPower(mesh, arrays.wrky));
  return true;
}

// The move back to the centroid's place on the mesh the step left, by the phase ramp (unless
// `move` is false: then only the light that the move would carry off the mesh is cleared), the
// result brought back to the power it had; AZ and WRKY keep the step's result.
bool MoveBackFromCentre(PropagationRecords records, EnvironmentArrays arrays,
                        const StandardPathChoice& choice, bool move) {
  const MESH& mesh = records.mesh;
  const BEAMST& beamst = records.beamst;
  const bool on1 = beamst.AXON, on2 = beamst.AYON;
  const double before1 = on1 ? SerialPower(mesh, arrays.az) : 0.0;
  const double before2 = on2 ? SerialPower(mesh, arrays.wrky) : 0.0;
  if (on1) CopyWhole(arrays.az, arrays.ax);
  if (on2) CopyWhole(arrays.wrky, arrays.ay);
  if (move) {
    if (!MoveFieldByPhaseRamp(mesh, beamst, arrays.ax, arrays.ay, -choice.cenx, -choice.ceny)) {
      return false;
    }
  } else {
    ForEachColumn(mesh, [&](int k) {
      for (int j = 1; j <= mesh.NMAX; ++j) {
        if (LandsOnMesh(mesh, j, k, choice.cenx, choice.ceny)) continue;
        if (on1) arrays.ax(j, k) = {};
        if (on2) arrays.ay(j, k) = {};
      }
    });
  }
  if (on1) RestorePower(arrays.ax, before1, SerialPower(mesh, arrays.ax));
  if (on2) RestorePower(arrays.ay, before2, SerialPower(mesh, arrays.ay));
  return true;
}

// The part of a pixel of spacing `spacing` by which x lies off the nearest sample, within half a
// pixel either way; 0 where it lies on one up to the rounding of the arithmetic.
double PartOfAPixel(double x, float spacing) {
  const double t = x / spacing;
  const double part = t - std::nearbyint(t);
  return std::fabs(part) <= kWholeMove ? 0.0 : part * spacing;
}

// What a move by whole pixels (xs, ys) keeps of a1, a2 and what it takes beyond the mesh's edge:
// the samples that land off it, each where it would stand on a mesh without edges.
MovedLight LightOfWholeMove(const MESH& mesh, const BEAMST& beamst, const ComplexArray& a1,
                            const ComplexArray& a2, double xs, double ys) {
  MovedLight light;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double p =
          (beamst.AXON ? std::norm(a1(j, k)) : 0.0) + (beamst.AYON ? std::norm(a2(j, k)) : 0.0);
      (LandsOnMesh(mesh, j, k, xs, ys) ? light.kept : light.dropped) += p;
      light.sx += p * (mesh.X(j) - xs);
      light.sy += p * (mesh.Y(k) - ys);
    }
  }
  return light;
}

// AX, AY (the present components) take the field of AZ, WRKY moved so that pixel x takes the
// value at x + (xs, ys): by copying samples where that is whole pixels, by the exact phase ramp
// (which leaves AZ, WRKY moved) where it is not. Nothing comes in from beyond the mesh; `light`,
// when given, takes what the move kept and dropped beyond the mesh's edge: the samples that land
// off it where the move is whole pixels, the moved samples cleared where it is not. There each
// sample of the result reads the field between the samples it had, and what is dropped is the
// field beyond the edge, not the samples that land beyond it (a focus near the edge lost 5.04 %
// of its power where the samples landing beyond it held 4.12 %). False when the ramp's transforms
// refused the mesh.
bool MoveOnto(PropagationRecords records, EnvironmentArrays arrays, double xs, double ys,
              MovedLight* light) {
  const MESH& mesh = records.mesh;
  const BEAMST& beamst = records.beamst;
  const bool on1 = beamst.AXON, on2 = beamst.AYON;
  if (MovesByWholePixels(mesh, xs, ys)) {
    if (light != nullptr) *light = LightOfWholeMove(mesh, beamst, arrays.az, arrays.wrky, xs, ys);
    if (on1) ClearWhole(arrays.ax);
    if (on2) ClearWhole(arrays.ay);
    const auto source = [xs, ys](float x, float y) {
      return SourcePoint(std::pair(static_cast<float>(x + xs), static_cast<float>(y + ys)));
    };
    MoveComponents(mesh, {on1, arrays.az, arrays.ax}, {on2, arrays.wrky, arrays.ay}, source, Unit,
                   false);
    return true;
  }
  if (!MoveFieldByPhaseRamp(mesh, beamst, arrays.az, arrays.wrky, xs, ys,
                            TransformNoticeOf(records), light)) {
    return false;
  }
  if (on1) CopyWhole(arrays.az, arrays.ax);
  if (on2) CopyWhole(arrays.wrky, arrays.ay);
  return true;
}

}  // namespace

EnvironmentArrays EnvironmentArraysOf(EngineContext& context) {
  return {context.arrays.AX, context.arrays.AY, context.arrays.AZ, context.arrays.WRKY};
}

bool MagnifyDivergingBeam(PropagationRecords records, EnvironmentArrays arrays, MovedLight* light) {
  MESH& mesh = records.mesh;
  BEAMST& beamst = records.beamst;
  const double m = 1.0 + static_cast<double>(records.propstep.ZPROP) * beamst.CR;
  if (!(m > 0.0)) return false;
  const float magnification = static_cast<float>(m);
  const bool on1 = beamst.AXON, on2 = beamst.AYON;
  if (on1) MultiplyWhole(arrays.ax, 1.0f / magnification);
  if (on2) MultiplyWhole(arrays.ay, 1.0f / magnification);
  mesh.LMAX *= magnification;
  mesh.LMAY *= magnification;
  mesh.DX *= magnification;
  mesh.DY *= magnification;
  beamst.CR /= m;
  // The spherical wave grows about its own centre, x -> XC + M (x - XC), which stays where it
  // was; the mesh, which stays centred on the axis, grew about the origin, x -> M x. The field is
  // moved back by XC (M - 1): by copying samples where that is whole pixels of the new mesh, by
  // the exact phase ramp where it is not.
  const double xs = static_cast<double>(beamst.XC) * (m - 1.0);
  const double ys = static_cast<double>(beamst.YC) * (m - 1.0);
  if (xs == 0.0 && ys == 0.0) return true;
  // AZ and WRKY take the field (its storage, where the shapes agree); the move writes it back.
  if (on1) HandOver(arrays.ax, arrays.az);
  if (on2) HandOver(arrays.ay, arrays.wrky);
  return MoveOnto(records, arrays, xs, ys, light);
}

namespace {

// How far the centroid of the field's power lies from (xc, yc); 0 for an empty field.
double CentroidDistance(const MESH& mesh, const BEAMST& beamst, const ComplexArray& ax,
                        const ComplexArray& ay, double xc, double yc) {
  double sum = 0.0, sx = 0.0, sy = 0.0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double p =
          (beamst.AXON ? std::norm(ax(j, k)) : 0.0) + (beamst.AYON ? std::norm(ay(j, k)) : 0.0);
      sum += p;
      sx += p * mesh.X(j);
      sy += p * mesh.Y(k);
    }
  }
  if (!(sum > 0.0)) return 0.0;
  return std::hypot(sx / sum - xc, sy / sum - yc);
}

}  // namespace

bool FocusConvergingBeam(PropagationRecords records, EnvironmentArrays arrays, float diam,
                         MovedLight* light) {
  MESH& mesh = records.mesh;
  BEAMST& beamst = records.beamst;
  const PROPSTEP& step = records.propstep;
  const bool on1 = beamst.AXON;
  const bool on2 = beamst.AYON;
  const double cr = beamst.CR;
  // The pupil is read about the curvature centre. Bilinear reads about a centre between the
  // samples would average neighbouring pixels all over the pupil and lose some percent of the
  // power; the field is moved first, by the exact phase ramp, by the part of a pixel that puts
  // the centre on a sample.
  const double xc = beamst.XC, yc = beamst.YC;
  const double partX = PartOfAPixel(xc, mesh.DX), partY = PartOfAPixel(yc, mesh.DY);
  if ((partX != 0.0 || partY != 0.0) &&
      !MoveFieldByPhaseRamp(mesh, beamst, arrays.ax, arrays.ay, partX, partY,
                            TransformNoticeOf(records))) {
    return false;
  }
  const double onSampleX = xc - partX, onSampleY = yc - partY;
  // The pupil read reaches five diameters about the beam, wherever it lies from the centre.
  const double reach = 5.0 * diam + CentroidDistance(mesh, beamst, arrays.ax, arrays.ay, xc, yc);
  const float a = static_cast<float>(cr * reach) * static_cast<float>(cr * reach);
  const float s2max = a / (1.0f + a);
  if (on1) ClearWhole(arrays.az);
  if (on2) ClearWhole(arrays.wrky);
  const double dir = step.ZDIR;
  const double gain = 1.0 + static_cast<double>(step.ZPROP) * cr;
  // The pupil points x/w drift off the samples away from the centre: the field is taken there as
  // its samples define it, which keeps the power of a sharp-edged or tilted beam that bilinear
  // weights would lose (0.6 % of a disc, 2.8e-3 of a tilted Gaussian far off the centre), and
  // near the centre too, where the nearest samples would move every point inwards.
  BandLimitedField field;
  if (!field.FromField(mesh, on1 ? &arrays.ax : nullptr, on2 ? &arrays.ay : nullptr)) return false;
  ForEachColumn(mesh, [&](int k) {
    const double y = mesh.Y(k);
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double x = mesh.X(j);
      const double sinY = (cr * y) * (cr * y);
      const double sinX = (cr * x) * (cr * x);
      if (sinY + sinX > s2max) continue;
      const double w = std::sqrt(1.0 - sinY - sinX);
      const std::array<Complex, 2> v =
          field.AtBetween(onSampleX - x * dir / w, onSampleY - y * dir / w);
      const Complex g = CyclePhaseFactor(gain * w / cr) / static_cast<float>(std::fabs(cr) * w * w);
      if (on1) arrays.az(j, k) = g * v[0];
      if (on2) arrays.wrky(j, k) = g * v[1];
    }
  });
  const float magnitude = static_cast<float>(std::fabs(cr));
  beamst.CR = std::fabs(cr);
  mesh.LMAX *= magnitude;
  mesh.LMAY *= magnitude;
  mesh.DX *= magnitude;
  mesh.DY *= magnitude;
  if (!FourierTransformBeam(mesh, beamst, arrays.az, arrays.wrky, -1, TransformNoticeOf(records))) {
    return false;
  }
  // The focal pattern goes to the lateral position of the curvature centre; what that move takes
  // beyond the mesh's edge is lost, and its share is told.
  if (!MoveOnto(records, arrays, -xc, -yc, light)) return false;
  beamst.CR = 0.0;
  beamst.XC = beamst.YC = 0.0f;
  return true;
}

bool CarryStandardPath(PropagationRecords records, EnvironmentArrays arrays,
                       const StandardPathChoice& choice) {
  MESH& mesh = records.mesh;
  BEAMST& beamst = records.beamst;
  const bool on1 = beamst.AXON;
  const bool on2 = beamst.AYON;
  bool handedOver1 = false, handedOver2 = false;
  const float r3 = 3.0f * choice.diam;
  const double r3Squared = static_cast<double>(r3) * r3;
  const BEAMST curvature = beamst;
  const auto factor = [&](float x, float y) {
    return choice.multiply ? CurvaturePhaseFactor(curvature, x, y) : Complex{1.0f, 0.0f};
  };
  // A regime that commutes with the move lets it drop there and back, whole pixels or not: a
  // centroid within LocateOnMesh's rounding of a whole pixel would otherwise be copied there and
  // back through bilinear weights at that rounding's fraction, which walked a tilted beam by 2e-3
  // of a wavelength a step. Otherwise a centroid a whole number of pixels off the centre is moved
  // by copying samples, one between them by the phase ramp.
  const bool wholePixels = MovesByWholePixels(mesh, choice.cenx, choice.ceny);
  const bool movesCancel = CommutesWithMoves(records.propstep);
  if (choice.reposition && wholePixels && !movesCancel) {
    const auto source = [&](float x, float y) -> SourcePoint {
      if (static_cast<double>(x) * x + static_cast<double>(y) * y > r3Squared) return std::nullopt;
      return std::pair(choice.cenx + x, choice.ceny + y);
    };
    MoveComponents(mesh, {on1, arrays.ax, arrays.az}, {on2, arrays.ay, arrays.wrky}, source, factor,
                   true);
  } else if (choice.reposition) {
    if (!CutAndMoveToCentre(records, arrays, choice, factor, r3Squared, !movesCancel)) return false;
  } else if (choice.multiply) {
    // One pass for both components: the factor of a pixel is worked out once. The cut is centred
    // on the beam's centroid, so that a beam away from the origin keeps its light.
    if (on1) ClearWhole(arrays.az);
    if (on2) ClearWhole(arrays.wrky);
    ForEachColumn(mesh, [&](int k) {
      const double y = static_cast<double>(mesh.Y(k)) - choice.ceny;
      for (int j = 1; j <= mesh.NMAX; ++j) {
        const double x = static_cast<double>(mesh.X(j)) - choice.cenx;
        if (x * x + y * y > r3Squared) continue;
        const Complex f = factor(mesh.X(j), mesh.Y(k));
        if (on1) arrays.az(j, k) = f * arrays.ax(j, k);
        if (on2) arrays.wrky(j, k) = f * arrays.ay(j, k);
      }
    });
  } else {
    if (on1) handedOver1 = HandOver(arrays.ax, arrays.az);
    if (on2) handedOver2 = HandOver(arrays.ay, arrays.wrky);
  }
  beamst.CR = 0.0;
  beamst.XC = beamst.YC = 0.0f;
  const bool carried = PropagateByRegime(records, arrays.az, arrays.wrky, arrays.ax, arrays.ay);
  const bool out1 = beamst.AXON;
  const bool out2 = beamst.AYON;
  if (!choice.reposition) {
    if (out1 || handedOver1) GiveBack(arrays.az, arrays.ax, handedOver1);
    if (out2 || handedOver2) GiveBack(arrays.wrky, arrays.ay, handedOver2);
    return carried;
  }
  if (!carried) return false;
  if (records.sums != nullptr) records.sums->columns.clear();
  if (movesCancel || !MovesByWholePixels(mesh, choice.cenx, choice.ceny)) {
    if (!MoveBackFromCentre(records, arrays, choice, !movesCancel)) return false;
  } else {
    const auto back = [&](float x, float y) {
      return SourcePoint(std::pair(x - choice.cenx, y - choice.ceny));
    };
    MoveComponents(mesh, {out1, arrays.az, arrays.ax}, {out2, arrays.wrky, arrays.ay}, back, Unit,
                   true);
  }
  if (beamst.CR != 0.0) {
    beamst.XC = choice.cenx;
    beamst.YC = choice.ceny;
  }
  return true;
}

}  // namespace lumavert
