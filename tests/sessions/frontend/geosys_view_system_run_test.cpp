// A document with the GEOP object of a plano-convex singlet, written by the front end and run by
// the engine in Zoom mode: the system the engine defines (its surfaces, their vertices and the
// radius of curvature in SESSION.DAT) is the one the system view builds from the same object.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/workbench/core/geo_system_display.h"
#include "frontend/workbench/core/geo_system_sync.h"
#include "tests/support/model_scene.h"
#include "tests/support/system_scene.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

struct LoggedSurface {
  std::string type;
  double vz = 0.0;
  double rc = 0.0;
};

// The surfaces of the system definition in SESSION.DAT: the type line under each "Surface #nn"
// heading, the z of its vertex and, for a curved one, its radius of curvature.
std::vector<LoggedSurface> LoggedSystem(const std::string& log) {
  std::vector<LoggedSurface> surfaces;
  std::istringstream text(log);
  std::string line;
  bool typeNext = false;
  while (std::getline(text, line)) {
    if (line.rfind("     Surface #", 0) == 0) {
      surfaces.push_back({});
      typeNext = true;
      continue;
    }
    if (surfaces.empty()) continue;
    if (typeNext && line.find('*') == std::string::npos) {
      surfaces.back().type = line.substr(line.find_first_not_of(' '));
      surfaces.back().type.erase(surfaces.back().type.find_last_not_of(' ') + 1);
      typeNext = false;
    }
    double x = 0, y = 0, z = 0;
    if (std::sscanf(line.c_str(), " Vertex coordinates: (%lf,%lf,%lf)", &x, &y, &z) == 3) {
      surfaces.back().vz = z;
    }
    double rc = 0;
    if (std::sscanf(line.c_str(), " Radius of curvature, including sign (RC): %lf", &rc) == 1) {
      surfaces.back().rc = rc;
    }
  }
  return surfaces;
}

TEST(GeoSysViewSystem, TheEngineDefinesTheSystemTheViewShows) {
  const SessionResult result = RunScene({{"Beam", {}}, PlanoConvexSystem()});
  ASSERT_EQ(result.run.exitStatus, 0) << result.run.out << result.log;
  const std::vector<LoggedSurface> logged = LoggedSystem(result.log);

  Scene scene;
  scene.Place({"Beam", {}});
  scene.Place(PlanoConvexSystem());
  fe::GeoSystemSync sync;
  ASSERT_TRUE(sync.LoadLibrary(SurfaceModelDirectory()));
  sync.SetGeoSysObject(scene.Objects().GetAt(1));
  fe::GeoSystemDisplay display(sync.objects);
  display.Reposition();

  ASSERT_EQ(logged.size() + 1, static_cast<size_t>(sync.objects.GetCount())) << result.log;
  for (size_t i = 0; i < logged.size(); ++i) {
    SCOPED_TRACE(i);
    fe::CModel3D& surface = sync.objects.GetAt(static_cast<int>(i) + 1)->GetModel();
    EXPECT_NE(logged[i].type.find(surface.GetKey()), std::string::npos) << logged[i].type;
    EXPECT_NEAR(logged[i].vz, surface.GetParameterDouble("VCZ"), 1e-4);
    if (surface.GetParameterString("SSHAPE") == "Spherical") {
      EXPECT_NEAR(logged[i].rc, surface.GetParameterDouble("RC"), 1e-2);
    }
  }
  EXPECT_NEAR(logged.at(0).rc, 5000, 1e-2);
  // The drawn surfaces stand where the ray frame puts their vertices: 100 system units apart.
  const double scale = display.distanceScale;
  EXPECT_NEAR(
      sync.objects.GetAt(2)->GetReferencePoint().x - sync.objects.GetAt(1)->GetReferencePoint().x,
      100 * scale, 1e-6);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
