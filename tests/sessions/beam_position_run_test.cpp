// Light taken between the samples of its spectrum wherever it sits on the mesh, through the engine
// binary and the stored beams (SAVE before and after the option), against closed forms. A beam
// centred at x0 carries a phase ramp of 2 pi x0/LMAX per spectral sample, which the fetch between
// samples must pass without gain or loss: each row runs a Gaussian of 1/e amplitude radius w at
// x0 = 0, LMAX/10, LMAX/5 and 0.3 LMAX, at LMAX/w = 10 and 20, through
// - CSYS T by theta about Y: power P cos(theta) for a beam polarized in the plane of the tilt (p),
//   P/cos(theta) across it (s), the footprint w/cos(theta) centred at x0/cos(theta);
// - MLYR from air into glass of index 1.5 at 30 degrees, seen along the refracted beam (the
//   reference's example): 1 - Rp of the power (Fresnel), the footprint stretched by
//   cos(theta_t)/cos(theta_i) and, in the glass's wavelengths, 1.5 times as wide and as far out;
// - GRAT with grooves of no depth between the same media in the same frames, which passes the whole
//   beam into the glass, stretched as MLYR stretches it;
// - MIRR of index 1.2 + 7i at 30 degrees, seen along the reflected beam: |rp|^2 of the power
//   (Fresnel), the footprint mirrored about the axis;
// - PROP FRNHF with Reposition N, which keeps the power and centres the far field on the axis.
// The part of the footprint that falls off the mesh is lost: the closed form takes the Gaussian's
// share between the mesh's edges, before and after. Power within 1e-3, centroid within 0.1 pixel.
//
// Also a field of two beams at +-LMAX/5, one of 1e-3 of the other's power, through CSYS T and
// FRNHF; and a beam tilted so that half of it lands beyond the mesh's edge, of which CSYS T keeps
// the part on the mesh where it lands (by the beam's own field on the tilted plane) and brings
// nothing round to the other edge; and MLYR and
// GRAT into glass with a beam at 0.4 LMAX, and MIRR seen from a frame turned off the reflected
// beam, whose stretched footprints cross the emergent mesh's edge in the same way; the same far
// side at distances 0, 1 and 3000; and a mirror at normal incidence, which sends the mesh's first
// column past its last pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "tests/support/command_lines.h"
#include "tests/support/status_blocks.h"
#include "tests/support/stored_intensity.h"
#include "tests/support/tilted_gaussian.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// A round Gaussian of 1/e amplitude radius w centred at (x0, 0), cut at 4w, polarized along X
// (p) or Y (s), on a square mesh.
std::string Gaussian(double x0, double w, int points, double length, char polarization) {
  const std::string n = std::to_string(points), side = Number(length);
  return SimpleGaussianBlock({.centre = Number(x0) + " 0",
                              .radii = Number(w) + " " + Number(w),
                              .aperture = Number(4 * w) + " 0",
                              .polarization = polarization == 's' ? "90 0" : "0 0",
                              .points = n + " " + n,
                              .lengths = side + " " + side});
}

std::string Save(const std::string& name) {
  return Block("Store distribution", "SAVE", {{"File name", name}});
}

std::string Tilt(double theta) {
  return Block("Change coordinate system", "CSYS",
               {{"Shift/Rotate/Tilt", "T"}, {"Theta0,Phi0,Psi0", Number(theta) + " 0 0"}});
}

// From air into glass of index 1.5 at 30 degrees, the emergent frame along the refracted beam.
constexpr double kGlass = 1.5;
const double kRefracted = std::asin(std::sin(Radians(30)) / kGlass);
std::string EmergentFrame() { return Number(30 - kRefracted * 180 / kPi) + " 0 0"; }

// The lines MLYR and GRAT share, from the entrance surface on: `mode` (transmission) after the
// entrance surface for MLYR only, then the emergent environment, the surfaces, the element's
// frame under `frameName` and the emergent frame along the refracted beam.
// The distance after the element, with the direct Fresnel regime's lines when it is not 0.
KeyLines DistanceLines(const std::string& distance) {
  if (distance == "0") return {{"Propagation distance", "0"}};
  return {{"Propagation distance", distance}, {"Propagation regime", "DFRNL"}, {"Smax", "0.5"}};
}

