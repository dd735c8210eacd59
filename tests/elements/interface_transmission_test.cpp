// Interface transmission against the Fresnel coefficients: a wave in the X-Z plane from index N1
// into N2, s (along Y) and p (in the plane) parts, bare and coated.
#include "engine/elements/interface_transmission.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

struct Crossing {
  Direction3 u, v;
  float c1, c2;
};

// The incident and refracted directions for an angle of incidence in degrees.
Crossing Refract(float n1, float n2, double degrees) {
  const double a = degrees * 3.14159265358979 / 180;
  const double sin2 = n1 * std::sin(a) / n2;
  const double cos2 = std::sqrt(1 - sin2 * sin2);
  return {{float(std::sin(a)), 0, float(std::cos(a))},
          {float(sin2), 0, float(cos2)},
          float(std::cos(a)),
          float(cos2)};
}

struct TransmissionCase {
  const char* name;
  float n1, n2;
  double degrees;
  InterfaceKind kind;
  double s, p;  // overall factors of the s and p parts, N2/N1 included
};

class InterfaceTable : public ::testing::TestWithParam<TransmissionCase> {};

TEST_P(InterfaceTable, ScalesTheSAndPPartsByTheirFactors) {
  const TransmissionCase& c = GetParam();
  const Crossing x = Refract(c.n1, c.n2, c.degrees);

  Complex ex(0), ey(1, 0), ez(0);
  TransmitFieldThroughInterface(x.u, x.v, ex, ey, ez, c.n1, c.n2, x.c1, x.c2, c.kind);
  EXPECT_NEAR(std::abs(ex), 0, 1e-7);
  EXPECT_NEAR(ey.real(), c.s, 2e-7);
  EXPECT_NEAR(std::abs(ez), 0, 1e-7);

  // A p field transverse to u; it leaves transverse to v, in the plane of incidence.
  const Complex phase(0.6f, 0.8f);
  ex = x.u[2] * phase;
  ey = 0;
  ez = -x.u[0] * phase;
  TransmitFieldThroughInterface(x.u, x.v, ex, ey, ez, c.n1, c.n2, x.c1, x.c2, c.kind);
  const double size = std::sqrt(std::norm(ex) + std::norm(ez));
  EXPECT_NEAR(size, c.p, 2e-7);
  EXPECT_NEAR(std::abs(ey), 0, 1e-7);
  EXPECT_NEAR(std::abs(x.v[0] * ex + x.v[2] * ez), 0, 1e-6);
  // The phase of the field is kept.
  const Complex along = ex * x.v[2] - ez * x.v[0];
  EXPECT_NEAR(std::abs(along / std::abs(along) - phase), 0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Interfaces, InterfaceTable,
    ::testing::Values(
        TransmissionCase{"NormalBare", 1, 1.5f, 0, InterfaceKind::kBare, 1.2, 1.2},
        TransmissionCase{"NormalCoat", 1, 1.5f, 0, InterfaceKind::kCoat, 1.2247449, 1.2247449},
        TransmissionCase{"Oblique30Bare", 1, 1.5f, 30, InterfaceKind::kBare, 1.1393877, 1.1588998},
        TransmissionCase{"Oblique30Coat", 1, 1.5f, 30, InterfaceKind::kCoat, 1.1738134, 1.1738134},
        TransmissionCase{"SameIndexBare", 1.3f, 1.3f, 40, InterfaceKind::kBare, 1, 1},
        TransmissionCase{"SameIndexCoat", 1.3f, 1.3f, 40, InterfaceKind::kCoat, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InterfaceTransmission, AFieldAlongThePropagationDirectionIsDropped) {
  const Crossing x = Refract(1, 1.5f, 30);
  Complex ex(x.u[0]), ey(0), ez(x.u[2]);
  TransmitFieldThroughInterface(x.u, x.v, ex, ey, ez, 1, 1.5f, x.c1, x.c2, InterfaceKind::kBare);
  EXPECT_NEAR(std::abs(ex), 0, 1e-6);
  EXPECT_NEAR(std::abs(ey), 0, 1e-6);
  EXPECT_NEAR(std::abs(ez), 0, 1e-6);
}

TEST(InterfaceTransmission, NearlyParallelDirectionsTakeTheNormalFactorForEveryComponent) {
  // |u x v| = 0.00005: below the switch, so the field keeps its direction, longitudinal part too.
  const Direction3 u = {0, 0, 1};
  const Direction3 v = {0.00005f, 0, 1};
  Complex ex(1), ey(2), ez(3);
  TransmitFieldThroughInterface(u, v, ex, ey, ez, 1, 1.5f, 1, 1, InterfaceKind::kBare);
  EXPECT_NEAR(ex.real(), 1.2, 1e-6);
  EXPECT_NEAR(ey.real(), 2.4, 1e-6);
  EXPECT_NEAR(ez.real(), 3.6, 1e-6);
}

TEST(InterfaceTransmission, SameIndexAndDirectionLeavesTheFieldUnchanged) {
  const Direction3 u = {0.6f, 0, 0.8f};
  for (InterfaceKind kind : {InterfaceKind::kBare, InterfaceKind::kCoat}) {
    Complex ex(1, 2), ey(-3, 0.5f), ez(0.25f, -1);
    TransmitFieldThroughInterface(u, u, ex, ey, ez, 1.7f, 1.7f, 0.8f, 0.8f, kind);
    EXPECT_EQ(ex, Complex(1, 2));
    EXPECT_EQ(ey, Complex(-3, 0.5f));
    EXPECT_EQ(ez, Complex(0.25f, -1));
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
