// Values whose arithmetic an option cannot carry, swept over 1e3 ... 1e19: each is computed right,
// against a closed form (a Gaussian beam's width at the distance, the Fresnel reflectance of the
// index, the Jones vector of an angle of many turns), or ends the run naming its line with the
// values; never is the beam handed on as it came. Each sweep is one engine run of several blocks: a
// new beam before each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <numbers>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/command_file_edits.h"
#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/property.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/status_blocks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", value);
  return text;
}

// The line (1-based) of the `occurrence`-th line named `name`.
int LineOf(const std::string& commands, const std::string& name, int occurrence) {
  const std::size_t start = NamedLine(commands, name, occurrence).first;
  return 1 + static_cast<int>(std::count(commands.begin(), commands.begin() + start, '\n'));
}

// A round Gaussian of 1/e radius w on 256 x 256 points over 8 w.
std::string Beam(double w) {
  return SimpleGaussianBlock({.radii = Number(w) + " " + Number(w),
                              .aperture = Number(4 * w) + " 0",
                              .points = "256 256",
                              .lengths = Number(8 * w) + " " + Number(8 * w)});
}

std::string Prop(double z, const std::string& regime) {
  return Block("Propagate in environment", "PROP",
               {{"Propagation distance", Number(z)},
                {"Multiply curvature (Y/N)", "N"},
                {"Reposition beam (Y/N)", "N"},
                {"Propagation regime", regime},
                {"Smax", "0"},
                {"Scalar/Quasi-vector", "SC"}});
}

// 1e19, 1e18, ... 1e3: the guide spacing and Smax the first step leaves hold for the later ones,
// so the widest beam goes first.
std::vector<double> Decades() {
  std::vector<double> z;
  for (int e = 19; e >= 3; --e) z.push_back(std::pow(10.0, e));
  return z;
}

// The reference's beam of 1/e radius 50 on 256 x 256 points over 1280.
std::string ReferenceBeam() {
  return SimpleGaussianBlock(
      {.radii = "50 50", .aperture = "300 0", .points = "256 256", .lengths = "1280 1280"});
}

class NearFieldAtAnyDistance : public ::testing::TestWithParam<const char*> {};

// A beam of Rayleigh range z, zR = pi w^2, is carried z: its 1/e radius grows to w sqrt(2).
TEST_P(NearFieldAtAnyDistance, WidensByRootTwoOverItsRayleighRange) {
  std::string commands = "! near field\n!!!!!\n";
  for (const double z : Decades())
    commands += Beam(std::sqrt(z / std::numbers::pi)) + Prop(z, GetParam());
  const ZoomRun run = RunZoomSession(commands + Quit());
  ASSERT_RAN(run, 2 * Decades().size());
  for (std::size_t i = 0; i < Decades().size(); ++i) {
    const double z = Decades()[i];
    const double expected = 2 * std::sqrt(2.0) * std::sqrt(z / std::numbers::pi);
    EXPECT_NEAR(run.blocks[2 * i + 1].diam / expected, 1.0, 2e-3) << "Z=" << z;
  }
}

INSTANTIATE_TEST_SUITE_P(Regimes, NearFieldAtAnyDistance, ::testing::Values("DFRNL", "XFRNL"));

// The reference's beam (w = 50) into the far field: the width there is 2 Z/(pi w) at every
// distance, the plane's mesh growing with Z.
TEST(FarFieldAtAnyDistance, WidthIsTheFraunhoferWidth) {
  std::string commands = "! far field\n!!!!!\n";
  for (const double z : Decades()) commands += ReferenceBeam() + Prop(z, "FRNHF");
  const ZoomRun run = RunZoomSession(commands + Quit());
  ASSERT_RAN(run, 2 * Decades().size());
  for (std::size_t i = 0; i < Decades().size(); ++i) {
    const double z = Decades()[i];
    const double width = 2 * z / (std::numbers::pi * 50);
    // The log shows DIAM to 0.1 below 1e6.
    EXPECT_NEAR(run.blocks[2 * i + 1].diam, width, 0.05 + 2e-3 * width) << "Z=" << z;
  }
}