KeyLines IntoGlass(const std::string& frameName, bool withMode, const std::string& distance) {
  KeyLines lines = {{"Compress incident", "NONE"}, {"Entrance surface", "BARE"}};
  if (withMode) lines.push_back({"Reflect or Transmit", "T"});
  for (const auto& line : KeyLines{{"Emergent environment's n", "1.5"},
                                   {"Decompress emergent", "NONE"},
                                   {"Exit surface", "BARE"},
                                   {frameName, "30 0 0"},
                                   {"Emergent Theta,Phi,Psi", EmergentFrame()}}) {
    lines.push_back(line);
  }
  for (const auto& line : DistanceLines(distance)) lines.push_back(line);
  return lines;
}

std::string Multilayer(const std::string& distance = "0") {
  KeyLines lines = {
      {"Normalize by LAMBDA", "1.0"}, {"Nsub", "1.5"}, {"Number of layers", "0"}, {"Ninc", "1.0"}};
  for (const auto& line : IntoGlass("Stack's Theta,Phi,Psi", true, distance)) {
    lines.push_back(line);
  }
  return Block("Multilayer structure", "MLYR", lines);
}

// Grooves of no depth whose land and groove both pass the light.
std::string FlatGrating(const std::string& distance = "0") {
  KeyLines lines = {{"Reflection/Transmission", "T"},
                    {"Parameters: A,B,C", "0 0 10"},
                    {"D,Period,Zeta", "10 20 0"},
                    {"AL,AG", "1 1"},
                    {"Nsub,Ninc", "1.5 1"}};
  for (const auto& line : IntoGlass("Grating Theta,Phi,Psi", false, distance)) {
    lines.push_back(line);
  }
  return Block("Diffraction grating", "GRAT", lines);
}

const std::complex<double> kMirrorIndex(1.2, 7);

// Seen along the reflected beam unless an emergent frame is given.
std::string Mirror(const std::string& emergent = "120 0 0", const std::string& distance = "0",
                   const std::string& normal = "150 0") {
  return Block("Flat mirror", "MIRR",
               {{"Complex index (n,k)", "1.2 7"},
                {"Normal Theta0,Phi0", normal},
                {"Emergent Theta,Phi,Psi", emergent},
                {"Propagation distance", distance},
                {"Propagation regime", "DFRNL"},
                {"Smax", "0.5"}});
}

std::string FarField(double z) { return FarFieldPropBlock(Number(z)); }

// Fresnel's reflectance for p from air onto index n at angle a, and transmittance into index n.
double ReflectanceP(std::complex<double> n, double a) {
  const std::complex<double> ct = std::sqrt(1.0 - std::sin(a) * std::sin(a) / (n * n));
  return std::norm((n * std::cos(a) - ct) / (n * std::cos(a) + ct));
}

// The share of a Gaussian intensity exp(-2 (x - c)^2/w^2) between a and b, and its centroid there.
struct Cut {
  double share, centroid;
};
Cut GaussianCut(double c, double w, double a, double b) {
  const double s = w / 2;  // the intensity's standard deviation
  const auto density = [](double t) { return std::exp(-t * t / 2) / std::sqrt(kTwoPi); };
  const double alpha = (a - c) / s, beta = (b - c) / s;
  const double share = 0.5 * (std::erf(beta / std::sqrt(2.0)) - std::erf(alpha / std::sqrt(2.0)));
  return {share, c + s * (density(alpha) - density(beta)) / share};
}

// The cut of a mesh of n pixels of spacing d: its pixels cover -n d/2 - d/2 .. n d/2 - d/2.
Cut MeshCut(double c, double w, int n, double d) {
  return GaussianCut(c, w, -0.5 * n * d - 0.5 * d, 0.5 * n * d - 0.5 * d);
}

// The centroid of a stored beam along X.
double CentroidX(const StoredIntensity& field) {
  double centroid = 0, total = 0;
  for (int k = 0; k < field.nmay; ++k) {
    for (int j = 0; j < field.nmax; ++j) {
      centroid += field.At(j, k) * field.X(j);
      total += field.At(j, k);
    }
  }
  return centroid / total;
}

