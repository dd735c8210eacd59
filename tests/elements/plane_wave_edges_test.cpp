// The plane-wave pass of MIRR on generated scenes: a uniform disc or a Gaussian centred anywhere
// on an even or odd mesh, not square, of spacings finer and coarser than half a wavelength,
// reflected at normal or oblique incidence and left in space at distance 0. Against closed forms:
// the power is (Rs + Rp)/2 of the power that falls on the mirror wherever the beam lies inside
// the mesh, whatever its place among the samples (a sharp edge centred on a sample fills the
// spectrum's Nyquist row and column), and no light lands far from the beam's mirror image (a beam
// the mesh's edge cuts does not come back round at the opposite edge).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <sstream>
#include <string>

#include "common/numbers.h"
#include "engine/elements/euler_frame.h"
#include "engine/elements/flat_mirror.h"
#include "engine/elements/plane_wave_mapping.h"
#include "tests/support/beam_context.h"
#include "tests/support/property.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

using D3 = std::array<double, 3>;

double Dot3(const D3& a, const D3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// (Rs + Rp)/2 of a mirror of index n + ik in vacuum at the angle of incidence theta (radians).
double MeanReflectance(double n, double k, double theta) {
  const std::complex<double> index(n, k);
  const double ci = std::cos(theta), si = std::sin(theta);
  const std::complex<double> ct = std::sqrt(1.0 - si * si / (index * index));
  const std::complex<double> rs = (ci - index * ct) / (ci + index * ct);
  const std::complex<double> rp = (index * ci - ct) / (index * ci + ct);
  return (std::norm(rs) + std::norm(rp)) / 2;
}

// Where the point (x, y) of the incident plane lands on the emergent one: carried along Z onto
// the mirror through the origin, reflected, and carried on to the plane through the origin normal
// to the emergent Z.
std::array<double, 2> MirrorImage(const D3& normal, const EulerFrame<float>& frame, double x,
                                  double y) {
  const D3 p = {x, y, 0};
  const double t = -Dot3(normal, p) / normal[2];
  const D3 q = {x, y, t};
  const D3 d = {-2 * normal[2] * normal[0], -2 * normal[2] * normal[1],
                1 - 2 * normal[2] * normal[2]};
  const D3 ex = {frame.x[0], frame.x[1], frame.x[2]};
  const D3 ey = {frame.y[0], frame.y[1], frame.y[2]};
  const D3 ez = {frame.z[0], frame.z[1], frame.z[2]};
  const double s = -Dot3(ez, q) / Dot3(ez, d);
  const D3 r = {q[0] + s * d[0], q[1] + s * d[1], q[2] + s * d[2]};
  return {Dot3(ex, r), Dot3(ey, r)};
}

struct MirrorScene {
  int nx, ny;
  double spacing;     // in wavelengths, along both axes
  bool disc;          // a uniform disc, else a Gaussian
  double radius;      // the disc's radius or the Gaussian's 1/e radius, in pixels
  double cx, cy;      // the beam's centre, in pixels from the mesh's centre
  double theta, phi;  // the angle of incidence and the plane of incidence, degrees
};

std::string CommandFile(const MirrorScene& s) {
  std::ostringstream text;
  const double lx = s.nx * s.spacing, ly = s.ny * s.spacing;
  text << "BEAM " << (s.disc ? "UB" : "SG") << "  BCX,BCY: " << s.cx * s.spacing << " "
       << s.cy * s.spacing << (s.disc ? "  Radius of aperture: " : "  1/e radii: ")
       << s.radius * s.spacing << (s.disc ? "" : " (no aperture)") << "  RHO,ETA: 45 0"
       << "  NMAX,NMAY: " << s.nx << " " << s.ny << "  LMAX,LMAY: " << lx << " " << ly
       << "\nMIRR  (n,k): 1.2 7  Theta0,Phi0: " << 180 - s.theta << " " << s.phi
       << "  Emergent Theta,Phi,Psi: " << 180 - 2 * s.theta << " " << s.phi << " 0  Z: 0";
  return text.str();
}

// The scene's mirror on a mesh `scale` times as long along each axis with the field of the
// scene's own mesh (zero beyond it): the power on the scene's mesh after the mirror, in all, and
// farther than `far` from `image`.
struct Landed {
  double power = 0, farAway = 0;
};

Landed ReflectOn(const MirrorScene& s, int scale, const FlatMirror& mirror,
                 const std::array<double, 2>& image, double far, double& before) {
  const double dx = s.spacing;
  const int nx = scale * s.nx, ny = scale * s.ny;
  auto context = BeamContext(std::max(nx, ny), nx, ny, static_cast<float>(nx * dx),
                             static_cast<float>(ny * dx));
  const MESH mesh = context->mesh;
  // The scene's own mesh: its pixels are the central ones of the longer one, from -n/2 (rounded
  // down) pixels on.
  const auto onScene = [&](double x, double y) {
    const double i = std::nearbyint(x / dx), k = std::nearbyint(y / dx);
    return i >= -(s.nx / 2) && i < s.nx - s.nx / 2 && k >= -(s.ny / 2) && k < s.ny - s.ny / 2;
  };
  EngineArrays& a = context->arrays;
  before = 0;
  const double half = std::sqrt(0.5);
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double x = mesh.X(j) / dx - s.cx, y = mesh.Y(k) / dx - s.cy;
      const double r2 = (x * x + y * y) / (s.radius * s.radius);
      double amplitude = s.disc ? (r2 <= 1 ? 1.0 : 0.0) : std::exp(-r2);
      if (!onScene(mesh.X(j), mesh.Y(k))) amplitude = 0;
      a.AX(j, k) = a.AY(j, k) = Complex(static_cast<float>(half * amplitude), 0.0f);
      before += amplitude * amplitude;
    }
  }
  context->beamst.AXON = context->beamst.AYON = true;
  Landed landed;
  if (!EnterSpectrum(*context)) return landed;
  if (!MapMirrorSpectrum(*context, mirror, true) && !LeaveSpectrum(*context)) return landed;
  const MESH& out = context->mesh;
  for (int k = 1; k <= out.NMAY; ++k) {
    for (int j = 1; j <= out.NMAX; ++j) {
      if (!onScene(out.X(j), out.Y(k))) continue;
      const double p = std::norm(a.AX(j, k)) + std::norm(a.AY(j, k));
      landed.power += p;
      if (std::hypot(out.X(j) - image[0], out.Y(k) - image[1]) > far) landed.farAway += p;
    }
  }
  return landed;
}

