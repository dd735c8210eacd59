// Dielectric tensors of the five material types, and the rotation of a tensor entered in rotated
// axes: seen along those axes, the rotated tensor gives back the entered elements.
#include "engine/elements/dielectric_tensor.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/elements/euler_frame.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

using CF = std::complex<float>;

// 1.5 and its square 2.25 are both exact in binary, so the tensors compare without a tolerance.
TEST(MaterialTensor, TypeAWithoutAbsorptionEqualsTypeBWithTheSquaredIndex) {
  const std::vector<CF> a = {{1.5f, 0}};
  const std::vector<CF> b = {{2.25f, 0}};
  EXPECT_EQ(MaterialTensor('A', a), MaterialTensor('B', b));
}

TEST(MaterialTensor, TypeASquaresTheComplexIndex) {
  const std::vector<CF> a = {{0.5f, 3.0f}};
  const DielectricTensor t = MaterialTensor('A', a);
  for (int i = 1; i <= 3; ++i) {
    // (0.5 + 3i)^2 = 0.25 - 9 + 2 * 0.5 * 3i = -8.75 + 3i; the imaginary part keeps its plus sign.
    EXPECT_EQ(t(i, i), ComplexD(0.25 - 9.0, 3.0));
    for (int j = 1; j <= 3; ++j) {
      if (j != i) {
        EXPECT_EQ(t(i, j), ComplexD(0));
      }
    }
  }
}

TEST(MaterialTensor, TypeCIsDiagonal) {
  const std::vector<CF> c = {{2.56f, 0}, {2.25f, 0.1f}, {2.0f, 0}};
  const DielectricTensor t = MaterialTensor('C', c);
  // The f suffixes matter: 2.56f widened to double is not 2.56, and the comparison is exact.
  EXPECT_EQ(t(1, 1), ComplexD(2.56f, 0));
  EXPECT_EQ(t(2, 2), ComplexD(2.25f, 0.1f));
  EXPECT_EQ(t(3, 3), ComplexD(2.0f, 0));
  EXPECT_EQ(t(1, 2), ComplexD(0));
}

TEST(MaterialTensor, TypeDStoresAntisymmetricOffDiagonalElements) {
  const std::vector<CF> d = {{4, 0.5f}, {0, 0.01f}, {0.2f, 0}, {0, -0.3f}};
  const DielectricTensor t = MaterialTensor('D', d);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(t(i, i), ComplexD(4, 0.5));
  EXPECT_EQ(t(1, 2), ComplexD(0, 0.01f));
  EXPECT_EQ(t(2, 1), ComplexD(0, -0.01f));
  // The real element tells a sign change from a complex conjugate: 0.2 must come back as -0.2,
  // whereas conjugation would leave it 0.2. The imaginary elements would pass under either rule.
  EXPECT_EQ(t(1, 3), ComplexD(0.2f, 0));
  EXPECT_EQ(t(3, 1), ComplexD(-0.2f, 0));
  EXPECT_EQ(t(2, 3), ComplexD(0, -0.3f));
  EXPECT_EQ(t(3, 2), ComplexD(0, 0.3f));
}

TEST(MaterialTensor, TypeETakesTheElementsInTheOrderTheyAreAsked) {
  std::vector<CF> e;
  // Each element is a different number, k - ki, so two swapped positions cannot go unnoticed.
  for (int k = 0; k < 9; ++k) e.push_back({float(k), float(-k)});
  const DielectricTensor t = MaterialTensor('E', e);
  const auto names = MaterialElementNames('E');
  ASSERT_EQ(names.size(), 9u);
  for (int k = 0; k < 9; ++k) {
    // The second and third letters of a name give row and column, counted from X as 1: X then Z
    // means t(1, 3).
    const int i = names[k][1] - 'X' + 1, j = names[k][2] - 'X' + 1;
    EXPECT_EQ(t(i, j), ComplexD(k, -k)) << names[k];
  }
}

TEST(MaterialTensor, EachTypeAsksItsElements) {
  EXPECT_EQ(MaterialElementNames('A').size(), 1u);
  EXPECT_EQ(MaterialElementNames('B').size(), 1u);
  EXPECT_EQ(MaterialElementNames('C').size(), 3u);
  EXPECT_EQ(MaterialElementNames('D').size(), 4u);
  EXPECT_EQ(MaterialElementNames('E').size(), 9u);
  EXPECT_TRUE(MaterialElementNames('F').empty());
}

DielectricTensor RandomTensor(std::mt19937& random) {
  std::uniform_real_distribution<double> value(-3, 3);
  DielectricTensor t;
  // Nothing ties (i, j) to (j, i), so a rotation that transposed or conjugated the tensor would
  // fail. The braces fix the order of the two draws, real part first.
  for (ComplexD& e : t.e) e = {value(random), value(random)};
  return t;
}

TEST(RotateDielectricTensor, SeenAlongTheRotatedAxesTheTensorIsTheOneEntered) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> theta(0, 180), turn(0, 360);
  for (int trial = 0; trial < 50; ++trial) {
    const double t = theta(random), p = turn(random), s = turn(random);
    const DielectricTensor entered = RandomTensor(random);
    const DielectricTensor rotated = RotateDielectricTensor(entered, t, p, s);
    const EulerFrame<double> f = ComputeEulerFrame(t, p, s);
    const std::array<double, 3>* axes[3] = {&f.x, &f.y, &f.z};
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) {
        // Element (i, j) seen along the rotated axes is axis i times the rotated tensor times axis
        // j. The axes are real, so nothing is conjugated; their arrays count from 0 and the tensor
        // from 1.
        ComplexD seen = 0;
        for (int k = 1; k <= 3; ++k) {
          for (int l = 1; l <= 3; ++l) {
            seen += (*axes[i - 1])[k - 1] * rotated(k, l) * (*axes[j - 1])[l - 1];
          }
        }
        EXPECT_NEAR(std::abs(seen - entered(i, j)), 0, 1e-12) << i << j;
      }
    }
  }
}

TEST(RotateDielectricTensor, AUniaxialCrystalGetsItsOpticAxisAlongXPrime) {
  const std::vector<CF> c = {{2.56f, 0}, {2.25f, 0}, {2.25f, 0}};
  const DielectricTensor rotated = RotateDielectricTensor(MaterialTensor('C', c), 30, 60, 20);
  const EulerFrame<double> f = ComputeEulerFrame(30.0, 60.0, 20.0);
  for (int i = 1; i <= 3; ++i) {
    // With 2.56 entered for the first axis alone, x' must be an eigenvector: the rotated tensor
    // times x' is 2.56 x'.
    ComplexD image = 0;
    for (int k = 1; k <= 3; ++k) image += rotated(i, k) * f.x[k - 1];
    EXPECT_NEAR(std::abs(image - 2.56f * f.x[i - 1]), 0, 1e-12);
  }
}

// The comparison is exact, so no rounding from the sine and cosine of 123 degrees may reach the
// result.
TEST(RotateDielectricTensor, NoThetaAndNoPsiLeaveTheTensorUnchangedWhateverPhi) {
  std::mt19937 random(3);
  const DielectricTensor t = RandomTensor(random);
  EXPECT_EQ(RotateDielectricTensor(t, 0, 123, 0), t);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
