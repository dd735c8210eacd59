/*
 * Checks the centred two-dimensional beam transform and the one-dimensional FFT beneath it against
 * sums in double precision, closed-form spectra and one another. Samples fill an NMAX by NMAY
 * corner of a usually larger array whose remainder holds a sentinel, so a write outside the mesh
 * shows up. A successful transform also turns the mesh into its reciprocal, so weights such as DX
 * * DY are read before the call and pixel coordinates of the spectrum after it. Forms that leave a
 * factor to the caller or run a caller's pass are compared bit by bit or sample by sample with the
 * plain form, and refused meshes must leave everything as it was.
 */
#include "engine/waveoptics/fourier_transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "common/numbers.h"
#include "engine/waveoptics/fourier_transform_reference.h"
#include "engine/waveoptics/mixed_radix_fft.h"
#include "tests/support/case_names.h"
#include "tests/support/scripted_terminal.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using reference::OriginMove;
using reference::SwapQuadrants;
using CDouble = std::complex<double>;
// Both parts lie outside the range -1 to 1 of the random samples and are exact in single
// precision, so an untouched element can be tested with == and no random sample passes for one.
const Complex kSentinel{-7.25f, 3.5f};

// out(m) = sum_j in(j) exp(sign 2 pi i (j - c)(m - c) / N) with c = N/2: the centred DFT written
// out term by term in double precision.
std::vector<CDouble> CentredDft(const std::vector<CDouble>& in, int sign) {
  const int n = static_cast<int>(in.size());
  const int c = n / 2;
  std::vector<CDouble> out(n);
  for (int m = 0; m < n; ++m) {
    for (int j = 0; j < n; ++j) {
      // The integer product is reduced modulo n before it becomes an angle, which keeps the
      // argument small and the sine and cosine accurate. The remainder may be negative, which does
      // no harm because the exponential has period n: with n = 5, j = 4, m = 0 the product is 2 *
      // -2 = -4, and -4/5 of a turn is the same as +1/5.
      const double phase = sign * 2.0 * kPi * ((j - c) * (m - c) % n) / n;
      out[m] += in[j] * std::polar(1.0, phase);
    }
  }
  return out;
}

// The plain DFT of an nmax x nmay grid (element j + k*nmax) in double precision, applied along X
// and then along Y.
std::vector<CDouble> ReferenceTransform(std::vector<CDouble> grid, int nmax, int nmay, int dir,
                                        double weight) {
  // A positive dir means the kernel exp(-2 pi i ...), any other value the conjugate one. The
  // engine's dir is compared under this convention throughout.
  const int sign = dir > 0 ? -1 : 1;
  for (int k = 0; k < nmay; ++k) {
    std::vector<CDouble> line(grid.begin() + k * nmax, grid.begin() + (k + 1) * nmax);
    line = CentredDft(line, sign);
    for (int j = 0; j < nmax; ++j) grid[j + k * nmax] = line[j];
  }
  // The Y pass reads what the X pass wrote. Each element is written once here, so this is the
  // place where the weight can be applied exactly once.
  for (int j = 0; j < nmax; ++j) {
    std::vector<CDouble> line(nmay);
    for (int k = 0; k < nmay; ++k) line[k] = grid[j + k * nmax];
    line = CentredDft(line, sign);
    for (int k = 0; k < nmay; ++k) grid[j + k * nmax] = line[k] * weight;
  }
  return grid;
}

// Copies the corner from the 1-based array into a packed 0-based grid. The column stride becomes
// nmax whatever the array's own row count is, and the sentinel frame is dropped.
std::vector<CDouble> CornerOf(const ComplexArray& a, int nmax, int nmay) {
  std::vector<CDouble> grid(static_cast<std::size_t>(nmax) * nmay);
  for (int k = 0; k < nmay; ++k)
    for (int j = 0; j < nmax; ++j) grid[j + k * nmax] = CDouble(a(j + 1, k + 1));
  return grid;
}

// The same reference for an engine array: the samples are widened to double before the first sum,
// and the array itself is not changed.
std::vector<CDouble> ReferenceTransform(const ComplexArray& a, int nmax, int nmay, int dir,
                                        double weight) {
  return ReferenceTransform(CornerOf(a, nmax, nmay), nmax, nmay, dir, weight);
}

// The transform built step by step from the one-dimensional routine: origin to the first
// element, conjugate for +1, Y lines, X lines, conjugate, weight, origin back.
void StepwiseTransform(ComplexArray& a, const MESH& mesh, int dir) {
  // Both work spaces are sized by the rows although the Y lines have NMAY elements. That is enough
  // because RandomCorner makes square arrays, so rows() bounds both line lengths.
  std::vector<float> work(6 * a.rows() + 150);
  std::vector<int> iwork(6 * a.rows() + 150);
  std::vector<Complex> line(a.cols());
  const float weight = mesh.DX * mesh.DY;
  // ComputeFft1D sums with exp(+2 pi i jk / n). The other sign comes from conj(sum conj(a)
  // exp(+...)) = sum a exp(-...), so for dir > 0 the corner is conjugated both before and after
  // the lines; leaving out either one gives a wrong spectrum.
  const auto conjugateCorner = [&] {
    for (int k = 1; k <= mesh.NMAY; ++k)
      for (int j = 1; j <= mesh.NMAX; ++j) a(j, k) = std::conj(a(j, k));
  };
  // The one-dimensional routine takes the first element as origin, while the mesh has its origin
  // at the centre pixel. Without this move and its inverse at the end the result would carry an
  // extra phase and be displaced.
  SwapQuadrants(a, mesh, OriginMove::kCentreToFirst);
  if (dir > 0) conjugateCorner();
  for (int j = 1; j <= mesh.NMAX; ++j) {
    // Samples along Y are a whole column apart in memory, so they are gathered into a contiguous
    // line and put back. The X lines are columns already and are transformed in place.
    for (int k = 1; k <= mesh.NMAY; ++k) line[k - 1] = a(j, k);
    ComputeFft1D(line.data(), mesh.NMAY, iwork, work);
    for (int k = 1; k <= mesh.NMAY; ++k) a(j, k) = line[k - 1];
  }
  for (int k = 1; k <= mesh.NMAY; ++k) ComputeFft1D(a.column(k), mesh.NMAX, iwork, work);
  if (dir > 0) conjugateCorner();
  for (int k = 1; k <= mesh.NMAY; ++k)
    for (int j = 1; j <= mesh.NMAX; ++j) a(j, k) *= weight;
  SwapQuadrants(a, mesh, OriginMove::kFirstToCentre);
}

// An NDIM x NDIM array with random samples in the corner and a sentinel everywhere else.
ComplexArray RandomCorner(int ndim, int nmax, int nmay, unsigned seed) {
  ComplexArray a;
  // A function that returns a value cannot use ASSERT_TRUE, which needs a void return, so a failed
  // allocation is reported with EXPECT_TRUE.
  EXPECT_TRUE(a.Allocate(ndim, ndim));
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  for (int k = 1; k <= ndim; ++k) {
    for (int j = 1; j <= ndim; ++j) {
      // Random numbers are drawn for corner elements alone, so the width of the frame does not
      // alter the samples that a given seed and corner size produce.
      a(j, k) = (j <= nmax && k <= nmay) ? Complex(value(random), value(random)) : kSentinel;
    }
  }
  return a;
}

