#include "engine/waveoptics/source_profiles.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <vector>

#include "common/numbers.h"
#include "engine/platform/parallel_for.h"
#include "engine/waveoptics/aberration_phase.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/polynomials.h"

namespace lumavert {
namespace {
constexpr float kDegree = kPiF / 180.0f;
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
          if constexpr (requires { s.theta; }) return s.theta * kDegree;
          if constexpr (requires { s.input.theta; }) return s.input.theta * kDegree;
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
    const float u = x * cos_ + y * sin_;
    const float v = y * cos_ - x * sin_;
    return std::visit([&](const auto& s) { return Evaluate(s, x, y, u, v); }, source_);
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
  // that makes them the profile F is applied by EvaluateProfile only, because for high orders F
  // itself may lie outside single precision while the beam, normalized afterwards, does not.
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
    p = {Complex(std::cos(diode.theta * kDegree)), Complex(std::sin(diode.theta * kDegree)), true,
         true, 0};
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
  if (rho < 0) rho += 360.0f;
  if (rho == 360.0f) rho = 0.0f;
  const float r = rho * kDegree, e = eta * kDegree;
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
  state.rho = rho;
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
  // The profile at pixel j of the column at y (measured from the centre), 0 outside the aperture,
  // with the aberration phase when asked.
  const auto valueAt = [&](int j, float y, bool withAberrations) -> Complex {
    const float x = mesh.X(j) - beam.bcx;
    const float r = std::sqrt(x * x + y * y);
    if (!(r <= ra)) return {};
    const Complex f = profile(x, y);
    if (!withAberrations) return f;
    return f * CyclePhaseFactor(AberrationPhase(aberr, r / ra, PhaseAngle(x, y)));
  };
  // The profile is evaluated twice, once for its power and once more for the normalized beam,
  // which is cheaper than keeping it in a third array that a large mesh must first fault in,
  // and leaves AX and AY as they were when the beam cannot be made. The column powers are added
  // in column order, so the normalization does not depend on the number of threads.
  const int threads = TransformThreadCount(mesh.NMAX, mesh.NMAY);
  std::vector<double> columnSums(static_cast<std::size_t>(mesh.NMAY), 0.0);
  ParallelFor(mesh.NMAY, threads, [&](int begin, int end) {
    for (int k = begin + 1; k <= end; ++k) {
      const float y = mesh.Y(k) - beam.bcy;
      double sum = 0;
      for (int j = 1; j <= mesh.NMAX; ++j) {
        sum += std::norm(std::complex<double>(valueAt(j, y, false)));
      }
      columnSums[k - 1] = sum;
    }
  });
  double sum = 0;
  for (const double columnSum : columnSums) sum += columnSum;
  if (sum == 0) return SourceStatus::kEmptyAperture;
  const double norm = std::sqrt(static_cast<double>(beamst.NVIRON) * sum * mesh.DX * mesh.DY);
  if (!std::isfinite(norm) || !(norm > 0)) return SourceStatus::kNotNormalizable;

  const float scale = static_cast<float>(1.0 / norm);
  const bool both = polarization.AXON && polarization.AYON;
  ParallelFor(mesh.NMAY, threads, [&](int begin, int end) {
    for (int k = begin + 1; k <= end; ++k) {
      const float y = mesh.Y(k) - beam.bcy;
      Complex* toX = polarization.AXON ? ax.column(k) : nullptr;
      Complex* toY = polarization.AYON ? ay.column(k) : nullptr;
      for (int j = 1; j <= mesh.NMAX; ++j) {
        const Complex g = valueAt(j, y, aberrated) * scale;
        if (toX) toX[j - 1] = both ? g * polarization.PX : g;
        if (toY) toY[j - 1] = both ? g * polarization.PY : g;
      }
    }
  });
  beamst.AXON = polarization.AXON;
  beamst.AYON = polarization.AYON;
  beamst.vectorField = false;
  const bool curved = diode && diode->input.z0 != 0.0f;
  beamst.CR = curved ? 1.0 / static_cast<double>(diode->input.z0) : 0.0;
  beamst.XC = curved ? beam.bcx : 0.0f;
  beamst.YC = curved ? beam.bcy : 0.0f;
  return SourceStatus::kOk;
}

}  // namespace lumavert
