// TRAY through the engine binary: a Gaussian beam converted to rays, traced through a
// plano-convex lens and rebuilt in the Destination plane, checked against an exact Snell trace
// of the same rays made here; the rebuilt beam's power, support and focus on fine grids of three
// sizes; the lens uncoated; a stop that blocks every ray, and stops that let few or many through;
// two runs of one command file; the reference's system moved off the beam, which no ray crosses.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/unformatted_file.h"
#include "tests/support/command_file_edits.h"
#include "tests/support/command_lines.h"
#include "tests/support/emergent_sphere_log.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/status_blocks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr int kPoints = 128;
constexpr double kLength = 1200;
constexpr double kW = 150;
// Arrays of 512 points hold the 128-point mesh: the fine grid of the emergent wavefront has as
// many cells per side, some fifty to a ray.
const std::vector<std::string> kArgs = {"W1", "ZOOM", "512", "101", "UseRays"};

std::string Beam() {
  return Block("Initial distribution", "BEAM",
               {{"Type: UB/SG/GG/LG/HG/LD", "SG"},
                {"Index of environment", "1.0"},
                {"BCX,BCY", "0 0"},
                {"1/e radii Rmin,Rmax", "150 150"},
                {"RA,THETA", "600 0"},
                {"Aberrations", "N"},
                {"Polarization RHO,ETA", "0 0"},
                {"NMAX,NMAY", "128 128"},
                {"LMAX,LMAY", "1200 1200"}});
}

std::string Rays() { return Block("Ray conversion", "RAYS", {{"Multiply curvature (Y/N)", "N"}}); }

std::string Surface(int i, const std::string& letter) {
  return KeyLine("**** Surface #0" + std::to_string(i) + ":   Type", letter);
}

// The lens: a spherical face (RC 5000) at z 10, glass of index 1.5, a flat face at 110, the
// Destination plane 100 behind it.
std::string PlanoConvex(const std::string& coating) {
  return Block("Geometric-optical system", "GEOP") + KeyLine("Define a new system", "NSYS") +
         KeyLine("Name of the system", "PCVX") + KeyLine("Normalize by LAMBDA", "1") +
         Surface(1, "G") + KeyLine("Shape", "S") + KeyLine("Vertex (Vx,Vy,Vz)", "0 0 10") +
         KeyLine("Normal (Theta,Phi)", "0 0") + KeyLine("Radius of curvature (RC)", "5000") +
         KeyLine("Radius of aperture (RA)", "900") + KeyLine("AR coating (Y/N)", coating) +
         KeyLine("Medium beyond surface", "HOMO") + KeyLine("Refractive index (n)", "1.5") +
         Surface(2, "G") + KeyLine("Shape", "F") + KeyLine("Vertex (Vx,Vy,Vz)", "0 0 110") +
         KeyLine("Normal (Theta,Phi)", "0 0") + KeyLine("Radius of aperture (RA)", "900") +
         KeyLine("AR coating (Y/N)", coating) + KeyLine("Medium beyond surface", "FREE") +
         Surface(3, "D") + KeyLine("Vertex (Vx,Vy,Vz)", "0 0 210") +
         KeyLine("Normal (Theta,Phi)", "0 0");
}

std::string BlockingStop() {
  return Block("Geometric-optical system", "GEOP") + KeyLine("Define a new system", "NSYS") +
         KeyLine("Name of the system", "STOP") + KeyLine("Normalize by LAMBDA", "1") +
         Surface(1, "A") + KeyLine("Vertex (Vx,Vy,Vz)", "0 0 10") +
         KeyLine("Normal (Theta,Phi)", "0 0") + KeyLine("Aperture radii Rmin,Rmax", "5000 6000") +
         Surface(2, "D") + KeyLine("Vertex (Vx,Vy,Vz)", "0 0 110") +
         KeyLine("Normal (Theta,Phi)", "0 0");
}

std::string Tray() {
  return Block("Geometric-optical system", "GEOP") + KeyLine("Trace all incident rays", "TRAY") +
         KeyLine("Initial guess (Xc,Yc,Zc)", "0 0 9000") +
         KeyLine("Strip phase-factor (Y/N)", "Y") + KeyLine("NMAX,NMAY", "128 128") +
         KeyLine("LMAX,LMAY", "1200 1200");
}