// Covers the rows below the corner in its own columns and the whole columns to its right. The
// first changed element ends this helper, but the test that called it goes on.
void ExpectOutsideUntouched(const ComplexArray& a, int nmax, int nmay) {
  for (int k = 1; k <= a.cols(); ++k) {
    for (int j = 1; j <= a.rows(); ++j) {
      if (j <= nmax && k <= nmay) continue;
      ASSERT_EQ(a(j, k), kSentinel) << "outside the corner at (" << j << ", " << k << ")";
    }
  }
}

double MaxAbs(const std::vector<CDouble>& values) {
  double m = 0;
  for (const CDouble& v : values) m = std::max(m, std::abs(v));
  return m;
}

void ExpectCornerNear(const ComplexArray& a, const std::vector<CDouble>& expected, int nmax,
                      int nmay, double relative) {
  // The tolerance is relative to the largest expected value, not to each pixel, because rounding
  // errors of a transform spread over all outputs. The floor of 1 keeps it from vanishing when the
  // expected values are small.
  const double tolerance = relative * std::max(1.0, MaxAbs(expected));
  for (int k = 0; k < nmay; ++k) {
    for (int j = 0; j < nmax; ++j) {
      // A NaN in the result fails here too, since no comparison with NaN is true.
      ASSERT_LT(std::abs(CDouble(a(j + 1, k + 1)) - expected[j + k * nmax]), tolerance)
          << "pixel (" << j + 1 << ", " << k + 1 << ")";
    }
  }
}

MESH MakeMesh(int nmax, int nmay, float lmax, float lmay) {
  MESH mesh;
  mesh.Set(nmax, nmay, lmax, lmay);
  return mesh;
}

// AXON and AYON tell the transform which of its two arrays take part; the other fields keep their
// defaults.
BEAMST Flags(bool axon, bool ayon) {
  BEAMST beamst;
  beamst.AXON = axon;
  beamst.AYON = ayon;
  return beamst;
}

// An nmax by nmay mesh in the corner of an ndim by ndim array, with the sign of the transform in
// dir.
struct CornerCase {
  int ndim, nmax, nmay, dir;
};

class CornerTransform : public ::testing::TestWithParam<CornerCase> {};

TEST_P(CornerTransform, FftwAndStepwiseMatchPlainDftAndLeaveOutsideAlone) {
  const CornerCase c = GetParam();
  // The lengths grow with the counts so that DX is 3 and DY is 2 for every size. The weight 6
  // differs from 1, and swapping X and Y lengths would show in the mesh.
  MESH mesh = MakeMesh(c.nmax, c.nmay, 3.0f * c.nmax, 2.0f * c.nmay);
  const ComplexArray original = RandomCorner(c.ndim, c.nmax, c.nmay, 17u + c.nmax);
  // The reference has to be computed before the transform runs, because the call replaces DX and
  // DY by those of the reciprocal mesh.
  const std::vector<CDouble> expected =
      ReferenceTransform(original, c.nmax, c.nmay, c.dir, double(mesh.DX) * mesh.DY);

  ComplexArray viaFftw = original;
  // AYON is off, so this array is passed along but takes no part.
  ComplexArray other = original;
  ASSERT_TRUE(FourierTransformBeam(mesh, Flags(true, false), viaFftw, other, c.dir));
  ExpectCornerNear(viaFftw, expected, c.nmax, c.nmay, 2e-6 * std::sqrt(c.nmax * c.nmay));
  ExpectOutsideUntouched(viaFftw, c.nmax, c.nmay);

  ComplexArray stepwise = original;
  // A fresh mesh is built with the same numbers, since the first one is reciprocal by now.
  // StepwiseTransform takes its mesh as const and leaves it unturned.
  StepwiseTransform(stepwise, MakeMesh(c.nmax, c.nmay, 3.0f * c.nmax, 2.0f * c.nmay), c.dir);
  ExpectCornerNear(stepwise, expected, c.nmax, c.nmay, 2e-6 * std::sqrt(c.nmax * c.nmay));
  ExpectOutsideUntouched(stepwise, c.nmax, c.nmay);
}

// The sizes mix even and odd counts, because the centre n/2 splits an odd line unevenly, and
// include lines of a single pixel, the 1 by 1 mesh, a prime length (61) and a mesh that fills its
// array with no frame at all (8 by 8 in 8).
INSTANTIATE_TEST_SUITE_P(Sizes, CornerTransform,
                         ::testing::Values(CornerCase{8, 8, 8, 1}, CornerCase{8, 8, 8, -1},
                                           CornerCase{16, 12, 8, 1}, CornerCase{16, 12, 8, -1},
                                           CornerCase{12, 9, 7, 1}, CornerCase{12, 9, 7, -1},
                                           CornerCase{11, 5, 10, 1}, CornerCase{20, 1, 13, -1},
                                           CornerCase{3, 1, 1, 1}, CornerCase{40, 36, 25, 1},
                                           CornerCase{40, 30, 35, -1}, CornerCase{64, 61, 64, 1}),
                         [](const auto& info) {
                           // gtest needs distinct names within a suite; the direction is part of
                           // the name because several cases differ in nothing else.
                           return ::lumavert::testing::CaseName(
                               "NDIM", info.param.ndim, "mesh", info.param.nmax, "by",
                               info.param.nmay, "dir", info.param.dir);
                         });

struct DeltaCase {
  int nmax, nmay, dir;
};
class DeltaAtOrigin : public ::testing::TestWithParam<DeltaCase> {};

TEST_P(DeltaAtOrigin, BecomesPixelAreaEverywhere) {
  const DeltaCase c = GetParam();
  MESH mesh = MakeMesh(c.nmax, c.nmay, 50.0f, 40.0f);
  // Taken now, since the mesh's DX and DY change in the call.
  const float area = mesh.DX * mesh.DY;
  ComplexArray ax = RandomCorner(c.nmax + 3, c.nmax, c.nmay, 5);
  ComplexArray ay = ax;
  for (int k = 1; k <= c.nmay; ++k)
    for (int j = 1; j <= c.nmax; ++j) ax(j, k) = ay(j, k) = 0.0f;
  // The unit sample goes to the centre pixel, for 15 by 9 pixel (8, 5). Its offset from the origin
  // is zero, so the phase factor is 1 at every output and each pixel becomes 1 * DX * DY with no
  // imaginary part. An origin off by one would keep the modulus but add a phase ramp, which the
  // complex difference below catches.
  ax(mesh.NMAXH + 1, mesh.NMAYH + 1) = ay(mesh.NMAXH + 1, mesh.NMAYH + 1) = 1.0f;
  ASSERT_TRUE(FourierTransformBeam(mesh, Flags(true, true), ax, ay, c.dir));
  for (int k = 1; k <= c.nmay; ++k) {
    for (int j = 1; j <= c.nmax; ++j) {
      ASSERT_NEAR(std::abs(ax(j, k) - Complex(area)), 0.0f, 1e-6f * area);
      ASSERT_NEAR(std::abs(ay(j, k) - Complex(area)), 0.0f, 1e-6f * area);
    }
  }
  ExpectOutsideUntouched(ax, c.nmax, c.nmay);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DeltaAtOrigin,
                         ::testing::Values(DeltaCase{16, 16, 1}, DeltaCase{16, 16, -1},
                                           DeltaCase{15, 9, 1}, DeltaCase{12, 7, -1},
                                           DeltaCase{300, 270, 1}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName("mesh", info.param.nmax, "by",
                                                                info.param.nmay, "dir",
                                                                info.param.dir);
                         });