enum class Path { kTilt, kMultilayer, kGrating, kMirror, kFarField };

struct PositionCase {
  const char* name;
  Path path;
  int lengthPerRadius;
  double theta;  // the tilt (CSYS T)
  char polarization;
};

void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

// The beam and the option of a case: w, the mesh, the option's block, the share of the power it
// passes, and the footprint's centre, radius along X and the mesh scale that it leaves.
struct Geometry {
  double w;
  int points;
  std::string block;
  double factor;
  double centreScale, radiusScale, meshScale;
  bool cut;  // whether the emergent mesh cuts the footprint (not in the far field)
};

Geometry GeometryOf(const PositionCase& c) {
  const int points = c.lengthPerRadius == 10 ? 256 : 512;
  const double stretch = std::cos(kRefracted) / std::cos(Radians(30));
  switch (c.path) {
    case Path::kTilt: {
      const double cosine = std::cos(Radians(c.theta));
      return {10,
              points,
              Tilt(c.theta),
              c.polarization == 'p' ? cosine : 1 / cosine,
              1 / cosine,
              1 / cosine,
              1,
              true};
    }
    case Path::kMultilayer:
      return {60,
              points / 2,
              Multilayer(),
              1 - ReflectanceP(kGlass, Radians(30)),
              kGlass * stretch,
              kGlass * stretch,
              kGlass,
              true};
    case Path::kGrating:
      return {60, points / 2, FlatGrating(), 1, kGlass * stretch, kGlass * stretch, kGlass, true};
    case Path::kMirror:
      return {60, points / 2, Mirror(), ReflectanceP(kMirrorIndex, Radians(30)), -1, 1, 1, true};
    case Path::kFarField:
      return {10, points, FarField(1000), 1, 0, 1, 1, false};
  }
  return {};
}

class BeamPosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(BeamPosition, KeepsPowerAndCentroidOfTheClosedForm) {
  const PositionCase& c = GetParam();
  const Geometry g = GeometryOf(c);
  const double length = g.w * c.lengthPerRadius;
  const std::vector<double> positions = {0, length / 10, length / 5, 0.3 * length};
  std::string commands = "! beam positions\n!!!!!\n";
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const std::string id = std::to_string(i);
    commands += Gaussian(positions[i], g.w, g.points, length, c.polarization) + Save("IN" + id) +
                g.block + Save("OUT" + id);
  }
  commands += Quit();
  std::vector<std::optional<StoredIntensity>> in(positions.size()), out(positions.size());
  const ZoomRun run = RunSession(
      commands, {"RUN", "ZOOM", "512", "101", "NoRays"}, [&](const std::filesystem::path& work) {
        for (std::size_t i = 0; i < positions.size(); ++i) {
          in[i] = ReadStoredIntensity(work / ("IN" + std::to_string(i) + ".DST"));
          out[i] = ReadStoredIntensity(work / ("OUT" + std::to_string(i) + ".DST"));
        }
      });
  ASSERT_RAN(run);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    SCOPED_TRACE("x0 = " + Number(positions[i]));
    ASSERT_TRUE(in[i] && out[i]);
    const double x0 = positions[i], dx = length / g.points;
    const Cut before = MeshCut(x0, g.w, g.points, dx);
    const Cut after =
        g.cut ? MeshCut(x0 * g.centreScale, g.w * g.radiusScale, out[i]->nmax, out[i]->dx)
              : Cut{1, 0};
    const double power = out[i]->Power() / in[i]->Power();
    EXPECT_NEAR(power / (g.factor * after.share / before.share), 1, 1e-3) << power;
    EXPECT_NEAR(CentroidX(*out[i]), after.centroid, 0.1 * out[i]->dx);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Positions, BeamPosition,
    ::testing::Values(PositionCase{"CsysT30P_LW10", Path::kTilt, 10, 30, 'p'},
                      PositionCase{"CsysT30S_LW10", Path::kTilt, 10, 30, 's'},
                      PositionCase{"CsysT40P_LW10", Path::kTilt, 10, 40, 'p'},
                      PositionCase{"CsysT40S_LW10", Path::kTilt, 10, 40, 's'},
                      PositionCase{"CsysT30P_LW20", Path::kTilt, 20, 30, 'p'},
                      PositionCase{"CsysT30S_LW20", Path::kTilt, 20, 30, 's'},
                      PositionCase{"CsysT40P_LW20", Path::kTilt, 20, 40, 'p'},
                      PositionCase{"CsysT40S_LW20", Path::kTilt, 20, 40, 's'},
                      PositionCase{"Mlyr30_LW10", Path::kMultilayer, 10, 0, 'p'},
                      PositionCase{"Mlyr30_LW20", Path::kMultilayer, 20, 0, 'p'},
                      PositionCase{"Grat30_LW10", Path::kGrating, 10, 0, 'p'},
                      PositionCase{"Grat30_LW20", Path::kGrating, 20, 0, 'p'},
                      PositionCase{"Mirr30_LW10", Path::kMirror, 10, 0, 'p'},
                      PositionCase{"Mirr30_LW20", Path::kMirror, 20, 0, 'p'},
                      PositionCase{"Frnhf_LW10", Path::kFarField, 10, 0, 'p'},
                      PositionCase{"Frnhf_LW20", Path::kFarField, 20, 0, 'p'}),
    [](const auto& info) { return std::string(info.param.name); });

