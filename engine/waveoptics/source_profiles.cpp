#include "engine/waveoptics/source_profiles.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/numbers.h"
#include "engine/core/zeroed_blocks.h"
#include "engine/platform/parallel_for.h"
#include "engine/waveoptics/aberration_phase.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/polynomials.h"
#include "engine/waveoptics/source_profiles_reference.h"

namespace lumavert {
namespace {
const Complex kI{0.0f, 1.0f};
// A component whose factor is at most this small carries no light worth a flag.
constexpr float kLeastFactor = 1e-5f;
// The recurrences of the LG and HG profiles take one step per order at every pixel: orders above
// this are refused rather than left to run for minutes.
constexpr int kHighestOrder = 1000;
// sqrt(2 ln 2) / (2 pi): turns a full FWHM divergence angle into a waist in wavelengths.
constexpr float kWaistPerDivergence = 0.1874f;

// A profile with its rotation worked out once, for evaluation pixel by pixel.
class PreparedProfile {
 public:
  explicit PreparedProfile(const SourceProfile& source) : source_(source) {
    const float theta = std::visit(
        [](const auto& s) -> float {
          if constexpr (requires { s.theta; }) return AngleRadiansF(s.theta);
          if constexpr (requires { s.input.theta; }) return AngleRadiansF(s.input.theta);
          return 0.0f;
        },
        source_);
    theta_ = theta;
    cos_ = std::cos(theta);
    sin_ = std::sin(theta);
    if (const auto* lg = std::get_if<LaguerreGaussian>(&source_)) {
      laguerre_.emplace(std::max(lg->nr, 0), lg->na);
    }
    if (const auto* hg = std::get_if<HermiteGaussian>(&source_)) {
      hermiteX_.emplace(hg->nx);
      hermiteY_.emplace(hg->ny);
      // The profile is the normalized shape divided by c_Nx c_Ny: the beam keeps its sign.
      hermiteSign_ = HermiteFactor(hg->nx) * HermiteFactor(hg->ny) < 0 ? -1.0 : 1.0;
    }
  }

  Complex operator()(float x, float y) const {
    return std::visit([&](const auto& s) { return At(s, x, y); }, source_);
  }

  // Calls f(profile kind) with the kind this profile is, so that a loop over the mesh written in
  // f can evaluate At for that kind inline instead of choosing the kind at every pixel.
  template <class F>
  decltype(auto) WithKind(F&& f) const {
    return std::visit(std::forward<F>(f), source_);
  }

  // The profile at (x, y), for a source of the kind this profile is.
  template <class S>
  Complex At(const S& s, float x, float y) const {
    const float u = x * cos_ + y * sin_;
    const float v = y * cos_ - x * sin_;
    return Evaluate(s, x, y, u, v);
  }

 private:
  Complex Evaluate(const UniformBeam&, float, float, float, float) const { return 1.0f; }

  Complex Evaluate(const SimpleGaussian& s, float, float, float u, float v) const {
    const float major = std::max(s.rmin, s.rmax), minor = std::min(s.rmin, s.rmax);
    const float a = u / major, b = v / minor;
    return std::exp(-a * a - b * b);
  }

  Complex Evaluate(const GeneralGaussian& s, float x, float y, float, float) const {
    return std::exp(-kPiF * (s.a * (x * x) + 2.0f * s.b * (x * y) + s.c * (y * y)));
  }

  // The LG and HG shapes are the normalized functions, formed in double precision; the constant
  // that makes them the profile F is applied only by reference::EvaluateProfile, because for high
  // orders F itself may lie outside single precision while the beam, normalized afterwards, does
  // not.
  Complex Evaluate(const LaguerreGaussian& s, float x, float y, float, float) const {
    const double rho = std::hypot(static_cast<double>(x), static_cast<double>(y)) / s.r0;
    const double radial = (*laguerre_)(2.0 * rho * rho);
    return std::polar(1.0f, static_cast<float>(s.na) * (PhaseAngle(x, y) - theta_)) *
           static_cast<float>(radial);
  }

