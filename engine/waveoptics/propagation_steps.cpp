// Each kernel is one pass over the columns of the mesh (two for the far field), run on the
// kernel pool for large meshes. Per-pixel phases that are sums of an x and a y part (the chirp)
// are formed as products of two precomputed rows, so that no pixel needs an exponential of its
// own; the angular-spectrum phase, which is not separable, takes one square root and one
// single-precision exponential per pixel of a quadrant, shared by the four mirror pixels and by
// both components. Its scalar step makes no pass of its own: it multiplies each column as the
// transform back reads it, with the factors kept for the next step with the same numbers.
#include "engine/waveoptics/propagation_steps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "common/numbers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/session_files.h"
#include "engine/platform/complex_product.h"
#include "engine/platform/message_box.h"
#include "engine/platform/parallel_for.h"
#include "engine/waveoptics/band_limited_sampler.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/lit_tiles.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/phase_ramp_move.h"
#include "engine/waveoptics/sample_passes.h"
#include "engine/waveoptics/sums_of_squares.h"
#include "engine/waveoptics/windowed_sinc_sample.h"

namespace lumavert {
namespace {

void Notify(const PropagationRecords& records, int messageId) {
  if (records.notice) records.notice(messageId);
}

// The present components fit the mesh; with `both`, the absent ones must fit too because the
// kernel will write them.
bool ComponentsFit(const PropagationRecords& records, const ComplexArray& a1,
                   const ComplexArray& a2, bool both) {
  if (records.mesh.NMAX < 1 || records.mesh.NMAY < 1) return false;
  const bool need1 = both || records.beamst.AXON;
  const bool need2 = both || records.beamst.AYON;
  return (!need1 || CornerFits(a1, records.mesh)) && (!need2 || CornerFits(a2, records.mesh));
}

// Squares of the pixel positions along one axis, in double precision.
std::vector<double> SquaredPositions(int count, float spacing, int half) {
  std::vector<double> squares(static_cast<std::size_t>(count) + 1, 0.0);
  for (int j = 1; j <= count; ++j) {
    const double t = static_cast<double>(j - half - 1) * spacing;
    squares[static_cast<std::size_t>(j)] = t * t;
  }
  return squares;
}

// Beyond this magnitude a double holds no fraction of a cycle, and the phase is a whole number.
constexpr double kWholeCycles = 4.5e15;

inline Complex Phasor(double cycles) {
  double t = 0.0;  // cycles less its whole cycles, in (-1, 1)
  if (std::fabs(cycles) < kWholeCycles)
    t = cycles - static_cast<double>(static_cast<long long>(cycles));
  const long long quarters = static_cast<long long>(4.0 * t + (t >= 0.0 ? 0.5 : -0.5));
  const float a = static_cast<float>(kTwoPi * (t - 0.25 * static_cast<double>(quarters)));
  const float a2 = a * a;  // |a| <= pi/4
  const float s =
      a *
      (1.0f + a2 * (-1.0f / 6 + a2 * (1.0f / 120 + a2 * (-1.0f / 5040 + a2 * (1.0f / 362880)))));
  const float c = 1.0f + a2 * (-0.5f + a2 * (1.0f / 24 + a2 * (-1.0f / 720 + a2 * (1.0f / 40320))));
  switch (quarters & 3) {
    case 0:
      return {c, s};
    case 1:
      return {-s, c};
    case 2:
      return {-c, -s};
    default:
      return {s, -c};
  }
}

// The value of one component, zero when it is absent.
Complex Present(bool on, const ComplexArray& a, int j, int k) { return on ? a(j, k) : Complex{}; }

// After a quasi-vector step both components are present and hold the vector field: a later
// free-space step must not mix them again, or n steps of L/n would differ from one step of L.
void MarkVectorField(BEAMST& beamst) {
  beamst.AXON = beamst.AYON = true;
  beamst.vectorField = true;
}

void ClearPixel(bool on1, bool on2, ComplexArray& a1, ComplexArray& a2, int j, int k) {
  if (on1) a1(j, k) = {};
  if (on2) a2(j, k) = {};
}

// The phase factor of free propagation over ZPROP with the lens terms at a spectral point,
// from u^2 and v^2: 0 for an evanescent point or one outside the lens pupil, which is how such a
// point is cleared.
class SpectralPhase {
 public:
  explicit SpectralPhase(const PROPSTEP& step)
      : pathLength_(static_cast<double>(step.ZDIR) * step.ZPROP),
        wholePath_(ReduceToOneCycle(pathLength_ - (step.LENSON && step.LENSFL ? step.FL : 0.0))),
        dir_(step.ZDIR),
        fl_(step.FL),
        qwx_(step.QWX),
        qwy_(step.QWY),
        lensPupil_(step.LENSON && step.LENSFL),
        lensQuadratic_(step.LENSON && step.LENSQUAD),
        removeQuadratic_(step.PROPZ && step.XFRESNEL) {}

  // Every number the factors depend on.
  std::vector<double> MadeFrom() const {
    return {pathLength_,
            dir_,
            fl_,
            qwx_,
            qwy_,
            static_cast<double>(lensPupil_),
            static_cast<double>(lensQuadratic_),
            static_cast<double>(removeQuadratic_)};
  }

  // Also gives the obliquity w, for the quasi-vector mixing.
  Complex Factor(double uu, double vv, double& w) const {
    const double w2 = 1.0 - uu - vv;
    const double q = qwx_ * uu + qwy_ * vv;
    w = 0.0;
    if (w2 <= 0.0 || (lensPupil_ && q > 1.0)) return {};
    w = std::sqrt(w2);
    // Z w - FL sqrt(1 - q) as the whole path's constant, reduced to one cycle once, less the
    // parts 1 - w and 1 - sqrt(1 - q) that carry the shape: beside a distance of 1e16 the
    // product Z w itself keeps no fraction of a cycle.
    double cycles = wholePath_ - pathLength_ * ((uu + vv) / (1.0 + w));
    if (lensPupil_) cycles += fl_ * (q / (1.0 + std::sqrt(1.0 - q)));
    if (lensQuadratic_) cycles += q / 2.0;
    if (removeQuadratic_) cycles += dir_ * q / 2.0;
    return Phasor(cycles);
  }

 private:
  double pathLength_, wholePath_, dir_, fl_, qwx_, qwy_;
  bool lensPupil_, lensQuadratic_, removeQuadratic_;
};

// The spectral phase depends on u^2 and v^2 only: pixel (j, k) takes the factor of the point
// |u| = m DX, |v| = n DY with m = |j - NMAXH - 1| and n = |k - NMAYH - 1|, so rows n = 0..count-1
// of `width` factors m = 0..width-1 cover the whole mesh, each serving up to four pixels.
struct QuadrantRows {
  explicit QuadrantRows(const MESH& mesh)
      : width(std::max(mesh.NMAXH, mesh.NMAX - mesh.NMAXH - 1) + 1),
        count(std::max(mesh.NMAYH, mesh.NMAY - mesh.NMAYH - 1) + 1),
        centreX(mesh.NMAXH + 1),
        centreY(mesh.NMAYH + 1),
        dx(mesh.DX),
        dy(mesh.DY) {}

  int RowOfColumn(int k) const { return std::abs(k - centreY); }