// Two beams of 1/e radius 5 at -20 and +20 on 256 points over 100 wavelengths, the one at +20 of
// 1e-3 of the other's power (added by INTF), before the option; the stored beams of both.
struct TwoBeams {
  std::optional<StoredIntensity> in, out;
};
TwoBeams RunTwoBeams(const std::string& option, ZoomRun& run) {
  const std::string commands = "! two beams\n!!!!!\n" + Gaussian(20, 5, 256, 100, 'p') +
                               Save("WEAK") + Gaussian(-20, 5, 256, 100, 'p') +
                               Block("Two-beam interference", "INTF",
                                     {{"Input-file name", "WEAK"},
                                      {"Scale-factor (A,PHI)", Number(std::sqrt(1e-3)) + " 0"}}) +
                               Save("IN") + option + Save("OUT") + Quit();
  TwoBeams beams;
  run = RunSession(commands, {"RUN", "ZOOM", "256", "101", "NoRays"},
                   [&](const std::filesystem::path& work) {
                     beams.in = ReadStoredIntensity(work / "IN.DST");
                     beams.out = ReadStoredIntensity(work / "OUT.DST");
                   });
  return beams;
}

// Each beam of the pair keeps P cos(30) through the tilt, the weak one as well as the strong one.
TEST(TwoBeamField, TiltKeepsEachBeamsPower) {
  ZoomRun run;
  const TwoBeams b = RunTwoBeams(Tilt(30), run);
  ASSERT_RAN(run);
  ASSERT_TRUE(b.in && b.out);
  const double cosine = std::cos(Radians(30));
  const double weak = b.out->PowerBetween(0, 1e30) / b.in->PowerBetween(0, 1e30);
  const double strong = b.out->PowerBetween(-1e30, 0) / b.in->PowerBetween(-1e30, 0);
  EXPECT_NEAR(weak / cosine, 1, 1e-3);
  EXPECT_NEAR(strong / cosine, 1, 1e-3);
}

// The far field of the pair keeps its power: the two spectra's cross term carries none.
TEST(TwoBeamField, FarFieldKeepsThePower) {
  ZoomRun run;
  const TwoBeams b = RunTwoBeams(FarField(1000), run);
  ASSERT_RAN(run);
  ASSERT_TRUE(b.in && b.out);
  EXPECT_NEAR(b.out->Power() / b.in->Power(), 1, 1e-3);
}

// The part of the power that a case keeps on the emergent mesh, and where its centroid lies
// there, by the closed form: the Gaussian's share on the incident mesh (of n pixels of spacing d)
// becomes a share of the footprint `centreScale` and `radiusScale` times as far out and as wide,
// `factor` times the power, on the emergent mesh.
struct Kept {
  double power, centroid;
};

