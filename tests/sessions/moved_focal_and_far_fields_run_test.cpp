// Fields that an option takes onto a mesh where they hold about three samples per 1/e radius,
// through the engine binary against closed forms: the far field (PROP FRNHF) of a Gaussian beam
// tilted by a Distortion aberration, whose spectrum lies between the samples of the far-field
// mapping, and the focal spot of a lens placed off the axis (PFOC) or turned (CYLN, ASTG), which
// is moved back into the beam's frame on the focal mesh (pixel FL/LMAX). Each beam has 1/e
// amplitude radius w = LMAX/10. None of these steps loses light, so the stored beam (SAVE) must
// keep unit power, and its centroid and second moments must be those of the closed form: the
// moments of a Gaussian intensity exp(-2 x^2/W^2) are W/2 along each of its axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "tests/support/command_lines.h"
#include "tests/support/generated_scenes.h"
#include "tests/support/open_rows.h"
#include "tests/support/property.h"
#include "tests/support/status_blocks.h"
#include "tests/support/stored_intensity.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// A round Gaussian of 1/e amplitude radius w polarized along X, cut at 4w (so that the cut takes
// exp(-32) of the power), on a square mesh, centred at `centre`; `tilt`, when not zero, is the
// direction sine the Distortion C11 = tilt RA gives it along X.
std::string GaussianBeam(double w, int points, double length, double tilt = 0,
                         const std::string& centre = "0 0") {
  const std::string ra = std::to_string(4 * w);
  std::string text = Block("Initial distribution", "BEAM") +
                     KeyLine("Type: UB/SG/GG/LG/HG/LD", "SG") +
                     KeyLine("Index of environment", "1.0") + KeyLine("BCX,BCY", centre) +
                     KeyLine("1/e radii Rmin,Rmax", std::to_string(w) + " " + std::to_string(w)) +
                     KeyLine("RA,THETA", ra + " 0");
  if (tilt == 0) {
    text += KeyLine("Aberrations", "N");
  } else {
    text += KeyLine("Aberrations", "S") + KeyLine("Spherical C40", "0") +
            KeyLine("Coma C31,Phi31", "0 0") + KeyLine("Astigmatism C22,Phi22", "0 0") +
            KeyLine("Curvature C20", "0") +
            KeyLine("Distortion C11,Phi11", std::to_string(tilt * 4 * w) + " 0");
  }
  const std::string n = std::to_string(points), l = std::to_string(length);
  return text + KeyLine("Polarization RHO,ETA", "0 0") + KeyLine("NMAX,NMAY", n + " " + n) +
         KeyLine("LMAX,LMAY", l + " " + l);
}

std::string FarField(double z) { return FarFieldPropBlock(std::to_string(z)); }

// A LENS block of the type, its lines after the type's.
std::string LensBlock(const std::string& type, KeyLines lines) {
  lines.insert(lines.begin(), {"Type", type});
  return Block("Lens", "LENS", lines);
}

std::string FocusingLens(const std::string& centre, const std::string& method) {
  return LensBlock("PFOC", {{"LCX,LCY", centre},
                            {"NA,FL", "0.1 2000"},
                            {"Aberrations", "N"},
                            {"Scalar/Quasi-vector", "SC"},
                            {"Calculation method", method},
                            {"Propagation distance", "2000"}});
}

// TRNG's extended method with neither hole nor ring (R0 0, RING 0, RA 200, FL 2000): a lens that
// gathers its light into a spot on its axis at FL.
std::string RinglessToricLens(const std::string& centre) {
  return LensBlock("TRNG", {{"LCX,LCY", centre},
                            {"R0,RING,RA", "0 0 200"},
                            {"FL", "2000"},
                            {"Calculation method", "XPHOB"},
                            {"Propagation distance", "2000"},
                            {"Scalar/Quasi-vector", "SC"}});
}

// DISK reflecting all the light within RA 12 of the spot "SCX SCY", carried over z by the direct
// Fresnel regime.
std::string MirrorDisk(const std::string& spot, double z) {
  return ReflectingDiskBlock(spot + " 12", std::to_string(z));
}

// CYLN (RA 200, FL 2000) or ASTG (NA 0.1, FL 2400 along its major axis, 2000 across) in the frame
// "LCX LCY THETA", with the plane 2000 behind it.
std::string TurnedLens(const std::string& type, const std::string& frame) {
  const bool cylinder = type == "CYLN";
  return LensBlock(type,
                   {{"LCX,LCY,THETA", frame},
                    {cylinder ? "RA,FL" : "NA,FL1,FL2", cylinder ? "200 2000" : "0.1 2400 2000"},
                    {"Propagation distance", "2000"},
                    {"Scalar/Quasi-vector", "SC"}});
}

// Power, centroid and second central moments of an intensity.
struct Moments {
  double power = 0, cx = 0, cy = 0, xx = 0, yy = 0, xy = 0;
};

// The sums that give the moments of intensities i at points (x, y).
class MomentSums {
 public:
  void Add(double i, double x, double y) {
    sum_ += i;
    sx_ += i * x;
    sy_ += i * y;
    sxx_ += i * x * x;
    syy_ += i * y * y;
    sxy_ += i * x * y;
  }
  double Sum() const { return sum_; }
  // The moments, with `power` as the power.
  Moments Of(double power) const {
    Moments m{power, sx_ / sum_, sy_ / sum_, 0, 0, 0};
    m.xx = sxx_ / sum_ - m.cx * m.cx;
    m.yy = syy_ / sum_ - m.cy * m.cy;
    m.xy = sxy_ / sum_ - m.cx * m.cy;
    return m;
  }

 private:
  double sum_ = 0, sx_ = 0, sy_ = 0, sxx_ = 0, syy_ = 0, sxy_ = 0;
};