// The reference's direct-Fresnel example: its guide count NGUIDE = 2 Z Smax / DGUIDE (4e-4 Z)
// passes 2^31 between 1e11 and 1e12: 1e12 ends the run at its distance line.
TEST(DirectFresnelGuideCount, EndsTheRunWhereNoIntegerCountsIt) {
  const std::string beam = ReferenceBeam();
  // The planes between (1e6 to 1e11), which outgrow DFRNL's periodic mesh and showed a width
  // wrapped round it, end the run at their distance line now (RefusedValues'
  // DirectFresnelBeyondItsMesh).
  const std::vector<double> distances = {1e3, 1e4, 1e12};
  std::string file = "! guide count\n!!!!!\n";
  for (const double z : distances) file += beam + Prop(z, "DFRNL");
  const ZoomRun run = RunZoomSession(file + Quit());
  EXPECT_EQ(run.engine.exitStatus, 1) << run.log;
  const double w = 50, zr = std::numbers::pi * w * w;
  EXPECT_NEAR(run.blocks.at(1).diam, 2 * w * std::sqrt(1 + std::pow(1e3 / zr, 2)), 0.5);
  EXPECT_NEAR(run.blocks.at(3).diam, 2 * w * std::sqrt(1 + std::pow(1e4 / zr, 2)), 0.5);
  EXPECT_NE(run.log.find("ABORT: Propagation distance Z=9.99999996E+11 asks for a mesh of "
                         "NGUIDE=4.000E+09 points over LGUIDE=2.00009994E+10, more than a count "
                         "of points can hold (2147483647), in line " +
                         std::to_string(LineOf(file, "Propagation distance",
                                               static_cast<int>(distances.size()))) +
                         " of COMMAND.DAT"),
            std::string::npos)
      << run.log;
}

// The demo's lens at distances behind it: its guide count 20 NA tan(asin NA) |Z - FL| passes 2^31
// at |Z - FL| = 1.07e10. The focal plane keeps its spot; 1e11 ends the run at its distance line
// instead of showing the focal spot (as it did from 1e16 on). The planes between, whose beam
// outgrows the focal mesh from Z = 8800 on, are refused by the lens itself (lens_plane_run_test).
TEST(LensGuideCount, EndsTheRunWhereNoIntegerCountsIt) {
  const std::string quit = Quit();
  const auto [beam, lens] = DemoBlocks();
  std::string file = "! lens guide\n!!!!!\n";
  const std::vector<const char*> distances = {"4000", "1e11"};
  for (const char* z : distances) file += beam + WithValue(lens, "Propagation distance", z);
  const ZoomRun run = RunZoomSession(file + quit);
  EXPECT_EQ(run.engine.exitStatus, 1) << run.log;
  // The waist FL/(pi w) = 12.73 of the focused beam: DIAM 25.5 in the focal plane.
  EXPECT_NEAR(run.blocks.at(1).diam, 2 * 4000 / (std::numbers::pi * 100), 0.2);
  EXPECT_NE(
      run.log.find("ABORT: Propagation distance Z=9.99999980E+10 asks for a mesh of "
                   "NGUIDE=2.010E+10 points over LGUIDE=4000.00000, more than a count of "
                   "points can hold (2147483647), in line " +
                   std::to_string(LineOf(file, "Propagation distance", 2)) + " of COMMAND.DAT"),
      std::string::npos)
      << run.log;
}

