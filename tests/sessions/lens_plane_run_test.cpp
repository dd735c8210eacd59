// The plane at Z behind a lens of any focal length: each is computed as a thin lens gives a
// Gaussian beam (the q-parameter), or ends the run naming the line of FL (a plane before the
// focus) or of Z (past it) with the values. A weak lens's plane used to show the focal spot of
// the lens's own mesh, 2 FL/(pi w) wide, with status 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/command_file_edits.h"
#include "tests/support/command_lines.h"
#include "tests/support/property.h"
#include "tests/support/status_blocks.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr double kPi = std::numbers::pi;
constexpr double kW = 100;  // the demo beam's 1/e radius

// The 1/e radius at Z of the Gaussian exp(-x^2/w^2) behind a thin lens of focal length f (in
// wavelengths), from its spectrum exp(-beta u^2) at Z; f infinite for no lens.
double RadiusOf(std::complex<double> beta) { return 1.0 / (kPi * std::sqrt((1.0 / beta).real())); }

double ThinLensRadius(double f, double z) {
  const std::complex<double> a(1 / (kW * kW), std::isinf(f) ? 0.0 : kPi / f);
  return RadiusOf(kPi * kPi / a + std::complex<double>(0, kPi * z));
}

// The same beam as the stationary-phase mapping (APRX) gives it: the pupil point -f u read at each
// direction u, the lens's sphere carried as (Z - f) in the spectral phase.
double StationaryPhaseRadius(double f, double z) {
  return RadiusOf({f * f / (kW * kW), kPi * (z - f)});
}

// DIAM of the status block, twice the root of twice the radial second moment (wx^2 + wy^2)/4.
double Diam(double wx, double wy) { return std::sqrt(2 * (wx * wx + wy * wy)); }

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", value);
  return text;
}

int LineOf(const std::string& commands, const std::string& name) {
  const std::size_t start = NamedLine(commands, name, 1).first;
  return 1 + static_cast<int>(std::count(commands.begin(), commands.begin() + start, '\n'));
}

std::string Focusing(const char* method, double fl, double z) {
  std::string lens = WithValue(DemoBlocks().lens, "NA,FL", "0.1 " + Number(fl));
  lens = WithValue(lens, "Calculation method", method);
  return WithValue(lens, "Propagation distance", Number(z));
}

std::string Cylindrical(const std::string& raFl, const std::string& z) {
  return Block("Lens", "LENS",
               {{"Type", "CYLN"},
                {"LCX,LCY,THETA", "0 0 0"},
                {"RA,FL", raFl},
                {"Propagation distance", z},
                {"Scalar/Quasi-vector", "SC"}});
}

std::string Astigmatic(const std::string& naFl, const std::string& z) {
  return Block("Lens", "LENS",
               {{"Type", "ASTG"},
                {"LCX,LCY,THETA", "0 0 0"},
                {"NA,FL1,FL2", naFl},
                {"Propagation distance", z},
                {"Scalar/Quasi-vector", "SC"}});
}

std::string Split(const std::string& naFl, const std::string& z) {
  return Block("Lens", "LENS",
               {{"Type", "SPLN"},
                {"THETA", "0.5"},
                {"NA,FL", naFl},
                {"Upper half:  LCX,LCY", "0 0"},
                {"Lower half:  LCX,LCY", "0 0"},
                {"Propagation distance", z},
                {"Scalar/Quasi-vector", "SC"}});
}

// A toric ring lens without its ring (R0 and RING 0) by its extended method: a round lens of FL.
std::string Ringless(const std::string& fl, const std::string& z) {
  return Block("Lens", "LENS",
               {{"Type", "TRNG"},
                {"LCX,LCY", "0 0"},
                {"R0,RING,RA", "0 0 400"},
                {"FL", fl},
                {"Calculation method", "XPHOB"},
                {"Propagation distance", z},
                {"Scalar/Quasi-vector", "SC"}});
}

