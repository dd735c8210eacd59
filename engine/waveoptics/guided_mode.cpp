#include "engine/waveoptics/guided_mode.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <numbers>

#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/polynomials.h"

namespace lumavert {
namespace {

constexpr double kPi = std::numbers::pi;

// c_n of h(n; w) = c_n * ReducedHermite(n, w): the value of h at 0 for even n, its slope at 0
// for odd n. Built as a running product whose factors stay near 1/2 in magnitude, so that orders
// in the hundreds neither overflow nor lose precision.
double HermiteFactor(int n) {
  if (n <= 0) return 1.0;
  const int m = n / 2;
  double c = n % 2 == 0 ? 1.0 : 2.0;
  for (int i = 1; i <= m; ++i) {
    const double top = n % 2 == 0 ? 2.0 * i * (2.0 * i - 1.0) : (2.0 * i + 1.0) * (2.0 * i);
    c *= -0.5 * std::sqrt(top) / i;
  }
  return c;
}

double NormalizedHermite(int n, float w) { return HermiteFactor(n) * ReducedHermite(n, w); }

// exp(i 2 pi P) with P in cycles, all in double precision.
Complex DoubleCyclePhase(double cycles) {
  const double angle = 2.0 * kPi * ReduceToOneCycle(cycles);
  return Complex(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
}

// sqrt(1 + CR^2 (dx^2 + dy^2)): the optical path of the spherical wave in units of 1/CR.
double SphericalPath(double cr, double dx, double dy) {
  return std::sqrt(1.0 + cr * cr * (dx * dx + dy * dy));
}

}  // namespace

Complex GuidedModeValue(const GuidedMode& mode, float x, float y, float g) {
  if (mode.type == ModeType::kLaguerre) {
    const float rho = std::hypot(x, y) / mode.r0;
    const float phi = PhaseAngle(x, y) - mode.theta * static_cast<float>(kPi / 180.0);
    const int l = std::abs(mode.na);
    double a = std::sqrt(2.0 / kPi) / mode.r0;
    for (int i = 1; i <= l; ++i) a *= rho * std::sqrt(2.0 * mode.nr + 2.0 * i) / i;
    const double magnitude =
        a * ReducedLaguerre(mode.nr, l, 2.0f * rho * rho) * std::exp(-double(rho) * rho);
    return static_cast<float>(magnitude) * std::polar(1.0f, mode.na * phi + g);
  }
  const double t = mode.theta * kPi / 180.0;
  const double c = std::cos(t), s = std::sin(t);
  const float xi = static_cast<float>((x * c + y * s) / mode.rx0);
  const float zeta = static_cast<float>((y * c - x * s) / mode.ry0);
  const double magnitude = std::sqrt(2.0 / (kPi * mode.rx0 * mode.ry0)) *
                           NormalizedHermite(mode.nx, xi) * NormalizedHermite(mode.ny, zeta) *
                           std::exp(-double(xi) * xi - double(zeta) * zeta);
  return static_cast<float>(magnitude) * std::polar(1.0f, g);
}

float ModePhaseOffset(const GuidedMode& mode, double cr) {
  const auto gouy = [cr](float radius) { return std::atan(kPi * cr * radius * radius); };
  if (mode.type == ModeType::kLaguerre) {
    return static_cast<float>((2.0 * mode.nr + mode.na + 1.0) * gouy(mode.r0));
  }
  return static_cast<float>((mode.nx + 0.5) * gouy(mode.rx0) + (mode.ny + 0.5) * gouy(mode.ry0));
}

ModeOverlap ComputeModeOverlap(const MESH& mesh, const BEAMST& beamst, const GuidedMode& mode,
                               const ModeCurvature& curvature, const ComplexArray& ax,
                               const ComplexArray& ay, ComplexArray& modeOut) {
  std::fill(modeOut.data(), modeOut.data() + modeOut.size(), Complex{});
  double power = 0.0;
  std::complex<double> ox, oy;
  const double cr = beamst.CR;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    const float y = mesh.Y(k) - mode.mcy;
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const float x = mesh.X(j) - mode.mcx;
      if (std::hypot(x, y) > mode.ra) continue;
      const Complex m = GuidedModeValue(mode, x, y, curvature.g);
      modeOut(j, k) = m;
      power += std::norm(m);
      Complex kernel = std::conj(m);
      if (curvature.multiply || curvature.offCentre) {
        const double p1 =
            SphericalPath(cr, double(mode.mcx) + x - beamst.XC, double(mode.mcy) + y - beamst.YC);
        const double p0 = curvature.multiply ? 0.0 : SphericalPath(cr, x, y);
        kernel *= DoubleCyclePhase((p1 - p0) / cr);
      }
      if (beamst.AXON) ox += std::complex<double>(kernel * ax(j, k));
      if (beamst.AYON) oy += std::complex<double>(kernel * ay(j, k));
    }
  }
  const double area = double(mesh.DX) * mesh.DY;
  ModeOverlap overlap;
  overlap.intrinsicPower = area * power;
  overlap.ox = Complex(area * ox);
  overlap.oy = Complex(area * oy);
  return overlap;
}

void LaunchMode(const BEAMST& beamst, const ModeOverlap& overlap, const ComplexArray& mode,
                ComplexArray& ax, ComplexArray& ay) {
  const auto launch = [&mode](Complex o, ComplexArray& a) {
    const std::size_t n = std::min(a.size(), mode.size());
    for (std::size_t i = 0; i < n; ++i) a.data()[i] = o * mode.data()[i];
  };
  if (beamst.AXON) launch(overlap.ox, ax);
  if (beamst.AYON) launch(overlap.oy, ay);
}

}  // namespace lumavert
