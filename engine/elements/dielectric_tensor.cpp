/*
 * Builds the 3x3 complex dielectric tensor of a layer and turns it into the stack frame. The type
 * letter selects both the list of element names and the way MaterialTensor reads the values, so
 * names and values must keep the same order. Both switches therefore have to change together when
 * a type is added. RotateDielectricTensor works on a finished tensor and knows nothing of types.
 */
#include "engine/elements/dielectric_tensor.h"

#include "engine/elements/euler_frame.h"

namespace lumavert {
namespace {

constexpr std::string_view kTypeA[] = {"n,k"};
constexpr std::string_view kTypeB[] = {"E"};
constexpr std::string_view kTypeC[] = {"EXX", "EYY", "EZZ"};
constexpr std::string_view kTypeD[] = {"EXX", "EXY", "EXZ", "EYZ"};
constexpr std::string_view kTypeE[] = {"EXX", "EXY", "EXZ", "EYX", "EYY",
                                       "EYZ", "EZX", "EZY", "EZZ"};

ComplexD Widen(std::complex<float> value) { return {value.real(), value.imag()}; }

}  // namespace

DielectricTensor IsotropicTensor(ComplexD eps) {
  DielectricTensor tensor;
  tensor(1, 1) = tensor(2, 2) = tensor(3, 3) = eps;
  return tensor;
}

std::span<const std::string_view> MaterialElementNames(char type) {
  switch (type) {
    case 'A':
      return kTypeA;
    case 'B':
      return kTypeB;
    case 'C':
      return kTypeC;
    case 'D':
      return kTypeD;
    case 'E':
      return kTypeE;
    default:
      return {};
  }
}

DielectricTensor MaterialTensor(char type, std::span<const std::complex<float>> values) {
  DielectricTensor tensor;
  switch (type) {
    case 'A': {
      // Squares n + ik by hand in double: the pair (2, 1) gives 4 - 1 = 3 and 2 * 2 * 1 = 4, so
      // eps = 3 + 4i.
      const double n = values[0].real(), k = values[0].imag();
      return IsotropicTensor({n * n - k * k, 2 * n * k});
    }
    case 'B':
      return IsotropicTensor(Widen(values[0]));
    case 'C':
      for (int i = 1; i <= 3; ++i) tensor(i, i) = Widen(values[i - 1]);
      return tensor;
    case 'D':
      tensor = IsotropicTensor(Widen(values[0]));
      tensor(1, 2) = Widen(values[1]);
      // The lower half is derived by a plain sign change without conjugation, so a complex EXY
      // keeps its real and imaginary parts paired.
      tensor(2, 1) = -tensor(1, 2);
      tensor(1, 3) = Widen(values[2]);
      tensor(3, 1) = -tensor(1, 3);
      tensor(2, 3) = Widen(values[3]);
      tensor(3, 2) = -tensor(2, 3);
      return tensor;
    case 'E':
      // Asked row by row: EXX, EXY, EXZ, EYX, ...
      for (int i = 1; i <= 3; ++i) {
        // Values arrive by rows while the tensor stores columns, so the index is computed here: i
        // = 2, j = 1 reads values[3], which is EYX.
        for (int j = 1; j <= 3; ++j) tensor(i, j) = Widen(values[3 * (i - 1) + (j - 1)]);
      }
      return tensor;
    default:
      return tensor;
  }
}

DielectricTensor RotateDielectricTensor(const DielectricTensor& eps, double theta, double phi,
                                        double psi) {
  if (theta == 0 && psi == 0) return eps;
  const EulerFrame<double> frame = ComputeEulerFrame(theta, phi, psi);
  const std::array<const std::array<double, 3>*, 3> rows = {&frame.x, &frame.y, &frame.z};
  auto r = [&](int i, int j) { return (*rows[i - 1])[j - 1]; };
  DielectricTensor rotated;
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      ComplexD sum = 0;
      for (int k = 1; k <= 3; ++k) {
        // The first factor is indexed (k, i), which is the transpose of R.
        for (int l = 1; l <= 3; ++l) sum += r(k, i) * eps(k, l) * r(l, j);
      }
      rotated(i, j) = sum;
    }
  }
  return rotated;
}

}  // namespace lumavert
