#include "engine/elements/lens_mapping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/numbers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/waveoptics/coordinate_change.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/propagation_questions.h"

namespace lumavert {
PropagationRecords LensRecords(EngineContext& context) {
  PropagationRecords records = PropagationRecordsOf(context);
  if (context.io.console == nullptr) records.notice = nullptr;
  return records;
}

void ShowLensNote(EngineContext& context, int messageId) {
  if (context.io.console != nullptr) ShowMessage(context, messageId);
}

void ShowAndLogRecords(EngineContext& context, std::string_view format,
                       std::initializer_list<FortranValue> values) {
  for (const std::string& record : FormatRecords(format, values).records) {
    if (context.io.console != nullptr) context.io.console->WriteRecord(Window::kDialogue, record);
    LogRecord(context, record);
  }
}

void ShowGuidePair(EngineContext& context, float dguide, float lguide, float fl) {
  ShowAndLogRecords(
      context,
      "17X, 42(\"_\"), /, 17X, \"NGUIDE=\", I9, 5X, \"LGUIDE=\", F14.4, /, 17X, "
      "42(\"_\")",
      {GuideCount(context, double{lguide} / dguide, lguide, LensGuideCause(context, fl)), lguide});
}

[[noreturn]] void MeshRefused(EngineContext& context) {
  AbortRun(context, "ABORT: The focused beam does not fit a mesh (LMAX=" +
                        std::to_string(context.mesh.LMAX) +
                        ", LMAY=" + std::to_string(context.mesh.LMAY) + ")");
}

void PropagateLensSpectrum(EngineContext& context, const PendingScale& pending) {
  EngineArrays& a = context.arrays;
  if (!ApplyLensPhase(LensRecords(context), a.AX, a.AY, pending)) MeshRefused(context);
}

MovedLight PropagateAndReturnToLensAxis(EngineContext& context, const PendingScale& pending,
                                        float lcx, float lcy) {
  EngineArrays& a = context.arrays;
  const PropagationRecords records = LensRecords(context);
  MovedLight light;
  FoldedMove move{-double{lcx}, -double{lcy}, false, &light};
  if (!ApplyLensPhase(records, a.AX, a.AY, pending, &move)) MeshRefused(context);
  if (!move.done) return ReturnToLensAxis(context, lcx, lcy);
  // As ShiftBeamOrigin leaves it: its note, and the curvature centre moved along.
  if (records.notice) records.notice(350);
  BEAMST& beamst = context.beamst;
  if (beamst.CR == 0.0) return light;
  beamst.XC = static_cast<float>(static_cast<double>(beamst.XC) - move.xs);
  beamst.YC = static_cast<float>(static_cast<double>(beamst.YC) - move.ys);
  return light;
}

namespace {

// What a move of the field that puts the point p of its frame at place(p) on the same mesh keeps,
// and what it takes beyond the mesh's edge, summed on the field before the move: where the move
// resamples (a turn through the spectrum), its own small losses are not counted as the edge's.
template <typename Place>
MovedLight LightOfMove(const EngineContext& context, const Place& place) {
  const MESH& mesh = context.mesh;
  const EngineArrays& a = context.arrays;
  const bool on1 = context.beamst.AXON, on2 = context.beamst.AYON;
  std::vector<MovedLight> columns(static_cast<std::size_t>(mesh.NMAY) + 1);
  ForEachColumn(mesh, [&](int k) {
    MovedLight& sums = columns[k];
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double i = (on1 ? std::norm(std::complex<double>(a.AX(j, k))) : 0.0) +
                       (on2 ? std::norm(std::complex<double>(a.AY(j, k))) : 0.0);
      if (i == 0.0) continue;
      const std::array<double, 2> q = place(double{mesh.X(j)}, double{mesh.Y(k)});
      const bool inside =
          LocateOnAxis(static_cast<float>(q[0]), mesh.DX, mesh.NMAXH, mesh.NMAX).has_value() &&
          LocateOnAxis(static_cast<float>(q[1]), mesh.DY, mesh.NMAYH, mesh.NMAY).has_value();
      (inside ? sums.kept : sums.dropped) += i;
      sums.sx += i * q[0];
      sums.sy += i * q[1];
    }
  });
  MovedLight light;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    light.kept += columns[k].kept;
    light.dropped += columns[k].dropped;
    light.sx += columns[k].sx;
    light.sy += columns[k].sy;
  }
  return light;
}