// The part of the power of the footprint exp(-(x - c)^2/w^2), cut at x = cut (x > cut holds no
// light), that the mesh of n pixels of spacing d keeps after a distance z, by Fresnel's
// diffraction integral along X (the footprint's spread along Y stays on the mesh): the field at
// x is the integral of u(x') exp(i pi (x - x')^2/z) dx' over sqrt(z). Steps of a quarter
// wavelength take the kernel's phase in a dozen steps a turn or more over the footprint.
double FresnelKeptShare(double c, double w, double cut, double pitch, int n, double d, double z) {
  const double low = -0.5 * n * d - 0.5 * d, high = 0.5 * n * d - 0.5 * d;
  // Over a distance whose Fresnel zone is below a couple of pixels, the footprint lands as it is.
  if (z < 4 * d * d) {
    return GaussianCut(c, w, low, std::min(high, cut)).share / GaussianCut(c, w, -1e30, cut).share;
  }
  // Midpoints of steps that end on the cut, so that the sharp edge stands where it is.
  const double from = c - 8 * w, step = 0.25;
  std::vector<double> at, source;
  for (double x = cut - 0.5 * step; x > from; x -= step) {
    at.push_back(x);
    source.push_back(std::exp(-(x - c) * (x - c) / (w * w)));
  }
  double before = 0;
  for (const double u : source) before += u * u * step;
  // The footprint's spectrum within the band its samples carry, |f| < 1/(2 pitch) (the incident
  // pixel, stretched as the footprint), each plane wave carried over z by its Fresnel phase.
  const double band = 0.5 / pitch, span = 4 * (cut - from + 10 * std::sqrt(z) + (high - low));
  const int waves = static_cast<int>(2 * band * span) + 1;
  const double df = 2 * band / waves;
  std::vector<std::complex<double>> spectrum(waves);
  for (int m = 0; m < waves; ++m) {
    const double f = -band + (m + 0.5) * df;
    std::complex<double> sum = 0;
    for (std::size_t i = 0; i < source.size(); ++i) {
      sum += source[i] * std::polar(1.0, -kTwoPi * f * at[i]);
    }
    spectrum[m] = sum * step * std::polar(1.0, -kPi * z * f * f);
  }
  double kept = 0;
  for (double x = low + 0.5 * step; x < high; x += step) {
    std::complex<double> field = 0;
    for (int m = 0; m < waves; ++m) {
      field += spectrum[m] * std::polar(1.0, kTwoPi * (-band + (m + 0.5) * df) * x);
    }
    kept += std::norm(field * df) * step;
  }
  return kept / before;
}
Kept KeptOnTheMesh(double x0, double w, int n, double d, double factor, double centreScale,
                   double radiusScale, const StoredIntensity& out) {
  const Cut before = MeshCut(x0, w, n, d);
  const Cut after = MeshCut(x0 * centreScale, w * radiusScale, out.nmax, out.dx);
  return {factor * after.share / before.share, after.centroid};
}

// The part of the power of a Gaussian beam polarized in the plane of the tilt (p) or across it (s)
// that a frame tilted by theta about Y holds between a and b along its x' axis, and the centroid
// of that part.
Cut TiltedGaussianCut(double x0, double w, double theta, char polarization, double a, double b) {
  const TiltedShare part = TiltedGaussianShare(x0, w, theta, polarization, a, b);
  return {part.share, part.centroid};
}

// A beam of 1/e radius 4 at x = 38 on a mesh of 100 wavelengths, tilted by 40 degrees, lands at
// 49.6, across the mesh's edge: the tilt keeps the part on the mesh where it lands and leaves
// nothing at x < 0 (the light that the mesh's edges send in directions near the new plane lands
// everywhere, thinly: some parts in a hundred thousand). A beam this narrow spreads along the
// tilted plane, which lies 30 wavelengths beyond its waist there (its Rayleigh range is 50), so
// the part it keeps and its centroid are those of the beam's own field on that plane, for either
// polarization. An s-polarized beam, whose edge light the obliquity weights up most, leaves as
// little on the far side.
class TiltAcrossTheEdge : public ::testing::TestWithParam<char> {};