  int width, count, centreX, centreY;
  double dx, dy;
};

// Row n of the factors, with the obliquity of each point.
void FillPhaseRow(const SpectralPhase& phase, const QuadrantRows& rows, int n, Complex* row,
                  double* obliquity) {
  const double vv = (n * rows.dy) * (n * rows.dy);
  for (int m = 0; m < rows.width; ++m) {
    const double uu = (m * rows.dx) * (m * rows.dx);
    row[m] = phase.Factor(uu, vv, obliquity[m]);
  }
}

// Every row of the factors, row n in column n + 1 of `kept.values`, made on the kernel pool (so
// that fresh pages are first touched there too) unless `kept` already holds the factors of these
// numbers. `alongside`, when given, runs in the same loop as a piece of work of its own, whether
// or not the factors are made. False, keeping nothing, when the memory cannot be had.
bool KeepPhaseTable(const SpectralPhase& phase, const QuadrantRows& rows, int threads,
                    KeptTable& kept, const std::function<void()>& alongside = {}) {
  std::vector<double> madeFrom = phase.MadeFrom();
  madeFrom.insert(madeFrom.end(), {static_cast<double>(rows.width), static_cast<double>(rows.count),
                                   rows.dx, rows.dy});
  if (kept.madeFrom == madeFrom) {
    if (alongside) alongside();
    return true;
  }
  kept.madeFrom.clear();
  ComplexArray& table = kept.values;
  if ((table.rows() != rows.width || table.cols() != rows.count) &&
      !table.Allocate(rows.width, rows.count)) {
    return false;
  }
  // Item 0 is `alongside`; item n + 1 is row n.
  const int first = alongside ? 1 : 0;
  ParallelFor(rows.count + first, threads, [&](int begin, int end) {
    std::vector<double> obliquity(static_cast<std::size_t>(rows.width));
    for (int item = begin; item < end; ++item) {
      const int n = item - first;
      if (n < 0) {
        alongside();
      } else {
        FillPhaseRow(phase, rows, n, table.column(n + 1), obliquity.data());
      }
    }
  });
  kept.madeFrom = std::move(madeFrom);
  return true;
}

// The scalar step of ApplyLensPhase from the field itself: transform, factors, transform back,
// the factors applied to each line along Y of the spectrum inside the transforms' passes. The
// lines run along Y, so the table is made with the axes exchanged (row m of it holds the factors
// of |u| = m DX for every |v|): the phase depends on the axes only through u^2, v^2 and the
// lens's QWX and QWY, which are exchanged with them.
bool CarryScalarSpectrum(PropagationRecords records, ComplexArray& a1, ComplexArray& a2) {
  MESH& mesh = records.mesh;
  if (!ComponentsFit(records, a1, a2, false)) return false;
  PROPSTEP turnedStep = records.propstep;
  std::swap(turnedStep.QWX, turnedStep.QWY);
  const MESH spectral = ReciprocalMesh(mesh);
  MESH turned = spectral;
  std::swap(turned.NMAX, turned.NMAY);
  std::swap(turned.NMAXH, turned.NMAYH);
  std::swap(turned.LMAX, turned.LMAY);
  std::swap(turned.DX, turned.DY);
  const SpectralPhase phase(turnedStep);
  const QuadrantRows rows(turned);
  KeptTable forThisCall;
  KeptTable& kept = records.kept != nullptr ? *records.kept : forThisCall;
  // The transforms' plans (the first in a run also sets up FFTW's planner) are made while the
  // other threads make the factors.
  const auto plan = [&mesh] { PrepareTransforms(mesh.NMAX, mesh.NMAY); };
  if (!KeepPhaseTable(phase, rows, TransformThreadCount(mesh.NMAX, mesh.NMAY), kept, plan)) {
    return false;
  }
  const ComplexArray& table = kept.values;
  const int nmay = mesh.NMAY;
  // In the transform's order the spectrum starts at the origin: frequencies 0.. take the row
  // forwards from n = 0, the negative ones, from element nmay - NMAYH on, backwards from NMAYH.
  const int negative = rows.centreX - 1;
  const SpectrumLinePass pass = [&table, &rows, nmay, negative](int, int j, Complex* spectrum,
                                                                double factor) {
    const Complex* row = table.column(rows.RowOfColumn(j) + 1);
    ScaleAndMultiply(spectrum, row, nmay - negative, factor);
    ScaleAndMultiplyReversed(spectrum + (nmay - negative), row + negative, negative, factor);
  };
  return FourierTransformThereAndBack(mesh, records.beamst, a1, a2, pass,
                                      TransformNoticeOf(records), records.sums);
}

// The points of one output column whose fields are taken through WindowedSincSamples, or through
// the band-limited spectrum `fine` of the same samples when one is given, kMaxSincPoints at a
// time: place(j, x, y) gets the samples of the arrays x and y (a null array reads 0) at the point
// Add gave for pixel j, at the latest when Flush is called.
template <typename Place>
class SincColumnBatch {
 public:
  SincColumnBatch(const ComplexArray* x, const ComplexArray* y, const MESH& from,
                  const Place& place, const BandLimitedSpectrum* fine = nullptr)
      : x_(x), y_(y), nmax_(from.NMAX), nmay_(from.NMAY), place_(place), fine_(fine) {}
  SincColumnBatch(const SincColumnBatch&) = delete;
  SincColumnBatch& operator=(const SincColumnBatch&) = delete;

  void Add(int j, const MeshLocation& at) {
    points_[count_] = {at.I, at.FX, at.J, at.FY};
    pixels_[count_++] = j;
    if (count_ == kMaxSincPoints) Flush();
  }

  void Flush() {
    if (count_ == 0) return;
    if (fine_ != nullptr) {
      fine_->AtPoints(count_, points_, samples_);
    } else {
      WindowedSincSamples(x_, y_, nmax_, nmay_, count_, points_, samples_);
    }
    for (int i = 0; i < count_; ++i) place_(pixels_[i], samples_[i][0], samples_[i][1]);
    count_ = 0;
  }

