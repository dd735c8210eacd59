// The band-limited field against the closed form of a Gaussian beam sampled well inside its band:
// between the samples it gives the beam's own value, on a sample the sample's bits, and nothing
// beyond the mesh's samples. A sharp disc, whose spectrum fills the band, against the sum over
// its samples' plane waves made apart (the trigonometric interpolant, the Nyquist line on the
// positive side as the transforms take it), for the two-dimensional reads and the reads along one
// axis, with one finer field for both components and with one each.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "engine/waveoptics/band_limited_sampler.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr int kN = 64;
constexpr float kL = 250;
constexpr double kW = 25;  // 6.4 samples per 1/e radius
constexpr double kX0 = 17.3, kY0 = -9.1;

double Gaussian(double x, double y) {
  return std::exp(-((x - kX0) * (x - kX0) + (y - kY0) * (y - kY0)) / (kW * kW));
}

struct Sampled {
  MESH mesh;
  ComplexArray x;

  Sampled() {
    mesh.Set(kN, kN, kL, kL);
    EXPECT_TRUE(x.Allocate(kN, kN));
    for (int k = 1; k <= kN; ++k) {
      for (int j = 1; j <= kN; ++j)
        x(j, k) = {static_cast<float>(Gaussian(mesh.X(j), mesh.Y(k))), 0};
    }
  }
};

TEST(BandLimitedFieldTest, GivesTheBeamBetweenItsSamples) {
  Sampled s;
  BandLimitedField field;
  ASSERT_TRUE(field.FromField(s.mesh, &s.x, nullptr));
  double worst = 0;
  for (double x = -60; x <= 60; x += 3.71) {
    for (double y = -55; y <= 55; y += 4.13) {
      const std::array<Complex, 2> v = field.At(x, y);
      worst = std::max(worst, std::abs(std::complex<double>(v[0]) - Gaussian(x, y)));
      EXPECT_EQ(v[1], Complex{});
    }
  }
  EXPECT_LT(worst, 2e-6);
}

TEST(BandLimitedFieldTest, TakesTheSampleOnASampleAndNothingBeyondTheMesh) {
  Sampled s;
  BandLimitedField field;
  ASSERT_TRUE(field.FromField(s.mesh, nullptr, &s.x));
  EXPECT_EQ(field.At(s.mesh.X(40), s.mesh.Y(29))[1], s.x(40, 29));
  EXPECT_EQ(field.At(s.mesh.X(1) - 0.5 * s.mesh.DX, 0)[1], Complex{});
  EXPECT_EQ(field.At(0, s.mesh.Y(kN) + 0.5 * s.mesh.DY)[1], Complex{});
}

// A uniform disc of radius 7 px about (cx, cy), off the samples, and the exact band-limited value
// of its samples anywhere: f(x, y) = sum F(m, n) exp(2 pi i (m x + n y)/L)/N^2 over m, n = -N/2 ..
// N/2 - 1, F the samples' discrete transform.
constexpr int kDiscN = 32;
constexpr float kDiscL = 32;  // one wavelength per pixel

struct Disc {
  MESH mesh;
  ComplexArray x;
  std::vector<std::complex<double>> spectrum;  // F(m, n) at (m + N/2) + (n + N/2) N

  explicit Disc(std::complex<double> factor = 1.0, double cx = 1.37, double cy = -0.81) {
    mesh.Set(kDiscN, kDiscN, kDiscL, kDiscL);
    EXPECT_TRUE(x.Allocate(kDiscN, kDiscN));
    for (int k = 1; k <= kDiscN; ++k) {
      for (int j = 1; j <= kDiscN; ++j) {
        const double dx = mesh.X(j) - cx, dy = mesh.Y(k) - cy;
        const std::complex<double> v = dx * dx + dy * dy <= 49 ? factor : 0.0;
        x(j, k) = {static_cast<float>(v.real()), static_cast<float>(v.imag())};
      }
    }
    const int h = kDiscN / 2;
    spectrum.assign(kDiscN * kDiscN, 0.0);
    for (int n = 1 - h; n <= h; ++n) {
      for (int m = 1 - h; m <= h; ++m) {
        std::complex<double> sum = 0;
        for (int k = 1; k <= kDiscN; ++k) {
          for (int j = 1; j <= kDiscN; ++j) {
            sum += std::complex<double>(x(j, k)) *
                   std::polar(1.0, -2 * kPi * (m * mesh.X(j) + n * mesh.Y(k)) / kDiscL);
          }
        }
        spectrum[(m + h - 1) + (n + h - 1) * kDiscN] = sum;
      }
    }
  }

  std::complex<double> Exact(double px, double py) const {
    const int h = kDiscN / 2;
    std::complex<double> sum = 0;
    for (int n = 1 - h; n <= h; ++n) {
      for (int m = 1 - h; m <= h; ++m) {
        sum += spectrum[(m + h - 1) + (n + h - 1) * kDiscN] *
               std::polar(1.0, 2 * kPi * (m * px + n * py) / kDiscL);
      }
    }
    return sum / static_cast<double>(kDiscN * kDiscN);
  }
};