std::string Measure() {
  return Block("Measure peak and FWHM", "MEAS",
               {{"Include Z-component", "N"},
                {"ID numbers of PEAK I,X,Y", "1 2 3"},
                {"Compute/Return", "C"},
                {"Theta", "0"},
                {"ID number for FWHM", "10"},
                {"Compute/Return", "R"}});
}

// A plot of the intensity over -400..400, saved as number 5, its Z component as `z` asks.
std::string Plot(const std::string& z = "N") {
  return Block("Plot distribution", "PLOT",
               {{"Type", "IN"},
                {"Logarithmic SCALE", "4"},
                {"Xmin,Xmax", "-400 400"},
                {"Ymin,Ymax", "-400 400"},
                {"Color or Gray-scale", "C"},
                {"Z-component (Y/N)", z},
                {"Save data files (Y/N)", "Y"},
                {"File identifier", "5"}});
}

struct LensRun {
  EngineRun engine;
  std::string log;
};

LensRun RunLens(const TempDir& dir, const std::string& coating, const std::string& after = "") {
  dir.Write("W1/COMMAND.DAT",
            "! TRAY\n" + Beam() + Rays() + PlanoConvex(coating) + Tray() + after + Quit());
  LensRun run{RunEngineBinary(dir.path(), kArgs), ""};
  run.log = ReadSessionLog(dir, "W1");
  return run;
}

using Vec = std::array<double, 3>;

// Vector Snell's law: u into a medium n2 from n1 through a surface of unit normal nrm facing
// the ray.
Vec Refract(const Vec& u, const Vec& nrm, double n1, double n2) {
  const double eta = n1 / n2, cosi = -(u[0] * nrm[0] + u[1] * nrm[1] + u[2] * nrm[2]);
  const double cost = std::sqrt(1 - eta * eta * (1 - cosi * cosi));
  Vec out;
  for (int i = 0; i < 3; ++i) out[i] = eta * u[i] + (eta * cosi - cost) * nrm[i];
  return out;
}

struct LensRay {
  double x, y, path;
};

// The exact trace of the axial ray from (x, y, 0) through the lens to the Destination plane.
LensRay TraceThroughLens(double x, double y) {
  const double h2 = x * x + y * y;
  const double zs = 5010 - std::sqrt(5000.0 * 5000.0 - h2);
  const Vec normal = {x / 5000, y / 5000, (zs - 5010) / 5000};
  const Vec inGlass = Refract({0, 0, 1}, normal, 1, 1.5);
  const double t1 = (110 - zs) / inGlass[2];
  const double x1 = x + t1 * inGlass[0], y1 = y + t1 * inGlass[1];
  const Vec out = Refract(inGlass, {0, 0, -1}, 1.5, 1);
  const double t2 = 100 / out[2];
  return {x1 + t2 * out[0], y1 + t2 * out[1], zs + 1.5 * t1 + t2};
}

// The rms deviation of the rays' paths from the sphere of radius zc centred on the axis.
double SphereRms(const std::vector<LensRay>& rays, double zc) {
  std::vector<double> d;
  double mean = 0;
  for (const LensRay& r : rays) {
    const double e = (r.x * r.x + r.y * r.y) / (zc * zc);
    d.push_back(r.path + zc * (std::sqrt(1 + e) - 1));
    mean += d.back();
  }
  mean /= static_cast<double>(d.size());
  double sum = 0;
  for (const double v : d) sum += (v - mean) * (v - mean);
  return std::sqrt(sum / static_cast<double>(d.size()));
}

// The least-squares sphere of the rays of the mesh points where the Gaussian's intensity is at
// least 1e-4 of its peak, found by a golden-section search.
double FittedRadius() {
  std::vector<LensRay> rays;
  for (int k = 1; k <= kPoints; ++k) {
    for (int j = 1; j <= kPoints; ++j) {
      const double x = (j - kPoints / 2 - 1) * kLength / kPoints;
      const double y = (k - kPoints / 2 - 1) * kLength / kPoints;
      if (std::exp(-2 * (x * x + y * y) / (kW * kW)) >= 1e-4)
        rays.push_back(TraceThroughLens(x, y));
    }
  }
  const double g = (std::sqrt(5.0) - 1) / 2;
  double a = 9000, b = 11000;
  while (b - a > 1e-3) {
    const double c = b - g * (b - a), d = a + g * (b - a);
    if (SphereRms(rays, c) < SphereRms(rays, d)) {
      b = d;
    } else {
      a = c;
    }
  }
  return (a + b) / 2;
}