// A toric ring lens on the demo's beam (R0 0, RA 400) by `method`: XPHOB, or DPHOB carried by
// the direct Fresnel regime with the engine's own Smax.
std::string RingLens(const char* method, double ring, double fl, double z) {
  std::vector<std::pair<std::string, std::string>> lines = {
      {"Type", "TRNG"},
      {"LCX,LCY", "0 0"},
      {"R0,RING,RA", "0 " + Number(ring) + " 400"},
      {"FL", Number(fl)},
      {"Calculation method", method},
      {"Propagation distance", Number(z)}};
  if (std::string(method) == "DPHOB") {
    lines.push_back({"Propagation regime", "DFRNL"});
    lines.push_back({"Smax", "0"});
  }
  lines.push_back({"Scalar/Quasi-vector", "SC"});
  return Block("Lens", "LENS", lines);
}

struct PlaneRow {
  std::string lens;
  double expected;   // DIAM
  double tolerance;  // relative
  std::string name;
};

// One engine run: a fresh demo beam before each lens, every plane computed and checked against
// the thin lens (EXCT, and the Debye lenses in their focal planes, where the models meet) or
// against the stationary-phase closed form that APRX computes, within 10 % of the thin lens.
TEST(LensPlaneAtAnyFocalLength, IsTheThinLensGaussianBeam) {
  std::vector<PlaneRow> rows;
  const auto exact = [&rows](double fl, double z) {
    const double r = ThinLensRadius(fl, z);
    rows.push_back(
        {Focusing("EXCT", fl, z), Diam(r, r), 1e-2, "EXCT FL=" + Number(fl) + " Z=" + Number(z)});
  };
  const auto approximate = [&rows](double fl, double z) {
    const double r = StationaryPhaseRadius(fl, z);
    rows.push_back(
        {Focusing("APRX", fl, z), Diam(r, r), 1e-2, "APRX FL=" + Number(fl) + " Z=" + Number(z)});
    EXPECT_NEAR(r / ThinLensRadius(fl, z), 1.0, 0.1) << rows.back().name;
  };
  // Before, at and past the focus of the demo's lens; a weak lens (FL 1e5, below the beam's
  // Rayleigh range pi w^2 = 31416 the plane at Z = 4000 is nearly as wide as the beam) and focal
  // planes of FL up to 1e12.
  for (const double z : {1000.0, 3500.0, 4000.0, 6000.0}) exact(4000, z);
  for (const double z : {4000.0, 5e4, 1e5, 3e5}) exact(1e5, z);
  for (const double fl : {1e6, 1e9, 1e12}) exact(fl, fl);
  // A weak lens's planes near its focal plane, where the light its mesh cannot direct is still
  // nearly in place (FL 3e5 and 1e6 once showed 3.5 times the width far from it).
  for (const double z : {2.94e5, 3.06e5}) exact(3e5, z);
  exact(1e6, 1.005e6);
  for (const double z : {1000.0, 3500.0, 4000.0, 6000.0}) approximate(4000, z);
  for (const double fl : {1e5, 1e6, 1e9, 1e12, 1e15}) approximate(fl, fl);
  // CYLN focuses across its axis (Y) and leaves the beam to spread along it; ASTG with equal focal
  // lengths is a round lens.
  for (const double fl : {4000.0, 1e5}) {
    rows.push_back({Cylindrical("400 " + Number(fl), Number(fl)),
                    Diam(ThinLensRadius(INFINITY, fl), ThinLensRadius(fl, fl)), 1e-2,
                    "CYLN FL=" + Number(fl)});
  }
  for (const double fl : {4000.0, 1e6}) {
    const double r = ThinLensRadius(fl, fl);
    rows.push_back({Astigmatic("0.1 " + Number(fl) + " " + Number(fl), Number(fl)), Diam(r, r),
                    1e-2, "ASTG FL=" + Number(fl)});
  }
  // XPHOB keeps diffraction, as EXCT does.
  for (const double fl : {4000.0, 1e5}) {
    const double r = ThinLensRadius(fl, 4000);
    rows.push_back({Ringless(Number(fl), "4000"), Diam(r, r), 1e-2, "TRNG FL=" + Number(fl)});
  }
  rows.push_back({Ringless("1e6", "1.005e6"),
                  Diam(ThinLensRadius(1e6, 1.005e6), ThinLensRadius(1e6, 1.005e6)), 1e-2,
                  "TRNG FL=1e6 Z=1.005e6"});
  std::string file = "! lens planes\n!!!!!\n";
  for (const PlaneRow& row : rows) file += DemoBlocks().beam + row.lens;
  const ZoomRun run = RunZoomSession(file + Quit());
  ASSERT_RAN(run, 2 * rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const StatusBlock& plane = run.blocks[2 * i + 1];
    EXPECT_NEAR(plane.diam / rows[i].expected, 1.0, rows[i].tolerance) << rows[i].name;
    EXPECT_NEAR(plane.xpower + plane.ypower, 1.0, 2e-3) << rows[i].name;
  }
}