// The relative change of the second moments (WidthChange) from the light a move by `centred`
// keeps on the mesh to what a move by `placed` keeps, each light at the place `placed` gives it:
// what the place alone takes beyond the edge does to the width, besides what every place loses.
template <typename Centred, typename Placed>
double PlaceWidthChange(const EngineContext& context, const Centred& centred,
                        const Placed& placed) {
  const MESH& mesh = context.mesh;
  const EngineArrays& a = context.arrays;
  const bool on1 = context.beamst.AXON, on2 = context.beamst.AYON;
  const auto inside = [&mesh](const std::array<double, 2>& q) {
    return LocateOnAxis(static_cast<float>(q[0]), mesh.DX, mesh.NMAXH, mesh.NMAX).has_value() &&
           LocateOnAxis(static_cast<float>(q[1]), mesh.DY, mesh.NMAYH, mesh.NMAY).has_value();
  };
  std::vector<std::array<LightMoments, 2>> columns(static_cast<std::size_t>(mesh.NMAY) + 1);
  ForEachColumn(mesh, [&](int k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double i = (on1 ? std::norm(std::complex<double>(a.AX(j, k))) : 0.0) +
                       (on2 ? std::norm(std::complex<double>(a.AY(j, k))) : 0.0);
      if (i == 0.0) continue;
      const double x = mesh.X(j), y = mesh.Y(k);
      const std::array<double, 2> q = placed(x, y);
      if (inside(centred(x, y))) columns[k][0].Add(i, q[0], q[1]);
      if (inside(q)) columns[k][1].Add(i, q[0], q[1]);
    }
  });
  LightMoments every, kept;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    every.Add(columns[k][0]);
    kept.Add(columns[k][1]);
  }
  return WidthChange(every, kept);
}

}  // namespace

PendingScale CarryQuadraticSpectrum(EngineContext& context, float scale,
                                    const BeamColumnPass& mapping) {
  PROPSTEP& step = context.propstep;
  step.LENSON = step.LENSQUAD = true;
  step.QWX = step.QWY = scale;
  DivideMesh(context.mesh, scale, scale);
  EngineArrays& a = context.arrays;
  const PropagationRecords records = LensRecords(context);
  // Each transform's last factor goes into the pass over the samples that follows it.
  PendingScale spectrum, chirped;
  if (!FourierTransformBeamAfterPass(context.mesh, context.beamst, a.AX, a.AY, 1, mapping,
                                     &spectrum, TransformNoticeOf(records)) ||
      !ApplyQuadraticPhase(records, a.AX, a.AY, spectrum, &chirped)) {
    MeshRefused(context);
  }
  return chirped;
}

// The emergent field of a focusing lens holds about three samples per 1/e radius of its spot,
// where a bilinear move would lose a few percent of the light and widen the spot. A beam that
// met the lens off its axis also leaves it tilted, with a phase ramp of 2 pi x0/LMAX per sample
// for an offset x0: an eight-tap windowed sinc passes such a ramp only in part (a beam LMAX/5 off
// the axis lost 3 %). The move is therefore the exact phase ramp on the field's spectrum, which
// keeps whatever the mesh carries.
MovedLight ReturnToLensAxis(EngineContext& context, float lcx, float lcy) {
  const MovedLight light =
      lcx != 0.0f || lcy != 0.0f ? LightMovedBy(context, lcx, lcy) : MovedLight{};
  EngineArrays& a = context.arrays;
  if (!ShiftBeamOrigin(LensRecords(context), a.AX, a.AY, a.AZ, a.WRKY, -lcx, -lcy)) {
    MeshRefused(context);
  }
  return light;
}

MovedLight LightIntoLensFrame(const EngineContext& context, float lcx, float lcy, float degrees,
                              const std::function<bool(double x, double y)>& passes) {
  // The lens frame's point p takes the field at R(degrees) p + (lcx, lcy) of the mesh's.
  const double angle = DegreesToRadians(degrees);
  const double c = degrees == 0.0f ? 1.0 : std::cos(angle);
  const double s = degrees == 0.0f ? 0.0 : std::sin(angle);
  return LightOfMove(context, [=, &passes](double x, double y) {
    const double dx = x - lcx, dy = y - lcy;
    const std::array<double, 2> p{c * dx + s * dy, c * dy - s * dx};
    return passes(p[0], p[1]) ? p : std::array<double, 2>{0.0, 0.0};
  });
}

MovedLight LightMovedBy(const EngineContext& context, double dx, double dy) {
  return LightOfMove(context, [dx, dy](double x, double y) {
    return std::array<double, 2>{x + dx, y + dy};
  });
}

double WidthChange(const LightMoments& all, const LightMoments& kept) {
  if (!(all.p > 0.0) || !(kept.p > 0.0)) return 0.0;
  const auto change = [](double whole, double part) {
    return whole > 0.0 ? std::fabs(part / whole - 1.0) : 0.0;
  };
  return std::max(change(all.VarianceX(), kept.VarianceX()),
                  change(all.VarianceY(), kept.VarianceY()));
}