// The polarization ellipse's angles in degrees, written as many turns: RHO 0 with the ellipticity
// angle ETA gives the Jones vector (cos ETA, i sin ETA), and RHO with ETA 0 the line (cos RHO,
// sin RHO), so XPOWER is cos^2 of the angle within one turn of the number single precision holds
// (1e19 is 9999999980506447872, 312 degrees on). Radians taken before the turns kept nothing of
// such an angle (their spacing at 1e19 degrees is 1.9e10 radians). One run of beams only.
TEST(PolarizationAngles, AreTheAnglesWithinOneTurnOfTheirNumbers) {
  struct Angle {
    bool ellipticity;  // ETA, else RHO
    double value;
  };
  std::vector<Angle> angles;
  for (const double decade : Decades()) {
    angles.push_back({true, decade});
    angles.push_back({false, -decade});
  }
  std::string file = "! polarization\n!!!!!\n";
  for (const Angle& a : angles) {
    file += SimpleGaussianBlock(
        {.radii = "10 10",
         .aperture = "40 0",
         .polarization = a.ellipticity ? "0 " + Number(a.value) : Number(a.value) + " 0",
         .points = "64 64",
         .lengths = "80 80"});
  }
  const ZoomRun run = RunZoomSession(file + Quit());
  ASSERT_RAN(run, angles.size());
  for (std::size_t i = 0; i < angles.size(); ++i) {
    const double turn = std::fmod(static_cast<double>(static_cast<float>(angles[i].value)), 360);
    const double c = std::cos(turn * std::numbers::pi / 180);
    const std::string which = angles[i].ellipticity ? "ETA=" : "RHO=";
    // The log shows the powers to three figures.
    EXPECT_NEAR(run.blocks[i].xpower, c * c, 6e-4) << which << angles[i].value;
    EXPECT_NEAR(run.blocks[i].ypower, 1 - c * c, 6e-4) << which << angles[i].value;
  }
}

struct DistanceCase {
  const char* name;
  std::string commands;
  std::string refusal;
};

void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.name; }

class ReflectionAtDistance : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(ReflectionAtDistance, EndsTheRunNamingTheDistanceLine) {
  const DistanceCase& c = GetParam();
  const ZoomRun run = RunZoomSession(c.commands);
  EXPECT_EQ(run.engine.exitStatus, 1) << run.log;
  const std::size_t at = run.log.find("ABORT: " + c.refusal);
  ASSERT_NE(at, std::string::npos) << run.log;
  EXPECT_NE(
      run.log.find(", in line " + std::to_string(LineOf(c.commands, "Propagation distance", 1)) +
                       " of COMMAND.DAT",
                   at),
      std::string::npos)
      << run.log;
}

// The reference's grating turned into a reflection grating (at 10 degrees, the emergent frame
// on the reflected beam) carried `distance` in the direct Fresnel regime.
std::string ReflectionGrating(const std::string& distance) {
  std::string text = WithValue(ReferenceExample("GRAT"), "Reflection/Transmission", "R");
  text = WithValue(text, "Grating Theta,Phi,Psi", "10 0 90");
  text = WithValue(text, "Emergent Theta,Phi,Psi", "160 180 0");
  if (distance == "0") return text;  // the block ends on its distance line
  return WithLine(text, "Propagation distance",
                  KeyLine("Propagation distance", distance) +
                      KeyLine("Propagation regime", "DFRNL") + KeyLine("Smax", "0.5"));
}

// The reference's 30 degree multilayer carried `distance` in `regime`.
std::string DistantMultilayer(const std::string& distance, const std::string& regime) {
  return WithLine(ReferenceExample("MLYR"), "Propagation distance",
                  KeyLine("Propagation distance", distance) +
                      KeyLine("Propagation regime", regime) + KeyLine("Smax", "0.5"));
}

// The refusal of a distance that spreads the landed light beyond the landing mesh's budget.
std::string LandingRefusal(const std::string& shown) {
  return "Propagation distance Z=" + shown +
         " spreads the light beyond what a landing mesh may hold";
}