// The extended method where it computes the plane: the direct method's DIAM within 1 %, on the
// demo's mesh and, for the weak lens whose plane that mesh cannot carry (FL 1e5, RING 100), on a
// beam mesh four times as long, as the refusal advises.
TEST(ToricRingExtendedPlane, IsTheDirectMethodsPlane) {
  struct RingRow {
    double ring, fl, z;
    std::string beam = DemoBlocks().beam;
  };
  const std::vector<RingRow> rows = {
      {100, 1e4, 4000},
      {100, 1e4, 1e4},
      {30, 3e4, 4000},
      {30, 5e4, 2.5e4},
      {10, 1e5, 4000},
      {30, 1e5, 1e5},
      {100, 1e5, 4000, WithValue(DemoBlocks().beam, "LMAX,LMAY", "10240 10240")}};
  std::string file = "! ring lens planes\n!!!!!\n";
  for (const RingRow& row : rows) {
    file += row.beam + RingLens("XPHOB", row.ring, row.fl, row.z);
    file += row.beam + RingLens("DPHOB", row.ring, row.fl, row.z);
  }
  const ZoomRun run = RunZoomSession(file + Quit());
  ASSERT_RAN(run, 4 * rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double extended = run.blocks[4 * i + 1].diam;
    const double direct = run.blocks[4 * i + 3].diam;
    EXPECT_NEAR(extended / direct, 1.0, 1e-2)
        << "RING=" << rows[i].ring << " FL=" << rows[i].fl << " Z=" << rows[i].z;
  }
}

