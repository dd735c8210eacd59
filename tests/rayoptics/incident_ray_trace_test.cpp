#include "engine/rayoptics/incident_ray_trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/command_readers.h"
#include "tests/rayoptics/tray_context.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::BlockingStop;
using testing::KeyLine;
using testing::OpenWindow;
using testing::RunMode;
using testing::TrayAnswers;
using testing::TrayContext;

TracedSystem Load(EngineContext& c) {
  return LoadTracedSystem(c.arrays.SYSTAB, c.sizes.ITEMS, c.geosys.EMROT, c.beamst.NVIRON);
}

// The pixels of the mesh whose ray is at least 1e-4 of the brightest, counted here.
int PixelsAboveThreshold(const EngineContext& c) {
  float brightest = 0;
  for (int k = 1; k <= c.mesh.NMAY; ++k) {
    for (int j = 1; j <= c.mesh.NMAX; ++j)
      brightest = std::max(brightest, c.arrays.BY(j, k).imag());
  }
  int count = 0;
  for (int k = 1; k <= c.mesh.NMAY; ++k) {
    for (int j = 1; j <= c.mesh.NMAX; ++j) count += c.arrays.BY(j, k).imag() >= 1e-4f * brightest;
  }
  return count;
}

TEST(IncidentRayTrace, QualifiedRaysAreThePixelsAboveTheThreshold) {
  TrayContext t(OpenWindow(), 128, 128, 1200);
  ASSERT_TRUE(t.defined) << t.s.Everything();
  t.Gaussian(150);
  const EngineContext& c = t.context();
  const QualifiedRays q = QualifyIncidentRays(c.mesh, c.arrays);
  EXPECT_EQ(q.qualified, PixelsAboveThreshold(c));
  // The intensity exp(-2 r^2/w^2) reaches 1e-4 at r = w sqrt(ln(1e4)/2).
  const double r = 150 * std::sqrt(std::log(1e4) / 2), pixel = 1200.0 / 128;
  EXPECT_NEAR(q.qualified, M_PI * r * r / (pixel * pixel), 0.03 * q.qualified);
  EXPECT_GE(q.weakest, 1e-4f * q.brightest);
  EXPECT_EQ(q.forwards.size(), static_cast<std::size_t>(q.qualified));
}

// Rays left in the arrays by an earlier, larger mesh do not raise the threshold.
TEST(IncidentRayTrace, BrightestRayIsSoughtOnTheMeshInUse) {
  TrayContext t(OpenWindow(), 128, 64, 600);
  ASSERT_TRUE(t.defined);
  t.Gaussian(100);
  EngineContext& c = t.context();
  const QualifiedRays before = QualifyIncidentRays(c.mesh, c.arrays);
  c.arrays.BY(100, 100) = Complex(1e6f, 1e6f);
  const QualifiedRays after = QualifyIncidentRays(c.mesh, c.arrays);
  EXPECT_EQ(after.brightest, before.brightest);
  EXPECT_EQ(after.qualified, before.qualified);
}

TEST(IncidentRayTrace, EmptyBeamQualifiesNoRay) {
  TrayContext t(OpenWindow(), 64, 64, 600);
  const EngineContext& c = t.context();
  const QualifiedRays q = QualifyIncidentRays(c.mesh, c.arrays);
  EXPECT_EQ(q.qualified, 0);
  EXPECT_EQ(q.weakest, 3.4028235e38f);
}

// Through an open window every ray arrives unbent with the path of the curvature factor it
// started with (plus the same distance for all).
TEST(IncidentRayTrace, RaysStartWithThePathOfTheCurvatureFactor) {
  TrayContext t(OpenWindow(), 64, 64, 640);
  ASSERT_TRUE(t.defined);
  t.Gaussian(80);
  EngineContext& c = t.context();
  c.beamst.CR = 1e-3;
  c.beamst.XC = 20;
  const QualifiedRays q = QualifyIncidentRays(c.mesh, c.arrays);
  const IncidentRayTrace trace = TraceQualifiedRays(q, c.mesh, c.beamst, c.arrays, Load(c), 11250);
  ASSERT_EQ(trace.rays.size(), q.forwards.size());
  const auto start = [&](const EmergentRay& r) {
    const double a = (c.mesh.X(r.j) - 20) * 1e-3, b = c.mesh.Y(r.k) * 1e-3;
    return (std::sqrt(1 + a * a + b * b) - 1) / 1e-3;
  };
  const EmergentRay& first = trace.rays.front();
  for (std::size_t i = 0; i < trace.rays.size(); i += 37) {
    const EmergentRay& r = trace.rays[i];
    EXPECT_NEAR(r.x, c.mesh.X(r.j), 1e-3);
    EXPECT_NEAR(r.y, c.mesh.Y(r.k), 1e-3);
    EXPECT_NEAR(r.path - first.path, start(r) - start(first), 1e-3) << i;
    EXPECT_NEAR(r.ratio, 1, 1e-6);
  }
}