INSTANTIATE_TEST_SUITE_P(
    Options, ReflectionAtDistance,
    ::testing::Values(
        DistanceCase{"Mirror", WithValue(ReferenceExample("MIRR"), "Propagation distance", "1e19"),
                     "Propagation distance Z=9.99999998E+18 asks for a mesh of NGUIDE=2.500E+15 "
                     "points over LGUIDE=1.00001253E+17, more than a count of points can hold "
                     "(2147483647)"},
        DistanceCase{"ReflectionGrating", ReflectionGrating("1e19"),
                     "Propagation distance Z=9.99999998E+18 asks for a mesh of NGUIDE=5.006E+17 "
                     "points over LGUIDE=1.00125233E+18, more than a count of points can hold "
                     "(2147483647)"},
        // Within the guide count, but spreading the light it lands beyond the mirror's mesh
        // farther than a landing mesh of 16 NDIM^2 points holds: ended, not wrapped round.
        DistanceCase{"ReflectionGratingLandingMesh", ReflectionGrating("1e10"),
                     LandingRefusal("1.00000000E+10")},
        DistanceCase{"MultilayerLandingMesh", DistantMultilayer("-1e9", "DFRNL"),
                     LandingRefusal("1.00000000E+09")},
        // The extended regime's step before its chirp, with an Smax far beyond the beam's
        // directions, would move the light off the emergent mesh, where the chirp never sees it.
        DistanceCase{"MultilayerExtendedStep", DistantMultilayer("1e6", "XFRNL"),
                     "Propagation distance Z=1000000.00 with Smax=0.500000000 moves 5.42E-01 of "
                     "the power off the emergent mesh before the extended Fresnel regime's "
                     "chirp"}),
    [](const auto& info) { return std::string(info.param.name); });

// The reference's mirror (normal incidence, unit power in X) of index (n, k) in air.
std::string Mirror(const std::string& index) {
  const std::string reference = ReferenceExample("MIRR");
  const std::size_t mirrorAt = reference.find(BlockStart(), reference.find(BlockStart()) + 1);
  const std::string beam =
      reference.substr(reference.find(BlockStart()), mirrorAt - reference.find(BlockStart()));
  const std::string quit = Quit();
  const std::string mirror = reference.substr(mirrorAt, reference.find(quit) - mirrorAt);
  return beam + WithValue(mirror, "Complex index (n,k)", index);
}

// R = ((n - 1)^2 + k^2)/((n + 1)^2 + k^2) at normal incidence: XPOWER after each mirror, for n
// and k of 1e3 ... 1e19 (a square of 1e38 is still a single-precision number), and up to the
// bound, 1.84e19.
TEST(MirrorIndex, ReflectsTheFresnelReflectanceUpToTheLargestSquare) {
  std::vector<std::pair<double, double>> indices;
  for (const double decade : Decades()) {
    indices.emplace_back(decade, 0.0);
    indices.emplace_back(1.2, decade);
  }
  indices.emplace_back(1.2, 7.0);
  // Up to the bound itself: from 1.5e19 on the root of the permittivity overflowed in its sum
  // and the mirror reflected nothing, with status 0.
  for (const double n : {1.3e19, 1.5e19, 1.8e19, 1.84e19}) indices.emplace_back(n, 7.0);
  indices.emplace_back(7.0, 1.84e19);
  indices.emplace_back(1.3e19, 1.3e19);
  std::string file = "! mirror index\n!!!!!\n";
  for (const auto& [n, k] : indices) file += Mirror(Number(n) + " " + Number(k));
  const ZoomRun run = RunZoomSession(file + Quit());
  ASSERT_RAN(run, 2 * indices.size());
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const auto [n, k] = indices[i];
    const double r = ((n - 1) * (n - 1) + k * k) / ((n + 1) * (n + 1) + k * k);
    EXPECT_NEAR(run.blocks[2 * i + 1].xpower, r, 2e-3) << "n=" << n << " k=" << k;
  }
}