double LoggedFwhm(const std::string& log) {
  const std::string key = "Theta=  0.00     FWHM=";
  const auto at = log.find(key);
  return at == std::string::npos ? NAN : std::stod(log.substr(at + key.size(), 14));
}

TEST(RayTraceRun, LensFocusesTheBeamWhereAnExactTraceDoes) {
  TempDir dir;
  const LensRun run = RunLens(dir, "Y", Measure());
  ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.out << run.engine.err;
  const auto centre = LoggedSphereCentre(run.log);
  const double zc = centre[2];
  EXPECT_NEAR(zc, FittedRadius(), 1.0) << run.log;
  // Paraxially the focus lies f - t/n - 100 = 10000 - 100/1.5 - 100 behind the plane.
  EXPECT_NEAR(zc, 9833.3, 0.002 * 9833.3);
  EXPECT_NE(run.log.find("converging towards"), std::string::npos);
  EXPECT_NEAR(LoggedFlux(run.log), 0.9999, 5e-4) << run.log;
  const StatusBlock last = StatusBlocks(run.log).back();
  // Written E9.2: two digits.
  EXPECT_NEAR(last.curvature, -1 / zc, 0.05 / zc);
  EXPECT_NEAR(last.xpower, LoggedFlux(run.log), 0.03 * LoggedFlux(run.log));
  // The beam shrinks by 1 - t (n-1)/(n R) - 100/f on its way through the lens.
  const double shrink = 1 - 100 * 0.5 / (1.5 * 5000) - 100 / 10000.0;
  EXPECT_NEAR(LoggedFwhm(run.log), shrink * kW * std::sqrt(2 * std::log(2.0)),
              0.02 * shrink * kW * std::sqrt(2 * std::log(2.0)))
      << run.log;
}

TEST(RayTraceRun, UncoatedLensLosesTheFresnelReflections) {
  TempDir dir;
  const LensRun run = RunLens(dir, "N");
  ASSERT_EQ(run.engine.exitStatus, 0) << run.engine.out << run.engine.err;
  // Two faces, each passing 1 - ((n-1)/(n+1))^2 = 0.96 at normal incidence.
  EXPECT_NEAR(LoggedFlux(run.log), 0.9999 * 0.96 * 0.96, 5e-4) << run.log;
}

TEST(RayTraceRun, TwoRunsGiveTheSameFiles) {
  TempDir first, second;
  const LensRun a = RunLens(first, "Y", Plot());
  const LensRun b = RunLens(second, "Y", Plot());
  ASSERT_EQ(a.engine.exitStatus, 0) << a.engine.out << a.engine.err;
  ASSERT_EQ(b.engine.exitStatus, 0);
  EXPECT_EQ(MaskVolatile(a.log, first.path()), MaskVolatile(b.log, second.path()));
  ASSERT_TRUE(first.Exists("W1/IX05.DAT"));
  EXPECT_EQ(first.Read("W1/IX05.DAT"), second.Read("W1/IX05.DAT"));
}

TEST(RayTraceRun, StopBlockingEveryRayClearsTheBeamAndTheRunGoesOn) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT",
            "! TRAY\n" + Beam() + Rays() + BlockingStop() + Tray() + Measure() + Quit());
  const EngineRun run = RunEngineBinary(dir.path(), kArgs);
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_NE(log.find("WARNING: No qualified rays cross the system"), std::string::npos) << log;
  EXPECT_NE(log.find("Warning: Presently the mesh is empty"), std::string::npos);
  // MEAS runs next and measures the empty mesh: its width is 0.
  EXPECT_NE(log.find("FWHM=          0.00"), std::string::npos) << log;
  EXPECT_EQ(EngineLines(run.err).size(), 1u) << run.err;
}

