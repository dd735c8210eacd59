/*
 * Checks AberrationPhase against formulas written out by hand, for each value the ABTYPE tag takes
 * here. The parameterized test switches on one Zernike term at a time and compares it with its own
 * radial polynomial. Two further tests fill the whole coefficient set and look at the centre and
 * the rim, where the sum reduces to something easy to write down. The last test covers the Seidel
 * form, the None tag and the padding of the tag. Expected values are computed in double and the
 * function is called in float, so most comparisons carry a small tolerance.
 */
#include "engine/waveoptics/aberration_phase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/support/case_names.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

// n and m are the radial and angular orders of the term. magnitude and angle are indices into
// ABERR::coefficients, not values; angle is -1 for the m = 0 terms, which have no direction.
struct ZernikeCase {
  int n, m, magnitude, angle;
  std::function<double(double)> radial;  // typed in from the polynomial table
};

class ZernikeTerms : public ::testing::TestWithParam<ZernikeCase> {};

// The expected value holds a single term, so the test relies on a default ABERR having its other
// coefficients at zero.
TEST_P(ZernikeTerms, EachTermIsItsCirclePolynomial) {
  const ZernikeCase& c = GetParam();
  ABERR aberr;
  aberr.ABTYPE = "Zernike";
  aberr.coefficients[c.magnitude] = 0.7f;
  if (c.angle >= 0) aberr.coefficients[c.angle] = 0.4f;
  // Guards the typed table before it is used as the reference: for n = 8, m = 0 the factors give
  // 70 - 140 + 90 - 20 + 1 = 1, and a mistyped factor would break the sum.
  EXPECT_NEAR(c.radial(1.0), 1.0, 1e-12);  // unnormalized: R(n, m; 1) = 1
  for (const double rho : {0.0, 0.3, 0.77, 1.0}) {
    for (const double phi : {0.0, 1.1, -2.5}) {
      // 0.4f, not 0.4, so that the expected angle is the same rounded float that was stored in the
      // coefficient.
      const double turn = c.angle >= 0 ? std::cos(c.m * (phi - 0.4f)) : 1.0;
      EXPECT_NEAR(AberrationPhase(aberr, float(rho), float(phi)), 0.7f * c.radial(rho) * turn, 2e-6)
          << "rho=" << rho << " phi=" << phi;
    }
  }
}

double P(double r, int k) { return std::pow(r, k); }

INSTANTIATE_TEST_SUITE_P(
    Table, ZernikeTerms,
    ::testing::Values(
        ZernikeCase{1, 1, kC11, kPhi11, [](double r) { return r; }},
        ZernikeCase{2, 0, kC20, -1, [](double r) { return 2 * P(r, 2) - 1; }},
        ZernikeCase{2, 2, kC22, kPhi22, [](double r) { return P(r, 2); }},
        ZernikeCase{3, 1, kC31, kPhi31, [](double r) { return 3 * P(r, 3) - 2 * r; }},
        ZernikeCase{3, 3, kC33, kPhi33, [](double r) { return P(r, 3); }},
        ZernikeCase{4, 0, kC40, -1, [](double r) { return 6 * P(r, 4) - 6 * P(r, 2) + 1; }},
        ZernikeCase{4, 2, kC42, kPhi42, [](double r) { return 4 * P(r, 4) - 3 * P(r, 2); }},
        ZernikeCase{4, 4, kC44, kPhi44, [](double r) { return P(r, 4); }},
        ZernikeCase{5, 1, kC51, kPhi51,
                    [](double r) { return 10 * P(r, 5) - 12 * P(r, 3) + 3 * r; }},
        ZernikeCase{5, 3, kC53, kPhi53, [](double r) { return 5 * P(r, 5) - 4 * P(r, 3); }},
        ZernikeCase{5, 5, kC55, kPhi55, [](double r) { return P(r, 5); }},
        ZernikeCase{6, 0, kC60, -1,
                    [](double r) { return 20 * P(r, 6) - 30 * P(r, 4) + 12 * P(r, 2) - 1; }},
        ZernikeCase{6, 2, kC62, kPhi62,
                    [](double r) { return 15 * P(r, 6) - 20 * P(r, 4) + 6 * P(r, 2); }},
        ZernikeCase{6, 4, kC64, kPhi64, [](double r) { return 6 * P(r, 6) - 5 * P(r, 4); }},
        ZernikeCase{6, 6, kC66, kPhi66, [](double r) { return P(r, 6); }},
        ZernikeCase{7, 1, kC71, kPhi71,
                    [](double r) { return 35 * P(r, 7) - 60 * P(r, 5) + 30 * P(r, 3) - 4 * r; }},
        ZernikeCase{7, 3, kC73, kPhi73,
                    [](double r) { return 21 * P(r, 7) - 30 * P(r, 5) + 10 * P(r, 3); }},
        ZernikeCase{7, 5, kC75, kPhi75, [](double r) { return 7 * P(r, 7) - 6 * P(r, 5); }},
        ZernikeCase{7, 7, kC77, kPhi77, [](double r) { return P(r, 7); }},
        ZernikeCase{
            8, 0, kC80, -1,
            [](double
                   r) { return 70 * P(r, 8) - 140 * P(r, 6) + 90 * P(r, 4) - 20 * P(r, 2) + 1; }},
        ZernikeCase{
            8, 2, kC82, kPhi82,
            [](double r) { return 56 * P(r, 8) - 105 * P(r, 6) + 60 * P(r, 4) - 10 * P(r, 2); }},
        ZernikeCase{8, 4, kC84, kPhi84,
                    [](double r) { return 28 * P(r, 8) - 42 * P(r, 6) + 15 * P(r, 4); }},
        ZernikeCase{8, 6, kC86, kPhi86, [](double r) { return 8 * P(r, 8) - 7 * P(r, 6); }},
        ZernikeCase{8, 8, kC88, kPhi88, [](double r) { return P(r, 8); }}),
    [](const auto& info) {
      // GoogleTest needs a unique name for each case, which the n, m pair already gives; the two
      // indices help to find the coefficient at fault.
      return ::lumavert::testing::CaseName("n", info.param.n, "m", info.param.m, "magnitude",
                                           info.param.magnitude, "angle", info.param.angle);
    });

