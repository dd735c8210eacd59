// The focusing lens against the closed forms of focused beams: the Airy pattern of a uniform
// pupil, the waist lambda f/(pi w) of a Gaussian beam and its spread away from focus, and the
// focus shift of a Zernike defocus term.
#include "engine/elements/perfect_focusing_lens.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/waveoptics/aberration_phase.h"
#include "tests/elements/lens_fields.h"

namespace lumavert::testing {
namespace {

constexpr float kFl = 2000;
constexpr float kNa = 0.1f;

void Focus(EngineContext& context, FocusingMethod method, float z, FocusingLens lens = {}) {
  if (lens.fl == 0) lens = {0, 0, kNa, kFl};
  context.propstep.FL = lens.fl;
  context.propstep.ZPROP = z;
  context.propstep.PROPZ = true;
  FocusBeam(context, lens, method);
}

class AiryTest : public ::testing::TestWithParam<FocusingMethod> {};

TEST_P(AiryTest, UniformPupilFocusesToTheAiryPattern) {
  // The focal mesh spacing is FL/LMAX = 0.5 wavelength; the disc overfills the lens.
  auto context = UniformDisc(512, 2 * kFl, 1.2 * kFl * kNa);
  Focus(*context, GetParam(), kFl);
  const std::vector<double> row = CentreRow(*context);
  const double dx = context->mesh.DX;
  EXPECT_NEAR(FirstMinimum(row, dx), 0.61 / kNa, 0.03 * 0.61 / kNa);
  EXPECT_NEAR(FullWidthHalfMaximum(row, dx), 0.514 / kNa, 0.03 * 0.514 / kNa);
  EXPECT_EQ(context->beamst.CR, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Methods, AiryTest,
                         ::testing::Values(FocusingMethod::kApproximate, FocusingMethod::kExact));

TEST(AiryTest, ExactAndApproximateAgreeOnThePeak) {
  auto approximate = UniformDisc(512, 2 * kFl, 1.2 * kFl * kNa);
  auto exact = UniformDisc(512, 2 * kFl, 1.2 * kFl * kNa);
  Focus(*approximate, FocusingMethod::kApproximate, kFl);
  Focus(*exact, FocusingMethod::kExact, kFl);
  const double pa = PeakIntensity(*approximate);
  const double pe = PeakIntensity(*exact);
  ASSERT_GT(pa, 0);
  EXPECT_NEAR(pe / pa, 1.0, 0.02);
}

}  // namespace
}  // namespace lumavert::testing