 private:
  const ComplexArray* x_;
  const ComplexArray* y_;
  int nmax_, nmay_;
  const Place& place_;
  const BandLimitedSpectrum* fine_;
  SincPoint points_[kMaxSincPoints];
  int pixels_[kMaxSincPoints];
  std::array<Complex, 2> samples_[kMaxSincPoints];
  int count_ = 0;
};

}  // namespace

void ForEachColumn(const MESH& mesh, const std::function<void(int k)>& body) {
  ParallelFor(mesh.NMAY, TransformThreadCount(mesh.NMAX, mesh.NMAY), [&](int begin, int end) {
    for (int k = begin + 1; k <= end; ++k) body(k);
  });
}

Complex UnitPhasor(double cycles) { return Phasor(cycles); }

TransformNotice TransformNoticeOf(const PropagationRecords& records) {
  if (!records.notice) return {};
  return [notice = records.notice] { notice(190); };
}

PropagationRecords PropagationRecordsOf(EngineContext& context) {
  PropagationRecords records{context.mesh, context.beamst, context.propstep,
                             [&context](int id) { ShowMessage(context, id); },
                             &context.arrays.spectralPhase};
  records.work = &context.arrays.spectrumWork;
  return records;
}

double AllowedSpacing(double g) {
  if (!(g >= 1e-10)) return std::numeric_limits<double>::infinity();
  return std::sqrt(1.0 + g * g) / (2.0 * g);
}

double CurvatureSag(const BEAMST& beamst, double x, double y) {
  const double cr = beamst.CR;
  if (cr == 0.0) return 0.0;
  const double dx = x - beamst.XC;
  const double dy = y - beamst.YC;
  const double d2 = dx * dx + dy * dy;
  // sqrt(1 + CR^2 d^2)/CR - 1/CR written so that the small part that carries the shape is not
  // lost beside the large constant one.
  return cr * d2 / (1.0 + std::sqrt(1.0 + cr * cr * d2));
}

double CurvatureCycles(const BEAMST& beamst, double x, double y) {
  if (beamst.CR == 0.0) return 0.0;
  return ReduceToOneCycle(1.0 / beamst.CR) + CurvatureSag(beamst, x, y);
}

Complex CurvaturePhaseFactor(const BEAMST& beamst, float x, float y) {
  if (beamst.CR == 0.0) return {1.0f, 0.0f};
  return CyclePhaseFactor(CurvatureCycles(beamst, x, y));
}

bool MeshTooCoarse(const MESH& mesh, double cr, float r) {
  if (cr == 0.0 || r == 0.0f) return false;
  return std::max(mesh.DX, mesh.DY) >
         AllowedSpacing(std::fabs(cr) * std::fabs(static_cast<double>(r)));
}

bool CurvatureSamplingAccepted(EngineContext& context, float radius, int abortMessage) {
  if (!MeshTooCoarse(context.mesh, context.beamst.CR, radius)) return true;
  ShowMessage(context, 940);
  if (context.dialog.BOXANS != kBoxNo) return true;
  ShowMessage(context, abortMessage);
  if (context.modes.STEP) EndSession(context);
  return false;
}

QuasiVectorMatrix QuasiVectorMixing(double u, double v, double w) {
  const double s = std::sqrt(w);
  const double onePlusW = 1.0 + w;
  return {static_cast<float>((1.0 - u * u / onePlusW) / s),
          static_cast<float>(-u * v / (onePlusW * s)),
          static_cast<float>((1.0 - v * v / onePlusW) / s)};
}

namespace {

// The power of the present components in column k, for the far field's measure of its power:
// summed in each column pass while the column is at hand, and the columns added in order after,
// the same whatever the threads.
double ColumnPower(const MESH& mesh, const ComplexArray* a1, const ComplexArray* a2, int k) {
  double sum = 0;
  for (const ComplexArray* a : {a1, a2}) {
    if (a != nullptr) sum += SumOfSquaresInLanes(a->column(k), static_cast<std::size_t>(mesh.NMAX));
  }
  return sum;
}

double SumInOrder(const std::vector<double>& columns) {
  double sum = 0;
  for (const double c : columns) sum += c;
  return sum;
}

}  // namespace

bool ConvertToFarField(PropagationRecords records, ComplexArray& a1, ComplexArray& a2,
                       ComplexArray& b1, ComplexArray& b2) {
  MESH& mesh = records.mesh;
  BEAMST& beamst = records.beamst;
  const PROPSTEP& step = records.propstep;
  const bool quasi = step.QUASIV;
  if (step.ZPROP == 0.0f || !ComponentsFit(records, a1, a2, quasi) ||
      !ComponentsFit(records, b1, b2, quasi)) {
    return false;
  }
  Notify(records, 490);
  const bool on1 = beamst.AXON;
  const bool on2 = beamst.AYON;
  // The spectrum's power, against which the far field's is measured (as |A|^2 du dv there and
  // |k w^2 A|^2 Z^2 du dv here, with |k| = 1/Z), column by column in the passes that read them.
  const bool measure = records.beyondFarField != nullptr;
  std::vector<double> spectrumColumns(measure ? static_cast<std::size_t>(mesh.NMAY) + 1 : 0, 0.0);
  std::vector<double> farColumns(spectrumColumns.size(), 0.0);
  const bool mix = quasi && !beamst.vectorField;
  const Complex k = CyclePhaseFactor(static_cast<double>(step.ZDIR) * step.ZPROP) / step.ZPROP;
  const std::vector<double> uu = SquaredPositions(mesh.NMAX, mesh.DX, mesh.NMAXH);
  LitTiles tiles(mesh.NMAX, mesh.NMAY);
  const bool written1 = on1 || quasi, written2 = on2 || quasi;
  ForEachColumn(mesh, [&](int kk) {
    const double v = mesh.Y(kk);
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double w2 = 1.0 - uu[j] - v * v;
      if (w2 <= 0.0) {
        ClearPixel(on1 || quasi, on2 || quasi, b1, b2, j, kk);
        continue;
      }
      const Complex weight = k * static_cast<float>(w2);
      if (!quasi) {
        if (on1) b1(j, kk) = Times(weight, a1(j, kk));
        if (on2) b2(j, kk) = Times(weight, a2(j, kk));
        continue;
      }
      const Complex ex = Present(on1, a1, j, kk);
      const Complex ey = Present(on2, a2, j, kk);
      const QuasiVectorMatrix m =
          mix ? QuasiVectorMixing(mesh.X(j), v, std::sqrt(w2)) : QuasiVectorMatrix{};
      b1(j, kk) = Times(weight, m.xx * ex + m.xy * ey);
      b2(j, kk) = Times(weight, m.xy * ex + m.yy * ey);
    }
    tiles.NoteColumn(kk, written1 ? b1.column(kk) : nullptr, written2 ? b2.column(kk) : nullptr);
    if (measure)
      spectrumColumns[kk] = ColumnPower(mesh, on1 ? &a1 : nullptr, on2 ? &a2 : nullptr, kk);
  });
  tiles.Settle();
  // Between the samples the spectrum itself is taken, exactly wherever the light sits on the
  // mesh, and its factors at the point.
  BandLimitedSpectrum fine(records.work != nullptr ? &records.work->fine : nullptr);
  if (!fine.FromSpectrum(mesh, on1 ? &a1 : nullptr, on2 ? &a2 : nullptr)) return false;
  if (quasi) MarkVectorField(beamst);
  const bool out1 = beamst.AXON;
  const bool out2 = beamst.AYON;
  const double dir = step.ZDIR;
  ForEachColumn(mesh, [&](int kk) {
    const double y = mesh.Y(kk);
    const auto place = [&](int j, const Complex& v1, const Complex& v2) {
      if (out1) a1(j, kk) = v1;
      if (out2) a2(j, kk) = v2;
    };
    // The directions first, in a loop of their own that the compiler can take in lanes.
    thread_local std::vector<float> us, vs;
    us.resize(static_cast<std::size_t>(mesh.NMAX) + 1);
    vs.resize(us.size());
    const auto placeSpectrum = [&](int j, const Complex& s1, const Complex& s2) {
      const double u = us[j], v = vs[j];
      const double w2 = 1.0 - u * u - v * v;
      if (w2 <= 0.0) return place(j, Complex{}, Complex{});
      const Complex weight = k * static_cast<float>(w2);
      if (!quasi) return place(j, Times(weight, s1), Times(weight, s2));
      const Complex ex = on1 ? s1 : Complex{};
      const Complex ey = on2 ? s2 : Complex{};
      const QuasiVectorMatrix m =
          mix ? QuasiVectorMixing(u, v, std::sqrt(w2)) : QuasiVectorMatrix{};
      place(j, Times(weight, m.xx * ex + m.xy * ey), Times(weight, m.xy * ex + m.yy * ey));
    };
    SincColumnBatch batch(nullptr, nullptr, mesh, placeSpectrum, &fine);
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double x = mesh.X(j);
      const double scale = dir / std::sqrt(1.0 + x * x + y * y);
      us[j] = static_cast<float>(x * scale);
      vs[j] = static_cast<float>(y * scale);
    }
    // Every pixel is written: placed, from the batch at the latest, or cleared off the mesh.
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const auto at = LocateOnMesh(mesh, us[j], vs[j]);
      if (!at) {
        ClearPixel(out1, out2, a1, a2, j, kk);
        continue;
      }
      if (!tiles.Lit(at->I, at->J)) {
        place(j, out1 ? InterpolateOnMesh(b1, *at) : Complex{},
              out2 ? InterpolateOnMesh(b2, *at) : Complex{});
        continue;
      }
      batch.Add(j, *at);
    }
    batch.Flush();
    if (measure) farColumns[kk] = ColumnPower(mesh, out1 ? &a1 : nullptr, out2 ? &a2 : nullptr, kk);
  });
  if (measure) {
    const double z = step.ZPROP;
    const double spectrumPower = SumInOrder(spectrumColumns);
    const double farPower = SumInOrder(farColumns) * z * z;
    *records.beyondFarField = spectrumPower > 0 ? std::max(0.0, 1 - farPower / spectrumPower) : 0.0;
  }
  beamst.XC = beamst.YC = 0.0f;
  mesh.LMAX *= step.ZPROP;
  mesh.LMAY *= step.ZPROP;
  mesh.DX *= step.ZPROP;
  mesh.DY *= step.ZPROP;
  beamst.CR = static_cast<double>(step.ZDIR) / step.ZPROP;
  return true;
}