// Fills the 44 slots, 24 magnitudes and 20 angles, with values that differ in size, so a swapped
// index changes the sum. Every third one is negative: -0.05, 0.10, 0.15, -0.20 and so on.
ABERR FullZernikeSet() {
  ABERR aberr;
  aberr.ABTYPE = "Zernike";
  for (int i = 0; i < 44; ++i) aberr.coefficients[i] = 0.05f * (i + 1) * (i % 3 == 0 ? -1 : 1);
  return aberr;
}

TEST(AberrationPhase, ZernikeAtCentreKeepsOnlyTheSymmetricTerms) {
  const ABERR aberr = FullZernikeSet();
  const auto& c = aberr.coefficients;
  // At rho = 0 any term with m > 0 vanishes, since its polynomial has no constant part. What
  // remains are the constants of the four symmetric polynomials: -1, +1, -1, +1.
  EXPECT_NEAR(AberrationPhase(aberr, 0, 0), -c[kC20] + c[kC40] - c[kC60] + c[kC80], 1e-5);
}

TEST(AberrationPhase, ZernikeOnTheRimSumsTheAngularFactors) {
  const ABERR aberr = FullZernikeSet();
  const auto& c = aberr.coefficients;
  // Each row holds the magnitude's index, the angle's index and m. On the rim the radial factor is
  // 1, so a row adds just c cos(m (phi - Phi)).
  const int terms[][3] = {
      {kC11, kPhi11, 1}, {kC22, kPhi22, 2}, {kC31, kPhi31, 1}, {kC33, kPhi33, 3},
      {kC42, kPhi42, 2}, {kC44, kPhi44, 4}, {kC51, kPhi51, 1}, {kC53, kPhi53, 3},
      {kC55, kPhi55, 5}, {kC62, kPhi62, 2}, {kC64, kPhi64, 4}, {kC66, kPhi66, 6},
      {kC71, kPhi71, 1}, {kC73, kPhi73, 3}, {kC75, kPhi75, 5}, {kC77, kPhi77, 7},
      {kC82, kPhi82, 2}, {kC84, kPhi84, 4}, {kC86, kPhi86, 6}, {kC88, kPhi88, 8}};
  const double phi = 0.9;
  double expected = c[kC20] + c[kC40] + c[kC60] + c[kC80];
  for (const auto& t : terms) expected += c[t[0]] * std::cos(t[2] * (phi - c[t[1]]));
  EXPECT_NEAR(AberrationPhase(aberr, 1.0f, float(phi)), expected, 1e-5);
}

TEST(AberrationPhase, SeidelTermsAndNoneAndPadding) {
  ABERR aberr;
  // The tag is padded with blanks to seven characters, the length of "Zernike".
  aberr.ABTYPE = "Seidel ";
  auto& c = aberr.coefficients;
  c[kC11] = 0.1f, c[kPhi11] = 0.3f, c[kC20] = -0.2f, c[kC22] = 0.15f, c[kPhi22] = 0.7853982f;
  c[kC31] = 0.4f, c[kPhi31] = -1.0f, c[kC40] = 0.25f;
  c[kC60] = 9.0f;  // not a Seidel term
  for (const double rho : {0.0, 0.4, 1.0}) {
    const double phi = 2.0;
    // Seidel astigmatism goes with the squared cosine, not with cos(2 (phi - Phi)) as the Zernike
    // C22 term does.
    const double astig = std::cos(phi - c[kPhi22]);
    const double expected = c[kC11] * rho * std::cos(phi - c[kPhi11]) + c[kC20] * rho * rho +
                            c[kC22] * rho * rho * astig * astig +
                            c[kC31] * std::pow(rho, 3) * std::cos(phi - c[kPhi31]) +
                            c[kC40] * std::pow(rho, 4);
    EXPECT_NEAR(AberrationPhase(aberr, float(rho), float(phi)), expected, 1e-6);
  }
  // Exact equality holds because every Seidel term carries a power of rho. C20 is plain rho
  // squared here, without the -1 of its Zernike polynomial.
  EXPECT_EQ(AberrationPhase(aberr, 0, 1.0f), 0.0f);
  aberr.ABTYPE = "None   ";
  // The coefficients are still set, so the zero comes from the tag alone.
  EXPECT_EQ(AberrationPhase(aberr, 0.5f, 1.0f), 0.0f);
  EXPECT_EQ(KindOfAberrations(aberr), AberrationKind::kNone);
  aberr.ABTYPE = "Zernike";
  EXPECT_EQ(KindOfAberrations(aberr), AberrationKind::kZernike);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
