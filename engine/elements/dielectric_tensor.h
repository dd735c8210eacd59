// Dielectric tensors of the multilayer media in complex double precision: the five material types
// a layer may be made of, and the turn of a tensor entered in rotated axes into the stack frame.
//
// A tensor is stored by columns, element (i, j) with i, j = 1, 2, 3 for X, Y, Z. The values a
// user enters are single-precision pairs (real, imaginary) and are stored unchanged as complex
// doubles.
#pragma once

#include <array>
#include <complex>
#include <span>
#include <string_view>

namespace lumavert {

using ComplexD = std::complex<double>;

struct DielectricTensor {
  std::array<ComplexD, 9> e{};

  ComplexD& operator()(int i, int j) { return e[(i - 1) + 3 * (j - 1)]; }
  const ComplexD& operator()(int i, int j) const { return e[(i - 1) + 3 * (j - 1)]; }

  bool operator==(const DielectricTensor&) const = default;
};

// eps11 = eps22 = eps33 = eps, every other element 0.
DielectricTensor IsotropicTensor(ComplexD eps);

// The material types of a layer:
//   A  isotropic, n and k given:  eps = (n + ik)^2 on the diagonal;
//   B  isotropic, E given:        eps = E on the diagonal;
//   C  diagonal tensor:           EXX, EYY, EZZ;
//   D  magneto-optic:             EXX on the diagonal, EXY = -EYX, EXZ = -EZX, EYZ = -EZY;
//   E  arbitrary:                 EXX, EXY, EXZ, EYX, EYY, EYZ, EZX, EZY, EZZ.
// The element names asked for a type, in the order they are asked (type A asks the pair n, k as
// one value, named "n,k"; type B the pair E). Empty for a letter that is not a type.
std::span<const std::string_view> MaterialElementNames(char type);

// The tensor of a layer of `type` from its values, one (re, im) pair per name of
// MaterialElementNames in that order; for type A the pair is (n, k). `values` must hold that many.
DielectricTensor MaterialTensor(char type, std::span<const std::complex<float>> values);

// The tensor `eps`, given in the axes X', Y', Z' of the Euler frame (theta, phi, psi) in degrees,
// in the stack frame: R^T eps R with the rows of R the rotated axes. With theta = psi = 0 the
// rotation is the identity whatever phi is, and the tensor is returned unchanged.
DielectricTensor RotateDielectricTensor(const DielectricTensor& eps, double theta, double phi,
                                        double psi);

}  // namespace lumavert