// An aperture of outer radius `rmax` (inner radius 0) at z 10, the Destination plane at 110.
std::string Pinhole(double rmax) {
  return Block("Geometric-optical system", "GEOP") + KeyLine("Define a new system", "NSYS") +
         KeyLine("Name of the system", "HOLE") + KeyLine("Normalize by LAMBDA", "1") +
         Surface(1, "A") + KeyLine("Vertex (Vx,Vy,Vz)", "0 0 10") +
         KeyLine("Normal (Theta,Phi)", "0 0") +
         KeyLine("Aperture radii Rmin,Rmax", "0 " + std::to_string(rmax)) + Surface(2, "D") +
         KeyLine("Vertex (Vx,Vy,Vz)", "0 0 110") + KeyLine("Normal (Theta,Phi)", "0 0");
}

// The whole number after `label` in `text`, or -1.
long LoggedCount(const std::string& text, const std::string& label) {
  const auto at = text.find(label);
  return at == std::string::npos ? -1 : std::stol(text.substr(at + label.size()));
}

// Mesh points whose rays pass an aperture of radius `cells` pixels centred on the axis: the beam
// is collimated, so a ray meets the aperture where it left the mesh.
long PointsWithin(double cells) {
  long count = 0;
  for (int b = -kPoints / 2; b < kPoints / 2; ++b) {
    for (int a = -kPoints / 2; a < kPoints / 2; ++a) count += a * a + b * b <= cells * cells;
  }
  return count;
}

// TRAY warns when fewer than a tenth of the qualified rays cross the system (an aperture may
// mean it, a system in the wrong unit does not), naming both counts in SESSION.DAT and on stderr
// (with the folder and the line), and goes on. The Gaussian qualifies the rays within r = w
// sqrt(ln(1e4)/2), some 34 pixels; the aperture radii lie between rings of mesh points, so the rays
// that cross are counted here.
struct StopCase {
  const char* name;
  std::string system;
  double cells;  // the aperture's radius in pixels; 0: every qualified ray crosses
  bool warned;
};

class FewCrossings : public ::testing::TestWithParam<StopCase> {};