bool ApplyLensPhase(PropagationRecords records, ComplexArray& a1, ComplexArray& a2,
                    const PendingScale& pending, FoldedMove* move) {
  MESH& mesh = records.mesh;
  BEAMST& beamst = records.beamst;
  const PROPSTEP& step = records.propstep;
  const bool quasi = step.QUASIV;
  if (!ComponentsFit(records, a1, a2, quasi)) return false;
  const SpectralPhase phase(step);
  const QuadrantRows rows(mesh);
  const int threads = TransformThreadCount(mesh.NMAX, mesh.NMAY);
  if (!quasi) {
    // Each component's multiplication rides on the first pass of its transform back, so that it
    // costs no pass over the array of its own; the factors are made once for both.
    KeptTable forThisCall;
    KeptTable& kept = records.kept != nullptr ? *records.kept : forThisCall;
    if (!KeepPhaseTable(phase, rows, threads, kept)) return false;
    const ComplexArray& table = kept.values;
    const int nmax = mesh.NMAX;
    // The move's ramp, on the real mesh the transform back makes.
    const MESH real = ReciprocalMesh(mesh);
    const bool folding = move != nullptr && (move->xs != 0.0 || move->ys != 0.0) &&
                         (beamst.AXON || beamst.AYON) &&
                         !MovesByWholePixels(real, move->xs, move->ys);
    std::vector<Complex> rampX, rampY;
    if (folding) {
      // A focus can take light in at steeper angles than the focal mesh's band holds (a beam far
      // off its lens, tilted away from it): its samples are exact, its spectrum stands past the
      // band's edge, and a ramp of the aliased frequencies would ring over the whole mesh.
      const std::array<double, 2> centre = SpectrumCentre(mesh, beamst, a1, a2);
      rampX = MoveRamp(move->xs, real.NMAX, real.NMAXH, real.LMAX, centre[0]);
      rampY = MoveRamp(move->ys, real.NMAY, real.NMAYH, real.LMAY, centre[1]);
    }
    const auto passOf = [&table, &rows, nmax, folding, &rampX, &rampY](double factor) {
      return [&table, &rows, nmax, factor, folding, &rampX, &rampY](int k, Complex* samples) {
        // Pixels 1..NMAXH take the row backwards from m = NMAXH, the rest forwards from m = 0.
        const Complex* row = table.column(rows.RowOfColumn(k) + 1);
        const int left = rows.centreX - 1;
        ScaleAndMultiplyReversed(samples, row + left, left, factor);
        ScaleAndMultiply(samples + left, row, nmax - left, factor);
        if (!folding) return;
        const Complex y = rampY[k];
        for (int j = 1; j <= nmax; ++j) samples[j - 1] *= rampX[j] * y;
      };
    };
    const auto pass1 = passOf(pending.a1);
    const auto pass2 = passOf(pending.a2);
    const BeamColumnPass pass = [&pass1, &pass2](int component, int k, Complex* samples) {
      (component == 1 ? pass1 : pass2)(k, samples);
    };
    if (!FourierTransformBeamAfterPass(mesh, beamst, a1, a2, -1, pass, nullptr,
                                       TransformNoticeOf(records))) {
      return false;
    }
    if (folding) {
      ClearWhatCameRound(mesh, beamst, a1, a2, move->xs, move->ys, move->light);
      move->done = true;
    }
    return true;
  }
  const bool on1 = beamst.AXON;
  const bool on2 = beamst.AYON;
  // A lens turns the plane waves, so its step mixes whatever the beam held before.
  const bool mix = step.LENSON || !beamst.vectorField;
  const double dx = mesh.DX, dy = mesh.DY;
  // One row of factors per |v| serves the columns at +v and -v.
  ParallelFor(rows.count, threads, [&](int begin, int end) {
    std::vector<Complex> row(static_cast<std::size_t>(rows.width));
    std::vector<double> obliquity(row.size());
    for (int n = begin; n < end; ++n) {
      FillPhaseRow(phase, rows, n, row.data(), obliquity.data());
      const int columns[2] = {rows.centreY + n, rows.centreY - n};
      // Column NMAYH+1 (v = 0) is its own mirror and takes the row once.
      for (int c = 0; c < (n == 0 ? 1 : 2); ++c) {
        const int k = columns[c];
        if (k < 1 || k > mesh.NMAY) continue;
        const double v = (k - rows.centreY) * dy;
        for (int j = 1; j <= mesh.NMAX; ++j) {
          const int m = std::abs(j - rows.centreX);
          const Complex e = row[m];
          const Complex t1 = Times(e, ScaledSample(Present(on1, a1, j, k), pending.a1));
          const Complex t2 = Times(e, ScaledSample(Present(on2, a2, j, k), pending.a2));
          const QuasiVectorMatrix q =
              !mix || e == Complex{} ? QuasiVectorMatrix{}
                                     : QuasiVectorMixing((j - rows.centreX) * dx, v, obliquity[m]);
          a1(j, k) = q.xx * t1 + q.xy * t2;
          a2(j, k) = q.xy * t1 + q.yy * t2;
        }
      }
    }
  });
  MarkVectorField(beamst);
  return FourierTransformBeam(mesh, beamst, a1, a2, -1, TransformNoticeOf(records));
}