// Against the closed form where the beam lies inside the mesh, and against the twin on a mesh
// three times as long, where nothing can come round: a beam the mesh's edge cuts rings across
// the mesh as the twin does (the directions past the plane are dropped), but no more.
TEST(MirrorEdgeProperties, KeepsTheReflectanceAndBringsNothingRound) {
  lumavert::test::CheckProperty(40, [] {
    MirrorScene s;
    s.nx = *rc::gen::inRange(100, 160);
    s.ny = *rc::gen::inRange(100, 160);
    const int shortest = std::min(s.nx, s.ny);
    s.theta = *rc::gen::element(0.0, 0.0, 7.0, 15.0, 22.5, 30.0, 35.0);
    // At normal incidence anywhere, the mesh's edge cutting the beam, on meshes finer and coarser
    // than half a wavelength; obliquely inside the mesh and on coarser meshes only, as the
    // spectrum of a sharp edge reaches directions that leave near the emergent plane, whose
    // fields the obliquity weights up without limit.
    s.spacing = s.theta == 0 ? *rc::gen::element(0.35, 1.0, 2.5) : *rc::gen::element(1.0, 2.5);
    // Discs at normal incidence only: obliquely, the broad spectrum of a sharp rim brings light
    // round the oblique landing (a disc of radius 4 at (-43, -43) on 100 x 100 points of 1 at 35
    // degrees: 8.5e-5 far from its image against 5.9e-6 on the twin; 1.1e-3 before), which is
    // left to the landing of oblique passes.
    // On meshes finer than half a wavelength the directions past the plane are dropped, and a
    // sharp rim rings across the plane as 1/d, a little of it round any landing mesh (a disc of
    // radius 2.2 at (-16.4, -16.4) on 100 x 100 points of 0.35: 1.1e-4 far from its image against
    // 5.6e-5 on the twin): discs on coarser meshes only.
    s.disc = s.theta == 0 && s.spacing >= 1 && *rc::gen::arbitrary<bool>();
    // Two wavelengths across at least: the ringing of a narrower beam cut through its peak on a
    // mesh finer than half a wavelength (the directions past the plane dropped) reaches past the
    // landing mesh's margin (a Gaussian of 0.875 wavelengths at a corner: 2.7e-4 more far away
    // than on the twin).
    const int least = static_cast<int>(std::ceil(20 / s.spacing));
    s.radius = s.disc ? *rc::gen::inRange(std::max(30, least), 10 * (shortest / 8 - 1) + 1) / 10.0
                      : *rc::gen::inRange(std::max(25, least), 10 * shortest / 12 + 1) / 10.0;
    // The centre half a radius inside at least: a cut through the peak at a corner of the
    // smallest, finest mesh rings more than the landing mesh's margin holds (a Gaussian of two
    // wavelengths at a corner of 72 x 72 points of 0.35: 8e-5 more far away than on the twin).
    const double margin =
        s.theta == 0 ? 0.5 * s.radius : (s.disc ? s.radius + 3 : 3 * s.radius + 2);
    const auto centre = [&](int n) {
      const int reach = static_cast<int>(100 * std::max(0.0, 0.5 * n - margin));
      return *rc::gen::inRange(-reach, reach + 1) / 100.0;
    };
    s.cx = centre(s.nx);
    s.cy = centre(s.ny);
    s.phi = *rc::gen::element(0.0, 90.0);
    RC_LOG() << CommandFile(s) << "\n";

    const double dx = s.spacing;
    FlatMirror mirror;
    mirror.n = 1.2f;
    mirror.k = 7.0f;
    mirror.theta0 = static_cast<float>(180 - s.theta);
    mirror.phi0 = static_cast<float>(s.phi);
    mirror.emergent = {static_cast<float>(180 - 2 * s.theta), static_cast<float>(s.phi), 0.0f};
    const std::array<float, 3> nf = MirrorNormal(mirror);
    const D3 normal = {nf[0], nf[1], nf[2]};
    const EulerFrame<float> frame =
        ComputeEulerFrame(mirror.emergent[0], mirror.emergent[1], mirror.emergent[2]);
    const std::array<double, 2> image = MirrorImage(normal, frame, s.cx * dx, s.cy * dx);
    // The beam's reach: three 1/e radii of a Gaussian, a pixel past a disc's rim.
    const double reach = (s.disc ? s.radius + 1 : 3 * s.radius) * dx;
    const double lx = s.nx * dx, ly = s.ny * dx;
    const double far = reach + 0.5 * std::min(lx, ly);
    double before = 0, twinBefore = 0;
    const Landed landed = ReflectOn(s, 1, mirror, image, far, before);
    RC_PRE(before > 0);
    const Landed twin = ReflectOn(s, 3, mirror, image, far, twinBefore);
    RC_LOG() << "power " << landed.power / before << " (twin " << twin.power / before
             << "), far from the image " << landed.farAway / landed.power << " (twin "
             << twin.farAway / landed.power << ")\n";
    // (A Gaussian of 1/e radius 2.1 at (-16.45, -16.45) on 100 x 100 points of 0.35, its peak
    // three pixels inside a corner, leaves 2.1e-5 far from its image against 1.0e-5 on the twin.)
    RC_ASSERT(std::fabs(landed.farAway - twin.farAway) <= 2e-5 * landed.power);
    RC_ASSERT(std::fabs(landed.power - twin.power) <= 1e-3 * landed.power);
    // Inside the mesh, and with its image inside, a beam of some wavelengths' radius keeps R of
    // its power: its spectrum lies where the reflectance hardly changes.
    const auto inside = [&](double c, double length) {
      return std::fabs(c) + reach + 2 * dx <= 0.5 * length;
    };
    const bool held = inside(s.cx * dx, lx) && inside(s.cy * dx, ly) && inside(image[0], lx) &&
                      inside(image[1], ly);
    if (held && s.radius * dx >= 4) {
      const double r = MeanReflectance(1.2, 7, s.theta * kPi / 180);
      RC_ASSERT(std::fabs(landed.power / (r * before) - 1) <= 1e-3);
    }
  });
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