// A product f(x) g(y) transforms into the product of the two one-dimensional transforms, which
// checks a corner large enough for the threaded path against plain sums in double precision,
// with the default thread count and with one that does not divide the work evenly.
TEST(FourierTransformBeam, LargeSeparableCornerOnThreads) {
  // The transforms of f and g need 601^2 + 450^2, about 0.56 million terms, where direct sums over
  // all lines of the grid would need about 284 million. That makes a reference in double precision
  // affordable at this size.
  const int ndim = 610, nmax = 601, nmay = 450;
  std::mt19937 random(99);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<CDouble> f(nmax), g(nmay);
  for (CDouble& z : f) z = {value(random), value(random)};
  for (CDouble& z : g) z = {value(random), value(random)};
  const char* inherited = std::getenv("LUMAVERT_THREADS");
  // The value is copied because the setenv below may invalidate the text getenv points to. After
  // that, the pointer serves only to tell an unset variable from one that is set.
  const std::string kept = inherited != nullptr ? inherited : "";
  // The empty entry comes first and leaves the variable as the process inherited it; once "3" has
  // been set, that state is gone until the end of the test.
  for (const char* threads : {"", "3"}) {
    if (*threads) setenv("LUMAVERT_THREADS", threads, 1);
    if (*threads) {
      // Shows that the mesh is large enough for the requested count to be used, without which the
      // second round would prove nothing about threads.
      EXPECT_EQ(TransformThreadCount(nmax, nmay), 3);
    }
    MESH mesh = MakeMesh(nmax, nmay, 100.0f, 80.0f);
    const double weight = double(mesh.DX) * mesh.DY;
    ComplexArray a = RandomCorner(ndim, nmax, nmay, 1);
    for (int k = 1; k <= nmay; ++k)
      for (int j = 1; j <= nmax; ++j) a(j, k) = Complex(f[j - 1] * g[k - 1]);
    ComplexArray unused;
    ASSERT_TRUE(FourierTransformBeam(mesh, Flags(true, false), a, unused, -1));
    // dir is -1 in the call above, which corresponds to the kernel sign +1 here.
    const std::vector<CDouble> fHat = CentredDft(f, +1), gHat = CentredDft(g, +1);
    // The product of the two maxima is the largest modulus in the expected spectrum, so this is
    // again a tolerance relative to the peak.
    const double tolerance = 2e-6 * MaxAbs(fHat) * MaxAbs(gHat) * weight;
    for (int k = 1; k <= nmay; ++k)
      for (int j = 1; j <= nmax; ++j)
        ASSERT_LT(std::abs(CDouble(a(j, k)) - weight * fHat[j - 1] * gHat[k - 1]), tolerance);
    ExpectOutsideUntouched(a, nmax, nmay);
  }
  // Tests that run later in the same process must not inherit the count of 3. An unset variable is
  // removed again rather than set to an empty text, which would be a different state.
  if (inherited != nullptr) {
    setenv("LUMAVERT_THREADS", kept.c_str(), 1);
  } else {
    unsetenv("LUMAVERT_THREADS");
  }
}

// Both components go through the transform's loops together; each must still get the bits of
// its transform alone, also when the arrays have different column strides and the mesh is large
// enough for several threads, with and without the pending factors.
TEST(FourierTransformBeam, TwoComponentsTogetherGiveTheBitsOfEachAlone) {
  const int nmax = 530, nmay = 517;
  for (const bool unscaled : {false, true}) {
    // The frames of 3 and 11 give the two arrays 533 and 541 rows, so code that used one stride
    // for both components would read the wrong samples of AY.
    const ComplexArray originalX = RandomCorner(nmax + 3, nmax, nmay, 5);
    const ComplexArray originalY = RandomCorner(nmax + 11, nmax, nmay, 6);
    ComplexArray ax = originalX, ay = originalY, alone1 = originalX, alone2 = originalY;
    const auto transform = [&](bool axon, bool ayon, ComplexArray& a1, ComplexArray& a2,
                               PendingScale& pending) {
      // Every call gets its own mesh, because a call turns the one it is given and the three runs
      // must start from the same lengths.
      MESH mesh = MakeMesh(nmax, nmay, 60.0f, 70.0f);
      return unscaled ? FourierTransformBeamUnscaled(mesh, Flags(axon, ayon), a1, a2, 1, pending)
                      : FourierTransformBeam(mesh, Flags(axon, ayon), a1, a2, 1);
    };
    PendingScale together, first, second;
    ASSERT_TRUE(transform(true, true, ax, ay, together));
    ASSERT_TRUE(transform(true, false, alone1, alone2, first));
    // alone1 is already transformed and goes in again as the absent component. If this call
    // touched it, the comparison with ax below would fail.
    ASSERT_TRUE(transform(false, true, alone1, alone2, second));
    // The bytes of the whole arrays are compared, frame included, so even a zero of the other sign
    // counts as a difference.
    EXPECT_EQ(std::memcmp(ax.data(), alone1.data(), sizeof(Complex) * ax.size()), 0);
    EXPECT_EQ(std::memcmp(ay.data(), alone2.data(), sizeof(Complex) * ay.size()), 0);
    // In the scaled round the pending factors are not handed to the transform, so these two lines
    // say something new only in the unscaled round.
    EXPECT_EQ(together.a1, first.a1);
    EXPECT_EQ(together.a2, second.a2);
  }
}