// Y as X times a factor (one finer field serves both) or a disc of its own.
struct Components {
  const char* name;
  bool shared;
};

class SharpDiscTest : public ::testing::TestWithParam<Components> {};

TEST_P(SharpDiscTest, BothReadsGiveTheSamplesBandLimitedValueBetweenThem) {
  const Disc x;
  const std::complex<double> factor(0.6, -0.8);
  const Disc own(std::complex<double>(0, 1), -2.61, 3.18);
  ComplexArray y;
  ASSERT_TRUE(y.Allocate(kDiscN, kDiscN));
  for (int k = 1; k <= kDiscN; ++k) {
    for (int j = 1; j <= kDiscN; ++j) {
      y(j, k) = GetParam().shared ? Complex(static_cast<float>(factor.real()),
                                            static_cast<float>(factor.imag())) *
                                        x.x(j, k)
                                  : own.x(j, k);
    }
  }
  const auto exactY = [&](double px, double py) {
    return GetParam().shared ? factor * x.Exact(px, py) : own.Exact(px, py);
  };
  EXPECT_EQ(ProportionalComponents(kDiscN, kDiscN, x.x, y).has_value(), GetParam().shared);
  BandLimitedField field;
  ASSERT_TRUE(field.FromField(x.mesh, &x.x, &y));
  double worst = 0;
  for (double px = -15.2; px <= 14.9; px += 1.93) {
    for (double py = -14.6; py <= 14.9; py += 2.29) {
      const std::array<Complex, 2> v = field.At(px, py);
      worst = std::max({worst, std::abs(std::complex<double>(v[0]) - x.Exact(px, py)),
                        std::abs(std::complex<double>(v[1]) - exactY(px, py))});
    }
  }
  EXPECT_LT(worst, 2e-6);
  // The outermost pixels, up to half a pixel beyond their samples: a beam the mesh's edge cuts
  // keeps its last column where a mapping reads a hair beyond it.
  double worstEdge = 0;
  for (const double across : {-16.45, -16.2, 15.03, 15.45}) {
    for (double along = -15.3; along <= 15.4; along += 3.37) {
      for (const auto& [px, py] : {std::pair{across, along}, std::pair{along, across}}) {
        const std::array<Complex, 2> v = field.At(px, py);
        worstEdge = std::max({worstEdge, std::abs(std::complex<double>(v[0]) - x.Exact(px, py)),
                              std::abs(std::complex<double>(v[1]) - exactY(px, py))});
      }
    }
  }
  EXPECT_LT(worstEdge, 2e-6);
  // Along one axis: the points on the samples of the other.
  for (const bool alongY : {true, false}) {
    BandLimitedLines lines;
    ASSERT_TRUE(lines.FromField(x.mesh, &x.x, &y, alongY));
    double worstLine = 0;
    for (double t = -15.7; t <= 14.9; t += 0.77) {
      const BandLimitedLines::Taps taps = lines.TapsAt(t);
      for (int i = 1; i <= kDiscN; i += 3) {
        const double px = alongY ? x.mesh.X(i) : t, py = alongY ? t : x.mesh.Y(i);
        const std::array<Complex, 2> v = lines.At(taps, i);
        worstLine = std::max({worstLine, std::abs(std::complex<double>(v[0]) - x.Exact(px, py)),
                              std::abs(std::complex<double>(v[1]) - exactY(px, py))});
      }
    }
    EXPECT_LT(worstLine, 2e-6) << (alongY ? "along Y" : "along X");
  }
}

INSTANTIATE_TEST_SUITE_P(Components, SharpDiscTest,
                         ::testing::Values(Components{"OneFinerFieldForBoth", true},
                                           Components{"OneEach", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProportionalComponentsTest, TakesALinearBeamsFactorAndNothingElse) {
  Sampled s;
  ComplexArray y;
  ASSERT_TRUE(y.Allocate(kN, kN));
  const float c = std::cos(0.3f), sn = std::sin(0.3f);
  for (int k = 1; k <= kN; ++k) {
    for (int j = 1; j <= kN; ++j) {
      const float a = s.x(j, k).real();
      s.x(j, k) = {a * c, 0};
      y(j, k) = {a * sn * 0.8f, a * sn * 0.6f};
    }
  }
  const std::optional<Complex> factor = ProportionalComponents(kN, kN, s.x, y);
  ASSERT_TRUE(factor.has_value());
  EXPECT_NEAR(factor->real(), 0.8 * std::tan(0.3), 1e-6);
  EXPECT_NEAR(factor->imag(), 0.6 * std::tan(0.3), 1e-6);
  // One sample off by ten millionths of the peak, or the first component dark: none.
  y(50, 7) += Complex(1e-5f, 0);
  EXPECT_FALSE(ProportionalComponents(kN, kN, s.x, y).has_value());
  ComplexArray dark;
  ASSERT_TRUE(dark.Allocate(kN, kN));
  EXPECT_FALSE(ProportionalComponents(kN, kN, dark, y).has_value());
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