bool ApplyQuadraticPhase(PropagationRecords records, ComplexArray& a1, ComplexArray& a2,
                         const PendingScale& pending, PendingScale* leftOver) {
  MESH& mesh = records.mesh;
  BEAMST& beamst = records.beamst;
  const PROPSTEP& step = records.propstep;
  const double qwx = step.QWX;
  const double qwy = step.QWY;
  const double area = qwx * qwy;
  if (!std::isfinite(area) || !(area > 0.0) || (step.XFRESNEL && !(qwx > 0.0))) return false;
  if (!ComponentsFit(records, a1, a2, false) || !(mesh.LMAX > 0.0f) || !(mesh.LMAY > 0.0f)) {
    return false;
  }
  // exp(i pi ZDIR (x^2/QWX + y^2/QWY)) = row(j) * column(k), each phase reduced to one cycle in
  // double precision before the single-precision exponential.
  const double dir = step.ZDIR;
  const float amplitude = static_cast<float>(std::sqrt(area));
  const std::vector<double> xx = SquaredPositions(mesh.NMAX, mesh.DX, mesh.NMAXH);
  const std::vector<double> yy = SquaredPositions(mesh.NMAY, mesh.DY, mesh.NMAYH);
  std::vector<Complex> row(xx.size());
  for (int j = 1; j <= mesh.NMAX; ++j)
    row[j] = amplitude * CyclePhaseFactor(dir * xx[j] / (2 * qwx));
  // The chirp is multiplied in column by column as the transform reads the columns.
  const BeamColumnPass chirp = [&](int component, int k, Complex* samples) {
    const Complex column = CyclePhaseFactor(dir * yy[k] / (2 * qwy));
    const double scale = component == 1 ? pending.a1 : pending.a2;
    for (int j = 1; j <= mesh.NMAX; ++j) {
      samples[j - 1] = Times(ScaledSample(samples[j - 1], scale), Times(row[j], column));
    }
  };
  if (step.XFRESNEL) {
    mesh.LMAX = static_cast<float>(mesh.LMAX / qwx);
    mesh.DX = static_cast<float>(mesh.DX / qwx);
    mesh.LMAY = static_cast<float>(mesh.LMAY / qwy);
    mesh.DY = static_cast<float>(mesh.DY / qwy);
    beamst.XC = beamst.YC = 0.0f;
    beamst.CR = dir / std::sqrt(area);
  }
  return FourierTransformBeamAfterPass(mesh, beamst, a1, a2, static_cast<int>(step.ZDIR), chirp,
                                       leftOver, TransformNoticeOf(records));
}

bool PropagateByRegime(PropagationRecords records, ComplexArray& a1, ComplexArray& a2,
                       ComplexArray& b1, ComplexArray& b2) {
  const PROPSTEP& step = records.propstep;
  if (records.sums != nullptr) records.sums->columns.clear();
  if (!step.FRAUNHOFER && !step.FRESNEL) return false;
  if (step.XFRESNEL && !step.FRAUNHOFER && !(step.QWX > 0.0f && step.QWY > 0.0f)) return false;
  if (step.FRAUNHOFER) {
    return FourierTransformBeam(records.mesh, records.beamst, a1, a2, 1,
                                TransformNoticeOf(records)) &&
           ConvertToFarField(records, a1, a2, b1, b2);
  }
  if (!step.QUASIV) {
    if (!CarryScalarSpectrum(records, a1, a2)) return false;
  } else {
    // The transform's last factor goes into the lens phase's pass over the spectrum.
    PendingScale pending;
    if (!FourierTransformBeamUnscaled(records.mesh, records.beamst, a1, a2, 1, pending,
                                      TransformNoticeOf(records)) ||
        !ApplyLensPhase(records, a1, a2, pending)) {
      return false;
    }
  }
  if (!step.XFRESNEL) return true;
  if (records.sums != nullptr) records.sums->columns.clear();
  return ApplyQuadraticPhase(records, a1, a2);
}

