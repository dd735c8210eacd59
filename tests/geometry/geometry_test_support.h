// Comparisons shared by the geometry tests.
#pragma once

#include <gtest/gtest.h>

#include "frontend/geometry/core/vertex.h"

namespace lumavert::fe::testing_support {

// An absolute bound on each coordinate, so it also works where the expected value is zero, which a
// relative bound could not do.
inline constexpr double kTolerance = 1e-9;

inline void ExpectNear(const CVertex& actual, const CVertex& expected,
                       double tolerance = kTolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace lumavert::fe::testing_support