// The moments of the beam a SAVE block stored.
std::optional<Moments> StoredMoments(const std::filesystem::path& path) {
  const std::optional<StoredIntensity> stored = ReadStoredIntensity(path);
  if (!stored) return std::nullopt;
  MomentSums sums;
  for (int k = 0; k < stored->nmay; ++k) {
    for (int j = 0; j < stored->nmax; ++j) sums.Add(stored->At(j, k), stored->X(j), stored->Y(k));
  }
  return sums.Of(stored->index * sums.Sum() * stored->dx * stored->dy);
}

// A Gaussian intensity of 1/e amplitude radii a along the direction at `degrees` from X and b
// across it, centred at (cx, cy), of unit power.
Moments TurnedGaussian(double cx, double cy, double a, double b, double degrees) {
  const double t = degrees * kPi / 180, c = std::cos(t), s = std::sin(t);
  const double aa = a * a / 4, bb = b * b / 4;
  return {1, cx, cy, c * c * aa + s * s * bb, s * s * aa + c * c * bb, c * s * (aa - bb)};
}

// Where the light of a beam centred at (bx, by) gathers behind a lens centred at (lcx, lcy) whose
// axes, at `degrees` from X and across, have the focal lengths f1 and f2: along each axis the
// rays from the beam's offset p from the lens centre cross the focus, so at distance z they lie
// at p (f - z)/f from the lens axis (an axis without power: f1 = kNoPower).
constexpr double kNoPower = 1e300;
std::array<double, 2> LensCentroid(double lcx, double lcy, double degrees, double f1, double f2,
                                   double z, double bx = 0, double by = 0) {
  const double t = degrees * kPi / 180, c = std::cos(t), s = std::sin(t);
  const double px = bx - lcx, py = by - lcy;
  const double along = px * c + py * s, across = py * c - px * s;
  const double a = along * (f1 - z) / f1, b = across * (f2 - z) / f2;
  return {lcx + a * c - b * s, lcy + a * s + b * c};
}

// 1/e amplitude radius of the field a spectrum of 1/e radius 1/(pi w) in direction cosines gives
// behind a lens of focal length f, at distance z, when the lens's stationary-phase mapping sends
// the pupil point -f u to the direction u: the Fourier transform of exp(-(f u/w)^2 + i pi (f -
// z) u^2), sqrt(f^2/w^2 + pi^2 (f - z)^2 w^2/f^2)/pi; f/(pi w) at the focus.
double FocalRadius(double f, double w, double z) {
  return std::sqrt(f * f / (w * w) + kPi * kPi * (f - z) * (f - z) * w * w / (f * f)) / kPi;
}

// The far field of a Gaussian of 1/e radius w tilted to the direction sine s0 along X, on the
// plane at distance z: the spectrum's intensity exp(-2 pi^2 w^2 ((u - s0)^2 + v^2)) placed where
// each direction's ray crosses the plane, z (u, v)/sqrt(1 - u^2 - v^2). Summed over the
// spectrum, since the mapping bends the Gaussian; to first order the centroid is z tan(theta0)
// and the radii z/(pi w cos^3 theta0) along X and z/(pi w cos theta0) across.
Moments TiltedFarField(double w, double s0, double z) {
  const double reach = 6 / (kPi * w), step = reach / 200;
  MomentSums sums;
  for (int a = -200; a <= 200; ++a) {
    for (int b = -200; b <= 200; ++b) {
      const double du = a * step, v = b * step, u = s0 + du;
      const double scale = z / std::sqrt(1 - u * u - v * v);
      sums.Add(std::exp(-2 * kPi * kPi * w * w * (du * du + v * v)), u * scale, v * scale);
    }
  }
  return sums.Of(1);
}

struct MoveCase {
  const char* name;
  std::string commands;  // the blocks after which the beam is stored
  int ndim;
  Moments expected;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

std::vector<MoveCase> Cases() {
  constexpr double kFl = 2000;
  constexpr double kW = 50;
  const std::string lensBeam = GaussianBeam(kW, 512, 500);
  const double spot = kFl / (kPi * kW);
  const std::array<double, 2> offAxis = LensCentroid(8, 5, -60, 2400, 2000, kFl);
  // The far field of w = 10 tilted to sin 0.5, 1000 Rayleigh-free wavelengths times 2 pi away.
  const double z = 6283.2;
  return {
      {"FraunhoferTiltedHalf", GaussianBeam(10, 256, 100, 0.5) + FarField(z), 256,
       TiltedFarField(10, 0.5, z)},
      {"FocusingOffAxisAprx", lensBeam + FocusingLens("10 0", "APRX"), 512,
       TurnedGaussian(10, 0, spot, spot, 0)},
      {"FocusingOffAxisExct", lensBeam + FocusingLens("10 -6", "EXCT"), 512,
       TurnedGaussian(10, -6, spot, spot, 0)},
      // Along the cylinder axis the beam spreads as a free Gaussian over z = FL.
      {"CylindricalTurned30", lensBeam + TurnedLens("CYLN", "0 0 30"), 512,
       TurnedGaussian(0, 0, kW * std::sqrt(1 + std::pow(kFl / (kPi * kW * kW), 2)),
                      FocalRadius(kFl, kW, kFl), 30)},
      {"AstigmaticTurned30", lensBeam + TurnedLens("ASTG", "0 0 30"), 512,
       TurnedGaussian(0, 0, FocalRadius(2400, kW, kFl), FocalRadius(2000, kW, kFl), 30)},
      {"AstigmaticOffAxisTurnedMinus60", lensBeam + TurnedLens("ASTG", "8 5 -60"), 512,
       TurnedGaussian(offAxis[0], offAxis[1], FocalRadius(2400, kW, kFl),
                      FocalRadius(2000, kW, kFl), -60)},
  };
}

class MovedFieldTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MovedFieldTest, KeepsThePowerAndTheClosedFormMoments) {
  const MoveCase& c = GetParam();
  std::optional<Moments> stored;
  const ZoomRun run = RunSession(
      "! moved fields\n!!!!!\n" + c.commands +
          Block("Store distribution", "SAVE", {{"File name", "MOVE"}}) + Quit(),
      {"W1", "ZOOM", std::to_string(c.ndim), "101", "NoRays"},
      [&stored](const std::filesystem::path& work) { stored = StoredMoments(work / "MOVE.DST"); });
  ASSERT_RAN(run);
  ASSERT_TRUE(stored.has_value());
  const Moments& m = *stored;
  const Moments& e = c.expected;
  EXPECT_NEAR(m.power, e.power, 1e-3);
  const double rx = std::sqrt(e.xx), ry = std::sqrt(e.yy);
  EXPECT_NEAR(std::sqrt(m.xx), rx, 5e-3 * rx);
  EXPECT_NEAR(std::sqrt(m.yy), ry, 5e-3 * ry);
  EXPECT_NEAR(m.xy, e.xy, 1e-2 * rx * ry);
  EXPECT_NEAR(m.cx, e.cx, 5e-3 * rx);
  EXPECT_NEAR(m.cy, e.cy, 5e-3 * ry);
}