// The reference's mirror (R = |r|^2 of n, k = 1.2, 7 at normal incidence) carried Z on: the light
// it lands on a longer mesh (its first column lands past the last pixel) spreads as a free
// Gaussian of 1/e^2 radius w(Z) = w sqrt(1 + (Z/zR)^2), zR = pi w^2, of which the mesh of side
// 800 keeps R erf(sqrt(2) 400/w(Z))^2 in the direct Fresnel regime, and all (R) on the extended
// regime's mesh, which grows with Z (where its step on the landing mesh moves no light off the
// emergent mesh before its chirp: to 1e5 with Smax 0.5, to 1e8 with Smax 0.02). A distance that
// would spread the light past the landing mesh's budget (16 NDIM^2 points) ends the run at its
// line, where the light came round the mesh (1e10 kept 0.911 of it).
TEST(MirrorAtDistance, KeepsTheFreeBeamsShareOnTheMeshOrEndsAtTheDistanceLine) {
  struct Step {
    double z;
    const char* regime;
    const char* smax;
    double kept;  // the share of R on the mesh
  };
  const double w = 50, zr = std::numbers::pi * w * w;
  const auto onSquare = [&](double z) {
    return std::pow(std::erf(std::sqrt(2.0) * 400 / (w * std::hypot(1.0, z / zr))), 2);
  };
  const std::vector<Step> steps = {
      {1e3, "DFRNL", "0.5", onSquare(1e3)}, {5e4, "DFRNL", "0.5", onSquare(5e4)},
      {1e5, "DFRNL", "0.5", onSquare(1e5)}, {3e5, "DFRNL", "0.5", onSquare(3e5)},
      {1e5, "XFRNL", "0.5", 1.0},           {1e8, "XFRNL", "0.02", 1.0}};
  std::string file = "! mirror at distance\n!!!!!\n";
  for (const Step& s : steps) {
    std::string block = WithValue(Mirror("1.2 7"), "Propagation distance", Number(s.z));
    file += WithValue(WithValue(block, "Propagation regime", s.regime), "Smax", s.smax);
  }
  file += WithValue(Mirror("1.2 7"), "Propagation distance", "1e10") + Quit();
  const ZoomRun run = RunZoomSession(file);
  EXPECT_EQ(run.engine.exitStatus, 1) << run.log;
  ASSERT_EQ(run.blocks.size(), 2 * steps.size() + 1) << run.log;  // the last beam too
  const double r = (0.2 * 0.2 + 49) / (2.2 * 2.2 + 49);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_NEAR(run.blocks[2 * i + 1].xpower / (r * steps[i].kept), 1.0, 2e-3)
        << "Z=" << steps[i].z << " " << steps[i].regime;
  }
  const std::size_t at = run.log.find("ABORT: " + LandingRefusal("1.00000000E+10"));
  ASSERT_NE(at, std::string::npos) << run.log;
  EXPECT_NE(run.log.find(", in line " +
                             std::to_string(LineOf(file, "Propagation distance",
                                                   static_cast<int>(steps.size()) + 1)) +
                             " of COMMAND.DAT",
                         at),
            std::string::npos)
      << run.log;
}