namespace {

// Where each pixel column of `onto` takes its light from along X under a plain shift: the two
// source pixels and their weights, as InterpolateOnMesh forms them. A pixel off the old mesh
// reads source pixel 0 with both weights 0, which its caller holds at zero: the sum is then +0,
// as a cleared pixel is.
struct ShiftedColumns {
  std::vector<int> lower, upper;
  std::vector<float> gx, fx;
};

ShiftedColumns LocateShiftedColumns(const MESH& from, const MESH& onto, double xs) {
  const auto count = static_cast<std::size_t>(onto.NMAX) + 1;
  ShiftedColumns c{std::vector<int>(count), std::vector<int>(count), std::vector<float>(count),
                   std::vector<float>(count)};
  for (int j = 1; j <= onto.NMAX; ++j) {
    const auto at =
        LocateOnAxis(static_cast<float>(onto.X(j) + xs), from.DX, from.NMAXH, from.NMAX);
    if (!at) continue;
    c.lower[j] = at->lower;
    c.upper[j] = at->upper;
    c.gx[j] = 1.0f - at->fraction;
    c.fx[j] = at->fraction;
  }
  return c;
}

// One output column of a plain shift from source rows J, J1 (weights gy, fy): the rows are
// blended first, blend[i] = gy b(i,J) + fy b(i,J1) for every source pixel i (1-based, blend[0]
// held at zero), and each pixel then takes gx blend[I] + fx blend[I1]: the inner sums and the
// outer one of InterpolateOnMesh, each blend formed once instead of twice, so the same bits.
void FillShiftedColumn(const Complex* __restrict rowJ, const Complex* __restrict rowJ1, float gy,
                       float fy, int sourceCount, const ShiftedColumns& c,
                       Complex* __restrict blend, Complex* __restrict out, int count) {
  const float* p = reinterpret_cast<const float*>(rowJ);
  const float* q = reinterpret_cast<const float*>(rowJ1);
  float* m = reinterpret_cast<float*>(blend + 1);
  for (int i = 0; i < 2 * sourceCount; ++i) m[i] = gy * p[i] + fy * q[i];
  blend[0] = Complex{};
  const float* b = reinterpret_cast<const float*>(blend);
  float* o = reinterpret_cast<float*>(out);
  for (int j = 1; j <= count; ++j) {
    const float* lo = b + 2 * c.lower[j];
    const float* hi = b + 2 * c.upper[j];
    const float gx = c.gx[j], fx = c.fx[j];
    o[2 * j - 2] = gx * lo[0] + fx * hi[0];
    o[2 * j - 1] = gx * lo[1] + fx * hi[1];
  }
}

// A shift alone: the source column of a pixel depends on j only and its source row on k only, so
// each axis is located once (x - y*0 + xs is x + xs exactly).
void ResampleShifted(const MESH& from, const MESH& onto, const TurnedFrame& frame, bool on1,
                     bool on2, const ComplexArray& b1, const ComplexArray& b2, ComplexArray& a1,
                     ComplexArray& a2) {
  const ShiftedColumns columns = LocateShiftedColumns(from, onto, frame.xs);
  const int count = onto.NMAX;
  ParallelFor(onto.NMAY, TransformThreadCount(onto.NMAX, onto.NMAY), [&](int begin, int end) {
    std::vector<Complex> blend(static_cast<std::size_t>(from.NMAX) + 1);
    for (int k = begin + 1; k <= end; ++k) {
      const auto row =
          LocateOnAxis(static_cast<float>(onto.Y(k) + frame.ys), from.DY, from.NMAYH, from.NMAY);
      const auto fill = [&](bool on, const ComplexArray& b, ComplexArray& a) {
        if (!on) return;
        if (!row) {
          std::fill_n(a.column(k), count, Complex{});
          return;
        }
        FillShiftedColumn(b.column(row->lower), b.column(row->upper), 1.0f - row->fraction,
                          row->fraction, from.NMAX, columns, blend.data(), a.column(k), count);
      };
      fill(on1, b1, a1);
      fill(on2, b2, a2);
    }
  });
}

// The taps along one axis of `from` of each pixel of an axis of `onto` under a shift; count 0 for
// a pixel whose source lies off the old mesh.
std::vector<AxisTaps> ShiftedTaps(int ontoCount, float ontoSpacing, int ontoHalf, double shift,
                                  float spacing, int half, int count) {
  std::vector<AxisTaps> taps(static_cast<std::size_t>(ontoCount) + 1);
  for (int j = 1; j <= ontoCount; ++j) {
    const double x = static_cast<double>(j - ontoHalf - 1) * ontoSpacing;
    const auto at = LocateOnAxis(static_cast<float>(x + shift), spacing, half, count);
    if (at) taps[j] = WindowedSincTaps(at->lower, at->fraction, count);
  }
  return taps;
}

// blend[i] = the sum over the taps of weight times row i of the tap's column, over `parts` floats
// (both parts of each sample): all the taps of one float at a time, in lanes across the floats.
template <int kCount>
void BlendRowsOf(const ComplexArray& b, const AxisTaps& taps, int parts, float* __restrict blend) {
  const float* source[kCount];
  float weight[kCount];
  for (int m = 0; m < kCount; ++m) {
    source[m] = reinterpret_cast<const float*>(b.column(taps.pixel[m]));
    weight[m] = taps.weight[m];
  }
  for (int i = 0; i < parts; ++i) {
    float sum = 0;
    for (int m = 0; m < kCount; ++m) sum += weight[m] * source[m][i];
    blend[i] = sum;
  }
}

void BlendRows(const ComplexArray& b, const AxisTaps& taps, int parts, float* blend) {
  if (taps.count == kMostSincTaps) {
    BlendRowsOf<kMostSincTaps>(b, taps, parts, blend);
  } else {
    BlendRowsOf<2>(b, taps, parts, blend);
  }
}

// A shift through the windowed sinc: the source point of a pixel shares its place between the
// samples with its whole row along X and its whole column along Y, so each axis's taps are found
// once, and the source rows of an output column are blended first, as ResampleShifted does.
void ResampleShiftedBySinc(const MESH& from, const MESH& onto, const TurnedFrame& frame, bool on1,
                           bool on2, const ComplexArray& b1, const ComplexArray& b2,
                           ComplexArray& a1, ComplexArray& a2) {
  const std::vector<AxisTaps> alongX =
      ShiftedTaps(onto.NMAX, onto.DX, onto.NMAXH, frame.xs, from.DX, from.NMAXH, from.NMAX);
  const std::vector<AxisTaps> alongY =
      ShiftedTaps(onto.NMAY, onto.DY, onto.NMAYH, frame.ys, from.DY, from.NMAYH, from.NMAY);
  ParallelFor(onto.NMAY, TransformThreadCount(onto.NMAX, onto.NMAY), [&](int begin, int end) {
    std::vector<Complex> blend(static_cast<std::size_t>(from.NMAX) + 1);
    for (int k = begin + 1; k <= end; ++k) {
      const AxisTaps& row = alongY[k];
      const auto fill = [&](bool on, const ComplexArray& b, ComplexArray& a) {
        if (!on) return;
        Complex* out = a.column(k);
        if (row.count == 0) {
          std::fill_n(out, onto.NMAX, Complex{});
          return;
        }
        BlendRows(b, row, 2 * from.NMAX, reinterpret_cast<float*>(blend.data() + 1));
        const float* blended = reinterpret_cast<const float*>(blend.data());
        for (int j = 1; j <= onto.NMAX; ++j) {
          const AxisTaps& taps = alongX[j];
          float re = 0, im = 0;
          if (taps.count == kMostSincTaps) {
            // The sinc's taps are neighbouring pixels.
            const float* at = blended + 2 * taps.pixel[0];
            for (int n = 0; n < kMostSincTaps; ++n) {
              re += taps.weight[n] * at[2 * n];
              im += taps.weight[n] * at[2 * n + 1];
            }
          } else {
            for (int n = 0; n < taps.count; ++n) {
              re += taps.weight[n] * blended[2 * taps.pixel[n]];
              im += taps.weight[n] * blended[2 * taps.pixel[n] + 1];
            }
          }
          out[j - 1] = {re, im};
        }
      };
      fill(on1, b1, a1);
      fill(on2, b2, a2);
    }
  });
}

// A turned frame through the windowed sinc where the field is lit and bilinearly elsewhere, each
// column's points kMaxSincPoints at a time; the polarization turns with the axes.
void ResampleTurnedBySinc(const MESH& from, const MESH& onto, const TurnedFrame& frame, bool on1,
                          bool on2, const ComplexArray& b1, const ComplexArray& b2,
                          ComplexArray& a1, ComplexArray& a2) {
  const ComplexArray* read1 = on1 ? &b1 : nullptr;
  const ComplexArray* read2 = on2 ? &b2 : nullptr;
  LitTiles tiles(from.NMAX, from.NMAY);
  tiles.NoteArrays(read1, read2);
  tiles.Settle();
  const auto cf = static_cast<float>(frame.c);
  const auto sf = static_cast<float>(frame.s);
  ForEachColumn(onto, [&](int k) {
    const double y = onto.Y(k);
    const auto place = [&](int j, const Complex& v1, const Complex& v2) {
      a1(j, k) = cf * v1 + sf * v2;
      a2(j, k) = cf * v2 - sf * v1;
    };
    SincColumnBatch batch(read1, read2, from, place);
    for (int j = 1; j <= onto.NMAX; ++j) {
      const double x = onto.X(j);
      ClearPixel(true, true, a1, a2, j, k);
      const auto at = LocateOnMesh(from, static_cast<float>(x * frame.c - y * frame.s + frame.xs),
                                   static_cast<float>(x * frame.s + y * frame.c + frame.ys));
      if (!at) continue;
      if (!tiles.Lit(at->I, at->J)) {
        place(j, on1 ? InterpolateOnMesh(b1, *at) : Complex{},
              on2 ? InterpolateOnMesh(b2, *at) : Complex{});
        continue;
      }
      batch.Add(j, *at);
    }
    batch.Flush();
  });
}

// sum |A|^2 DX DY over the present components (a null one is absent), column by column in order.
double PowerOnMesh(const MESH& mesh, const ComplexArray* x, const ComplexArray* y) {
  std::vector<double> columns(mesh.NMAY + 1, 0.0);
  ForEachColumn(mesh, [&](int k) {
    for (const ComplexArray* a : {x, y}) {
      if (a != nullptr) columns[k] += SumOfSquaresInLanes(a->column(k), mesh.NMAX);
    }
  });
  double sum = 0;
  for (const double p : columns) sum += p;
  return sum * double{mesh.DX} * mesh.DY;
}

// The points along one axis of the mesh a turned field is laid on, so that the transform back
// leaves the light that lands beyond the mesh there instead of bringing it round at the opposite
// edge: n when the light lands within the mesh (reach at most 1, in half lengths), else enough
// that the light up to `reach` half lengths from the centre comes round beyond the mesh, with a
// tile's width to spare for the tails of its interpolation, an even count of factors 2, 3, 5
// and 7. A turn within the plane has no obliquity to weight up light near the plane, so none of
// the tilt's further margin (LandingMeshPoints) is needed.
int TurnedLandingPoints(int n, double reach) {
  if (!(reach > 1 + 1e-6)) return n;
  const double wanted = std::ceil(0.5 * (reach + 1) * n) + 2 * LitTiles::kTileSize;
  if (!(wanted < 1e6)) return n;
  return FastTransformPoints(std::max(n, static_cast<int>(wanted)));
}

// How far, in half lengths along each new axis, the lit tiles of the field land in the turned
// frame.
std::array<double, 2> TurnedReach(const MESH& mesh, const TurnedFrame& frame,
                                  const LitTiles& tiles) {
  std::array<double, 2> reach{0, 0};
  const int size = LitTiles::kTileSize;
  for (int ty = 1; ty <= mesh.NMAY; ty += size) {
    for (int tx = 1; tx <= mesh.NMAX; tx += size) {
      if (!tiles.Lit(tx, ty)) continue;
      for (const int j : {tx - 1, std::min(tx + size, mesh.NMAX + 1)}) {
        for (const int k : {ty - 1, std::min(ty + size, mesh.NMAY + 1)}) {
          const double x = mesh.X(j) - frame.xs, y = mesh.Y(k) - frame.ys;
          reach[0] = std::max(reach[0], std::fabs(x * frame.c + y * frame.s));
          reach[1] = std::max(reach[1], std::fabs(y * frame.c - x * frame.s));
        }
      }
    }
  }
  return {reach[0] / (0.5 * mesh.LMAX), reach[1] / (0.5 * mesh.LMAY)};
}

// A turned frame through the band-limited spectrum (band_limited_sampler.h), which passes every
// direction the mesh carries: the field at the new point x' is the old one at R^T x' + s, whose
// spectrum is the old spectrum at R^T u' times the move's phase ramp exp(2 pi i (R^T u').s). The
// windowed sinc between the samples of the real mesh passes a tilted or off-centre beam's phase
// ramp with a loss of up to a percent. The turned spectrum is laid on a mesh long enough to hold
// where the lit field lands, and the mesh keeps what lands on it; directions beyond the old mesh's
// band stay dark. The polarization turns with the axes. False when the memory for the finer
// spectrum or the landing mesh cannot be had, or a transform refused.
bool ResampleTurnedBandLimited(const MESH& mesh, const TurnedFrame& frame, bool on1, bool on2,
                               const ComplexArray& b1, const ComplexArray& b2, ComplexArray& a1,
                               ComplexArray& a2, SpectrumWork* work, TurnedLight* light) {
  if (!(mesh.LMAX > 0.0f) || !(mesh.LMAY > 0.0f)) return false;
  const ComplexArray* read1 = on1 ? &b1 : nullptr;
  const ComplexArray* read2 = on2 ? &b2 : nullptr;
  LitTiles tiles(mesh.NMAX, mesh.NMAY);
  tiles.NoteArrays(read1, read2);
  tiles.Settle();
  const std::array<double, 2> reach = TurnedReach(mesh, frame, tiles);
  const int pointsX = TurnedLandingPoints(mesh.NMAX, reach[0]);
  const int pointsY = TurnedLandingPoints(mesh.NMAY, reach[1]);
  BandLimitedSpectrum spectrum(work != nullptr ? &work->fine : nullptr);
  if (!spectrum.FromField(mesh, read1, read2)) return false;
  MESH extended;
  extended.Set(pointsX, pointsY, static_cast<float>(pointsX * static_cast<double>(mesh.DX)),
               static_cast<float>(pointsY * static_cast<double>(mesh.DY)));
  ComplexArray ownX, ownY;
  ComplexArray& turnedX = work != nullptr ? work->landX : ownX;
  ComplexArray& turnedY = work != nullptr ? work->landY : ownY;
  if (!LandingArrays(pointsX, pointsY, turnedX, turnedY)) return false;
  const MESH incident = ReciprocalMesh(mesh);
  const MESH turned = ReciprocalMesh(extended);
  const double halfX = incident.LMAX / 2.0, halfY = incident.LMAY / 2.0;
  const auto cf = static_cast<float>(frame.c);
  const auto sf = static_cast<float>(frame.s);
  // Only the points whose taps can meet the spectrum's light are read; the rest are dark. Along
  // a column the point moves on a line, so they lie between two pixels found once per column,
  // with two pixels to spare for the rounding.
  const std::optional<std::array<double, 4>> lit = spectrum.LitSpan();
  const auto within = [](double at, double step, double low, double high, double& from,
                         double& to) {
    if (step == 0) {
      if (at < low || at > high) from = 1, to = 0;
      return;
    }
    double a = (low - at) / step, b = (high - at) / step;
    if (a > b) std::swap(a, b);
    from = std::max(from, a);
    to = std::min(to, b);
  };
  // With `light`, the turned spectrum's power column by column, added in order.
  std::vector<double> columnPower(light != nullptr ? turned.NMAY + 1 : 0, 0.0);
  ForEachColumn(turned, [&](int k) {
    const double v1 = turned.Y(k);
    Complex* outX = turnedX.column(k);
    Complex* outY = turnedY.column(k);
    int firstJ = 1, lastJ = turned.NMAX;
    if (lit) {
      // u1 = (j - NMAXH - 1) DX: u and v move by DX (c, s) per pixel from j = NMAXH + 1.
      const double step = turned.DX;
      const double u0 = -v1 * frame.s, v0 = v1 * frame.c;
      double from = -1e300, to = 1e300;
      within(u0, step * frame.c, (*lit)[0], (*lit)[1], from, to);
      within(v0, step * frame.s, (*lit)[2], (*lit)[3], from, to);
      const double centre = turned.NMAXH + 1;
      firstJ = from > to ? 1 : static_cast<int>(std::max(1.0, std::floor(centre + from) - 2));
      lastJ = from > to
                  ? 0
                  : static_cast<int>(std::min<double>(turned.NMAX, std::ceil(centre + to) + 2));
    }
    std::fill(outX, outX + std::max(0, firstJ - 1), Complex{});
    std::fill(outY, outY + std::max(0, firstJ - 1), Complex{});
    if (lastJ < turned.NMAX) {
      std::fill(outX + std::max(0, lastJ), outX + turned.NMAX, Complex{});
      std::fill(outY + std::max(0, lastJ), outY + turned.NMAX, Complex{});
    }
    for (int j = firstJ; j <= lastJ; ++j) {
      const double u1 = turned.X(j);
      const double u = u1 * frame.c - v1 * frame.s;
      const double v = u1 * frame.s + v1 * frame.c;
      if (std::fabs(u) > halfX || std::fabs(v) > halfY) {
        outX[j - 1] = outY[j - 1] = Complex{};
        continue;
      }
      const auto [e1, e2] = spectrum.At(u, v);
      const Complex ramp = UnitPhasor(u * frame.xs + v * frame.ys);
      outX[j - 1] = Times(ramp, cf * e1 + sf * e2);
      outY[j - 1] = Times(ramp, cf * e2 - sf * e1);
    }
    if (light != nullptr && lastJ >= firstJ) {
      columnPower[k] = SumOfSquaresInLanes(outX + firstJ - 1, lastJ - firstJ + 1) +
                       SumOfSquaresInLanes(outY + firstJ - 1, lastJ - firstJ + 1);
    }
  });
  if (light != nullptr) {
    if (!(light->before > 0)) light->before = PowerOnMesh(mesh, read1, read2);
    double sum = 0;
    for (const double p : columnPower) sum += p;
    light->inBand = sum * double{turned.DX} * turned.DY;
  }
  if (!LandOnMesh(extended, mesh, turnedX, turnedY, a1, a2)) return false;
  if (light != nullptr && light->keptWanted) light->kept = PowerOnMesh(mesh, &a1, &a2);
  return true;
}

}  // namespace

