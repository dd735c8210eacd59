/*
 * Evaluates the wavefront aberration at one pupil point from the coefficients of the record.
 * AberrationPhase picks the Seidel or the Zernike sum by the record's kind. The Zernike sum
 * combines a table of terms with a parallel table of radial coefficients, built on first use and
 * shared by later calls. Angles must already be in radians.
 */
#include "engine/waveoptics/aberration_phase.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "common/text.h"

namespace lumavert {
namespace {

struct ZernikeTerm {
  int n, m;
  int magnitude;
  int angle;  // -1 for the rotationally symmetric terms
};

constexpr std::array<ZernikeTerm, 24> kZernikeTerms{{
    {1, 1, kC11, kPhi11}, {2, 0, kC20, -1},     {2, 2, kC22, kPhi22}, {3, 1, kC31, kPhi31},
    {3, 3, kC33, kPhi33}, {4, 0, kC40, -1},     {4, 2, kC42, kPhi42}, {4, 4, kC44, kPhi44},
    {5, 1, kC51, kPhi51}, {5, 3, kC53, kPhi53}, {5, 5, kC55, kPhi55}, {6, 0, kC60, -1},
    {6, 2, kC62, kPhi62}, {6, 4, kC64, kPhi64}, {6, 6, kC66, kPhi66}, {7, 1, kC71, kPhi71},
    {7, 3, kC73, kPhi73}, {7, 5, kC75, kPhi75}, {7, 7, kC77, kPhi77}, {8, 0, kC80, -1},
    {8, 2, kC82, kPhi82}, {8, 4, kC84, kPhi84}, {8, 6, kC86, kPhi86}, {8, 8, kC88, kPhi88},
}};

// Gives 1 for 0 and 1. The largest argument used is 8, and 40320 is exact in a double.
double Factorial(int k) {
  double f = 1;
  for (int i = 2; i <= k; ++i) f *= i;
  return f;
}

// The signed coefficients (-1)^s (n-s)! / (s! ((n+m)/2-s)! ((n-m)/2-s)!) of
// R(n, m; rho) = sum_s coefficient(s) rho^(n-2s), s = 0..(n-m)/2, for each term of the table:
// worked out once rather than at every pixel of the pupil.
using RadialCoefficients = std::array<double, 5>;  // n <= 8: at most five powers

// For n = 4, m = 0 the loop gives 6, -6 and 1, that is 6 rho^4 - 6 rho^2 + 1, which is 1 at rho =
// 1. Slots past (n-m)/2 stay 0.
const std::array<RadialCoefficients, kZernikeTerms.size()>& RadialTable() {
  static const auto table = [] {
    std::array<RadialCoefficients, kZernikeTerms.size()> t{};
    for (std::size_t i = 0; i < kZernikeTerms.size(); ++i) {
      const int n = kZernikeTerms[i].n, m = kZernikeTerms[i].m;
      for (int s = 0; s <= (n - m) / 2; ++s) {
        const double c = Factorial(n - s) /
                         (Factorial(s) * Factorial((n + m) / 2 - s) * Factorial((n - m) / 2 - s));
        t[i][s] = s % 2 == 0 ? c : -c;
      }
    }
    return t;
  }();
  return table;
}

// The coefficients must be the table row of the same term. At rho = 0 the power 0 still counts, as
// std::pow(0, 0) is 1.
double ZernikeRadial(const ZernikeTerm& term, const RadialCoefficients& coefficients, double rho) {
  double sum = 0;
  for (int s = 0; s <= (term.n - term.m) / 2; ++s) {
    sum += coefficients[s] * std::pow(rho, term.n - 2 * s);
  }
  return sum;
}

double Zernike(const std::array<float, 44>& c, double rho, double phi) {
  const auto& radial = RadialTable();
  double w = 0;
  for (std::size_t i = 0; i < kZernikeTerms.size(); ++i) {
    const ZernikeTerm& term = kZernikeTerms[i];
    const double magnitude = c[term.magnitude];
    if (magnitude == 0) continue;
    // The cosine is 1 where phi equals the term's angle and repeats m times around the pupil.
    const double turn = term.angle < 0 ? 1.0 : std::cos(term.m * (phi - c[term.angle]));
    w += magnitude * ZernikeRadial(term, radial[i], rho) * turn;
  }
  return w;
}

// Shares coefficient slots with Zernike but not the shapes: C20 adds rho^2 here, against 2 rho^2 -
// 1 there.
double Seidel(const std::array<float, 44>& c, double rho, double phi) {
  double w = 0;
  if (c[kC11] != 0) w += c[kC11] * rho * std::cos(phi - c[kPhi11]);
  if (c[kC20] != 0) w += c[kC20] * rho * rho;
  if (c[kC22] != 0) {
    const double t = std::cos(phi - c[kPhi22]);
    w += c[kC22] * rho * rho * t * t;
  }
  if (c[kC31] != 0) w += c[kC31] * rho * rho * rho * std::cos(phi - c[kPhi31]);
  if (c[kC40] != 0) w += c[kC40] * std::pow(rho, 4);
  return w;
}

}  // namespace

// The match is exact apart from trailing blanks, so "Seidel " is recognized and "seidel" counts as
// none.
AberrationKind KindOfAberrations(const ABERR& aberr) {
  const std::string_view type = TrimTrailingSpaces(aberr.ABTYPE);
  if (type == "Seidel") return AberrationKind::kSeidel;
  if (type == "Zernike") return AberrationKind::kZernike;
  return AberrationKind::kNone;
}

// Sums in double and rounds to float once at the end. The value of rho is not limited to 1, so
// keeping points inside the pupil is left to the caller.
float AberrationPhase(const ABERR& aberr, float rho, float phi) {
  switch (KindOfAberrations(aberr)) {
    case AberrationKind::kSeidel:
      return static_cast<float>(Seidel(aberr.coefficients, rho, phi));
    case AberrationKind::kZernike:
      return static_cast<float>(Zernike(aberr.coefficients, rho, phi));
    case AberrationKind::kNone:
      break;
  }
  return 0.0f;
}

}  // namespace lumavert