// The extended method at any FL, RING and Z on the demo's beam: the direct method's DIAM within
// 1 %, or the end of the run in one stderr line at FL's line (a plane before the focus) or Z's
// (past it), or at RING's where the ring leaves the method no scale P > 0 (RING >= RA/2). The weak
// ring lens FL 1e5, RING 100 at Z 4000 once gave DIAM 406.7 where the direct method gives 203.7.
TEST(ToricRingPlaneProperties, ExtendedIsDirectOrRefusedAtItsLine) {
  lumavert::test::CheckProperty(6, [] {
    const double fl = std::round(std::pow(10.0, *rc::gen::inRange(370, 501) / 100.0));
    const double ring = *rc::gen::inRange(0, 400);
    const double z = std::round(fl * *rc::gen::inRange(2, 121) / 100.0);
    const std::string head = "! ring lens plane\n!!!!!\n" + DemoBlocks().beam;
    const std::string extended = head + RingLens("XPHOB", ring, fl, z) + Quit();
    RC_LOG() << extended;
    const ZoomRun x = RunZoomSession(extended);
    const ZoomRun d = RunZoomSession(head + RingLens("DPHOB", ring, fl, z) + Quit());
    RC_PRE(d.engine.exitStatus == 0 && d.blocks.size() == 2u);
    if (x.engine.exitStatus == 0) {
      RC_ASSERT(x.blocks.size() == 2u);
      RC_ASSERT(std::fabs(x.blocks[1].diam / d.blocks[1].diam - 1.0) <= 1e-2);
      return;
    }
    RC_ASSERT(x.engine.exitStatus == 1);
    // Beside the guidance texts, one line of the reason, naming the line.
    const std::string& err = x.engine.err;
    const std::size_t at = err.find("LUMAVERT: ");
    RC_ASSERT(at != std::string::npos);
    RC_ASSERT(err.find("LUMAVERT: ", at + 1) == std::string::npos);
    const std::string reason = err.substr(at, err.find('\n', at) - at);
    // From RING = (R0 + RA)/2 on the method has no scale P > 0 to carry its quadratic part by.
    const bool scaleless = 2 * ring >= 400;
    RC_ASSERT(reason.find(scaleless ? "leaves XPHOB no quadratic part" : "The plane at Z=") !=
              std::string::npos);
    const int line = LineOf(extended, scaleless ? "R0,RING,RA"
                                      : z < fl  ? "FL"
                                                : "Propagation distance");
    RC_ASSERT(reason.find(", in line " + std::to_string(line) + " of COMMAND.DAT") !=
              std::string::npos);
  });
}

// A perfect lens of any FL at any Z on the demo's beam, by the exact method (or a toric ring lens
// without its ring by its extended one, the same round lens), its aperture wide enough to pass
// the beam whole: status 0 gives the thin lens's DIAM within 3 %; status 1 one stderr line
// ending the run at a line of the lens's block (or at the beam mesh's LMAX,LMAY, whose length
// the refusal names). FL 1e6 at Z 3e5 once gave 3.5 times the thin lens's width with status 0.
TEST(LensPlaneProperties, ThinLensWidthOrRefusedAtALensLine) {
  lumavert::test::CheckProperty(8, [] {
    const auto figures = [](double value) {
      char text[32];
      std::snprintf(text, sizeof text, "%.3g", value);
      return std::stod(text);
    };
    const double fl = figures(std::pow(10.0, *rc::gen::inRange(300, 701) / 100.0));
    const double z = *rc::gen::inRange(0, 10) < 7
                         ? figures(fl * std::pow(10.0, *rc::gen::inRange(-200, 101) / 100.0))
                         : figures(std::pow(10.0, *rc::gen::inRange(200, 801) / 100.0));
    const bool ring = *rc::gen::arbitrary<bool>();
    std::string lens = ring ? Ringless(Number(fl), Number(z)) : Focusing("EXCT", fl, z);
    if (!ring)
      lens = WithValue(lens, "NA,FL", Number(figures(std::min(0.5, 500 / fl))) + " " + Number(fl));
    const std::string head = "! lens plane\n!!!!!\n" + DemoBlocks().beam;
    const std::string file = head + lens + Quit();
    RC_LOG() << file;
    const ZoomRun run = RunZoomSession(file);
    if (run.engine.exitStatus == 0) {
      RC_ASSERT(run.blocks.size() == 2u);
      const double r = ThinLensRadius(fl, z);
      RC_ASSERT(std::fabs(run.blocks[1].diam / Diam(r, r) - 1.0) <= 3e-2);
      return;
    }
    RC_ASSERT(run.engine.exitStatus == 1);
    const std::string& err = run.engine.err;
    const std::size_t at = err.find("LUMAVERT: ");
    RC_ASSERT(at != std::string::npos);
    RC_ASSERT(err.find("LUMAVERT: ", at + 1) == std::string::npos);
    const std::string reason = err.substr(at, err.find('\n', at) - at);
    const int first = 1 + static_cast<int>(std::count(head.begin(), head.end(), '\n'));
    const int last = first + static_cast<int>(std::count(lens.begin(), lens.end(), '\n')) - 1;
    bool named = reason.find(", in line " + std::to_string(LineOf(file, "LMAX,LMAY")) +
                             " of COMMAND.DAT") != std::string::npos;
    for (int line = first; line <= last; ++line) {
      named = named || reason.find(", in line " + std::to_string(line) + " of COMMAND.DAT") !=
                           std::string::npos;
    }
    RC_ASSERT(named);
  });
}