TurnedFrame TurnedFrameOf(double xs, double ys, bool turn, double angle) {
  return {.xs = xs,
          .ys = ys,
          .c = turn ? std::cos(angle) : 1.0,
          .s = turn ? std::sin(angle) : 0.0,
          .turn = turn};
}

void ResampleInFrame(const MESH& from, const MESH& onto, const TurnedFrame& frame, BEAMST& beamst,
                     const ComplexArray& b1, const ComplexArray& b2, ComplexArray& a1,
                     ComplexArray& a2, Resampling sampler, SpectrumWork* work, TurnedLight* light) {
  const bool on1 = beamst.AXON;
  const bool on2 = beamst.AYON;
  const bool turn = frame.turn;
  const double c = frame.c;
  const double s = frame.s;
  if (sampler == Resampling::kWindowedSinc && !turn) {
    ResampleShiftedBySinc(from, onto, frame, on1, on2, b1, b2, a1, a2);
  } else if (sampler == Resampling::kWindowedSinc) {
    // Where the finer spectrum's memory cannot be had, the windowed sinc on the real mesh.
    const bool same = from.NMAX == onto.NMAX && from.NMAY == onto.NMAY && from.LMAX == onto.LMAX &&
                      from.LMAY == onto.LMAY;
    if (!same || !ResampleTurnedBandLimited(from, frame, on1, on2, b1, b2, a1, a2, work, light)) {
      ResampleTurnedBySinc(from, onto, frame, on1, on2, b1, b2, a1, a2);
      // Between the real mesh's samples no spectrum is turned: what it loses counts as the
      // corners'.
      if (light != nullptr) {
        light->before = light->inBand = PowerOnMesh(from, on1 ? &b1 : nullptr, on2 ? &b2 : nullptr);
        light->kept = PowerOnMesh(onto, &a1, &a2);
      }
    }
  } else if (!turn) {
    ResampleShifted(from, onto, frame, on1, on2, b1, b2, a1, a2);
  } else {
    ForEachColumn(onto, [&](int k) {
      const double y = onto.Y(k);
      for (int j = 1; j <= onto.NMAX; ++j) {
        const double x = onto.X(j);
        ClearPixel(true, true, a1, a2, j, k);
        const auto at = LocateOnMesh(from, static_cast<float>(x * c - y * s + frame.xs),
                                     static_cast<float>(x * s + y * c + frame.ys));
        if (!at) continue;
        const Complex v1 = on1 ? InterpolateOnMesh(b1, *at) : Complex{};
        const Complex v2 = on2 ? InterpolateOnMesh(b2, *at) : Complex{};
        const float cf = static_cast<float>(c);
        const float sf = static_cast<float>(s);
        a1(j, k) = cf * v1 + sf * v2;
        a2(j, k) = cf * v2 - sf * v1;
      }
    });
  }
  if (turn) beamst.AXON = beamst.AYON = true;
  if (beamst.CR == 0.0) return;
  const double dx = static_cast<double>(beamst.XC) - frame.xs;
  const double dy = static_cast<double>(beamst.YC) - frame.ys;
  beamst.XC = static_cast<float>(dx * c + dy * s);
  beamst.YC = static_cast<float>(dy * c - dx * s);
}

