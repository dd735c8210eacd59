// The models shipped with the front end (frontend/resources/models, and the system view's surface
// models in frontend/resources/geomodels), read as the program reads them: each folder loads as a
// library without a box or a logged line, every model builds an object, and a ray traced through
// each surface model goes where the surface's own geometry sends it. The cylinder cases catch a
// surface model whose parameter names the tracer does not read (its axis would stay at 0°).
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/numbers.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model_library.h"
#include "frontend/scene/core/object_list.h"
#include "frontend/scene/core/ray.h"
#include "frontend/scene/core/ray_tracer.h"
#include "tests/support/geometry_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/model_test_support.h"
#include "tests/support/system_test_support.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LoadModelFixture;
using testing::LogCapture;
using testing::MessageBoxCapture;
using testing::RayDirection;
using testing::SurfaceValues;

std::string ShippedFolder(const std::string& library) {
  return std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/" + library + "/";
}

// A library read from a shipped folder; the boxes and log lines it caused are checked by the
// callers.
struct ShippedLibrary {
  explicit ShippedLibrary(const std::string& folder) { library.Load(ShippedFolder(folder)); }
  CModelLibrary library;
};

class ShippedLibraryTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedLibraryTest, LoadsQuietlyAndEveryModelBuildsAnObject) {
  LogCapture log;
  MessageBoxCapture boxes;
  testing::GeometryLogCapture geometryLog;
  ShippedLibrary shipped(GetParam());
  CModelLibrary& library = shipped.library;
  EXPECT_GE(library.GetSize(), 4);
  CObjectList objects;
  for (int i = 0; i < library.GetSize(); ++i) {
    CModel3D* model = library.GetModel(i);
    CMesh* object = objects.InsertNewObject(model, nullptr, false, 50);
    ASSERT_NE(object, nullptr) << model->GetName();
    EXPECT_EQ(object->GetModel().GetName(), model->GetName());
    EXPECT_GT(object->GridVertexCount(), 0) << model->GetName();
  }
  EXPECT_EQ(objects.GetCount(), library.GetSize());
  EXPECT_EQ(boxes.texts, std::vector<std::string>{});
  EXPECT_EQ(log.Messages(), std::vector<std::string>{});
  // Information lines (each insertion is one) are expected; errors and warnings are not.
  for (const auto& line : geometryLog.lines) {
    EXPECT_EQ(line.level, kLogInfo) << line.text;
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, ShippedLibraryTest, ::testing::Values("models", "geomodels"),
                         [](const auto& info) { return info.param; });

// A system of the shipped surface models: the test axes as object 0, then the surfaces.
class ShippedSystem {
 public:
  ShippedSystem() : shipped_("geomodels") {
    objects_.arrangeLock = 1;
    objects_.InsertNewObject(&axes_, nullptr, false, 50);
  }
  CMesh* Add(const std::string& model, SurfaceValues values) {
    CModel3D* found = shipped_.library.FindModel(model);
    EXPECT_NE(found, nullptr) << model;
    if (found == nullptr) return nullptr;
    CMesh* object = objects_.InsertNewObject(found, nullptr, false, 50);
    for (const auto& [name, text] : values) {
      EXPECT_EQ(object->GetModel().SetParameter(name, text), 0) << model << " has no " << name;
    }
    return object;
  }
  // The ray after `generations` surfaces; null when it ended before.
  const CRay* Trace(CRay& ray, int generations) {
    CRayTracer tracer;
    tracer.objects = &objects_;
    tracer.TraceRay(&ray);
    const CRay* piece = &ray;
    for (int g = 0; g < generations && piece != nullptr; ++g) {
      piece = piece->GetSecondChild() != nullptr ? piece->GetSecondChild() : piece->GetFirstChild();
    }
    return piece;
  }