struct RefusalCase {
  const char* name;
  std::string commands;
  std::string line;  // the prompt of the line named
  std::string refusal;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class UncarriedValue : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(UncarriedValue, EndsTheRunNamingItsLine) {
  const RefusalCase& c = GetParam();
  const ZoomRun run = RunZoomSession(c.commands);
  EXPECT_EQ(run.engine.exitStatus, 1) << run.log;
  EXPECT_NE(run.log.find("ABORT: " + c.refusal + " in line " +
                         std::to_string(LineOf(c.commands, c.line, 1)) + " of COMMAND.DAT"),
            std::string::npos)
      << run.log;
}

INSTANTIATE_TEST_SUITE_P(
    Values, UncarriedValue,
    ::testing::Values(
        RefusalCase{"MirrorIndexSquareBeyondSinglePrecision",
                    "! mirror\n!!!!!\n" + Mirror("2e19 0") + Quit(), "Complex index (n,k)",
                    "The complex index (n=2.00000000E+19, k=0.00000000) has a square (the "
                    "mirror's permittivity) beyond single precision,"},
        RefusalCase{"DiskPitOfNoHeight",
                    WithValue(ReferenceExample("DISK"), "Length, Width, Height", "4 2 1e-30"),
                    "Length, Width, Height",
                    "A round mark of W=2.00000000, H=1.00000000E-30 has a rim radius (W^2/(4H) "
                    "+ H)/2 whose square single precision cannot hold"}),
    [](const auto& info) { return std::string(info.param.name); });

// A reflection grating on a mesh of 1e-30 wavelengths along X: its lit band reaches past every
// direction, and its order bounds stay integers (no overflow under the sanitizers). In its own
// plane: any distance spreads the light of so short a mesh beyond every landing mesh (5000 did
// before the landing mesh held the distance's spread), and ends the run at its line.
TEST(GratingOnAVanishingMesh, GathersItsOrdersWithinIntegers) {
  const ZoomRun run = RunZoomSession(WithValue(ReflectionGrating("0"), "LMAX,LMAY", "1e-30 960"));
  ASSERT_RAN(run);
  EXPECT_GT(run.blocks.back().xpower, 0);
}

// --- angles of many turns ---
//
// Every angle a command file gives in degrees is taken within one turn before it becomes
// radians: the number the file writes and the angle it comes to within one turn run alike, byte
// for byte, whatever the count of turns (up to 1e16 and more, where the radians of the number
// would keep nothing of the angle). The twin is the single-precision number the engine reads,
// its whole turns taken out in the test (fmod rounds nothing), written exactly.

// A float written so that it reads back as itself, as a float or as a double.
std::string Exactly(float value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", static_cast<double>(value));
  return text;
}

// An elliptical Gaussian (1/e radii 50 and 100, the longer along Y) on `points` points over
// `length`, polarized along X.
std::string EllipticalBeam(const std::string& points = "256 256",
                           const std::string& length = "2560 2560") {
  return "!!!!!\n" +
         SimpleGaussianBlock(
             {.radii = "50 100", .aperture = "400 0", .points = points, .lengths = length});
}

// One option whose angle the property turns: the command file with the angle written as
// `angle`, the records of SESSION.DAT that show the angle itself (left out of the comparison),
// and the mesh and rays of the run.
struct AngleOption {
  const char* name;
  std::function<std::string(const std::string& angle)> commands;
  std::vector<std::string> shownOn;
  std::vector<std::string> args = {"RUN", "ZOOM", "256", "101", "NoRays"};
};

const std::vector<AngleOption>& AngleOptions() {
  static const std::vector<AngleOption> options = {
      {"BeamDistortionAzimuth",
       [](const std::string& a) {
         return WithValue(ReferenceExample("BEAM"), "Distortion C11,Phi11", "10 " + a);
       },
       {"Phi11"}},
      {"PerfectLensComaAzimuth",
       [](const std::string& a) {
         return EllipticalBeam() +
                Block("Lens", "LENS",
                      {{"Type", "PFOC"},
                       {"LCX,LCY", "0 0"},
                       {"NA,FL", "0.1 4000"},
                       {"Aberrations", "S"},
                       {"Spherical C40", "0"},
                       {"Coma C31,Phi31", "1 " + a},
                       {"Astigmatism C22,Phi22", "0 0"},
                       {"Curvature C20", "0"},
                       {"Distortion C11,Phi11", "0 0"},
                       {"Scalar/Quasi-vector", "SC"},
                       {"Calculation method", "APRX"},
                       {"Propagation distance", "4000"}}) +
                Quit();
       },
       {"Phi31"}},
      {"SplitDetectorAngle",
       [](const std::string& a) {
         return EllipticalBeam() +
                Block("Detector", "DTCT",
                      {{"Quad/Split/Phi/Diff", "S"},
                       {"DCX,DCY,THETA", "0 20 " + a},
                       {"LX,LY,GW", "1000 500 0"},
                       {"ID numbers for S1,S2", "1 2"}}) +
                PrintSignalsBlock({1, 2}) + Quit();
       },
       {"THETA"}},
      {"PolarizationElementAxis",
       [](const std::string& a) {
         return WithValue(ReferenceExample("POLE"), "RA,THETA", "1000 " + a, 2);
       },
       {"THETA"}},
      {"RescaledMeshTurn",
       [](const std::string& a) {
         return EllipticalBeam("128 128", "1280 1280") +
                Block("Rescale the mesh", "RSCL",
                      {{"Xc,Yc,Theta", "10 0 " + a},
                       {"NMAX0,NMAY0", "128 128"},
                       {"LMAX0,LMAY0", "1280 1280"}}) +
                Quit();
       },
       {"Theta"}},
      {"WidthDirection",
       [](const std::string& a) {
         return EllipticalBeam() +
                Block("Measure peak and FWHM", "MEAS",
                      {{"Include Z-component", "N"},
                       {"ID numbers of PEAK I,X,Y", "1 2 3"},
                       {"Compute/Return", "C"},
                       {"Theta", a},
                       {"ID number for FWHM", "4"},
                       {"Compute/Return", "R"}}) +
                PrintSignalsBlock({4}) + Quit();
       },
       {"Theta"}},
      {"DiskMarkOrientation",
       [](const std::string& a) { return WithValue(ReferenceExample("DISK"), "THETA", a); },
       {"Theta="}},
      {"ExposurePhase",
       [](const std::string& a) {
         return WithValue(ReferenceExample("XOBJ"), "Exposure (I0,T0,Phi0)", "0.0001 0.5 " + a);
       },
       {"Phi0"}},
      {"SurfaceNormalAzimuth",
       [](const std::string& a) {
         return WithValue(ReferenceExample("GEOP"), "Normal (Theta,Phi)", "0.2 " + a, 2);
       },
       {"(Theta,Phi)"},
       {"RUN", "ZOOM", "512", "101", "UseRays"}},
      {"TiltAzimuth",
       [](const std::string& a) {
         return EllipticalBeam("128 128", "1280 1280") +
                Csys("T", "Theta0,Phi0,Psi0", "2 " + a + " 20") + Quit();
       },
       {"Theta0", "Phi0"}},
  };
  return options;
}

// What a run leaves: its status, SESSION.DAT without the records that show the angle (dates,
// times and the folder masked), and every other file it wrote in its folder but COMMAND.DAT.
struct AngleRun {
  int status = -1;
  std::vector<std::string> log;
  std::map<std::string, std::string> files;
  std::string err;
};

AngleRun RunWithAngle(const AngleOption& option, const std::string& angle) {
  TempDir dir;
  dir.Write("RUN/COMMAND.DAT", option.commands(angle));
  EngineRunOptions engine{.environment = {{"LUMAVERT_GUIDANCE", "off"}}};
  AngleRun run;
  const EngineRun ran = RunEngineBinary(dir.path(), option.args, "", engine);
  run.status = ran.exitStatus;
  run.err = ran.err;
  std::istringstream log(MaskVolatile(ReadSessionLog(dir, "RUN"), dir.path()));
  for (std::string record; std::getline(log, record);) {
    const bool shown =
        std::any_of(option.shownOn.begin(), option.shownOn.end(),
                    [&](const std::string& s) { return record.find(s) != std::string::npos; });
    if (!shown) run.log.push_back(record);
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir / "RUN")) {
    const std::string name = entry.path().filename().string();
    if (name == "COMMAND.DAT" || name == "SESSION.DAT") continue;
    run.files[name] = MaskVolatile(dir.Read("RUN/" + name), dir.path());
  }
  return run;
}