struct RefusalRow {
  const char* name;
  std::string lens;
  std::string line;  // the name of the line the refusal names
  std::string reason;
  std::string beam = DemoBlocks().beam;
};

// The demo's beam on a mesh of no height: its focal pixel FL/LMAY is out of any plane's reach.
std::string BeamOnAMeshOfNoHeight() {
  return WithValue(DemoBlocks().beam, "LMAX,LMAY", "2560 1e-30");
}

void PrintTo(const RefusalRow& r, std::ostream* os) { *os << r.name; }

class LensPlaneOutOfReach : public ::testing::TestWithParam<RefusalRow> {};

TEST_P(LensPlaneOutOfReach, EndsTheRunNamingItsLine) {
  const RefusalRow& r = GetParam();
  const std::string file = "! lens plane\n!!!!!\n" + r.beam + r.lens + Quit();
  const ZoomRun run = RunZoomSession(file);
  EXPECT_EQ(run.engine.exitStatus, 1) << run.log;
  // No status block of the lens's plane: the beam block's alone.
  EXPECT_EQ(run.blocks.size(), 1u) << run.log;
  const std::size_t at = run.log.find("ABORT: The plane at " + r.reason);
  ASSERT_NE(at, std::string::npos) << run.log;
  const std::string abort = run.log.substr(at, run.log.find('\n', at) - at);
  EXPECT_NE(abort.find(", in line " + std::to_string(LineOf(file, r.line)) + " of COMMAND.DAT"),
            std::string::npos)
      << abort;
}

