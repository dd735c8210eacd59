// A geometric-optical system for the tracer tests: the test surface models (fixtures
// models/geosys), an object list whose object 0 is the coordinate axes, and surfaces appended
// with their parameters given as texts.
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "frontend/scene/core/object_list.h"
#include "frontend/scene/core/ray.h"
#include "tests/support/model_test_support.h"

namespace lumavert::testing {

using SurfaceValues = std::initializer_list<std::pair<const char*, std::string>>;

struct SurfaceModels {
  fe::CModel3D axes = LoadModelFixture("geosys/Coordinates.m3d");
  fe::CModel3D glass = LoadModelFixture("geosys/Glass.m3d");
  fe::CModel3D mirror = LoadModelFixture("geosys/Mirror.m3d");
  fe::CModel3D destination = LoadModelFixture("geosys/Destination.m3d");
  fe::CModel3D aperture = LoadModelFixture("geosys/Aperture.m3d");
  fe::CModel3D probe = LoadModelFixture("geosys/Probe.m3d");
};

class TestSystem {
 public:
  TestSystem() {
    list.arrangeLock = 1;
    Add(models.axes, {});
  }
  // Appends an object of `model` and gives it the values.
  fe::CMesh* Add(fe::CModel3D& model, SurfaceValues values) {
    fe::CMesh* object = list.InsertNewObject(&model, nullptr, false, 50);
    for (const auto& [name, text] : values) object->GetModel().SetParameter(name, text);
    return object;
  }

  SurfaceModels models;
  fe::CObjectList list;
};

// The unit direction of a ray, written out here so the tests do not lean on the code's helpers.
inline void RayDirection(const fe::CRay& ray, double& dx, double& dy, double& dz) {
  constexpr double kDegree = 0.017453292519943295;
  dx = std::sin(ray.theta * kDegree) * std::cos(ray.phi * kDegree);
  dy = std::sin(ray.theta * kDegree) * std::sin(ray.phi * kDegree);
  dz = std::cos(ray.theta * kDegree);
}

// Where the ray's line crosses the z axis in the yz-plane (y = 0).
inline double AxisCrossing(const fe::CRay& ray) {
  double dx = 0.0, dy = 0.0, dz = 0.0;
  RayDirection(ray, dx, dy, dz);
  return ray.z - ray.y * dz / dy;
}

}  // namespace lumavert::testing