TEST_P(FewCrossings, AreWarnedOfWithBothCountsAndTheRunGoesOn) {
  const StopCase& c = GetParam();
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "! TRAY\n" + Beam() + Rays() + c.system + Tray() + Quit());
  const EngineRun run = RunEngineBinary(dir.path(), kArgs);
  const std::string log = ReadSessionLog(dir, "W1");
  ASSERT_EQ(run.exitStatus, 0) << log << run.err;
  const long qualified =
      LoggedCount(log, "Total number of qualified rays within the incident beam:");
  const long crossed = LoggedCount(log, "Number of qualified rays that traverse the system:");
  ASSERT_GT(qualified, 3000) << log;
  EXPECT_EQ(crossed, c.cells > 0 ? PointsWithin(c.cells) : qualified) << log;
  EXPECT_EQ(c.warned, crossed * 10 < qualified);  // the case tests what it means to
  const std::string warning = "Warning: only " + std::to_string(crossed) + " of the " +
                              std::to_string(qualified) + " qualified rays cross the system";
  EXPECT_EQ(log.find(warning) != std::string::npos, c.warned) << log;
  EXPECT_EQ(run.err.find(warning) != std::string::npos, c.warned) << run.err;
  // Among many runs, the line on stderr says which folder and which line it concerns.
  if (c.warned) {
    EXPECT_NE(run.err.find(warning + " in TRAY (working subdirectory W1, line "), std::string::npos)
        << run.err;
  }
  EXPECT_EQ(log.find("Warning: only") != std::string::npos, c.warned) << log;
  EXPECT_NE(log.find("LUMAVERT terminated normally"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Stops, FewCrossings,
    ::testing::Values(StopCase{"PinholeOfThreePixels", Pinhole(3.3 * kLength / kPoints), 3.3, true},
                      StopCase{"StopOfFifteenPixels", Pinhole(15.41 * kLength / kPoints), 15.41,
                               false},
                      StopCase{"LensPassingEveryRay", PlanoConvex("Y"), 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The PLOT after a TRAY: the emergent wavefront brings its Z component, drawn and reported
// with the peak of the new beam; a mesh that TRAY emptied has none, and its statistics are
// those of the empty mesh, whatever the beam that went in had.
struct AfterTrayCase {
  const char* name;
  std::string system;
  std::string zAnswer;
  bool zFile;                         // IZ05.DAT written
  std::vector<std::string> reported;  // texts of the peak lines after TRAY; empty: no peak line
};

void PrintTo(const AfterTrayCase& c, std::ostream* os) { *os << c.name; }

class PlotAfterTray : public ::testing::TestWithParam<AfterTrayCase> {};

TEST_P(PlotAfterTray, ShowsTheZComponentAndPeakOfTheBeamTrayLeft) {
  const AfterTrayCase& c = GetParam();
  TempDir dir;
  dir.Write("W1/COMMAND.DAT",
            "! TRAY\n" + Beam() + Rays() + c.system + Tray() + Plot(c.zAnswer) + Quit());
  const EngineRun run = RunEngineBinary(dir.path(), kArgs);
  const std::string log = ReadSessionLog(dir, "W1");
  ASSERT_EQ(run.exitStatus, 0) << log;
  EXPECT_EQ(dir.Exists("W1/IZ05.DAT"), c.zFile);
  const std::string afterTray = log.substr(log.find("GEOMETRIC-OPTICAL RAY TRACING"));
  if (c.reported.empty()) {
    EXPECT_EQ(afterTray.find("Peak intensity="), std::string::npos) << afterTray;
    EXPECT_EQ(afterTray.find("ZPOWER="), std::string::npos) << afterTray;
  }
  for (const std::string& text : c.reported) {
    EXPECT_NE(afterTray.find(text), std::string::npos) << text << "\n" << afterTray;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Systems, PlotAfterTray,
    ::testing::Values(
        AfterTrayCase{"EmptiedMeshWithoutZ", BlockingStop(), "N", false, {}},
        AfterTrayCase{"EmptiedMeshWithZ",
                      BlockingStop(),
                      "Y",
                      true,
                      {"     Peak intensity=0.000E+00  XPEAK=",
                       "(Total energy flux=0.000E+00   ZPOWER=0.000E+00)"}},
        AfterTrayCase{
            "EmergentWavefront", PlanoConvex("Y"), "N", true, {"     Peak intensity=0."}}),
    [](const auto& info) { return std::string(info.param.name); });

// The beam TRAY rebuilt, as SAVE stored it: mesh, index, curvature carried beside the mesh, the
// traced flux and the X and Y fields.
struct StoredPupil {
  int nmax = 0, nmay = 0;
  float lmax = 0, lmay = 0, nviron = 0, flux = 0, xc = 0, yc = 0;
  double cr = 0;
  std::vector<std::complex<float>> ax, ay;
};

StoredPupil ReadPupil(const std::filesystem::path& path) {
  UnformattedReader reader(path);
  StoredPupil p;
  auto flags = *reader.ReadRecord();
  const bool axon = flags.TakeLogical(), ayon = flags.TakeLogical(), azon = flags.TakeLogical();
  auto mesh = *reader.ReadRecord();
  p.nmax = mesh.TakeInt32();
  p.nmay = mesh.TakeInt32();
  p.lmax = mesh.TakeReal();
  p.lmay = mesh.TakeReal();
  p.nviron = reader.ReadRecord()->TakeReal();
  auto curvature = *reader.ReadRecord();
  p.cr = curvature.TakeDouble();
  p.xc = curvature.TakeReal();
  p.yc = curvature.TakeReal();
  if (azon) p.flux = reader.ReadRecord()->TakeReal();
  const std::size_t points = static_cast<std::size_t>(p.nmax) * static_cast<std::size_t>(p.nmay);
  for (auto [on, field] : {std::pair{axon, &p.ax}, std::pair{ayon, &p.ay}}) {
    field->assign(points, {});
    if (on) reader.ReadRecord()->TakeComplexes(*field);
  }
  return p;
}

// The value after `key` in the log, read as a number.
double LoggedAfter(const std::string& log, const std::string& key, std::size_t from = 0) {
  const std::size_t at = log.find(key, from);
  return at == std::string::npos ? NAN : std::stod(log.substr(at + key.size(), 16));
}

// The `count` numbers after `key` on its line of the log.
std::vector<double> LoggedValues(const std::string& log, const std::string& key, int count) {
  const std::size_t at = log.find(key);
  if (at == std::string::npos) return {};
  std::istringstream in(log.substr(at + key.size(), log.find('\n', at) - at - key.size()));
  std::vector<double> values(static_cast<std::size_t>(count));
  for (double& v : values) in >> v;
  return in ? values : std::vector<double>{};
}

std::string Save() {
  return Block("Store distribution", "SAVE") + KeyLine("File name", "PUPL.DST");
}

std::string FocusingProp(double z) {
  char distance[32];
  std::snprintf(distance, sizeof distance, "%.9g", z);
  return FarFieldPropBlock(distance);
}

class RebuiltBeam : public ::testing::TestWithParam<int> {};

// The coated lens on fine grids of 2, 4 and 8 times the beam's 128 points: the rebuilt beam
// carries the traced flux, lies within a fine cell (and half a cell for a pixel centre's row) of
// the outermost rays and reaches out to them, and PROP to the best focus gives the peak of the
// Fresnel diffraction integral of the rebuilt pupil, worked out here from the stored field and its
// curvature.
TEST_P(RebuiltBeam, CarriesTheFluxWithinItsRaysAndFocusesAsItsPupil) {
  const int ndim = GetParam();
  const double z = FittedRadius();
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "! TRAY\n" + Beam() + Rays() + PlanoConvex("Y") + Tray() + Save() +
                                  FocusingProp(z) + Measure() + Quit());
  const EngineRun run =
      RunEngineBinary(dir.path(), {"W1", "ZOOM", std::to_string(ndim), "101", "UseRays"});
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::string log = ReadSessionLog(dir, "W1");
  const StoredPupil p = ReadPupil(dir / "W1/PUPL.DST");
  const double dx = p.lmax / p.nmax, dy = p.lmay / p.nmay;

  double power = 0;
  for (std::size_t i = 0; i < p.ax.size(); ++i) power += std::norm(p.ax[i]) + std::norm(p.ay[i]);
  power *= p.nviron * dx * dy;
  EXPECT_NEAR(power, p.flux, 2e-6 * p.flux);
  EXPECT_NEAR(p.flux, LoggedFlux(log), 1e-4);

  const std::vector<double> circle = LoggedValues(log, "Circle: Xc,Yc,Radius =", 3);
  const std::vector<double> xs = LoggedValues(log, "Xmin,Xmax =", 2);
  const std::vector<double> ys = LoggedValues(log, "Ymin,Ymax =", 2);
  ASSERT_EQ(circle.size(), 3u) << log;
  const double xc = circle[0], yc = circle[1], outer = circle[2];
  const double width = std::max(xs.at(1) - xs.at(0), ys.at(1) - ys.at(0));
  const int rays = static_cast<int>(LoggedAfter(log, "traverse the system:"));
  const int margin = std::clamp(static_cast<int>(ndim / std::sqrt(rays)), 3, 9);
  const double cell = width / (ndim - 2 * margin);
  double reach = 0;
  std::complex<double> sum;
  for (int k = 1; k <= p.nmay; ++k) {
    for (int j = 1; j <= p.nmax; ++j) {
      const std::size_t i = static_cast<std::size_t>(j - 1 + (k - 1) * p.nmax);
      if (p.ax[i] == std::complex<float>{} && p.ay[i] == std::complex<float>{}) continue;
      const double x = (j - p.nmax / 2 - 1) * dx, y = (k - p.nmay / 2 - 1) * dy;
      reach = std::max(reach, std::hypot(x - xc, y - yc));
      // The curvature carried beside the mesh, then the Fresnel kernel to the plane at z.
      const double r2 = (x - p.xc) * (x - p.xc) + (y - p.yc) * (y - p.yc);
      const double carried = (std::sqrt(1 + p.cr * p.cr * r2) - 1) / p.cr;
      const double phase = 2 * 3.141592653589793 * carried + 3.141592653589793 * r2 / z;
      sum += std::complex<double>(p.ax[i]) * std::polar(1.0, phase);
    }
  }
  EXPECT_LE(reach, outer + std::hypot(1.0, 1.5) * cell) << "cell " << cell;
  EXPECT_GE(reach, outer - std::hypot(dx, dy));

  const double integral = std::norm(sum * dx * dy) / (z * z);
  const double peak = LoggedAfter(log, "Peak Intensity=");
  EXPECT_NEAR(peak, integral, 0.03 * integral) << log;
}

INSTANTIATE_TEST_SUITE_P(FineGrids, RebuiltBeam, ::testing::Values(256, 512, 1024),
                         [](const auto& info) { return "Ndim" + std::to_string(info.param); });

// The reference's GEOP example with its first surface a million wavelengths off the beam: no ray
// crosses, TRAY says so in SESSION.DAT and leaves the mesh empty, and the run goes on as on any
// empty mesh, every result zero. PROP carries the empty mesh in every regime (its guide is that of
// a beam filling the mesh, not an infinite count drawn from no width); MEAS finds a peak and a FWHM
// of 0. Each option on the empty mesh warns in SESSION.DAT; stderr says it once, at the end: where
// the mesh went empty (TRAY's block), why (the system's block), where its light came from (BEAM's
// block) and which options ran on it.
struct MissedSystemCase {
  const char* name;
  const char* regime;  // the PROP block's regime
  bool measured;       // the example's MEAS and PSIG blocks kept
};

void PrintTo(const MissedSystemCase& c, std::ostream* os) { *os << c.name; }

// The reference's example, surface 1 at (1e6, 0, 10), its PROP in `regime`, up to PROP alone or
// whole.
std::string MissedSystemFile(const MissedSystemCase& c) {
  std::string text = WithValue(ReferenceExample("GEOP"), "Vertex (Vx,Vy,Vz)", "1e6 0 10");
  text = WithValue(text, "Propagation regime", c.regime);
  if (c.measured) return text;
  return text.substr(0, text.find(Block("Measure peak and FWHM", "MEAS"))) + Quit();
}

// "line F to line L": the block of the `occurrence`-th (0-based) option word `key` of `text`, from
// its line to the last line before the next "$" line.
std::string BlockSpan(const std::string& text, const std::string& key, int occurrence) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::size_t first = 0;
  for (int seen = -1; first < lines.size(); ++first) {
    if (lines[first][0] != '!' && lines[first].find(": " + key) != std::string::npos &&
        ++seen == occurrence) {
      break;
    }
  }
  std::size_t last = first;
  while (last + 1 < lines.size() && lines[last + 1][0] != '$') ++last;
  return "line " + std::to_string(first + 1) + " to line " + std::to_string(last + 1);
}

class MissedSystem : public ::testing::TestWithParam<MissedSystemCase> {};

TEST_P(MissedSystem, LeavesAnEmptyMeshThatRunsOnWithEveryResultZero) {
  const MissedSystemCase& c = GetParam();
  const std::string commands = MissedSystemFile(c);
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", commands);
  const EngineRun run =
      RunEngineBinary(dir.path(), kArgs, "", {.environment = {{"LUMAVERT_GUIDANCE", "off"}}});
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_EQ(run.exitStatus, 0) << log << run.err;
  EXPECT_EQ(EngineLines(run.err),
            std::vector<std::string>{
                "LUMAVERT: Warning: the mesh has been empty since GEOP (" +
                BlockSpan(commands, "GEOP", 1) +
                " of COMMAND.DAT): no qualified rays cross the system PCVX defined in " +
                BlockSpan(commands, "GEOP", 0) + "; its light came from BEAM (" +
                BlockSpan(commands, "BEAM", 0) + "); " + (c.measured ? "PROP, MEAS" : "PROP") +
                " ran on it, every result zero (working subdirectory W1)"});
  ExpectInOrder(log, {"WARNING: No qualified rays cross the system",
                      "Warning: Presently the mesh is empty", "PROPAGATION IN ENVIRONMENT"});
  for (const StatusBlock& block : StatusBlocks(log.substr(log.find("WARNING: No qualified")))) {
    EXPECT_EQ(block.xpower, 0) << log;
    EXPECT_EQ(block.ypower, 0) << log;
  }
  ExpectEndBlock(log, 0);
  if (!c.measured) return;
  ExpectInOrder(log, {"PEAK INTENSITY AND FWHM", "Peak Intensity=0.000E+00",
                      "Theta=  0.00     FWHM=          0.00", "S( 4) =   0.000000E+00"});
}

INSTANTIATE_TEST_SUITE_P(Regimes, MissedSystem,
                         ::testing::Values(MissedSystemCase{"DirectFresnel", "DFRNL", false},
                                           MissedSystemCase{"ExtendedFresnel", "XFRNL", false},
                                           MissedSystemCase{"Fraunhofer", "FRNHF", false},
                                           MissedSystemCase{"WholeExample", "DFRNL", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