INSTANTIATE_TEST_SUITE_P(
    Lenses, LensPlaneOutOfReach,
    ::testing::Values(
        RefusalRow{"AprxWeakLens", Focusing("APRX", 1e5, 4000), "NA,FL",
                   "Z=4000.00000 behind the lens of FL=100000.000 cannot be computed: the lens's "
                   "stationary-phase mapping would give the plane a 1/e radius 332.5 along X where "
                   "diffraction gives 96.84 (the beam's 1/e radius 100 on the lens, Fresnel number "
                   "pi w^2/FL=0.3142); EXCT carries it"},
        RefusalRow{"ExctFocalMeshTooCoarse", Focusing("EXCT", 1e6, 4000), "NA,FL",
                   "Z=4000.00000 behind the lens of FL=1000000.00 cannot be computed: the plane's "
                   "1/e radius, about 100.4 along X, falls below the pixel 392.1 of the mesh the "
                   "lens leaves there"},
        RefusalRow{"PlaneBeyondTheFocalMesh", Focusing("APRX", 4000, 1e6), "Propagation distance",
                   "Z=1000000.00 behind the lens of FL=4000.00000 cannot be computed: the plane's "
                   "1/e radius, about 2.51E+04 along X, needs more than the mesh the lens leaves "
                   "there (400 across, 3.3 radii needed)"},
        RefusalRow{"CylindricalFocusOutOfSinglePrecision", Cylindrical("400 1e19", "4000"), "RA,FL",
                   "Z=4000.00000 behind the lens of FL=9.99999998E+18 cannot be computed: the "
                   "lens's stationary-phase mapping would give the plane a 1/e radius 3.183E+16 "
                   "along Y where diffraction gives 100.8"},
        RefusalRow{"AstigmaticFocusOutOfSinglePrecision", Astigmatic("0.1 1e19 4000", "4000"),
                   "NA,FL1,FL2",
                   "Z=4000.00000 behind the lens of FL=9.99999998E+18 cannot be computed: the "
                   "lens's stationary-phase mapping would give the plane a 1/e radius 3.183E+16 "
                   "along X where diffraction gives 100.8"},
        RefusalRow{"SplitWeakLens", Split("0.1 1e9", "4000"), "NA,FL",
                   "Z=4000.00000 behind the lens of FL=1.00000000E+09 cannot be computed: the "
                   "lens's stationary-phase mapping would give the plane a 1/e radius 3.183E+06 "
                   "along X where diffraction gives 100.8"},
        // FL 1e6 once showed DIAM 7075 where the beam is 201 wide.
        RefusalRow{"ToricRingWeakLens", Ringless("1e6", "4000"), "FL",
                   "Z=4000.00000 behind the lens of FL=1000000.00 cannot be computed: the plane's "
                   "1/e radius, about 100.4 along X, falls below the pixel 390.6 of the mesh the "
                   "lens leaves there"},
        // FL 1e5, RING 100 at Z 4000 once gave DIAM 406.7 where DPHOB gives 203.7: the cone
        // at the ring lens's centre sends light beyond the directions the focal mesh carries.
        RefusalRow{"ToricRingWeakRing", RingLens("XPHOB", 100, 1e5, 4000), "FL",
                   "Z=4000.00000 behind the lens of FL=100000.000 cannot be computed: a share "},
        // FL 1e6 once gave DIAM 6733 at Z 3e5 where the thin lens gives 1915, and 7020 at Z 2e6
        // for 12734: the beam's own spread reaches beyond the directions the focal mesh
        // carries, and that light lands farther out of place the farther the plane lies from
        // the focal plane.
        RefusalRow{"ExctWeakLensBeforeItsFocus", Focusing("EXCT", 1e6, 3e5), "NA,FL",
                   "Z=300000.000 behind the lens of FL=1000000.00 cannot be computed: it lies "
                   "7E+05 from the focal plane, and a share 0.4232 of the light goes beyond the "
                   "directions +-0.001275 along X the mesh carries there (pixel 392.1)"},
        RefusalRow{"ExctWeakLensPastItsFocus", Focusing("EXCT", 1e6, 2e6), "Propagation distance",
                   "Z=2000000.00 behind the lens of FL=1000000.00 cannot be computed: it lies "
                   "1E+06 from the focal plane, and a share 0.4232 of the light goes beyond"},
        RefusalRow{"ExctLensNearlyAsWeak", Focusing("EXCT", 3e5, 3.3e5), "Propagation distance",
                   "Z=330000.000 behind the lens of FL=300000.000 cannot be computed: it lies "
                   "3E+04 from the focal plane"},
        RefusalRow{"ToricRingWeakRoundLens", Ringless("1e6", "3e5"), "FL",
                   "Z=300000.000 behind the lens of FL=1000000.00 cannot be computed: it lies "
                   "7E+05 from the focal plane, and a share "},
        RefusalRow{"AstigmaticOnAMeshOfNoHeight", Astigmatic("0.1 4000 4000", "4000"), "LMAX,LMAY",
                   "Z=4000.00000 behind the lens of FL=4000.00000 cannot be computed from the "
                   "beam's mesh LMAX=2560.00000, LMAY=1.00000000E-30: the plane's 1/e radius",
                   BeamOnAMeshOfNoHeight()},
        RefusalRow{"SplitOnAMeshOfNoHeight", Split("0.1 4000", "4000"), "LMAX,LMAY",
                   "Z=4000.00000 behind the lens of FL=4000.00000 cannot be computed from the "
                   "beam's mesh LMAX=2560.00000, LMAY=1.00000000E-30: the plane's 1/e radius",
                   BeamOnAMeshOfNoHeight()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
