// The block walk of many rays against the one-ray tracer: every ray, traced among the others on
// any number of threads and in lanes of either width, must come out with the outcome and the very
// bits that RayTracer::Trace gives it alone. The systems mix the rows the lanes cross (flat,
// spherical and conic glass, apertures, the Destination plane, tilted or not) with those they leave
// to the one-ray tracer (mirrors, GRIN media), and the rays include grazing ones, rays outside the
// rims, rays through the inner radius of a stop and rays that the glass reflects totally.
#include "engine/rayoptics/ray_batch_trace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "tests/rayoptics/traced_system.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

std::string Homogeneous(double n) {
  return KeyLine("Medium beyond surface", "HOMO") + KeyLine("Refractive index (n)", Num(n));
}
std::string Sphere(double rc) { return KeyLine("Radius of curvature (RC)", Num(rc)); }
std::string Conic(double rc, double k) { return KeyLine("RC,K", Nums({rc, k})); }
std::string Stop(int i, double vz, double rmin, double rmax) {
  return SurfaceType(i, "A") + Place(vz) + KeyLine("Aperture radii Rmin,Rmax", Nums({rmin, rmax}));
}

// Spheres of both signs, a steep conic, an annular stop, tilted flats, a tilted Destination.
std::string Lenses() {
  return SystemOpening("LENS", 1) + Glass(1, "S", 10, Sphere(2000), 400, "N", Homogeneous(1.5)) +
         Glass(2, "S", 80, Sphere(-3000), 400, "Y", Free()) + Stop(3, 120, 5, 380) +
         Glass(4, "C", 150, Conic(600, -0.5), 400, "N", Homogeneous(1.6)) +
         Glass(5, "S", 230, Sphere(-2500), 400, "N", Free()) +
         Glass(6, "F", 290, "", 400, "N", Homogeneous(1.5), 5, 30) +
         Glass(7, "C", 350, Conic(-900, 0.8), 400, "Y", Homogeneous(1.7)) +
         Glass(8, "F", 410, "", 450, "N", Free(), 3, 0) + Destination(9, 600, 10, 0);
}

// Dense glass with strongly curved faces: rays near the rim are reflected totally, and the
// crossings near the rims are searched for.
std::string DenseGlass() {
  return SystemOpening("DENS", 1) + Glass(1, "S", 10, Sphere(300), 250, "N", Homogeneous(1.9)) +
         Glass(2, "S", 200, Sphere(-220), 200, "N", Free()) +
         Glass(3, "C", 260, Conic(-400, -2), 300, "N", Homogeneous(1.4)) +
         Glass(4, "F", 300, "", 300, "N", Free()) + Destination(5, 500);
}

// The lanes end at a mirror; the one-ray tracer goes on through a lens to the Destination.
std::string LensAndMirror() {
  return SystemOpening("MIRR", 1) + Glass(1, "S", 10, Sphere(3000), 400, "N", Homogeneous(1.5)) +
         Glass(2, "F", 60, "", 400, "N", Free()) + SurfaceType(3, "M") + KeyLine("Shape", "F") +
         Place(200, 20, 0) + KeyLine("Radius of aperture (RA)", "600") +
         KeyLine("Complex index (n,k)", "1.2 7.0") + Destination(4, -100, 180, 0);
}

// A lens, then a GRIN medium between two flats.
std::string LensAndGrin() {
  return SystemOpening("GRIN", 1) + Glass(1, "S", 10, Sphere(5000), 90, "Y", Homogeneous(1.5)) +
         Glass(2, "F", 40, "", 90, "N", Grin(0, -0.02, 0)) +
         Glass(3, "F", 400, "", 90, "Y", Free()) + Destination(4, 500);
}

struct SystemCase {
  const char* name;
  std::string (*text)();
  double reach;  // rays start within this distance of the axis
};
void PrintTo(const SystemCase& c, std::ostream* os) { *os << c.name; }

// A grid of starts, each with several directions (up to grazing) and polarizations.
std::vector<Ray> Rays(double reach) {
  const double thetas[] = {0, 2, 15, 50, 89.99};
  const double phis[] = {0, 37, 180, 250};
  const ComplexVector3 fields[] = {
      {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {std::complex<double>(0.6, 0.1), {0.0, 0.8}, 0.0}};
  std::vector<Ray> rays;
  const int side = 13;
  for (int i = 0; i < side; ++i) {
    for (int j = 0; j < side; ++j) {
      const double x = reach * (2.0 * i / (side - 1) - 1), y = reach * (2.0 * j / (side - 1) - 1);
      for (const double theta : thetas) {
        for (const double phi : phis) {
          Ray ray = RayFrom(x, y, theta, phi, fields[(i + j) % 3]);
          const Vector3& u = ray.U;
          ray.E[2] = -(u[0] * ray.E[0] + u[1] * ray.E[1]) / u[2];
          ray.P[2] = 0.25 * i;
          rays.push_back(ray);
        }
      }
    }
  }
  return rays;
}

class BlockWalk : public ::testing::TestWithParam<SystemCase> {};

TEST_P(BlockWalk, GivesEveryRayTheOneRayTracersBitsOnAnyThreadsAndLanes) {
  DefinedSystem defined(GetParam().text());
  ASSERT_TRUE(defined.defined) << defined.s.Everything();
  const TracedSystem system = defined.Load();
  const std::vector<Ray> start = Rays(GetParam().reach);
  std::vector<Traced> alone;
  int emitted = 0;
  for (const Ray& ray : start) {
    alone.push_back(TraceOne(system, ray));
    emitted += alone.back().outcome.status == 0;
  }
  // The table reaches the Destination often, and is blocked often.
  EXPECT_GT(emitted, static_cast<int>(start.size()) / 20);
  EXPECT_LT(emitted, static_cast<int>(start.size()) * 9 / 10);
  for (const int threads : {1, 3, 8}) {
    for (const RayLanes lanes : {RayLanes::kWidest, RayLanes::kPairs}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, " +
                   (lanes == RayLanes::kPairs ? "pairs" : "widest lanes"));
      std::vector<Ray> rays = start;
      std::vector<TraceOutcome> outcomes(rays.size());
      TraceRays(system, rays, outcomes, threads, lanes);
      for (std::size_t i = 0; i < rays.size(); ++i) {
        ASSERT_EQ(outcomes[i].status, alone[i].outcome.status) << "ray " << i;
        ASSERT_EQ(outcomes[i].blockingRow, alone[i].outcome.blockingRow) << "ray " << i;
        ASSERT_EQ(std::memcmp(&rays[i], &alone[i].ray, sizeof(Ray)), 0)
            << "ray " << i << ": x' " << rays[i].P[0] << " against " << alone[i].ray.P[0];
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Systems, BlockWalk,
                         ::testing::Values(SystemCase{"Lenses", Lenses, 430},
                                           SystemCase{"DenseGlass", DenseGlass, 260},
                                           SystemCase{"LensAndMirror", LensAndMirror, 420},
                                           SystemCase{"LensAndGrin", LensAndGrin, 110}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BlockWalk, NoRaysIsNothingToDo) {
  DefinedSystem defined(PlanoConvex(1));
  std::vector<Ray> rays;
  std::vector<TraceOutcome> outcomes;
  TraceRays(defined.Load(), rays, outcomes, 4);
  EXPECT_TRUE(outcomes.empty());
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
