// A grating described by a file of its complex coefficients, computed elsewhere (for example by
// a rigorous electromagnetic solver): one 2x2 matrix for every sampled direction of incidence
// (alpha, beta) = (i STEPA, j STEPB) in the medium of incidence, grating components X' (along
// the grooves) and Y' (across them), and every propagating order (l along X', k along Y').
//
// The file XXXX.DAT holds, record by record: the type letter R or T; Nsub, Ninc, PERX, PERY,
// STEPA, STEPB; the i range I1, I2; for each i the j range J1, J2; for each j the k range K1, K2
// (K1 > K2: no orders); for each k, when PERX > 0, the l range L1, L2; for each l the four
// complex coefficients C1..C4. Two encodings of these records are read: gfortran's unformatted
// sequential framing (tried first), else list-directed text whose records each start on a new
// line. Reversed or one-sided ranges ask for the point and mirror symmetries of the grating to
// fill the rest of the table.
//
// Periods are in vacuum wavelengths in the file; PERXD and PERYD are in wavelengths of the
// medium the orders travel in (Ninc for R, Nsub for T). Single precision throughout.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine_arrays.h"  // Complex

namespace lumavert {

using CoefficientMatrix = std::array<Complex, 4>;  // C1, C2, C3, C4

// CTAB(i, j, k, l, 1..4) with i in [-M1, M1], j in [-M2, M2], k in [-N2, N2], l in [-N1, N1].
// Look-ups outside those bounds read 0, which is what the recombination's interpolation needs at
// the edge of the sampled directions and for orders the table does not hold.
class CoefficientTable {
 public:
  // The largest table a file may ask for, in bytes.
  static constexpr double kMaxBytes = 512.0 * 1024 * 1024;

  CoefficientTable() = default;
  CoefficientTable(int m1, int m2, int n2, int n1);

  bool Contains(int i, int j, int k, int l) const {
    return i >= -m1_ && i <= m1_ && j >= -m2_ && j <= m2_ && k >= -n2_ && k <= n2_ && l >= -n1_ &&
           l <= n1_;
  }
  // Expects Contains(i, j, k, l).
  CoefficientMatrix& operator()(int i, int j, int k, int l) { return entries_[Index(i, j, k, l)]; }
  // 0 outside the table.
  CoefficientMatrix At(int i, int j, int k, int l) const {
    return Contains(i, j, k, l) ? entries_[Index(i, j, k, l)] : CoefficientMatrix{};
  }

  int M1() const { return m1_; }
  int M2() const { return m2_; }
  int N1() const { return n1_; }
  int N2() const { return n2_; }

 private:
  std::size_t Index(int i, int j, int k, int l) const {
    return ((static_cast<std::size_t>(i + m1_) * (2 * m2_ + 1) + (j + m2_)) * (2 * n2_ + 1) +
            (k + n2_)) *
               (2 * n1_ + 1) +
           (l + n1_);
  }

  int m1_ = 0, m2_ = 0, n2_ = 0, n1_ = 0;
  std::vector<CoefficientMatrix> entries_;
};

struct GratingCoefficients {
  char type = 'R';  // R reflection, T transmission
  float Nsub = 1, Ninc = 1, PERX = 0, PERY = 1, STEPA = 0.1f, STEPB = 0.1f;
  // Derived once the second record is read.
  float Nd = 1;  // index of the medium of the orders: Ninc (R) or Nsub (T)
  float F = 1;   // index ratio: 1 (R) or Ninc/Nsub (T)
  float PERXD = 0, PERYD = 1;
  int M1 = 0, M2 = 0, N1 = 0, N2 = 0;
  CoefficientTable table;
  long long count = 0;   // coefficient records read
  std::string encoding;  // "Binary" or "ASCII"
};

// Why a file cannot be used, in words the user can act on.
struct UnacceptableGratingFile {
  std::string why;
};

// What the reader shows while it works: records for the dialogue window, and the "reading in
// progress" note once the table is allocated.
struct GratingFileProgress {
  std::function<void(const std::string&)> dialogue;
  std::function<void()> reading;
};

// Reads the file at `path`, shown as `name` (XXXX.DAT), for a beam in the environment `nviron`.
// Throws UnacceptableGratingFile for every rule the file breaks, for a read error, a file that
// ends early, a record of the wrong length and a table over kMaxBytes.
GratingCoefficients ReadGratingCoefficientFile(const std::filesystem::path& path,
                                               const std::string& name, float nviron,
                                               const GratingFileProgress& progress);

// The coefficients of order (k, l) for the incidence (alpha, beta) in the medium of incidence,
// bilinear between the four sampled directions around it; samples outside the table read 0.
inline CoefficientMatrix InterpolateCoefficients(const GratingCoefficients& c, float alpha,
                                                 float beta, int k, int l) {
  const float a = alpha / c.STEPA, b = beta / c.STEPB;
  const int i = static_cast<int>(a) - (alpha < 0 ? 1 : 0);
  const int j = static_cast<int>(b) - (beta < 0 ? 1 : 0);
  const float fa = a - static_cast<float>(i), fb = b - static_cast<float>(j);
  const CoefficientMatrix c00 = c.table.At(i, j, k, l), c01 = c.table.At(i, j + 1, k, l);
  const CoefficientMatrix c10 = c.table.At(i + 1, j, k, l), c11 = c.table.At(i + 1, j + 1, k, l);
  CoefficientMatrix cm;
  for (int n = 0; n < 4; ++n) {
    cm[n] = (1 - fa) * ((1 - fb) * c00[n] + fb * c01[n]) + fa * ((1 - fb) * c10[n] + fb * c11[n]);
  }
  return cm;
}

// nint: the nearest integer, halves away from zero, held in the int range. Inline and without a
// library call, as std::round would give it: the grating asks it twice for every plane wave.
inline int NearestInteger(double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return INT_MAX;
  if (x <= -2147483648.0) return INT_MIN;
  const long long whole = static_cast<long long>(x);   // towards zero
  const double rest = x - static_cast<double>(whole);  // exact
  return static_cast<int>(whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0));
}

// The admissible order range [min, max] for a direction cosine u, the bound r of the cone of
// incidence and the period P in wavelengths of the medium of the orders (the "range" rule of the
// files); F is the index ratio of a transmission grating.
std::array<int, 2> AdmissibleOrders(bool reflection, float u, float r, float period, float f);

}  // namespace lumavert
