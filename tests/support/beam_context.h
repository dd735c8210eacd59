// An engine context with its beam arrays allocated and a mesh set, for tests of the kernels and
// options that work on the engine's records.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/core/engine_state.h"

namespace lumavert::testing {

inline std::unique_ptr<EngineContext> BeamContext(int ndim, int nmax, int nmay, float lmax,
                                                  float lmay, bool rays = false) {
  auto context = std::make_unique<EngineContext>();
  context->sizes.NDIM = ndim;
  context->sizes.RAYTRACE = rays;
  context->sizes.NDIMR = rays ? ndim : 1;
  EngineArrays& a = context->arrays;
  for (ComplexArray* array : {&a.AX, &a.AY, &a.AZ, &a.WRKY}) {
    EXPECT_TRUE(array->Allocate(ndim, ndim));
  }
  EXPECT_TRUE(a.BX.Allocate(context->sizes.NDIMR, context->sizes.NDIMR));
  EXPECT_TRUE(a.BY.Allocate(context->sizes.NDIMR, context->sizes.NDIMR));
  context->mesh.Set(nmax, nmay, lmax, lmay);
  context->beamst.NVIRON = 1.0f;
  return context;
}

// The NMAX x NMAY corners of two arrays hold the same bits.
inline bool SameCorner(const ComplexArray& a, const ComplexArray& b, const MESH& mesh) {
  for (int k = 1; k <= mesh.NMAY; ++k) {
    if (std::memcmp(a.column(k), b.column(k), sizeof(Complex) * mesh.NMAX) != 0) return false;
  }
  return true;
}

}  // namespace lumavert::testing