TEST_P(TiltAcrossTheEdge, KeepsWhatLandsOnTheMeshAndNothingElse) {
  const char polarization = GetParam();
  constexpr double kX0 = 38, kW = 4, kLength = 100, kTheta = 40;
  constexpr int kPoints = 256;
  std::optional<StoredIntensity> in, out;
  const ZoomRun run =
      RunSession("! edge\n!!!!!\n" + Gaussian(kX0, kW, kPoints, kLength, polarization) +
                     Save("IN") + Tilt(kTheta) + Save("OUT") + Quit(),
                 {"RUN", "ZOOM", "512", "101", "NoRays"}, [&](const std::filesystem::path& work) {
                   in = ReadStoredIntensity(work / "IN.DST");
                   out = ReadStoredIntensity(work / "OUT.DST");
                 });
  ASSERT_RAN(run);
  ASSERT_TRUE(in && out);
  const double p = in->Power(), edge = 0.5 * out->nmax * out->dx - 0.5 * out->dx;
  const Cut before = MeshCut(kX0, kW, kPoints, kLength / kPoints);
  const Cut kept = TiltedGaussianCut(kX0, kW, Radians(kTheta), polarization, -edge - out->dx, edge);
  // P/cos(theta) (s) or P cos(theta) (p) on the whole plane.
  const double whole =
      polarization == 's' ? 1 / std::cos(Radians(kTheta)) : std::cos(Radians(kTheta));
  ASSERT_LT(kept.share, 0.7 * whole) << "the footprint crosses the edge";
  EXPECT_LT(out->PowerBetween(-1e30, 0), 5e-5 * p);
  EXPECT_NEAR(out->Power() / p / (kept.share / before.share), 1, 1e-3);
  EXPECT_NEAR(CentroidX(*out), kept.centroid, 0.1 * out->dx);
}

INSTANTIATE_TEST_SUITE_P(Polarizations, TiltAcrossTheEdge, ::testing::Values('p', 's'),
                         [](const auto& info) { return std::string(1, info.param); });

// A beam of 1/e radius LMAX/10 at 0.4 LMAX through MLYR or GRAT into glass, seen along the
// refracted beam: the footprint, stretched by cos(theta_t)/cos(theta_i), lands at 0.44 LMAX with a
// radius of 0.11 LMAX (in the emergent mesh's lengths), and some tenth of it beyond the emergent
// mesh's edge. MIRR at 30 degrees seen from a frame turned 30 degrees off the reflected beam
// (Theta 150 instead of 120) stretches the footprint by 1/cos(30), as the tilt does, and passes
// |rp|^2 cos(30) of the power: a beam at -0.35 LMAX lands at 0.40 LMAX with a radius of
// 0.115 LMAX, some twentieth of it beyond the edge (the turned frame's phase ramp wants the finer
// mesh of the tilt's case). Nothing comes round to x < 0, and the part on the mesh and its
// centroid are those of the closed form, for the part of the beam the incident mesh holds.
struct EdgeCase {
  const char* name;
  std::string (*block)();
  double w;                                 // the beam's 1/e radius, a tenth of the mesh
  int points;                               // of the mesh
  double side;                              // the beam sits at side * 0.4 LMAX
  double factor, centreScale, radiusScale;  // the power it passes, the footprint's scales
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class EmergentFrameAcrossTheEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EmergentFrameAcrossTheEdge, KeepsWhatLandsOnTheMeshAndNothingElse) {
  const EdgeCase& c = GetParam();
  const double w = c.w, x0 = c.side * 4 * w, length = 10 * w;
  std::optional<StoredIntensity> in, out;
  const ZoomRun run =
      RunSession("! edge\n!!!!!\n" + Gaussian(x0, w, c.points, length, 'p') + Save("IN") +
                     c.block() + Save("OUT") + Quit(),
                 {"RUN", "ZOOM", std::to_string(std::max(256, c.points)), "101", "NoRays"},
                 [&](const std::filesystem::path& work) {
                   if (!std::filesystem::exists(work / "OUT.DST")) return;  // ASSERT_RAN tells
                   in = ReadStoredIntensity(work / "IN.DST");
                   out = ReadStoredIntensity(work / "OUT.DST");
                 });
  ASSERT_RAN(run);
  ASSERT_TRUE(in && out);
  const double p = in->Power();
  const Kept kept = KeptOnTheMesh(x0, w, c.points, length / c.points, c.factor, c.centreScale,
                                  c.radiusScale, *out);
  ASSERT_LT(kept.power, 0.98 * c.factor) << "the footprint crosses the edge";
  EXPECT_LT(out->PowerBetween(-1e30, 0), 5e-5 * p);
  EXPECT_NEAR(out->Power() / p / kept.power, 1, 1e-3);
  EXPECT_NEAR(CentroidX(*out), kept.centroid, 0.1 * out->dx);
}