void ApplyLensDecentring(PropagationRecords records, ComplexArray& a1, ComplexArray& a2,
                         ComplexArray& b1, ComplexArray& b2, float xs, float ys, float theta,
                         Resampling sampler) {
  if (theta == 0.0f && xs == 0.0f && ys == 0.0f) return;
  const bool turn = theta != 0.0f;
  if (!ComponentsFit(records, a1, a2, turn) || !ComponentsFit(records, b1, b2, false)) return;
  Notify(records, 350);
  MESH& mesh = records.mesh;
  BEAMST& beamst = records.beamst;
  const bool on1 = beamst.AXON;
  const bool on2 = beamst.AYON;
  const double angle = DegreesToRadians(theta);
  const TurnedFrame frame = TurnedFrameOf(xs, ys, turn, angle);
  const auto sameShape = [&mesh](const ComplexArray& a, const ComplexArray& b) {
    return a.rows() == mesh.NMAX && a.cols() == mesh.NMAY && b.rows() == a.rows() &&
           b.cols() == a.cols();
  };
  // The work arrays end holding the old field either way. Where the mesh fills both arrays (so
  // that nothing lies beside it), the new field is made in the work arrays and the arrays are
  // exchanged, which saves copying the old field over first.
  const bool swap1 = on1 || turn, swap2 = on2 || turn;
  if ((!swap1 || sameShape(a1, b1)) && (!swap2 || sameShape(a2, b2))) {
    ResampleInFrame(mesh, mesh, frame, beamst, a1, a2, b1, b2, sampler, records.work,
                    records.turned);
    if (swap1) std::swap(a1, b1);
    if (swap2) std::swap(a2, b2);
    return;
  }
  if (on1) CopyBeamArray(a1, b1, mesh);
  if (on2) CopyBeamArray(a2, b2, mesh);
  ResampleInFrame(mesh, mesh, frame, beamst, b1, b2, a1, a2, sampler, records.work, records.turned);
}

void ApplyApertureAndCurvature(PropagationRecords records, ComplexArray& a1, ComplexArray& a2,
                               float x0, float y0, float r, bool fold) {
  Notify(records, 270);
  MESH& mesh = records.mesh;
  BEAMST& beamst = records.beamst;
  if (ComponentsFit(records, a1, a2, false)) {
    const bool on1 = beamst.AXON;
    const bool on2 = beamst.AYON;
    const double r2 = static_cast<double>(r) * r;
    ForEachColumn(mesh, [&](int k) {
      const float y = mesh.Y(k);
      const double dy = static_cast<double>(y) - y0;
      for (int j = 1; j <= mesh.NMAX; ++j) {
        const float x = mesh.X(j);
        const double dx = static_cast<double>(x) - x0;
        if (r != 0.0f && dx * dx + dy * dy > r2) {
          ClearPixel(on1, on2, a1, a2, j, k);
          continue;
        }
        if (!fold) continue;
        const Complex phi = CurvaturePhaseFactor(beamst, x, y);
        if (on1) a1(j, k) = Times(a1(j, k), phi);
        if (on2) a2(j, k) = Times(a2(j, k), phi);
      }
    });
  }
  if (!fold) return;
  beamst.CR = 0.0;
  beamst.XC = beamst.YC = 0.0f;
}

}  // namespace lumavert