void DivideMesh(MESH& mesh, float bx, float by) {
  mesh.LMAX /= bx;
  mesh.DX /= bx;
  mesh.LMAY /= by;
  mesh.DY /= by;
}

void ClearCurvature(BEAMST& beamst) {
  beamst.CR = 0.0;
  beamst.XC = beamst.YC = 0.0f;
}

Complex SampleOrZero(const ComplexArray& b, const MESH& mesh, double x, double y) {
  return SampleOrZero(b, mesh, LocateAlongAxis(x, mesh.DX, mesh.NMAXH, mesh.NMAX),
                      LocateAlongAxis(y, mesh.DY, mesh.NMAYH, mesh.NMAY));
}

namespace {

// In the lens plane the beam holds many samples per radius, but a bilinear fetch there still lost
// [fx(1 - fx) + fy(1 - fy)] (dx/w)^2 of the power at the fractions fx, fy of a pixel (2e-3 at
// 12.8 samples per radius): a move is a phase ramp instead, and a turn, which no ramp makes, the
// band-limited spectrum the way back takes too.
void EnterFrame(EngineContext& context, PropagationRecords records, float lcx, float lcy,
                float degrees, TurnedLight* turned) {
  EngineArrays& a = context.arrays;
  if (degrees != 0.0f) {
    records.turned = turned;
    ApplyLensDecentring(records, a.AX, a.AY, a.AZ, a.WRKY, lcx, lcy, degrees,
                        Resampling::kWindowedSinc);
    return;
  }
  if (!ShiftBeamOrigin(records, a.AX, a.AY, a.AZ, a.WRKY, lcx, lcy)) MeshRefused(context);
}

}  // namespace

void EnterLensFrame(EngineContext& context, float lcx, float lcy, float degrees,
                    TurnedLight* turned) {
  EnterFrame(context, LensRecords(context), lcx, lcy, degrees, turned);
}

void MoveOntoLensAxis(EngineContext& context, float lcx, float lcy) {
  PropagationRecords records = LensRecords(context);
  records.notice = nullptr;
  EnterFrame(context, records, lcx, lcy, 0.0f, nullptr);
}

namespace {

// The centre of the present components' spectrum along each axis, in cycles per wavelength: the
// phase from each sample to the next along that axis, weighted by their light, which is the
// direction of the power spectrum's mean over the band taken round its edge. A focus met off its
// lens's axis takes its light in at the angle from the lens to it, and its spectrum stands there,
// up to the band's edge or past it.
std::array<double, 2> SpectrumCentreOfField(const EngineContext& context) {
  const MESH& mesh = context.mesh;
  const EngineArrays& a = context.arrays;
  const bool on1 = context.beamst.AXON, on2 = context.beamst.AYON;
  std::vector<std::array<std::complex<double>, 2>> columns(static_cast<std::size_t>(mesh.NMAY) + 1);
  ForEachColumn(mesh, [&](int k) {
    std::array<std::complex<double>, 2> sums{};
    for (const auto& [on, b] : {std::pair{on1, &a.AX}, std::pair{on2, &a.AY}}) {
      if (!on) continue;
      const Complex* column = b->column(k);
      const Complex* next = k < mesh.NMAY ? b->column(k + 1) : nullptr;
      for (int j = 0; j < mesh.NMAX; ++j) {
        const std::complex<double> v = std::conj(std::complex<double>(column[j]));
        if (j + 1 < mesh.NMAX) sums[0] += v * std::complex<double>(column[j + 1]);
        if (next != nullptr) sums[1] += v * std::complex<double>(next[j]);
      }
    }
    columns[k] = sums;
  });
  std::array<std::complex<double>, 2> total{};
  for (int k = 1; k <= mesh.NMAY; ++k) {
    total[0] += columns[k][0];
    total[1] += columns[k][1];
  }
  const auto centre = [](std::complex<double> sum, float spacing) {
    return std::abs(sum) > 0 ? std::arg(sum) / (2 * kPi * spacing) : 0.0;
  };
  return {centre(total[0], mesh.DX), centre(total[1], mesh.DY)};
}

// Multiplies the present components by exp(2 pi i (a x + b y + c)) at each pixel (x, y): a ramp
// that is one factor per column times one per row.
void MultiplyByRamp(EngineContext& context, double a, double b, double c) {
  const MESH& mesh = context.mesh;
  EngineArrays& arrays = context.arrays;
  const bool on1 = context.beamst.AXON, on2 = context.beamst.AYON;
  std::vector<Complex> alongX(static_cast<std::size_t>(mesh.NMAX) + 1);
  for (int j = 1; j <= mesh.NMAX; ++j) alongX[j] = CyclePhaseFactor(a * double{mesh.X(j)} + c);
  ForEachColumn(mesh, [&](int k) {
    const Complex row = CyclePhaseFactor(b * double{mesh.Y(k)});
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const Complex ramp = alongX[j] * row;
      if (on1) arrays.AX(j, k) *= ramp;
      if (on2) arrays.AY(j, k) *= ramp;
    }
  });
}

}  // namespace