 private:
  ShippedLibrary shipped_;
  CModel3D axes_ = LoadModelFixture("geosys/Coordinates.m3d");
  CObjectList objects_;
};

TEST(ShippedSurfaceModels, GlassRefractsByTheIndexItIsGiven) {
  ShippedSystem system;
  system.Add("Glass", {{"SSHAPE", "Flat"}, {"MEDIUM", "Homo"}, {"NREFRACT", "1.5"}});
  system.Add("Destination", {{"VCZ", "100"}});
  CRay ray(0, -std::tan(30 * kRadiansPerDegree), -1, 30, 90);
  const CRay* inside = system.Trace(ray, 1);
  ASSERT_NE(inside, nullptr);
  EXPECT_NEAR(inside->z, 0.0, 1e-9);
  EXPECT_NEAR(std::sin(inside->theta * kRadiansPerDegree), std::sin(30 * kRadiansPerDegree) / 1.5,
              1e-9);
  const CRay* received = system.Trace(ray, 2);
  ASSERT_NE(received, nullptr);
  EXPECT_NEAR(received->z, 100.0, 1e-9);
}

TEST(ShippedSurfaceModels, MirrorReflectsAtTheAngleOfIncidence) {
  ShippedSystem system;
  system.Add("Mirror", {{"SSHAPE", "Flat"}, {"VCZ", "10"}});
  CRay ray(0, 0, 0, 20, 90);
  const CRay* reflected = system.Trace(ray, 1);
  ASSERT_NE(reflected, nullptr);
  EXPECT_NEAR(reflected->z, 10.0, 1e-9);
  EXPECT_NEAR(reflected->y, 10.0 * std::tan(20 * kRadiansPerDegree), 1e-9);
  double dx = 0, dy = 0, dz = 0;
  RayDirection(*reflected, dx, dy, dz);
  EXPECT_NEAR(dz, -std::cos(20 * kRadiansPerDegree), 1e-9);
  EXPECT_NEAR(dy, std::sin(20 * kRadiansPerDegree), 1e-9);
}

TEST(ShippedSurfaceModels, AperturePassesOnlyInsideItsRadius) {
  for (const auto& [height, passes] : {std::pair{5.0, true}, std::pair{15.0, false}}) {
    ShippedSystem system;
    system.Add("Aperture", {{"VCZ", "10"}, {"RAPER2", "10"}});
    CRay ray(0, height, 0, 0, 0);
    const CRay* through = system.Trace(ray, 1);
    EXPECT_EQ(through != nullptr, passes) << height;
  }
}

TEST(ShippedSurfaceModels, DestinationReceivesTheRayUnturned) {
  ShippedSystem system;
  system.Add("Destination", {{"VCZ", "50"}});
  CRay ray(0, 0, 0, 10, 90);
  const CRay* received = system.Trace(ray, 1);
  ASSERT_NE(received, nullptr);
  EXPECT_NEAR(received->z, 50.0, 1e-9);
  EXPECT_NEAR(received->y, 50.0 * std::tan(10 * kRadiansPerDegree), 1e-9);
  EXPECT_NEAR(received->theta, 10.0, 1e-12);
}

// A cylinder of radius 50 and half-length 10 turned by its axis azimuth LPHI: an axial ray at
// distance 5 from the vertex meets the flat vertex line when it lies along the axis, and the
// circle z = 50 - sqrt(50² - 5²) when it lies across it.
struct CylinderCase {
  const char* name;
  const char* model;
  double axisAzimuth;
};

void PrintTo(const CylinderCase& c, std::ostream* os) { *os << c.name; }

class ShippedCylinderTest : public ::testing::TestWithParam<CylinderCase> {};

TEST_P(ShippedCylinderTest, CurvesAcrossTheAxisItsModelNames) {
  const CylinderCase& c = GetParam();
  const double across = 50.0 - std::sqrt(2500.0 - 25.0);
  const double along = c.axisAzimuth * kRadiansPerDegree;
  struct Start {
    double x, y, hitZ;
  };
  const Start starts[] = {{5 * std::cos(along), 5 * std::sin(along), 0.0},
                          {-5 * std::sin(along), 5 * std::cos(along), across}};
  for (const Start& start : starts) {
    ShippedSystem system;
    system.Add(c.model, {{"SSHAPE", "Cylindrical"},
                         {"RC", "50"},
                         {"LLA", "10"},
                         {"RAPERT", "20"},
                         {"LPHI", std::to_string(c.axisAzimuth)}});
    CRay ray(start.x, start.y, -10, 0, 0);
    const CRay* met = system.Trace(ray, 1);
    ASSERT_NE(met, nullptr) << start.x << " " << start.y;
    EXPECT_NEAR(met->z, start.hitZ, 1e-8) << start.x << " " << start.y;
  }
}

INSTANTIATE_TEST_SUITE_P(Surfaces, ShippedCylinderTest,
                         ::testing::Values(CylinderCase{"Glass_0", "Glass", 0},
                                           CylinderCase{"Glass_90", "Glass", 90},
                                           CylinderCase{"Glass_30", "Glass", 30},
                                           CylinderCase{"Mirror_90", "Mirror", 90}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