  Complex Evaluate(const HermiteGaussian& s, float, float, float u, float v) const {
    const double xi = static_cast<double>(u) / s.rx0, zeta = static_cast<double>(v) / s.ry0;
    return static_cast<float>(hermiteSign_ * (*hermiteX_)(xi) * (*hermiteY_)(zeta));
  }

  Complex Evaluate(const LaserDiodeBeam& s, float, float, float u, float v) const {
    return std::exp(-s.q1 * (u * u) - s.q2 * (v * v));
  }

  SourceProfile source_;
  float theta_ = 0, cos_ = 1, sin_ = 0;
  std::optional<LaguerreGaussRecurrence> laguerre_;
  std::optional<HermiteGaussRecurrence> hermiteX_, hermiteY_;
  double hermiteSign_ = 1.0;
};

// A profile of kind S placed on the mesh about the beam centre, within the aperture: all that the
// fill needs at a pixel, in one value that its loops copy.
template <class S>
struct ProfileOnMesh {
  const PreparedProfile* profile;
  S source;
  MESH mesh;
  float bcx, bcy, ra;
  const ABERR* aberrations;  // null for none

  float ColumnY(int k) const { return mesh.Y(k) - bcy; }

  // Whether pixel j of the column at y (measured from the centre) lies within the aperture, and
  // then the profile there, with the aberration phase when asked, in `value`.
  bool Within(int j, float y, bool withAberrations, Complex& value) const {
    const float x = mesh.X(j) - bcx;
    const float r = std::sqrt(x * x + y * y);
    if (!(r <= ra)) return false;
    value = profile->At(source, x, y);
    if (withAberrations) {
      value *= CyclePhaseFactor(AberrationPhase(*aberrations, r / ra, PhaseAngle(x, y)));
    }
    return true;
  }
};

SourceStatus CheckParameters(const UniformBeam&) { return SourceStatus::kOk; }
SourceStatus CheckParameters(const SimpleGaussian& s) {
  return s.rmin > 0 && s.rmax > 0 ? SourceStatus::kOk : SourceStatus::kBadRadius;
}
SourceStatus CheckParameters(const GeneralGaussian& s) {
  const float a1 = s.a.real(), b1 = s.b.real(), c1 = s.c.real();
  return a1 >= 0 && c1 >= 0 && b1 * b1 <= a1 * c1 ? SourceStatus::kOk
                                                  : SourceStatus::kBadGeneralGaussian;
}
bool OrderUsable(int order) { return order >= 0 && order <= kHighestOrder; }
SourceStatus CheckParameters(const LaguerreGaussian& s) {
  if (!(s.r0 > 0)) return SourceStatus::kBadRadius;
  // A negative radial order gives the plain Gaussian radial factor, as the polynomial defines it.
  const bool azimuthalUsable = s.na >= -kHighestOrder && s.na <= kHighestOrder;
  return s.nr <= kHighestOrder && azimuthalUsable ? SourceStatus::kOk : SourceStatus::kBadOrder;
}
SourceStatus CheckParameters(const HermiteGaussian& s) {
  if (!(s.rx0 > 0 && s.ry0 > 0)) return SourceStatus::kBadRadius;
  return OrderUsable(s.nx) && OrderUsable(s.ny) ? SourceStatus::kOk : SourceStatus::kBadOrder;
}
SourceStatus CheckParameters(const LaserDiodeBeam& s) {
  return s.w1 > 0 && s.w2 > 0 && s.ra > 0 ? SourceStatus::kOk : SourceStatus::kBadAngle;
}

bool MeshUsable(const MESH& mesh, const PolarizationState& p, const ComplexArray& ax,
                const ComplexArray& ay) {
  return mesh.NMAX >= 1 && mesh.NMAY >= 1 && mesh.DX > 0 && mesh.DY > 0 &&
         (!p.AXON || CornerFits(ax, mesh)) && (!p.AYON || CornerFits(ay, mesh));
}

}  // namespace

SourceStatus CheckSource(const SourceProfile& source) {
  return std::visit([](const auto& s) { return CheckParameters(s); }, source);
}

SourceStatus MakeLaserDiodeBeam(const LaserDiode& diode, LaserDiodeBeam& beam) {
  LaserDiodeBeam made;
  made.input = diode;
  made.input.delta = std::fabs(diode.delta);
  const float narrow = std::min(diode.phi, diode.psi), wide = std::max(diode.phi, diode.psi);
  if (!(narrow > 0 && wide < 180)) return SourceStatus::kBadAngle;
  made.w1 = kWaistPerDivergence / std::tan(kPiF * narrow / 360.0f);
  made.w2 = kWaistPerDivergence / std::tan(kPiF * wide / 360.0f);

  PolarizationState& p = made.polarization;
  if (diode.theta == 0.0f) {
    p = {Complex(1.0f), Complex(0.0f), true, false, 0};
  } else if (diode.theta == 90.0f) {
    p = {Complex(0.0f), Complex(1.0f), false, true, 0};
  } else {
    p = {Complex(std::cos(AngleRadiansF(diode.theta))),
         Complex(std::sin(AngleRadiansF(diode.theta))), true, true, 0};
  }

  const float z0 = diode.z0, halfDelta = made.input.delta / 2.0f;
  made.q1 = 1.0f / Complex(made.w1 * made.w1, (z0 + halfDelta) / kPiF);
  made.q2 = 1.0f / Complex(made.w2 * made.w2, (z0 - halfDelta) / kPiF);
  if (z0 != 0.0f) {
    made.q1 += kI * (kPiF / z0);
    made.q2 += kI * (kPiF / z0);
  }
  const float least = std::min(made.q1.real(), made.q2.real());
  // Far from the waists Re q can underflow to 0: the beam then fills no finite aperture.
  if (!(least > 0)) return SourceStatus::kBadAperture;
  made.ra = 5.0f / std::sqrt(least);
  if (!std::isfinite(made.ra)) return SourceStatus::kBadAperture;
  beam = made;
  return SourceStatus::kOk;
}

PolarizationState ComputePolarizationState(float rho, float eta) {
  float logged = rho < 0 ? rho + 360.0f : rho;
  if (logged == 360.0f) logged = 0.0f;
  // A command file's angles are unchecked: many turns are the angle within one turn. The log
  // shows the number as written (one beyond every element still ends the run there).
  rho = WithinOneTurn(rho);
  eta = WithinOneTurn(eta);
  if (rho < 0) rho += 360.0f;
  if (rho == 360.0f || rho == 0.0f) rho = 0.0f;  // and -0, as -360 leaves it
  const float r = rho * kRadiansPerDegreeF, e = eta * kRadiansPerDegreeF;
  float px = 0, py = 0, delta = 0;
  if (eta == 45.0f || eta == -45.0f) {
    px = py = 1.0f / std::sqrt(2.0f);
    delta = eta > 0 ? kPiF / 2 : -kPiF / 2;
  } else if (rho == 0.0f || rho == 180.0f) {
    px = std::cos(e);
    py = std::sin(e);
    delta = kPiF / 2;
  } else if (rho == 90.0f || rho == 270.0f) {
    px = std::sin(e);
    py = std::cos(e);
    delta = kPiF / 2;
  } else {
    const float t1 = std::tan(r) * std::tan(r), t2 = std::tan(e) * std::tan(e);
    const float d = 1 + t1 + t2 + t1 * t2;
    px = std::sqrt((1 + t1 * t2) / d);
    py = std::sqrt((t1 + t2) / d);
    delta = std::atan2(std::tan(2 * e), std::sin(2 * r));
  }
  const Complex turn = std::polar(1.0f, delta);
  PolarizationState state;
  state.rho = logged;
  if (rho <= 45.0f || rho >= 315.0f) {
    state.PX = px;
    state.PY = turn * py;
  } else if (rho < 135.0f) {
    state.PX = px / turn;
    state.PY = py;
  } else if (rho <= 225.0f) {
    state.PX = -px;
    state.PY = -turn * py;
  } else {
    state.PX = -px / turn;
    state.PY = -py;
  }
  state.AXON = std::abs(state.PX) > kLeastFactor;
  state.AYON = std::abs(state.PY) > kLeastFactor;
  return state;
}

GaussianEllipse EllipseOf(const GeneralGaussian& gg) {
  const float a1 = gg.a.real(), b1 = gg.b.real(), c1 = gg.c.real();
  const float d = std::sqrt((a1 - c1) * (a1 - c1) + 4 * b1 * b1);
  const auto width = [](float lambda) {
    return lambda > 0 ? 2.0f * std::sqrt(std::log(2.0f) / (kPiF * lambda)) : FLT_MAX;
  };
  GaussianEllipse ellipse;
  ellipse.minorWidth = width(a1 + c1 + d);
  ellipse.majorWidth = width(a1 + c1 - d);
  if (b1 == 0) {
    ellipse.psi = a1 <= c1 ? 0.0f : 90.0f;
  } else if (a1 == c1) {
    ellipse.psi = b1 < 0 ? 45.0f : -45.0f;
  } else {
    ellipse.psi = (90.0f / kPiF) * std::atan(2 * b1 / (a1 - c1));
    if (a1 > c1) ellipse.psi += b1 < 0 ? 90.0f : -90.0f;
  }
  return ellipse;
}

SourceStatus FillIncidentBeam(const IncidentBeam& beam, const ABERR& aberr, const MESH& mesh,
                              BEAMST& beamst, ComplexArray& ax, ComplexArray& ay) {
  const auto* diode = std::get_if<LaserDiodeBeam>(&beam.source);
  const PolarizationState& polarization = diode ? diode->polarization : beam.polarization;
  const float ra = diode ? diode->ra : beam.ra;
  if (const SourceStatus status = CheckSource(beam.source); status != SourceStatus::kOk) {
    return status;
  }
  if (!(ra > 0)) return SourceStatus::kBadAperture;
  if (!(beamst.NVIRON > 0)) return SourceStatus::kBadIndex;
  if (!MeshUsable(mesh, polarization, ax, ay)) return SourceStatus::kBadMesh;

  const PreparedProfile profile(beam.source);
  const bool aberrated = KindOfAberrations(aberr) != AberrationKind::kNone;
  const int threads = TransformThreadCount(mesh.NMAX, mesh.NMAY);
  // The profile is evaluated twice, once for its power and once more for the normalized beam,
  // which is cheaper than keeping it in a third array that a large mesh must first fault in, and
  // leaves the values of AX and AY as they were when the beam cannot be made. Each loop evaluates
  // the profile of its kind inline from a copy of its own of what a pixel needs, which it can keep
  // in registers while it writes the arrays.
  const auto fill = [&](const auto& source) {
    const ProfileOnMesh<std::decay_t<decltype(source)>> placed{
        &profile, source, mesh, beam.bcx, beam.bcy, ra, aberrated ? &aberr : nullptr};
    // The pages of AX and AY that the beam is written to are faulted in by the threads of the
    // first pass, ahead of its columns, so that the system clears them while the profile is
    // evaluated; their values stay as they were until the second pass.
    std::vector<ColumnSpans> written;
    for (ComplexArray* a : {polarization.AXON ? &ax : nullptr, polarization.AYON ? &ay : nullptr}) {
      if (a == nullptr) continue;
      written.push_back({a->data(), static_cast<std::size_t>(a->rows()) * sizeof(Complex),
                         static_cast<std::size_t>(mesh.NMAX) * sizeof(Complex), mesh.NMAY});
    }
    const ColumnPages pages(written);
    // The columns in about four blocks per thread: the loop hands out its items one by one, the
    // pages first.
    const int blocks = std::clamp(4 * threads - pages.size(), 1, mesh.NMAY);
    // The column powers are added in column order, so the normalization does not depend on the
    // number of threads. A pixel outside the aperture would add 0 and is passed over.
    std::vector<double> columnSums(static_cast<std::size_t>(mesh.NMAY), 0.0);
    ParallelFor(pages.size() + blocks, threads, [&](int begin, int end) {
      const auto on = placed;
      for (int item = begin; item < end; ++item) {
        if (item < pages.size()) {
          pages.FaultIn(item);
          continue;
        }
        const int block = item - pages.size();
        const int last =
            static_cast<int>(static_cast<long long>(block + 1) * on.mesh.NMAY / blocks);
        for (int k = static_cast<int>(static_cast<long long>(block) * on.mesh.NMAY / blocks) + 1;
             k <= last; ++k) {
          const float y = on.ColumnY(k);
          double sum = 0;
          Complex f;
          for (int j = 1; j <= on.mesh.NMAX; ++j) {
            if (on.Within(j, y, false, f)) sum += std::norm(std::complex<double>(f));
          }
          columnSums[k - 1] = sum;
        }
      }
    });
    double sum = 0;
    for (const double columnSum : columnSums) sum += columnSum;
    if (sum == 0) return SourceStatus::kEmptyAperture;
    const double norm = std::sqrt(static_cast<double>(beamst.NVIRON) * sum * mesh.DX * mesh.DY);
    if (!std::isfinite(norm) || !(norm > 0)) return SourceStatus::kNotNormalizable;

    const float scale = static_cast<float>(1.0 / norm);
    const bool both = polarization.AXON && polarization.AYON;
    const Complex px = polarization.PX, py = polarization.PY;
    // What a pixel outside the aperture gets: the same operations on its 0 as on any value.
    const Complex outside = Complex{} * scale;
    const Complex outsideX = both ? outside * px : outside;
    const Complex outsideY = both ? outside * py : outside;
    ParallelFor(mesh.NMAY, threads, [&](int begin, int end) {
      const auto on = placed;
      for (int k = begin + 1; k <= end; ++k) {
        const float y = on.ColumnY(k);
        Complex* toX = polarization.AXON ? ax.column(k) : nullptr;
        Complex* toY = polarization.AYON ? ay.column(k) : nullptr;
        Complex f;
        for (int j = 1; j <= on.mesh.NMAX; ++j) {
          if (!on.Within(j, y, aberrated, f)) {
            if (toX) toX[j - 1] = outsideX;
            if (toY) toY[j - 1] = outsideY;
            continue;
          }
          const Complex g = f * scale;
          if (toX) toX[j - 1] = both ? g * px : g;
          if (toY) toY[j - 1] = both ? g * py : g;
        }
      }
    });
    return SourceStatus::kOk;
  };
  if (const SourceStatus status = profile.WithKind(fill); status != SourceStatus::kOk) {
    return status;
  }
  beamst.AXON = polarization.AXON;
  beamst.AYON = polarization.AYON;
  beamst.vectorField = false;
  const bool curved = diode && diode->input.z0 != 0.0f;
  beamst.CR = curved ? 1.0 / static_cast<double>(diode->input.z0) : 0.0;
  beamst.XC = curved ? beam.bcx : 0.0f;
  beamst.YC = curved ? beam.bcy : 0.0f;
  return SourceStatus::kOk;
}

// The reference twin of the mesh fill (source_profiles_reference.h): it shares the prepared
// profile above, and the engine never calls it.
namespace reference {

Complex EvaluateProfile(const SourceProfile& source, float x, float y) {
  const Complex shape = PreparedProfile(source)(x, y);
  if (const auto* lg = std::get_if<LaguerreGaussian>(&source)) {
    return shape * static_cast<float>(std::exp(LogLaguerreProfileFactor(lg->nr, lg->na)));
  }
  if (const auto* hg = std::get_if<HermiteGaussian>(&source)) {
    return shape *
           static_cast<float>(1.0 / std::fabs(HermiteFactor(hg->nx) * HermiteFactor(hg->ny)));
  }
  return shape;
}

}  // namespace reference

}  // namespace lumavert