MovedLight LeaveLensFrame(EngineContext& context, float lcx, float lcy, float degrees,
                          TurnedLight* turned) {
  if (degrees == 0.0f) return ReturnToLensAxis(context, lcx, lcy);
  const double angle = DegreesToRadians(degrees);
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const auto xs = static_cast<float>(-lcx * c - lcy * s);
  const auto ys = static_cast<float>(lcx * s - lcy * c);
  // The point p of the lens frame stands at R(degrees) (p - (xs, ys)) of the mesh's. The corners
  // of the lens frame's mesh turn beyond the mesh's edge wherever the lens stands: only what its
  // place takes beyond the edge besides is counted lost.
  MovedLight light;
  const auto frame = [=](double dx, double dy) {
    return std::array<double, 2>{c * dx - s * dy, s * dx + c * dy};
  };
  if (lcx != 0.0f || lcy != 0.0f) {
    const auto placed = [=](double x, double y) { return frame(x - xs, y - ys); };
    light = LightOfMove(context, placed);
    const MovedLight centred = LightOfMove(context, frame);
    light.dropped = std::max(0.0, light.dropped - centred.dropped);
    light.kept = centred.Total() - light.dropped;
    if (turned != nullptr) turned->widthChange = PlaceWidthChange(context, frame, placed);
  }
  // The turn goes through the band-limited spectrum, which holds the directions within the
  // circle inscribed in the band: a focus whose spectrum stands off the band's centre (a beam far
  // off its lens: an ASTG turned by -80 degrees 111 wavelengths off lost 0.39 % of a Gaussian and
  // widened its focus 1.5 times along X) is turned with its spectrum's centre taken out and put
  // back at the turned place, exactly.
  const std::array<double, 2> f = SpectrumCentreOfField(context);
  // A centre within a quarter of a spectral pixel of the zero frequency moves nothing across the
  // band's edge.
  const bool offCentre =
      std::fabs(f[0]) * context.mesh.LMAX > 0.25 || std::fabs(f[1]) * context.mesh.LMAY > 0.25;
  if (offCentre) MultiplyByRamp(context, -f[0], -f[1], 0.0);
  EngineArrays& a = context.arrays;
  PropagationRecords records = LensRecords(context);
  records.turned = turned;
  ApplyLensDecentring(records, a.AX, a.AY, a.AZ, a.WRKY, xs, ys, -degrees,
                      Resampling::kWindowedSinc);
  // The pixel p of the mesh took the lens frame's field at R(-degrees) p + (xs, ys).
  if (offCentre) {
    MultiplyByRamp(context, f[0] * c - f[1] * s, f[0] * s + f[1] * c, f[0] * xs + f[1] * ys);
  }
  return light;
}

MovedLight PropagateAndLeaveLensFrame(EngineContext& context, float lcx, float lcy, float degrees,
                                      TurnedLight* turned) {
  if (degrees == 0.0f) return PropagateAndReturnToLensAxis(context, {}, lcx, lcy);
  PropagateLensSpectrum(context);
  return LeaveLensFrame(context, lcx, lcy, degrees, turned);
}

void CopyIncidentField(EngineContext& context) {
  EngineArrays& a = context.arrays;
  if (context.beamst.AXON) CopyMeshCorner(a.AX, a.AZ, context.mesh);
  if (context.beamst.AYON) CopyMeshCorner(a.AY, a.WRKY, context.mesh);
}

void TakeIncidentField(EngineContext& context) {
  const MESH& mesh = context.mesh;
  const auto take = [&mesh](bool on, ComplexArray& from, ComplexArray& to) {
    if (!on) return;
    const auto filled = [&mesh](const ComplexArray& c) {
      return c.rows() == mesh.NMAX && c.cols() == mesh.NMAY;
    };
    if (filled(from) && filled(to)) {
      std::swap(from, to);
    } else {
      CopyMeshCorner(from, to, mesh);
    }
  };
  EngineArrays& a = context.arrays;
  take(context.beamst.AXON, a.AX, a.AZ);
  take(context.beamst.AYON, a.AY, a.WRKY);
}

}  // namespace lumavert