TEST(IncidentRayTrace, WalkStopsAtTheLimit) {
  TrayContext t(OpenWindow(), 64, 64, 640);
  ASSERT_TRUE(t.defined);
  t.Gaussian(80);
  EngineContext& c = t.context();
  const QualifiedRays q = QualifyIncidentRays(c.mesh, c.arrays);
  ASSERT_GT(q.qualified, 200);
  const IncidentRayTrace trace = TraceQualifiedRays(q, c.mesh, c.beamst, c.arrays, Load(c), 200);
  ASSERT_EQ(trace.rays.size(), 200u);
  EXPECT_EQ(trace.rays[199].j, q.forwards[199].j);
  EXPECT_EQ(trace.rays[199].k, q.forwards[199].k);
}

// The rows of a system: (type, n, k) each, ending with the Destination row.
struct IndexCase {
  std::string name;
  std::vector<std::array<double, 3>> rows;
  float expected;
};
void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }
class EmergentIndex : public ::testing::TestWithParam<IndexCase> {};

TEST_P(EmergentIndex, IsTheLastHomogeneousMediumBeforeTheDestination) {
  Array2D<double> table;
  ASSERT_TRUE(table.Allocate(10, 55));
  int row = 0;
  for (const auto& r : GetParam().rows) {
    ++row;
    table(row, 1) = r[0];
    table(row, 28) = r[1];
    table(row, 29) = r[2];
  }
  // A stale glass row after the Destination is never read.
  table(row + 1, 1) = 1;
  table(row + 1, 28) = 2.5;
  EXPECT_EQ(EmergentEnvironmentIndex(table, 10, 1.33f), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, EmergentIndex,
    ::testing::Values(IndexCase{"LensIntoAir", {{1, 1.5, 1}, {1, 1, 0}, {4, 0, 0}}, 1.0f},
                      IndexCase{"DestinationInGlass", {{1, 1.5, 0}, {4, 0, 0}}, 1.5f},
                      IndexCase{"GrinLast", {{1, 1.5, 1}, {1, 1.6, -1}, {4, 0, 0}}, 1.5f},
                      IndexCase{"MirrorOnly", {{2, 0.2, 3}, {4, 0, 0}}, 1.33f},
                      IndexCase{"ApertureOnly", {{3, 0, 0}, {4, 0, 0}}, 1.33f}),
    [](const auto& info) { return info.param.name; });

// A command-file run whose rays are all blocked: the warning, TRAY's answers passed over, the
// mesh they give, the beam cleared; the next line is read by whoever comes next.
TEST(IncidentRayTrace, BlockedRaysInACommandFileClearTheBeam) {
  TrayContext t(BlockingStop() + TrayAnswers("0 0 1000", "Y", 32, 320) + KeyLine("Next", "NEXT"),
                64, 64, 640);
  ASSERT_TRUE(t.defined) << t.s.Everything();
  t.Gaussian(80);
  EngineContext& c = t.context();
  EXPECT_EQ(TraceAllIncidentRays(c), 0);
  EXPECT_NE(t.s.t.Log().find("WARNING: No qualified rays cross the system"), std::string::npos);
  EXPECT_EQ(c.mesh.NMAX, 32);
  EXPECT_FLOAT_EQ(c.mesh.DX, 10);
  EXPECT_FALSE(c.beamst.AXON || c.beamst.AYON || c.beamst.AZON);
  for (const ComplexArray* a : {&c.arrays.AX, &c.arrays.BY}) {
    for (std::size_t i = 0; i < a->size(); ++i) ASSERT_EQ(a->data()[i], Complex{});
  }
  EXPECT_EQ(ReadCommandText(c, 4), "NEXT");
}

TEST(IncidentRayTrace, BlockedRaysAtTheKeyboardLeaveTheBeam) {
  TrayContext t(BlockingStop(), 64, 64, 640, RunMode::kInteractive, "");
  TrayContext defined(BlockingStop(), 64, 64, 640);
  t.UseSystemOf(defined);
  ASSERT_TRUE(t.defined);
  EngineContext& c = t.context();
  t.Gaussian(80);
  const Complex centre = c.arrays.AX(33, 33);
  EXPECT_EQ(TraceAllIncidentRays(c), 1);
  EXPECT_NE(t.s.t.Log().find("ABORT: No qualified rays cross the system"), std::string::npos);
  EXPECT_EQ(c.arrays.AX(33, 33), centre);
  EXPECT_TRUE(c.beamst.AXON);
}

TEST(IncidentRayTrace, ReportNamesTheRaysAndTheLimit) {
  TrayContext t(OpenWindow() + TrayAnswers("0 0 -1E6", "N", 64, 640), 64, 64, 640);
  ASSERT_TRUE(t.defined);
  t.Gaussian(80);
  EngineContext& c = t.context();
  const QualifiedRays q = QualifyIncidentRays(c.mesh, c.arrays);
  EXPECT_EQ(TraceAllIncidentRays(c), 0);
  const std::string log = t.s.t.Log();
  EXPECT_NE(log.find("     Incident Beam:\n     **************\n"), std::string::npos) << log;
  char count[80];
  std::snprintf(count, sizeof count, "Total number of qualified rays within the incident beam:%7d",
                q.qualified);
  EXPECT_NE(log.find(count), std::string::npos);
  EXPECT_NE(log.find("(Upper bound on the number of rays presently allowed to cross: 11250)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Construction of the emergent wave-front within the destination"),
            std::string::npos);
  EXPECT_NE(log.find("Emergent wavefront is not stripped"), std::string::npos);
  EXPECT_TRUE(c.beamst.AXON && c.beamst.AYON && c.beamst.AZON);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

// More qualified rays than the limit: the walk stops there and the construction warns that parts
// of the beam are missing.
TEST(IncidentRayTrace, RaysBeyondTheLimitAreMissingWithAWarning) {
  testing::TrayContext t(testing::OpenWindow() + testing::TrayAnswers("0 0 -1E6", "N", 64, 640), 64,
                         64, 640);
  ASSERT_TRUE(t.defined);
  t.Gaussian(80);
  EngineContext& c = t.context();
  c.sizes.NDSP0 = 20;
  EXPECT_EQ(TraceAllIncidentRays(c), 0);
  const std::string log = t.s.t.Log();
  EXPECT_NE(log.find("Number of qualified rays that traverse the system:  200"), std::string::npos)
      << log;
  EXPECT_NE(log.find("WARNING: More rays qualify than the program's upper bound allows."),
            std::string::npos);
  // The warning names the bound and where it comes from, and the two ways to stay within it.
  EXPECT_NE(log.find("     The bound is NDSP0**2/2 =    200 rays, with NDSP0 =   20\n"
                     "     from SETTINGS.LOG."),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("coarser incident mesh (fewer points NMAX,NMAY over the same LMAX,LMAY"),
            std::string::npos);
  EXPECT_NE(log.find("or set a larger NDSP0 in SETTINGS.LOG"), std::string::npos);
}

struct GridCase {
  const char* name;
  int ndim;
  bool note;
};
class CoarseGridNote : public ::testing::TestWithParam<GridCase> {};

// A Gaussian of 1/e radius 80 on 64 points over 640 gives some 900 rays: a fine grid of 64 cells
// has about two cells per ray pitch, and TRAY says that NDIM is too small; one of 256 cells has
// about eight, and TRAY says nothing.
TEST_P(CoarseGridNote, NamesNdimWhenTheGridIsTooCoarseForTheRays) {
  const GridCase& g = GetParam();
  testing::TrayContext t(testing::OpenWindow() + testing::TrayAnswers("0 0 -1E6", "N", 64, 640),
                         g.ndim, 64, 640);
  ASSERT_TRUE(t.defined);
  t.Gaussian(80);
  EngineContext& c = t.context();
  EXPECT_EQ(TraceAllIncidentRays(c), 0);
  const std::string log = t.s.t.Log();
  char named[80];
  std::snprintf(named, sizeof named, "Note: with NDIM=%5d the fine grid of the emergent wave-front",
                g.ndim);
  EXPECT_EQ(log.find(named) != std::string::npos, g.note) << log;
  EXPECT_EQ(log.find("cells per ray pitch, too few to rebuild a smooth beam.") != std::string::npos,
            g.note);
}

// The NDIM the note asks for lies above the run's bound: the note says to raise NDIM0 first.
TEST(CoarseGridNoteBound, SaysToRaiseNdim0WhenTheSuggestionLiesAboveIt) {
  testing::TrayContext t(testing::OpenWindow() + testing::TrayAnswers("0 0 -1E6", "N", 64, 640), 64,
                         64, 640);
  ASSERT_TRUE(t.defined);
  t.Gaussian(80);
  EngineContext& c = t.context();
  c.sizes.NDIM0 = 128;
  EXPECT_EQ(TraceAllIncidentRays(c), 0);
  const std::string log = t.s.t.Log();
  EXPECT_NE(log.find("That is above NDIM0=   128: raise NDIM0 in SETTINGS.LOG first."),
            std::string::npos)
      << log;
}

INSTANTIATE_TEST_SUITE_P(Sizes, CoarseGridNote,
                         ::testing::Values(GridCase{"Ndim64", 64, true},
                                           GridCase{"Ndim256", 256, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