const double kStretch = std::cos(kRefracted) / std::cos(Radians(30));

INSTANTIATE_TEST_SUITE_P(
    AcrossTheEdge, EmergentFrameAcrossTheEdge,
    ::testing::Values(EdgeCase{"Mlyr", [] { return Multilayer(); }, 60, 128, 1,
                               1 - ReflectanceP(kGlass, Radians(30)), kGlass* kStretch,
                               kGlass* kStretch},
                      EdgeCase{"Grat", [] { return FlatGrating(); }, 60, 128, 1, 1,
                               kGlass* kStretch, kGlass* kStretch},
                      EdgeCase{"Mirr", [] { return Mirror("150 0 0"); }, 10, 256, -0.875,
                               ReflectanceP(kMirrorIndex, Radians(30)) * std::cos(Radians(30)),
                               -1 / std::cos(Radians(30)), 1 / std::cos(Radians(30))}),
    [](const auto& info) { return std::string(info.param.name); });

// A footprint across the emergent mesh's edge at distances 0, 1 and 3000 (the direct Fresnel
// regime): MLYR and GRAT into glass with a beam of 1/e radius LMAX/10 at 0.4 LMAX, stretched across
// the edge, and MIRR seen along the reflected beam with the beam at -0.35 LMAX, which the mirror
// sends to +0.35 LMAX (and its first column past the last pixel). A Gaussian that far from the
// far side holds nothing there (below 1e-15 of its power, and its spread over 3000 wavelengths,
// some tenth of a Rayleigh range, adds none): what the far side (x < 0) holds came round, and it
// must stay below 1e-5 of the power at every distance, where a distance of one wavelength
// brought some tenth of the power round. The kept side holds the part of the footprint that
// Fresnel's diffraction integral carries onto the emergent mesh: the footprint (the Gaussian cut
// where the incident mesh ends, stretched as at distance 0) carried over the distance in the
// emergent medium's wavelengths. At 3000 the incident mesh's cut edge, half a footprint radius
// beyond the emergent mesh's, sends some 1e-2 of the power back onto it.
struct DistanceCase {
  const char* name;
  std::string (*block)(const std::string& distance);
  double x0;                                // in LMAX
  double factor, centreScale, radiusScale;  // the power it passes, the footprint's scales
};

void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.name; }