// The angle `degrees` and the whole turns `turns` as the single-precision number a file that
// writes their sum gives the engine, and the angle that number comes to within one turn.
struct TurnedAngle {
  float written;
  float withinOneTurn;
};

TurnedAngle Turned(double degrees, double turns) {
  const auto written = static_cast<float>(degrees + 360 * turns);
  return {written, std::fmod(written, 360.0f)};
}

// Both runs end with status 0 and the same record, files and status.
::testing::AssertionResult SameRun(const AngleRun& many, const AngleRun& one) {
  if (many.status != 0 || one.status != 0) {
    return ::testing::AssertionFailure()
           << "status " << many.status << " and " << one.status << "\n"
           << many.err << one.err;
  }
  if (many.log != one.log) {
    std::size_t i = 0;
    while (i < many.log.size() && i < one.log.size() && many.log[i] == one.log[i]) ++i;
    return ::testing::AssertionFailure() << "SESSION.DAT differs at its record " << i + 1 << ":\n"
                                         << (i < many.log.size() ? many.log[i] : "(ended)") << "\n"
                                         << (i < one.log.size() ? one.log[i] : "(ended)");
  }
  if (many.files != one.files) {
    for (const auto& [name, text] : many.files) {
      if (!one.files.contains(name) || one.files.at(name) != text) {
        return ::testing::AssertionFailure() << name << " differs";
      }
    }
    return ::testing::AssertionFailure() << "the runs wrote other files";
  }
  return ::testing::AssertionSuccess();
}