TEST(FourierTransformBeam, BackAndForthRestoresSamplesAndMesh) {
  for (const auto& [nmax, nmay] : {std::pair{12, 8}, std::pair{9, 13}}) {
    MESH mesh = MakeMesh(nmax, nmay, 30.0f, 20.0f);
    const MESH before = mesh;
    const ComplexArray original = RandomCorner(16, nmax, nmay, 3);
    ComplexArray ax = original, ay = original;
    ASSERT_TRUE(FourierTransformBeam(mesh, Flags(true, true), ax, ay, -1));
    // The new length is the count over the old length and the new pixel is one over the old
    // length: 12 / 30 = 0.4 and 1 / 30. Turning again gives 12 / 0.4 = 30.
    EXPECT_FLOAT_EQ(mesh.LMAX, nmax / 30.0f);
    EXPECT_FLOAT_EQ(mesh.LMAY, nmay / 20.0f);
    EXPECT_FLOAT_EQ(mesh.DX, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(mesh.DY, 1.0f / 20.0f);
    ASSERT_TRUE(FourierTransformBeam(mesh, Flags(true, true), ax, ay, +1));
    EXPECT_FLOAT_EQ(mesh.LMAX, before.LMAX);
    EXPECT_FLOAT_EQ(mesh.LMAY, before.LMAY);
    EXPECT_FLOAT_EQ(mesh.DX, before.DX);
    EXPECT_FLOAT_EQ(mesh.DY, before.DY);
    EXPECT_EQ(mesh.NMAXH, before.NMAXH);
    // No division by the number of pixels is needed, since the two pixel areas supply it. For 12
    // by 8 they are 2.5 * 2.5 = 6.25 and 1 / (30 * 20), and 96 * 6.25 / 600 = 1.
    for (int k = 1; k <= nmay; ++k)
      for (int j = 1; j <= nmax; ++j) ASSERT_NEAR(std::abs(ax(j, k) - original(j, k)), 0, 2e-6);
    ExpectOutsideUntouched(ax, nmax, nmay);
  }
}

TEST(FourierTransformBeam, SpecificMeshOfTwelveByEightBecomesReciprocal) {
  MESH mesh = MakeMesh(12, 8, 30.0f, 20.0f);
  ComplexArray a, b;
  // With both components off, arrays that were never allocated are accepted and the mesh is turned
  // all the same.
  ASSERT_TRUE(FourierTransformBeam(mesh, Flags(false, false), a, b, -1));
  EXPECT_FLOAT_EQ(mesh.LMAX, 0.4f);
  EXPECT_FLOAT_EQ(mesh.LMAY, 0.4f);
  EXPECT_FLOAT_EQ(mesh.DX, 1.0f / 30.0f);
  EXPECT_FLOAT_EQ(mesh.DY, 1.0f / 20.0f);
}

// exp(+2 pi i (u0 x + v0 y)) with u0, v0 on the reciprocal mesh gathers into the one pixel of
// (u0, v0) with the value LMAX * LMAY (the area of the mesh).
TEST(FourierTransformBeam, PlaneWaveLandsOnItsSpectralPixel) {
  // p and q are the offsets of the expected peak from the centre pixel, in pixels of the
  // reciprocal mesh.
  struct Case {
    int nmax, nmay, p, q;
  };
  for (const Case c : {Case{16, 16, 3, -2}, Case{15, 12, -4, 5}, Case{9, 11, 4, -5}}) {
    MESH mesh = MakeMesh(c.nmax, c.nmay, 24.0f, 18.0f);
    // The reciprocal pixel is 1 / LMAX, so dividing a whole number by the length puts the wave
    // exactly on a pixel. A frequency between pixels would spread over many of them.
    const double u0 = c.p / 24.0, v0 = c.q / 18.0;
    ComplexArray ax;
    ASSERT_TRUE(ax.Allocate(c.nmax, c.nmay));
    for (int k = 1; k <= c.nmay; ++k)
      for (int j = 1; j <= c.nmax; ++j)
        ax(j, k) = Complex(std::polar(1.0, 2 * kPi * (u0 * mesh.X(j) + v0 * mesh.Y(k))));
    ComplexArray unused;
    // dir +1 has the kernel exp(-2 pi i ...), which cancels the positive exponent of the wave; the
    // other direction would put the peak at (-u0, -v0).
    ASSERT_TRUE(FourierTransformBeam(mesh, Flags(true, false), ax, unused, +1));
    // For 9 by 11 with p = 4 and q = -5 this is pixel (5 + 4, 6 - 5) = (9, 1), the last column
    // position and the first row position, so the outermost frequencies are covered as well.
    const int jPeak = mesh.NMAXH + 1 + c.p, kPeak = mesh.NMAYH + 1 + c.q;
    EXPECT_NEAR(mesh.X(jPeak), u0, 1e-6);
    EXPECT_NEAR(mesh.Y(kPeak), v0, 1e-6);
    for (int k = 1; k <= c.nmay; ++k) {
      for (int j = 1; j <= c.nmax; ++j) {
        // Each of the NMAX * NMAY samples adds 1 times DX * DY at the peak, which makes 24 * 18 =
        // 432. Everywhere else the samples cancel.
        const Complex expected = (j == jPeak && k == kPeak) ? Complex(24.0f * 18.0f) : Complex();
        ASSERT_NEAR(std::abs(ax(j, k) - expected), 0, 1e-3) << j << "," << k;
      }
    }
  }
}

// exp(-((x-x0)^2/a^2 + (y-y0)^2/b^2)) has the spectrum
// pi a b exp(-pi^2 (a^2 u^2 + b^2 v^2)) exp(-2 pi i (u x0 + v y0)).
TEST(FourierTransformBeam, GaussianGivesAnalyticSpectrum) {
  struct Case {
    int nmax, nmay;
    float lmax, lmay, a, b, x0, y0;
  };
  // The widths are small against the mesh, so the finite sum agrees with the integral. In the
  // first case the nearer X edge is about 18 from the centre of the Gaussian, where exp(-(18/3)^2)
  // is about 2e-16. Wider Gaussians would be cut off at the edge and miss the formula.
  for (const Case c : {Case{64, 48, 40, 36, 3.0f, 2.5f, 1.5f, -2.0f},
                       Case{63, 47, 40, 36, 2.0f, 3.0f, -1.0f, 0.5f},
                       Case{320, 288, 80, 72, 6.0f, 5.0f, 4.0f, -3.0f}}) {
    MESH mesh = MakeMesh(c.nmax, c.nmay, c.lmax, c.lmay);
    ComplexArray ay;
    ASSERT_TRUE(ay.Allocate(c.nmax + 2, c.nmay + 1));
    for (int k = 1; k <= c.nmay; ++k) {
      for (int j = 1; j <= c.nmax; ++j) {
        const double x = mesh.X(j) - c.x0, y = mesh.Y(k) - c.y0;
        ay(j, k) = float(std::exp(-(x * x / (c.a * c.a) + y * y / (c.b * c.b))));
      }
    }
    ComplexArray unused;
    // Only AY takes part here, so the unallocated array stands in the place of AX.
    ASSERT_TRUE(FourierTransformBeam(mesh, Flags(false, true), unused, ay, +1));
    const double peak = kPi * c.a * c.b;
    for (int k = 1; k <= c.nmay; ++k) {
      for (int j = 1; j <= c.nmax; ++j) {
        // The mesh is reciprocal now, so the same calls that gave positions before give the
        // frequencies u and v.
        const double u = mesh.X(j), v = mesh.Y(k);
        const CDouble expected = peak *
                                 std::exp(-kPi * kPi * (c.a * c.a * u * u + c.b * c.b * v * v)) *
                                 std::polar(1.0, -2 * kPi * (u * c.x0 + v * c.y0));
        // The bound is a fraction of the peak pi * a * b. Far from the centre the spectrum is
        // nearly zero, and a bound relative to each pixel could not be met in single precision.
        ASSERT_LT(std::abs(CDouble(ay(j, k)) - expected), 2e-5 * peak) << j << "," << k;
      }
    }
  }
}

TEST(FourierTransformBeam, AbsentComponentIsLeftAloneButMeshStillTurns) {
  MESH mesh = MakeMesh(8, 6, 16.0f, 12.0f);
  const ComplexArray original = RandomCorner(10, 8, 6, 11);
  ComplexArray ax = original, ay = original;
  int notices = 0;
  // The last argument is called once per transform, not once per component, as the counts here and
  // after the second call show.
  ASSERT_TRUE(FourierTransformBeam(mesh, Flags(true, false), ax, ay, 1, [&] { ++notices; }));
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(std::memcmp(ay.data(), original.data(), sizeof(Complex) * ay.size()), 0);
  // Guards against a call that turns the mesh but transforms nothing.
  EXPECT_NE(ax(1, 1), original(1, 1));
  EXPECT_FLOAT_EQ(mesh.LMAX, 0.5f);

  // The same dir is used again, yet LMAX goes from 0.5 back to 8 / 0.5 = 16: turning the mesh does
  // not depend on the direction.
  ASSERT_TRUE(FourierTransformBeam(mesh, Flags(false, false), ax, ay, 1, [&] { ++notices; }));
  EXPECT_EQ(notices, 2);
  EXPECT_FLOAT_EQ(mesh.LMAX, 16.0f);
  EXPECT_EQ(std::memcmp(ay.data(), original.data(), sizeof(Complex) * ay.size()), 0);
}

// Meshes for the forms of the transform that leave or take a pass of the caller's: small, large
// enough for threads, and with AY absent.
constexpr std::tuple<int, int, bool> kFoldedSizes[] = {
    {12, 9, true}, {600, 520, true}, {33, 40, false}};

// The factor a transform leaves to its caller, applied afterwards, gives the bits the transform
// gives when it scales the samples itself: a caller that folds it into its own pass changes no
// result. An absent component is left alone and its factor is 1.
TEST(FourierTransformBeam, UnscaledFormLeavesExactlyTheFactorOfTheScaledOne) {
  for (const auto& [nmax, nmay, ayon] : kFoldedSizes) {
    const ComplexArray original = RandomCorner(std::max(nmax, nmay) + 3, nmax, nmay, 21);
    MESH scaledMesh = MakeMesh(nmax, nmay, 50.0f, 40.0f), unscaledMesh = scaledMesh;
    ComplexArray ax = original, ay = original, bx = original, by = original;
    ASSERT_TRUE(FourierTransformBeam(scaledMesh, Flags(true, ayon), ax, ay, 1));
    // The factors start at 0, which no result below would accept, so the call has to write both of
    // them, including the 1 of an absent component.
    PendingScale pending{.a1 = 0.0, .a2 = 0.0};
    ASSERT_TRUE(FourierTransformBeamUnscaled(unscaledMesh, Flags(true, ayon), bx, by, 1, pending));
    // A factor of 1 for a present component would let the comparison below pass even if the
    // samples had been scaled inside and nothing had been left to the caller.
    EXPECT_NE(pending.a1, 1.0);
    EXPECT_EQ(pending.a2 != 1.0, ayon);
    EXPECT_EQ(unscaledMesh.LMAX, scaledMesh.LMAX);
    EXPECT_EQ(unscaledMesh.LMAY, scaledMesh.LMAY);
    EXPECT_EQ(unscaledMesh.DX, scaledMesh.DX);
    EXPECT_EQ(unscaledMesh.DY, scaledMesh.DY);
    for (int k = 1; k <= nmay; ++k) {
      for (int j = 1; j <= nmax; ++j) {
        ASSERT_EQ(ScaledSample(bx(j, k), pending.a1), ax(j, k)) << "AX at " << j << ", " << k;
        ASSERT_EQ(ScaledSample(by(j, k), pending.a2), ay(j, k)) << "AY at " << j << ", " << k;
      }
    }
    ExpectOutsideUntouched(bx, nmax, nmay);
    if (!ayon) {
      EXPECT_EQ(std::memcmp(by.data(), original.data(), sizeof(Complex) * by.size()), 0);
    }
  }
}

// A caller's pass over the columns, run by the transform just before it reads them, gives the
// bits of running the same pass over the arrays first: the multiplication of a spectral step can
// ride on the transform. A component that is absent is neither passed nor transformed, and a
// mesh the transform refuses runs no pass at all.
TEST(FourierTransformBeam, PassBeforeTheTransformGivesTheBitsOfAPassOverTheArraysFirst) {
  for (const auto& [nmax, nmay, ayon] : kFoldedSizes) {
    const ComplexArray original = RandomCorner(std::max(nmax, nmay) + 3, nmax, nmay, 31);
    MESH firstMesh = MakeMesh(nmax, nmay, 50.0f, 40.0f), foldedMesh = firstMesh;
    ComplexArray ax = original, ay = original, bx = original, by = original;
    // A different multiplication per component, depending on the pixel.
    const auto factorAt = [](int j, int k, float c) {
      // The factor depends on both indices and on the component's constant, so a column handed
      // over under the wrong number or for the wrong component changes the result.
      return Complex(std::cos(0.01f * j * k + c), std::sin(0.02f * j - 0.03f * k));
    };
    using ColumnPass = std::function<void(int k, Complex* samples)>;
    const auto passFor = [&](float c, std::vector<int>& seen) -> ColumnPass {
      // c is captured by value because it is a parameter of passFor and is gone when the returned
      // pass runs. The counters are captured by reference and must outlive the pass.
      return [&, c](int k, Complex* samples) {
        // Each column has its own counter, so columns worked on at the same time by different
        // threads do not share one.
        seen[k - 1] += 1;
        for (int j = 1; j <= nmax; ++j) samples[j - 1] *= factorAt(j, k, c);
      };
    };
    for (int k = 1; k <= nmay; ++k) {
      for (int j = 1; j <= nmax; ++j) {
        ax(j, k) *= factorAt(j, k, 0.5f);
        if (ayon) ay(j, k) *= factorAt(j, k, -1.5f);
      }
    }
    ASSERT_TRUE(FourierTransformBeam(firstMesh, Flags(true, ayon), ax, ay, -1));
    std::vector<int> seenX(nmay), seenY(nmay);
    const ColumnPass passX = passFor(0.5f, seenX), passY = passFor(-1.5f, seenY);
    const BeamColumnPass pass = [&](int component, int k, Complex* samples) {
      (component == 1 ? passX : passY)(k, samples);
    };
    // With nullptr for the pending factors the transform scales the samples itself, as the plain
    // form does, and the arrays can be compared directly.
    ASSERT_TRUE(
        FourierTransformBeamAfterPass(foldedMesh, Flags(true, ayon), bx, by, -1, pass, nullptr));
    // Counting the ones finds a column passed twice as well as one left out; for an absent
    // component every counter must still be 0.
    EXPECT_EQ(std::count(seenX.begin(), seenX.end(), 1), nmay);
    EXPECT_EQ(std::count(seenY.begin(), seenY.end(), ayon ? 1 : 0), nmay);
    EXPECT_EQ(foldedMesh.LMAX, firstMesh.LMAX);
    EXPECT_EQ(foldedMesh.DY, firstMesh.DY);
    EXPECT_EQ(std::memcmp(bx.data(), ax.data(), sizeof(Complex) * ax.size()), 0);
    EXPECT_EQ(std::memcmp(by.data(), ay.data(), sizeof(Complex) * ay.size()), 0);
    ExpectOutsideUntouched(bx, nmax, nmay);
  }
}

TEST(FourierTransformBeam, RefusedMeshRunsNoPass) {
  MESH mesh = MakeMesh(8, 6, 16.0f, 12.0f);
  // The length is spoiled after the mesh has been set, and the arrays are large enough for it, so
  // LMAY is the one thing left to refuse.
  mesh.LMAY = 0.0f;
  ComplexArray ax = RandomCorner(10, 8, 6, 5), ay = ax;
  int calls = 0;
  const BeamColumnPass count = [&calls](int, int, Complex*) { ++calls; };
  EXPECT_FALSE(FourierTransformBeamAfterPass(mesh, Flags(true, true), ax, ay, -1, count, nullptr));
  EXPECT_EQ(calls, 0);
}

// A pass made column by column inside the transform gives the bits of the same pass made over the
// whole corner before it, scaled or with the factors left to the caller; it sees each present
// component's columns once, and no absent component's.
TEST(FourierTransformBeam, ColumnPassInsideEqualsThePassMadeFirst) {
  for (const auto& [nmax, nmay, ayon] :
       {std::tuple{12, 9, true}, std::tuple{600, 520, true}, std::tuple{33, 40, false}}) {
    const ComplexArray original = RandomCorner(std::max(nmax, nmay) + 3, nmax, nmay, 31);
    const auto factor = [](int component, int j, int k) {
      return Complex(0.5f + 0.01f * static_cast<float>(j),
                     0.25f * static_cast<float>(component) - 0.003f * static_cast<float>(k));
    };
    for (const bool leaveFactors : {false, true}) {
      MESH firstMesh = MakeMesh(nmax, nmay, 50.0f, 40.0f), insideMesh = firstMesh;
      ComplexArray ax = original, ay = original, bx = original, by = original;
      for (int k = 1; k <= nmay; ++k) {
        for (int j = 1; j <= nmax; ++j) {
          ax(j, k) *= factor(1, j, k);
          if (ayon) ay(j, k) *= factor(2, j, k);
        }
      }
      ASSERT_TRUE(FourierTransformBeam(firstMesh, Flags(true, ayon), ax, ay, -1));
      // Component 1 uses the first nmay counters and component 2 the rest: with nmay = 9, column 3
      // of component 2 is counted at index 9 + 3 - 1 = 11. They are atomic because the pass may
      // run on several threads.
      std::vector<std::atomic<int>> seen(static_cast<std::size_t>(2 * nmay));
      const BeamColumnPass pass = [&](int component, int k, Complex* column) {
        ++seen[static_cast<std::size_t>((component - 1) * nmay + k - 1)];
        for (int j = 1; j <= nmax; ++j) column[j - 1] *= factor(component, j, k);
      };
      // When the transform scales the samples itself it gets no pointer to this object, so the
      // comparisons below then rely on its default factors leaving a sample unchanged.
      PendingScale pending;
      ASSERT_TRUE(FourierTransformBeamAfterPass(insideMesh, Flags(true, ayon), bx, by, -1, pass,
                                                leaveFactors ? &pending : nullptr));
      EXPECT_EQ(insideMesh.LMAX, firstMesh.LMAX);
      EXPECT_EQ(insideMesh.DY, firstMesh.DY);
      for (int k = 1; k <= nmay; ++k) {
        EXPECT_EQ(seen[static_cast<std::size_t>(k - 1)], 1) << k;
        EXPECT_EQ(seen[static_cast<std::size_t>(nmay + k - 1)], ayon ? 1 : 0) << k;
        for (int j = 1; j <= nmax; ++j) {
          ASSERT_EQ(ScaledSample(bx(j, k), pending.a1), ax(j, k)) << "AX at " << j << ", " << k;
          ASSERT_EQ(ScaledSample(by(j, k), pending.a2), ay(j, k)) << "AY at " << j << ", " << k;
        }
      }
      ExpectOutsideUntouched(bx, nmax, nmay);
    }
  }
}

TEST(FourierTransformBeam, EngineFormShowsItsProgressNote) {
  // The terminal is declared before the context because the context keeps a pointer to its
  // console.
  testing::ScriptedTerminal terminal("");
  EngineContext context;
  context.io.console = &terminal.console;
  context.mesh = MakeMesh(4, 4, 8.0f, 8.0f);
  ComplexArray a, b;
  ASSERT_TRUE(FourierTransformBeam(context, a, b, 1));
  EXPECT_NE(terminal.Dialogue().find("Fourier transformation..."), std::string::npos);
  EXPECT_FLOAT_EQ(context.mesh.LMAX, 0.5f);
}

TEST(FourierTransformBeam, RefusesMeshesItCannotTransform) {
  ComplexArray small, big;
  ASSERT_TRUE(small.Allocate(4, 4));
  ASSERT_TRUE(big.Allocate(8, 8));
  struct Case {
    int nmax, nmay;
    float lmax, lmay;
  };
  // In turn: no pixels along X, a zero length, a negative one, a NaN, and a mesh 5 wide that fits
  // the 8 by 8 array but not the 4 by 4 one, so the size of every array taking part counts. A NaN
  // fails every ordered comparison, so a test written as "length <= 0" would let it through.
  for (const Case c : {Case{0, 4, 1, 1}, Case{4, 4, 0, 1}, Case{4, 4, 1, -2},
                       Case{4, 4, 1, std::nanf("")}, Case{5, 4, 1, 1}}) {
    MESH mesh = MakeMesh(c.nmax, c.nmay, c.lmax, c.lmay);
    const MESH before = mesh;
    EXPECT_FALSE(FourierTransformBeam(mesh, Flags(true, true), big, small, 1));
    // Bytes are compared because a NaN length is not equal to itself even when unchanged.
    EXPECT_EQ(std::memcmp(&mesh, &before, sizeof(MESH)), 0);
  }
}

// The transform there and back with a pass over the spectrum between: against the plain DFT
// there, the product by a factor of each spectral pixel and the plain DFT back, in double
// precision. The pass gets each line along Y in the transform's own order (zero frequency first)
// and maps it to pixels as documented; the mesh ends as two transforms leave it; the power is that
// of the exactly scaled spectrum times the factors; an absent component and the samples outside
// the corner stay as they were; one array given for both components is carried twice in turn.
struct ThereAndBackCase {
  const char* name;
  int ndim, nmax, nmay;
  bool ayon, oneArray;
};

class ThereAndBack : public ::testing::TestWithParam<ThereAndBackCase> {};

TEST_P(ThereAndBack, MatchesThePlainTransformsWithTheFactorsBetween) {
  const ThereAndBackCase c = GetParam();
  MESH mesh = MakeMesh(c.nmax, c.nmay, 2.5f * c.nmax, 1.5f * c.nmay);
  const MESH start = mesh;
  const MESH spectral = ReciprocalMesh(mesh);
  // Two reciprocals in single precision need not restore the starting lengths to the last bit, so
  // the final mesh is compared with this one and not with start.
  const MESH back = ReciprocalMesh(spectral);
  const ComplexArray originalX = RandomCorner(c.ndim, c.nmax, c.nmay, 41u + c.nmax);
  const ComplexArray originalY = RandomCorner(c.ndim, c.nmax, c.nmay, 43u + c.nmay);
  // A phase and a cut that differ per component and per pixel (1-based).
  const auto factorAt = [](int component, int j, int k) {
    // The cut falls on different pixels per component: at (2, 2) component 1 gives 2 + 4 + 1 = 7
    // and is set to zero, while component 2 gives 8 and passes.
    if ((j + 2 * k + component) % 7 == 0) return CDouble{};
    return std::polar(1.0, 0.37 * component * j - 0.11 * k * k + 0.05 * j * k);
  };
  ComplexArray ax = originalX, ay = originalY;
  std::vector<int> seen(2 * static_cast<std::size_t>(c.nmax));
  const int negative = c.nmay / 2;
  const SpectrumLinePass pass = [&](int component, int j, Complex* spectrum, double factor) {
    seen[(component - 1) * c.nmax + j - 1] += 1;
    for (int i = 0; i < c.nmay; ++i) {
      // Position 0 is the zero frequency, at pixel negative + 1; the negative frequencies follow
      // after the positive ones. For 7 pixels negative is 3, so positions 0 to 3 are pixels 4 to 7
      // and positions 4 to 6 are pixels 1 to 3.
      const int k = i < c.nmay - negative ? negative + 1 + i : i - (c.nmay - negative) + 1;
      // The line arrives unscaled together with its factor, and the pass has to apply both. The
      // multiplication is done in double so that the product is rounded to single precision just
      // once.
      spectrum[i] = Complex(CDouble(ScaledSample(spectrum[i], factor)) * factorAt(component, j, k));
    }
  };
  int notices = 0;
  ASSERT_TRUE(FourierTransformThereAndBack(mesh, Flags(true, c.ayon), ax, c.oneArray ? ax : ay,
                                           pass, [&notices] { ++notices; }));
  // One notice for the way there and one for the way back, whether one or two components are
  // carried.
  EXPECT_EQ(notices, 2);
  EXPECT_EQ(std::memcmp(&mesh, &back, sizeof(MESH)), 0);
  const int components = c.ayon ? 2 : 1;
  for (int j = 0; j < c.nmax; ++j) {
    EXPECT_EQ(seen[j], 1) << "row " << j + 1;
    EXPECT_EQ(seen[c.nmax + j], c.ayon ? 1 : 0) << "row " << j + 1;
  }
  // The field, and the power the engine must give it: the input's power (sum |A|^2 DX DY, which
  // the transforms keep) times the share of the spectrum's power the factors leave.
  const auto expected = [&](const ComplexArray& original, int component) {
    // The way there is weighted with the pixel area of the starting mesh, the way back with that
    // of the spectral mesh.
    std::vector<CDouble> grid =
        ReferenceTransform(original, c.nmax, c.nmay, 1, double(start.DX) * start.DY);
    double before = 0.0, after = 0.0, input = 0.0;
    for (int k = 0; k < c.nmay; ++k) {
      for (int j = 0; j < c.nmax; ++j) {
        CDouble& v = grid[j + k * c.nmax];
        before += std::norm(v);
        v *= factorAt(component, j + 1, k + 1);
        after += std::norm(v);
        input += std::norm(CDouble(original(j + 1, k + 1)));
      }
    }
    return std::pair(
        ReferenceTransform(grid, c.nmax, c.nmay, -1, double(spectral.DX) * spectral.DY),
        input * start.DX * start.DY * after / before);
  };
  const double tolerance = 2e-6 * std::sqrt(c.nmax * c.nmay);
  // The power is exact but for the final rounding to single precision, which averages out over
  // many pixels but not over a few; where the reference starts from a rounded first round trip,
  // only to that rounding.
  const double rounding = c.nmax * c.nmay >= 64 ? 1e-7 : 2.5e-7;
  const auto check = [&](const ComplexArray& a, const ComplexArray& original, int component,
                         double powerTolerance) {
    const auto [field, expectedPower] = expected(original, component);
    ExpectCornerNear(a, field, c.nmax, c.nmay, tolerance);
    ExpectOutsideUntouched(a, c.nmax, c.nmay);
    double power = 0.0;
    for (int k = 1; k <= c.nmay; ++k)
      for (int j = 1; j <= c.nmax; ++j) power += std::norm(CDouble(a(j, k)));
    // The mesh is back in position space when this runs, so DX and DY are the pixel sizes that
    // belong to the field.
    EXPECT_NEAR(power * mesh.DX * mesh.DY / expectedPower, 1.0, powerTolerance);
  };
  if (c.oneArray) {
    // Carried for each component in turn: there and back twice, with both factors.
    const auto [once, unused] = expected(originalX, 1);
    ComplexArray first = originalX;
    // The result of the first round trip is rounded to single precision, as the shared array holds
    // it when the second component's turn comes. Component 2's factors then act on that field, not
    // on the original.
    for (int k = 1; k <= c.nmay; ++k)
      for (int j = 1; j <= c.nmax; ++j) first(j, k) = Complex(once[(j - 1) + (k - 1) * c.nmax]);
    if (c.ayon) {
      check(ax, first, 2, 1e-6);
    } else {
      check(ax, originalX, 1, rounding);
    }
    return;
  }
  check(ax, originalX, 1, rounding);
  if (components == 2) {
    check(ay, originalY, 2, rounding);
  } else {
    EXPECT_EQ(std::memcmp(ay.data(), originalY.data(), sizeof(Complex) * ay.size()), 0);
  }
}

// The meshes cover even and odd counts, with and without a frame. With a single pixel along Y the
// negative half is empty, so the pass sees one position that maps to pixel 1.
INSTANTIATE_TEST_SUITE_P(
    Meshes, ThereAndBack,
    ::testing::Values(ThereAndBackCase{"EvenSquare", 16, 16, 16, true, false},
                      ThereAndBackCase{"OddAndEvenInWiderArray", 24, 21, 12, true, false},
                      ThereAndBackCase{"OddBothWays", 15, 9, 15, true, false},
                      ThereAndBackCase{"SinglePixelColumn", 8, 1, 7, true, false},
                      ThereAndBackCase{"SinglePixelRow", 8, 7, 1, true, false},
                      ThereAndBackCase{"FirstComponentOnly", 40, 36, 25, false, false},
                      ThereAndBackCase{"OneArrayForBoth", 12, 12, 10, true, true},
                      ThereAndBackCase{"ManyColumnGroupsAndTiles", 70, 70, 67, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FourierTransformThereAndBack, RefusedMeshRunsNoPassAndTouchesNothing) {
  ComplexArray ax = RandomCorner(8, 8, 6, 5), ay = ax;
  const ComplexArray before = ax;
  bool passed = false, noticed = false;
  const SpectrumLinePass pass = [&passed](int, int, Complex*, double) { passed = true; };
  for (const float lmay : {0.0f, std::nanf("")}) {
    MESH mesh = MakeMesh(8, 6, 16.0f, 12.0f);
    mesh.LMAY = lmay;
    const MESH meshBefore = mesh;
    EXPECT_FALSE(FourierTransformThereAndBack(mesh, Flags(true, true), ax, ay, pass,
                                              [&noticed] { noticed = true; }));
    EXPECT_EQ(std::memcmp(&mesh, &meshBefore, sizeof(MESH)), 0);
  }
  // Nine rows do not fit arrays of eight, so this mesh is refused for its size although both
  // lengths are good. No notice function is given here.
  MESH tooBig = MakeMesh(9, 6, 16.0f, 12.0f);
  EXPECT_FALSE(FourierTransformThereAndBack(tooBig, Flags(true, true), ax, ay, pass));
  EXPECT_FALSE(passed);
  EXPECT_FALSE(noticed);
  EXPECT_EQ(std::memcmp(ax.data(), before.data(), sizeof(Complex) * ax.size()), 0);
}

TEST(SwapQuadrants, EvenSizesExchangeOppositeQuadrants) {
  MESH mesh = MakeMesh(6, 4, 1, 1);
  const ComplexArray original = RandomCorner(7, 6, 4, 2);
  ComplexArray a = original;
  // For even counts both moves are the same shift by half the size, so the swap is its own inverse
  // and the direction does not matter.
  SwapQuadrants(a, mesh);
  // Half of the columns are enough, because each step checks a pixel and its partner in the other
  // half: i = 1 is paired with 4 and i = 5 with 2.
  for (int k = 1; k <= 2; ++k) {
    for (int i = 1; i <= 6; ++i) {
      const int partner = i <= 3 ? i + 3 : i - 3;
      EXPECT_EQ(a(i, k), original(partner, k + 2));
      EXPECT_EQ(a(partner, k + 2), original(i, k));
    }
  }
  SwapQuadrants(a, mesh, OriginMove::kFirstToCentre);
  EXPECT_EQ(std::memcmp(a.data(), original.data(), sizeof(Complex) * a.size()), 0);
}

TEST(SwapQuadrants, OddSizesRollTheOriginToTheFirstElementAndBack) {
  MESH mesh = MakeMesh(5, 7, 1, 1);
  const ComplexArray original = RandomCorner(8, 5, 7, 4);
  ComplexArray a = original;
  SwapQuadrants(a, mesh, OriginMove::kCentreToFirst);
  // Element 1 must come from the centre: for j = 1 the source is 2 % 5 + 1 = 3, for k = 1 it is 3
  // % 7 + 1 = 4. At j = 4 the source wraps round to 5 % 5 + 1 = 1.
  for (int k = 1; k <= 7; ++k)
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(a(j, k), original((j + 1) % 5 + 1, (k + 2) % 7 + 1));
  ExpectOutsideUntouched(a, 5, 7);
  // With odd counts the way back is a different shift, 3 of 5 where the first was 2, so using the
  // same move twice would not restore the array.
  SwapQuadrants(a, mesh, OriginMove::kFirstToCentre);
  EXPECT_EQ(std::memcmp(a.data(), original.data(), sizeof(Complex) * a.size()), 0);
}

class MixedRadix : public ::testing::TestWithParam<int> {};

TEST_P(MixedRadix, MatchesTheDefiningSum) {
  const int n = GetParam();
  std::mt19937 random(n);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  std::vector<Complex> data(n);
  for (Complex& z : data) z = {value(random), value(random)};
  std::vector<CDouble> expected(n);
  // The plain sum has the positive sign and its origin at the first element. It is formed before
  // the call, which overwrites data.
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      expected[k] += CDouble(data[j]) * std::polar(1.0, 2 * kPi * (double(j) * k - 0.0) / n);
  std::vector<float> work(6 * n + 150);
  ComputeFft1D(data.data(), n, {}, work);
  // The logarithm is taken of 2n so that it is 1 for n = 1; log2(1) would make the tolerance 0,
  // and the strict comparison would then fail even for an exact result.
  const double tolerance = 4e-7 * std::sqrt(double(n)) * std::log2(2.0 * n) * MaxAbs(expected);
  for (int k = 0; k < n; ++k) ASSERT_LT(std::abs(CDouble(data[k]) - expected[k]), tolerance) << k;
}

// Besides powers of two and products of small factors, the lengths include the primes 101 and 1021
// and the square 31 * 31 = 961, which cannot be split into small radices.
INSTANTIATE_TEST_SUITE_P(Lengths, MixedRadix,
                         ::testing::Values(1, 2, 3, 4, 5, 7, 8, 12, 16, 30, 72, 101, 210, 256, 360,
                                           961, 1021, 1024));

TEST(MixedRadix, WorksWithoutWorkSpaceAndLeavesLengthOneAlone) {
  std::vector<Complex> one{{0.5f, -2.0f}};
  ComputeFft1D(one.data(), 1, {}, {});
  EXPECT_EQ(one[0], Complex(0.5f, -2.0f));
  // A unit sample at the first element has phase 1 in every output, so all three values must be 1.
  std::vector<Complex> three{{1, 0}, {0, 0}, {0, 0}};
  ComputeFft1D(three.data(), 3, {}, {});
  for (const Complex& z : three) EXPECT_NEAR(std::abs(z - Complex(1)), 0, 1e-6);
}

TEST(MixedRadix, StageRadicesFollowTheSymmetricFactorList) {
  // The order of the radices is checked, not just their product. Paired factors stand on both
  // sides and the unpaired ones in the middle: 72 = 2 * 3 * (2) * 3 * 2 and 360 = 2 * 3 * (2 * 5)
  // * 3 * 2. A length of 1 needs no stage.
  EXPECT_EQ(FftStageRadices(72), (std::vector<int>{2, 3, 2, 3, 2}));
  EXPECT_EQ(FftStageRadices(360), (std::vector<int>{2, 3, 2, 5, 3, 2}));
  EXPECT_EQ(FftStageRadices(16), (std::vector<int>{4, 4}));
  EXPECT_EQ(FftStageRadices(8), (std::vector<int>{2, 4}));
  EXPECT_EQ(FftStageRadices(961), (std::vector<int>{31, 31}));
  EXPECT_EQ(FftStageRadices(1021), (std::vector<int>{1021}));
  EXPECT_TRUE(FftStageRadices(1).empty());
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