class FootprintAtAnyDistance : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(FootprintAtAnyDistance, LeavesNothingOnTheFarSide) {
  const DistanceCase& c = GetParam();
  const std::vector<std::string> distances = {"0", "1", "3000"};
  std::string commands = "! distances\n!!!!!\n";
  for (std::size_t i = 0; i < distances.size(); ++i) {
    commands += Gaussian(c.x0 * 600, 60, 128, 600, 'p') + Save("IN" + std::to_string(i)) +
                c.block(distances[i]) + Save("OUT" + std::to_string(i));
  }
  std::vector<std::optional<StoredIntensity>> in(distances.size()), out(distances.size());
  const ZoomRun run = RunSession(commands + Quit(), {"RUN", "ZOOM", "256", "101", "NoRays"},
                                 [&](const std::filesystem::path& work) {
                                   for (std::size_t i = 0; i < distances.size(); ++i) {
                                     const std::string id = std::to_string(i);
                                     in[i] = ReadStoredIntensity(work / ("IN" + id + ".DST"));
                                     out[i] = ReadStoredIntensity(work / ("OUT" + id + ".DST"));
                                   }
                                 });
  ASSERT_RAN(run);
  constexpr double kW = 60, kLength = 600;
  constexpr int kPoints = 128;
  for (std::size_t i = 0; i < distances.size(); ++i) {
    SCOPED_TRACE("distance " + distances[i]);
    ASSERT_TRUE(in[i] && out[i]);
    EXPECT_LT(out[i]->PowerBetween(-1e30, 0), 1e-5 * in[i]->Power());
    // The incident mesh's last pixel ends half a pixel before LMAX/2 (its first, on the far
    // side, half a pixel beyond -LMAX/2); the mirror turns that edge about.
    const double d = kLength / kPoints;
    const double edge = (c.centreScale > 0 ? 0.5 * kLength - 0.5 * d : 0.5 * kLength + 0.5 * d);
    const double kept =
        c.factor * FresnelKeptShare(c.x0 * kLength * c.centreScale, kW * c.radiusScale,
                                    edge * std::abs(c.centreScale), d * std::abs(c.centreScale),
                                    out[i]->nmax, out[i]->dx, std::stod(distances[i]));
    // The model carries the footprint over one distance; the incident waist's plane stands at
    // an angle to the emergent one, so across the footprint the light has come some x' tan(30 -
    // theta_t) farther or less far (about +-7 % of 3000 across it), which moves the cut edge's
    // light over the mesh's edge by some 1e-3 of the power there (1.02e-3 measured for MLYR and
    // GRAT; MIRR, seen along the reflected beam, within 1e-3).
    const double tolerance = std::stod(distances[i]) > 100 ? 2e-3 : 1e-3;
    EXPECT_NEAR(out[i]->PowerBetween(0, 1e30) / in[i]->Power() / kept, 1, tolerance);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Distances, FootprintAtAnyDistance,
    ::testing::Values(DistanceCase{"Mlyr", [](const std::string& z) { return Multilayer(z); }, 0.4,
                                   1 - ReflectanceP(kGlass, Radians(30)), kGlass* kStretch,
                                   kGlass* kStretch},
                      DistanceCase{"Grat", [](const std::string& z) { return FlatGrating(z); }, 0.4,
                                   1, kGlass* kStretch, kGlass* kStretch},
                      DistanceCase{"Mirr",
                                   [](const std::string& z) { return Mirror("120 0 0", z); }, -0.35,
                                   ReflectanceP(kMirrorIndex, Radians(30)), -1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A mirror at normal incidence reverses X: the beam of 1/e radius 10 at x = -45, cut by its
// aperture (RA 40) and by the mesh's edge at -50, lands at +45, and the mesh's first column, at
// -50, lands at +50, past the last pixel (+49.6): it is lost. The left edge keeps nothing, and
// the reflected beam is the incident one mirrored, but for that column: its centroid the mirror
// image of the rest's, within a twentieth of a pixel.
TEST(MirrorAtNormalIncidence, LosesTheColumnPastTheLastPixel) {
  std::optional<StoredIntensity> in, out;
  const ZoomRun run =
      RunSession("! mirrored edge\n!!!!!\n" +
                     SimpleGaussianBlock({.centre = "-45 0",
                                          .radii = "10 10",
                                          .aperture = "40 0",
                                          .points = "256 256",
                                          .lengths = "100 100"}) +
                     Save("IN") + Mirror("180 0 0", "0", "180 0") + Save("OUT") + Quit(),
                 {"RUN", "ZOOM", "256", "101", "NoRays"}, [&](const std::filesystem::path& work) {
                   in = ReadStoredIntensity(work / "IN.DST");
                   out = ReadStoredIntensity(work / "OUT.DST");
                 });
  ASSERT_RAN(run);
  ASSERT_TRUE(in && out);
  const double p = in->Power(), dx = in->dx;
  EXPECT_LT(out->PowerBetween(-1e30, -40), 1e-6 * p);
  // The incident beam without its first column, mirrored.
  double moment = 0, total = 0, reflected = 0, sum = 0;
  for (int k = 0; k < in->nmay; ++k) {
    for (int j = 1; j < in->nmax; ++j) {
      moment += in->At(j, k) * in->X(j);
      total += in->At(j, k);
    }
    for (int j = 0; j < out->nmax; ++j) {
      reflected += out->At(j, k) * out->X(j);
      sum += out->At(j, k);
    }
  }
  EXPECT_NEAR(reflected / sum, -moment / total, 0.05 * dx);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