INSTANTIATE_TEST_SUITE_P(Moves, MovedFieldTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The lenses' move onto their own axes in the lens plane, at the sampling of the reference's
// examples: w/dx = 12.8 (w 50 on 128 pixels over 500), where a bilinear fetch of the beam at
// fractions fx, fy of a pixel loses [fx(1 - fx) + fy(1 - fy)] (dx/w)^2 of its power, up to 3e-3.
// Each lens sits at the centre, off it by parts of a pixel, and near the mesh's edge with the
// beam; CYLN and ASTG turned on either side of 45 degrees, where the cylinder's frame changes
// axes. DISK at w/dx = 12 (w 3 on 128 pixels over 32) moves its reflected beam to the spot's
// centre before it propagates. At the focal plane every ray of a lens crosses its axis, so the
// spot is centred on the lens; the light that reaches the plane is all the beam's.
std::vector<MoveCase> LensPlaneCases() {
  constexpr double kFl = 2000;
  constexpr double kW = 50;
  const double spot = kFl / (kPi * kW);
  const std::string beam = GaussianBeam(kW, 128, 500);
  const std::string edgeBeam = GaussianBeam(kW, 128, 500, 0, "130 -40");
  // Along the cylinder axis the beam spreads as a free Gaussian over z = FL.
  const double free = kW * std::sqrt(1 + std::pow(kFl / (kPi * kW * kW), 2));
  const double across = FocalRadius(kFl, kW, kFl);
  const double major = FocalRadius(2400, kW, kFl);
  const auto cylinder = [&](double lcx, double lcy, double degrees, double bx = 0, double by = 0) {
    const auto c = LensCentroid(lcx, lcy, degrees, kNoPower, kFl, kFl, bx, by);
    return TurnedGaussian(c[0], c[1], free, across, degrees);
  };
  const auto astigmatic = [&](double lcx, double lcy, double degrees, double bx = 0,
                              double by = 0) {
    const auto c = LensCentroid(lcx, lcy, degrees, 2400, kFl, kFl, bx, by);
    return TurnedGaussian(c[0], c[1], major, across, degrees);
  };
  // DISK: w 3 after z = 20, the part of it on the mesh (sides 32) kept.
  constexpr double kDiskW = 3, kDiskZ = 20, kHalf = 16;
  const double wz = kDiskW * std::sqrt(1 + std::pow(kDiskZ / (kPi * kDiskW * kDiskW), 2));
  const auto disk = [&](double bx, double by) {
    const auto onMesh = [&](double c) {
      return (std::erf(std::sqrt(2.0) * (kHalf - c) / wz) +
              std::erf(std::sqrt(2.0) * (kHalf + c) / wz)) /
             2;
    };
    Moments m = TurnedGaussian(bx, by, wz, wz, 0);
    m.power = onMesh(bx) * onMesh(by);
    return m;
  };
  const auto diskBeam = [](const std::string& centre) {
    return GaussianBeam(kDiskW, 128, 32, 0, centre);
  };
  return {
      {"FocusingAprxCentre", beam + FocusingLens("0 0", "APRX"), 128,
       TurnedGaussian(0, 0, spot, spot, 0)},
      {"FocusingAprx_10_7p3", beam + FocusingLens("10 7.3", "APRX"), 128,
       TurnedGaussian(10, 7.3, spot, spot, 0)},
      {"FocusingAprx_2p5_0", beam + FocusingLens("2.5 0", "APRX"), 128,
       TurnedGaussian(2.5, 0, spot, spot, 0)},
      {"FocusingExct_10_7p3", beam + FocusingLens("10 7.3", "EXCT"), 128,
       TurnedGaussian(10, 7.3, spot, spot, 0)},
      {"FocusingAprxNearEdge", edgeBeam + FocusingLens("132.5 -37.3", "APRX"), 128,
       TurnedGaussian(132.5, -37.3, spot, spot, 0)},
      {"ToricRingless_2p5_1p1", beam + RinglessToricLens("2.5 1.1"), 128,
       TurnedGaussian(2.5, 1.1, spot, spot, 0)},
      {"CylindricalCentre", beam + TurnedLens("CYLN", "0 0 0"), 128, cylinder(0, 0, 0)},
      {"CylindricalTurned30", beam + TurnedLens("CYLN", "0 0 30"), 128, cylinder(0, 0, 30)},
      {"Cylindrical_10_7p3", beam + TurnedLens("CYLN", "10 7.3 0"), 128, cylinder(10, 7.3, 0)},
      {"Cylindrical_10_7p3_Turned30", beam + TurnedLens("CYLN", "10 7.3 30"), 128,
       cylinder(10, 7.3, 30)},
      {"CylindricalTurned60", beam + TurnedLens("CYLN", "2.5 0 60"), 128, cylinder(2.5, 0, 60)},
      {"CylindricalNearEdgeTurnedMinus15", edgeBeam + TurnedLens("CYLN", "132.5 -37.3 -15"), 128,
       cylinder(132.5, -37.3, -15, 130, -40)},
      {"AstigmaticTurned30", beam + TurnedLens("ASTG", "0 0 30"), 128, astigmatic(0, 0, 30)},
      {"Astigmatic_10_7p3", beam + TurnedLens("ASTG", "10 7.3 0"), 128, astigmatic(10, 7.3, 0)},
      {"Astigmatic_10_7p3_Turned30", beam + TurnedLens("ASTG", "10 7.3 30"), 128,
       astigmatic(10, 7.3, 30)},
      {"AstigmaticTurnedMinus60", beam + TurnedLens("ASTG", "-2.5 4 -60"), 128,
       astigmatic(-2.5, 4, -60)},
      {"AstigmaticNearEdgeTurned75", edgeBeam + TurnedLens("ASTG", "132.5 -37.3 75"), 128,
       astigmatic(132.5, -37.3, 75, 130, -40)},
      {"DiskSpotCentre", diskBeam("0 0") + MirrorDisk("0.1 0.07", kDiskZ), 128, disk(0, 0)},
      {"DiskSpotOffCentre", diskBeam("5 -3") + MirrorDisk("5.13 -2.91", kDiskZ), 128, disk(5, -3)},
      {"DiskSpotNearEdge", diskBeam("9 0") + MirrorDisk("9.06 0.11", kDiskZ), 128, disk(9, 0)},
  };
}

INSTANTIATE_TEST_SUITE_P(LensPlane, MovedFieldTest, ::testing::ValuesIn(LensPlaneCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A uniform disc (UB) of radius 100 on the same mesh: its sharp edge carries light up to the
// mesh's highest frequencies, where a bilinear fetch loses most (1.7e-2 of the power in the lens
// plane of PFOC at 10 7.3). The whole disc lies within the lens's aperture, so all its light
// reaches the focal plane. Its focus has Airy rings whose second moments grow with the mesh, so
// only the power is checked. The lenses here read the moved beam on its samples and return a
// spot; PFOC's EXCT and CYLN across its axis read it between them with their own mappings, where
// bilinear still costs a disc's edge 5-8e-3, and TRNG's XPHOB loses 1e-2 of it on the way.
struct DiscCase {
  const char* name;
  std::string lens;
};

void PrintTo(const DiscCase& c, std::ostream* os) { *os << c.name; }

class HardEdgedBeamTest : public ::testing::TestWithParam<DiscCase> {};

TEST_P(HardEdgedBeamTest, KeepsItsPowerThroughTheLens) {
  const std::string disc = UniformDiscBlock("100", "128", "500");
  std::optional<Moments> stored;
  const ZoomRun run = RunSession(
      "! a disc through a lens\n!!!!!\n" + disc + GetParam().lens +
          Block("Store distribution", "SAVE", {{"File name", "DISC"}}) + Quit(),
      {"W1", "ZOOM", "128", "101", "NoRays"},
      [&stored](const std::filesystem::path& work) { stored = StoredMoments(work / "DISC.DST"); });
  ASSERT_RAN(run);
  ASSERT_TRUE(stored.has_value());
  EXPECT_NEAR(stored->power, 1, 2e-3);
}

INSTANTIATE_TEST_SUITE_P(
    LensPlane, HardEdgedBeamTest,
    ::testing::Values(DiscCase{"FocusingAprx_10_7p3", FocusingLens("10 7.3", "APRX")},
                      DiscCase{"Astigmatic_10_7p3", TurnedLens("ASTG", "10 7.3 0")}),
    [](const auto& info) { return std::string(info.param.name); });

// A lens moved together with its beam: the lens computes its field about its own axis on a mesh
// centred on the origin and moves it back onto its centre, so the light lands where the centred
// scene's lands, moved by the same vector, or, where that lies beyond the mesh the lens leaves,
// the run ends at the lens's LCX,LCY line. Each scene is a Gaussian beam of 1/e radius w on a
// square mesh and a lens of focal length FL computed at Z = FL, both centred at (x, y).
struct LensScene {
  double w;
  int points;
  double length;
  double fl;
};

// The demo's scene: its focal mesh, FL NMAX/LMAX = 400 across, holds a spot of 1/e radius 12.7.
constexpr LensScene kDemoScene{100, 256, 2560, 4000};
// A focal mesh of 1024 about a spot of 12.7: it holds the spot anywhere the beam's mesh does.
constexpr LensScene kWideScene{50, 512, 1000, 2000};

std::string Pair(double x, double y) { return std::to_string(x) + " " + std::to_string(y); }

// The lens of `type` (PFOC APRX, PFOC EXCT, CYLN, ASTG, SPLN, TRNG) with NA 0.1 (RA = FL/10),
// centred at (x, y): CYLN's cylinder and ASTG's major axis along X, SPLN cut along X with its
// halves 20 either side, TRNG a ring of radius 50.
std::string LensAt(const std::string& type, const LensScene& s, double x, double y) {
  const std::string fl = std::to_string(s.fl), z = fl, ra = std::to_string(s.fl / 10);
  if (type == "PFOC APRX" || type == "PFOC EXCT") {
    return LensBlock("PFOC", {{"LCX,LCY", Pair(x, y)},
                              {"NA,FL", "0.1 " + fl},
                              {"Aberrations", "N"},
                              {"Scalar/Quasi-vector", "SC"},
                              {"Calculation method", type.substr(5)},
                              {"Propagation distance", z}});
  }
  if (type == "CYLN") {
    return LensBlock("CYLN", {{"LCX,LCY,THETA", Pair(x, y) + " 0"},
                              {"RA,FL", ra + " " + fl},
                              {"Propagation distance", z},
                              {"Scalar/Quasi-vector", "SC"}});
  }
  if (type == "ASTG") {
    return LensBlock("ASTG", {{"LCX,LCY,THETA", Pair(x, y) + " 0"},
                              {"NA,FL1,FL2", "0.1 " + std::to_string(1.2 * s.fl) + " " + fl},
                              {"Propagation distance", z},
                              {"Scalar/Quasi-vector", "SC"}});
  }
  if (type == "SPLN") {
    return LensBlock("SPLN", {{"THETA", "0"},
                              {"NA,FL", "0.1 " + fl},
                              {"Upper half:  LCX,LCY", Pair(x, y + 20)},
                              {"Lower half:  LCX,LCY", Pair(x, y - 20)},
                              {"Propagation distance", z},
                              {"Scalar/Quasi-vector", "SC"}});
  }
  return LensBlock("TRNG", {{"LCX,LCY", Pair(x, y)},
                            {"R0,RING,RA", "0 50 " + ra},
                            {"FL", fl},
                            {"Calculation method", "XPHOB"},
                            {"Propagation distance", z},
                            {"Scalar/Quasi-vector", "SC"}});
}

// The scene with beam and lens at (x, y), the beam stored as MOVE.DST.
std::string TogetherAt(const std::string& type, const LensScene& s, double x, double y) {
  return "! moved together\n!!!!!\n" + GaussianBeam(s.w, s.points, s.length, 0, Pair(x, y)) +
         LensAt(type, s, x, y) + Block("Store distribution", "SAVE", {{"File name", "MOVE"}}) +
         Quit();
}

// The numbers of the lines of a command file that hold a lens centre.
std::vector<int> CentreLines(const std::string& commands) {
  std::vector<int> lines;
  std::istringstream in(commands);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.find("LCX,LCY") != std::string::npos) lines.push_back(number);
  }
  return lines;
}

struct Together {
  std::optional<Moments> moments;  // of the stored beam, when the run went on
  double pixel = 0;                // the stored beam's spacing along X
  double length = 0, height = 0;   // and its sides
  ZoomRun run;
};

Together RunTogether(const std::string& commands) {
  Together t;
  t.run = RunSession(commands, {"W1", "ZOOM", "512", "101", "NoRays"},
                     [&t](const std::filesystem::path& work) {
                       if (!std::filesystem::exists(work / "MOVE.DST")) return;
                       t.moments = StoredMoments(work / "MOVE.DST");
                       if (const auto stored = ReadStoredIntensity(work / "MOVE.DST")) {
                         t.pixel = stored->dx;
                         t.length = stored->nmax * stored->dx;
                         t.height = stored->nmay * stored->dy;
                       }
                     });
  return t;
}

// A split lens loses the pupil sample at each half's centre, which lies on its cut: that
// sample's light, 2 DX^2/(pi w^2) of a Gaussian's in the lens plane of pixel DX, spreads evenly
// over the whole focal mesh, and of a moved lens only the part that stays on the mesh is kept,
// whose centroid moves by about half the move. Across its cut (along Y here) the gap between its
// halves cuts the beam with two straight edges, whose light falls off as 1/y^2 across the whole
// focal mesh: where the mesh's edge cuts it changes with the move (a move by 10 across the cut
// moved the centroid by 9.87), so there the centroid is not the spots', and only the power is
// compared (the reference reads a split lens's spots from a plot or MEAS).
double LostSampleShare(const std::string& type, const LensScene& s) {
  const double dx = s.length / s.points;
  return type == "SPLN" ? 2 * dx * dx / (kPi * s.w * s.w) : 0.0;
}

bool CentroidAcrossY(const std::string& type) { return type != "SPLN"; }

// The moved run against its centred twin: either it kept the twin's power within 1e-3 and moved
// its centroid by (dx, dy) within 0.005 pixel, or it ended with status 1 at a lens centre's line,
// saying where the light lands and what to do. Two shares of the light add to the centroid's
// tolerance: the share the move dropped beyond the mesh's edge (up to the 5e-4 the lens may drop,
// as the power tells it), which takes with it its moment about the centroid, at most that share
// times the mesh's side (the ring of a lens 151 and 115 off the origin, reaching 1 beyond the
// demo's focal mesh, moved the centroid by 0.053 for a pixel of 1.56); and `spread`, the share
// the lens spreads over the whole mesh, whose kept part moves by about half the move.
struct Verdict {
  bool held = false;    // whether the run went on
  std::string failure;  // what broke the rule; empty when nothing did
};

Verdict JudgeMovedWithTheLens(const Together& centred, const Together& moved,
                              const std::string& commands, double dx, double dy, double spread = 0,
                              bool acrossY = true) {
  std::ostringstream failure;
  if (moved.run.engine.exitStatus == 0) {
    if (!centred.moments || !moved.moments) return {true, "no stored beam"};
    const Moments& c = *centred.moments;
    const Moments& m = *moved.moments;
    const double pixel = 5e-3 * centred.pixel;
    const double dropped = std::max(0.0, 1 - m.power / c.power);
    if (!(std::fabs(m.power / c.power - 1) <= 1e-3)) {
      failure << "power " << m.power << " where the centred twin keeps " << c.power << "; ";
    }
    const double toleranceX = pixel + dropped * centred.length + spread * std::fabs(dx) / 2;
    const double toleranceY = pixel + dropped * centred.height + spread * std::fabs(dy) / 2;
    if (!(std::fabs(m.cx - c.cx - dx) <= toleranceX) ||
        (acrossY && !(std::fabs(m.cy - c.cy - dy) <= toleranceY))) {
      failure << "centroid moved by (" << m.cx - c.cx << ", " << m.cy - c.cy << ") for (" << dx
              << ", " << dy << ")";
    }
    return {true, failure.str()};
  }
  const std::string& err = moved.run.engine.err;
  if (moved.run.engine.exitStatus != 1) failure << "status " << moved.run.engine.exitStatus << "; ";
  // "line N of COMMAND.DAT": a reason longer than stderr's line names its line behind the cut, in
  // brackets, where the cut took "in line N of COMMAND.DAT" apart.
  bool named = false;
  for (const int line : CentreLines(commands)) {
    named =
        named || err.find("line " + std::to_string(line) + " of COMMAND.DAT") != std::string::npos;
  }
  if (!named || err.find("leaves its light about X=") == std::string::npos ||
      err.find("sample the beam more finely") == std::string::npos) {
    failure << "not ended at a lens centre's line, saying where the light lands: " << err;
  }
  return {false, failure.str()};
}

struct TogetherCase {
  std::string name;
  const char* type;
  LensScene scene;
  double dx, dy;
  bool held;  // whether the mesh the lens leaves holds the moved light
  // The open fault the row still shows, which it waits for (tests/support/open_rows.h).
  std::string open = "";
};

void PrintTo(const TogetherCase& c, std::ostream* os) { *os << c.name; }

class MovedWithItsBeamTest : public ::testing::TestWithParam<TogetherCase> {};

TEST_P(MovedWithItsBeamTest, KeepsTheFocusMovedOrEndsAtTheLensLine) {
  const TogetherCase& c = GetParam();
  if (RowWaits(c.open)) GTEST_SKIP() << "still shows " << c.open;
  const Together centred = RunTogether(TogetherAt(c.type, c.scene, 0, 0));
  ASSERT_RAN(centred.run);
  ASSERT_TRUE(centred.moments.has_value());
  const std::string commands = TogetherAt(c.type, c.scene, c.dx, c.dy);
  const Together moved = RunTogether(commands);
  const Verdict verdict =
      JudgeMovedWithTheLens(centred, moved, commands, c.dx, c.dy, LostSampleShare(c.type, c.scene),
                            CentroidAcrossY(c.type));
  EXPECT_EQ(verdict.failure, "");
  EXPECT_EQ(verdict.held, c.held) << moved.run.engine.err;
}

std::vector<TogetherCase> TogetherCases() {
  const std::vector<std::pair<const char*, const char*>> types = {
      {"PfocAprx", "PFOC APRX"}, {"PfocExct", "PFOC EXCT"}, {"Astg", "ASTG"},
      {"Cyln", "CYLN"},          {"Spln", "SPLN"},          {"TrngXphob", "TRNG"}};
  struct Move {
    const char* name;
    double dx, dy;
  };
  std::vector<TogetherCase> cases;
  for (const auto& [scene, sceneName] :
       {std::pair{kWideScene, "Wide"}, std::pair{kDemoScene, "Demo"}}) {
    const double l = scene.length;
    for (const Move& move :
         {Move{"190_0", 190, 0}, Move{"250_0", 250, 0}, Move{"LmaxOver7", l / 7, 0},
          Move{"LmaxOver5Diagonal", l / 5, l / 5}}) {
      for (const auto& [typeName, type] : types) {
        // On the wide scene's mesh (512 either side of the origin) every focus is held but SPLN's
        // moved across its cut far enough. The gap between its halves cuts the beam with two
        // straight edges, whose light each half sends across the whole focal mesh; the two
        // halves' edge light cancels where they meet, and of the sum an exact transform puts
        // 2.9e-5 beyond the mesh moved by LMAX/5 along both axes (1.3e-5 centred), its second
        // moment along Y 0.35 % below the centred's. The focal mesh, periodic, carries the
        // edges' light round, and the move takes 1.7 % of the second moment along Y with it:
        // the run ends at a half's LCX,LCY line. On the demo's, the focal mesh spans 200 either
        // side; CYLN keeps the beam's own mesh along its cylinder (1280 either side), and ASTG's
        // mesh along its major axis (FL1 4800) spans FL1 NMAX/LMAX = 480, which holds the spot
        // at 190.
        const std::string t = type;
        const bool wide = std::string(sceneName) == "Wide";
        const bool held = wide ? !(t == "SPLN" && move.dy != 0)
                               : (t == "CYLN" && move.dy == 0) || (t == "ASTG" && move.dx == 190);
        cases.push_back({std::string(sceneName) + typeName + "_" + move.name, type, scene, move.dx,
                         move.dy, held});
      }
    }
  }
  // What the property below found, shrunk: a split lens moved across its cut, whose centroid
  // there is not its spots'; a ring whose edge reaches just beyond the demo's focal mesh, held,
  // whose dropped share moved the centroid by 0.053.
  cases.push_back({"WideSpln_Minus300_Minus31p8", "SPLN", kWideScene, -300, -31.8, true});
  cases.push_back(
      {"DemoTrngXphob_Minus151p36_Minus115p28", "TRNG", kDemoScene, -151.36, -115.28, true});
  // The demo's split lens moved across its cut by (-189.2, -160.16): 0.654 held where the centred
  // lens holds 0.690, the run going on. An exact transform of the two halves puts 1.9e-2 of
  // their sum beyond the demo's focal mesh (400 across) moved so along Y, 1.5e-4 centred: the
  // run ends at a half's LCX,LCY line.
  cases.push_back({"DemoSpln_Minus189p2_Minus160p16", "SPLN", kDemoScene, -189.2, -160.16, false});
  // The demo's split lens moved by (-213.84, -274.56), its lower half's spot beyond the focal
  // mesh: the run ends at that half's line, and the message, with the second moment's change, is
  // long enough that the 400-character stderr line cuts it inside "in line 20 of COMMAND.DAT"
  // and names the line once more behind the cut.
  cases.push_back(
      {"DemoSpln_Minus213p84_Minus274p56", "SPLN", kDemoScene, -213.84, -274.56, false});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Together, MovedWithItsBeamTest, ::testing::ValuesIn(TogetherCases()),
                         [](const auto& info) { return info.param.name; });

// The demo's beam and lens moved together to (190, 0), as the reference shows the refusal: the
// spot of 1/e radius 12.7 at 190 on a focal mesh whose last sample lies at 198.4.
TEST(MovedWithItsBeamTest, TheDemoAt190EndsAtItsLcxLine) {
  const std::string commands = TogetherAt("PFOC APRX", kDemoScene, 190, 0);
  const Together moved = RunTogether(commands);
  EXPECT_EQ(moved.run.engine.exitStatus, 1);
  const std::string line = std::to_string(CentreLines(commands).front());
  EXPECT_NE(moved.run.engine.err.find(
                "The lens at LCX,LCY = 190 0 leaves its light about X=190, Y=0, where the mesh it "
                "leaves (X -200 to 198.4, Y -200 to 198.4) holds only 0.9267 of it: move the "
                "origin onto the lens first (CSYS S to 190 0, centres then measured from there) "
                "or sample the beam more finely (a focal mesh spans FL/DX), in line " +
                line + " of COMMAND.DAT"),
            std::string::npos)
      << moved.run.engine.err;
}

// The remedy the refusal gives: the demo's beam at 190, the origin moved onto it (CSYS S) and the
// lens centred there, keeps the centred demo's light, about the new origin.
TEST(MovedWithItsBeamTest, TheOriginMovedOntoTheLensFirstKeepsTheFocus) {
  const Together centred = RunTogether(TogetherAt("PFOC APRX", kDemoScene, 0, 0));
  const std::string commands =
      "! the origin onto the lens\n!!!!!\n" +
      GaussianBeam(kDemoScene.w, kDemoScene.points, kDemoScene.length, 0, "190 0") +
      Csys("S", "Xc,Yc", "190 0") + LensAt("PFOC APRX", kDemoScene, 0, 0) +
      Block("Store distribution", "SAVE", {{"File name", "MOVE"}}) + Quit();
  const Together moved = RunTogether(commands);
  ASSERT_RAN(centred.run);
  ASSERT_RAN(moved.run);
  const Verdict verdict = JudgeMovedWithTheLens(centred, moved, commands, 0, 0);
  EXPECT_TRUE(verdict.held);
  EXPECT_EQ(verdict.failure, "");
}

// A beam far beside the lens leaves the mesh empty: the status block after the lens shows no
// centroid or DIAM made of what rounding left behind (the tail of a Gaussian cut at 12 radii,
// e^-36 of its amplitude within the lens's aperture, showed X=-0.42 and DIAM 349.8).
TEST(MovedWithItsBeamTest, AnEmptyMeshShowsNoCentroidOrWidth) {
  const std::string beam = SimpleGaussianBlock({.centre = "1000 0",
                                                .radii = "100 100",
                                                .aperture = "1200 0",
                                                .polarization = "45 0",
                                                .points = "256 256",
                                                .lengths = "2560 2560"});
  const ZoomRun run = RunZoomSession("! beside the lens\n!!!!!\n" + beam +
                                     LensAt("PFOC APRX", kDemoScene, 0, 0) + Quit());
  ASSERT_RAN(run, 2u);
  const StatusBlock& after = run.blocks.back();
  EXPECT_EQ(after.xpower, 0);
  EXPECT_EQ(after.ypower, 0);
  EXPECT_EQ(after.cenx, 0);
  EXPECT_EQ(after.ceny, 0);
  EXPECT_EQ(after.diam, 0);
}

// The split lens of LensAt moved with its beam across its cut (along Y), against an exact
// reference built apart from the engine: each half's lens-phased pupil, the Gaussian of the scene
// cut along X at the half's centre (its halves 20 either side of the beam's centre), transformed
// in double precision to the focal plane about the half's own centre, the two added. The pupil is
// sampled on a grid 4 to 8 times finer than the beam's mesh, so that the focal plane spans many
// focal meshes and the edges' light lands where it belongs, not round the mesh. Along X the spot
// stays far within the focal mesh, and the Gaussian and the cut separate: the reference is
// one-dimensional, along Y. Returns the share of the light beyond the focal mesh's rows
// (-half to +half).
double ExactSplitShareBeyond(const LensScene& s, double y0, double half) {
  const double step = s.w / 200, focalStep = 1;
  // The focal field repeats every FL/step: it is summed over most of one period.
  const double reach = 0.45 * s.fl / step;
  double inside = 0, all = 0;
  for (double yf = -reach; yf < reach; yf += focalStep) {
    std::complex<double> field;
    for (const double side : {1.0, -1.0}) {
      const double c = y0 + 20 * side;
      const std::complex<double> turn =
          std::polar(1.0, -2 * kPi * step * (yf - c) / s.fl);  // per pupil sample
      // The pupil's samples on the half's side of its cut, from the cut out to 6 radii.
      std::complex<double> phase = std::polar(1.0, -2 * kPi * (side * step / 2) * (yf - c) / s.fl);
      const std::complex<double> along = side > 0 ? turn : std::conj(turn);
      for (double u = step / 2; u < 6 * s.w + 20; u += step) {
        const double y = c + side * u;
        field += std::exp(-std::pow((y - y0) / s.w, 2)) * phase;
        phase *= along;
      }
    }
    const double intensity = std::norm(field);
    all += intensity;
    if (yf >= -half && yf < half) inside += intensity;
  }
  return 1 - inside / all;
}

struct SplitMoveCase {
  const char* name;
  LensScene scene;
  double dy;
  bool held;  // whether the run goes on
};

void PrintTo(const SplitMoveCase& c, std::ostream* os) { *os << c.name; }

class SplitFocusAgainstExactTransformTest : public ::testing::TestWithParam<SplitMoveCase> {};

// The split lens moved with its beam keeps the centred lens's power within 1e-3 only where the
// exact transform loses, beyond the focal mesh, no more than 1e-3 more than it does centred, and
// keeps what the exact transform keeps; else the run ends at a half's LCX,LCY line.
TEST_P(SplitFocusAgainstExactTransformTest, KeepsWhatTheExactTransformKeepsOrEnds) {
  const SplitMoveCase& c = GetParam();
  const Together centred = RunTogether(TogetherAt("SPLN", c.scene, 0, 0));
  ASSERT_RAN(centred.run);
  ASSERT_TRUE(centred.moments.has_value());
  const std::string commands = TogetherAt("SPLN", c.scene, 0, c.dy);
  const Together moved = RunTogether(commands);
  const double half = c.scene.fl * c.scene.points / c.scene.length / 2;
  const double lost =
      ExactSplitShareBeyond(c.scene, c.dy, half) - ExactSplitShareBeyond(c.scene, 0, half);
  const Verdict verdict = JudgeMovedWithTheLens(centred, moved, commands, 0, c.dy,
                                                LostSampleShare("SPLN", c.scene), false);
  EXPECT_EQ(verdict.failure, "");
  EXPECT_EQ(verdict.held, c.held) << moved.run.engine.err;
  if (!verdict.held) return;
  EXPECT_LE(lost, 1e-3) << "the exact transform loses " << lost << " more than centred";
  EXPECT_NEAR(moved.moments->power / centred.moments->power, 1 - lost, 5e-4);
}

// Exact shares beyond the focal mesh, moved less centred: the wide scene (focal mesh 512 either
// side) 2.7e-7 at -31.8, 3.3e-6 at 104 and 1.7e-5 at 200; the demo's (200 either side) 7.0e-5 at
// 50, 5.2e-4 at 100 and 1.8e-2 at 160.16. The engine ends more runs than the exact transform
// would: its focal mesh is periodic and carries the edges' light round, so that near the mesh's
// edges it holds light the exact transform lands beyond them, and a move takes that light's
// second moment with it (1.7 % of the wide scene's along Y moved by 200, where the exact
// transform's changes by 0.35 %). A focal mesh that holds the edges' light (a pupil sampled twice
// as finely) would keep those.
INSTANTIATE_TEST_SUITE_P(Exact, SplitFocusAgainstExactTransformTest,
                         ::testing::Values(SplitMoveCase{"Wide_Minus31p8", kWideScene, -31.8, true},
                                           SplitMoveCase{"Wide_104", kWideScene, 104, false},
                                           SplitMoveCase{"Wide_200", kWideScene, 200, false},
                                           SplitMoveCase{"Demo_50", kDemoScene, 50, false},
                                           SplitMoveCase{"Demo_100", kDemoScene, 100, false},
                                           SplitMoveCase{"Demo_Minus160p16", kDemoScene, -160.16,
                                                         false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Beam and lens moved together anywhere on the beam's mesh (the beam 4 radii within its edge):
// the focus moves with them, or the run ends at the lens's LCX,LCY line.
TEST(LensMovedWithBeamProperties, TheFocusMovesWithThemOrTheRunEndsAtTheLensLine) {
  // Under exploration LUMAVERT_SCENE_OPTION (`LENS SPLN`, as the generated scenes name the
  // options) draws that lens only; a property that has not the named lens is skipped.
  std::vector<std::string> types = {"PFOC APRX", "PFOC EXCT", "CYLN", "ASTG", "SPLN", "TRNG"};
  if (const char* only = std::getenv("LUMAVERT_SCENE_OPTION"); only != nullptr && *only != '\0') {
    std::erase_if(types, [only](const std::string& t) { return "LENS " + t != only; });
    if (types.empty()) GTEST_SKIP() << "LUMAVERT_SCENE_OPTION names no lens of this property";
  }
  lumavert::test::CheckProperty(6, [&types] {
    const std::string type = *rc::gen::elementOf(types);
    const LensScene scene = *rc::gen::inRange(0, 2) == 0 ? kDemoScene : kWideScene;
    const double reach = scene.length / 2 - 4 * scene.w;
    const double dx = reach * *rc::gen::inRange(-1000, 1001) / 1000.0;
    const double dy = reach * *rc::gen::inRange(-1000, 1001) / 1000.0;
    const std::string commands = TogetherAt(type, scene, dx, dy);
    RC_LOG() << commands;
    const Together centred = RunTogether(TogetherAt(type, scene, 0, 0));
    RC_ASSERT(centred.run.engine.exitStatus == 0);
    const Verdict verdict =
        JudgeMovedWithTheLens(centred, RunTogether(commands), commands, dx, dy,
                              LostSampleShare(type, scene), CentroidAcrossY(type));
    RC_LOG() << (verdict.held ? "held: " : "refused: ") << verdict.failure;
    RC_ASSERT(verdict.failure.empty());
  });
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