// The property over whole engine runs of every option above: an angle within one turn and the
// same angle plus up to 1e16 whole turns, either way, give the same run.
TEST(AngleTurnsProperties, AnAngleOfManyTurnsRunsAsTheAngleItComesTo) {
  lumavert::test::CheckProperty(8, [] {
    const auto option = *rc::gen::inRange<std::size_t>(0, AngleOptions().size());
    const double degrees = *rc::gen::inRange(-3599, 3600) / 10.0;
    const int exponent = *rc::gen::inRange(0, 17);
    const int mantissa = exponent == 16 ? 1 : *rc::gen::inRange(1, 10);
    const int sign = *rc::gen::element(-1, 1);
    const double turns = sign * mantissa * std::pow(10.0, exponent);
    const AngleOption& o = AngleOptions()[option];
    const TurnedAngle angle = Turned(degrees, turns);
    RC_LOG() << o.name << ": the angle " << Exactly(angle.written) << " (" << degrees << " + "
             << turns << " turns) against " << Exactly(angle.withinOneTurn) << "\n"
             << o.commands(Exactly(angle.written));
    const AngleRun many = RunWithAngle(o, Exactly(angle.written));
    const AngleRun one = RunWithAngle(o, Exactly(angle.withinOneTurn));
    const ::testing::AssertionResult same = SameRun(many, one);
    RC_ASSERT(static_cast<bool>(same));
  });
}

// The rows: each option at the angles that went wrong through radians (1e9 puts the distorted
// beam's centroid at (-33.87, -94.12) where 280 degrees, its angle within one turn, gives
// (17.37, -98.51)), at 1e16 (POLE's `RA,THETA: 1000 1e16`), and at a small count of turns that
// radians also blurred.
struct AngleTurnCase {
  std::string name;
  std::size_t option;
  double degrees, turns;
};

void PrintTo(const AngleTurnCase& c, std::ostream* out) { *out << c.name; }

class AnglesOfManyTurns : public ::testing::TestWithParam<AngleTurnCase> {};

TEST_P(AnglesOfManyTurns, RunAsTheAngleWithinOneTurn) {
  const AngleTurnCase& c = GetParam();
  const AngleOption& option = AngleOptions()[c.option];
  const TurnedAngle angle = Turned(c.degrees, c.turns);
  EXPECT_TRUE(SameRun(RunWithAngle(option, Exactly(angle.written)),
                      RunWithAngle(option, Exactly(angle.withinOneTurn))))
      << Exactly(angle.written) << " against " << Exactly(angle.withinOneTurn);
}

std::vector<AngleTurnCase> AngleTurnCases() {
  std::vector<AngleTurnCase> cases;
  for (std::size_t i = 0; i < AngleOptions().size(); ++i) {
    const std::string name = AngleOptions()[i].name;
    cases.push_back({name + "_1e9", i, 0, 1e9 / 360});
    cases.push_back({name + "_1e16", i, 0, 1e16 / 360});
    cases.push_back({name + "_Minus12345Turns", i, 280, -12345});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Options, AnglesOfManyTurns, ::testing::ValuesIn(AngleTurnCases()),
                         [](const auto& info) { return info.param.name; });

// The distorted beam of the reference at Phi11 = 1e9: its centroid is the one 280 degrees give.
TEST(DistortionOfManyTurns, CentroidOfAnAzimuthOf1e9IsThatOf280) {
  const std::string beam = ReferenceExample("BEAM");
  const ZoomRun many = RunZoomSession(WithValue(beam, "Distortion C11,Phi11", "10 1e9"));
  const ZoomRun one = RunZoomSession(WithValue(beam, "Distortion C11,Phi11", "10 280"));
  ASSERT_RAN(many);
  ASSERT_RAN(one);
  EXPECT_NEAR(many.blocks.back().cenx, 17.37, 0.01);
  EXPECT_NEAR(many.blocks.back().ceny, -98.51, 0.01);
  EXPECT_EQ(LastStatusText(many.log), LastStatusText(one.log));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
