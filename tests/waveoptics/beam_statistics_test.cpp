/*
 * Checks the beam statistics against values known beforehand: closed forms for Gaussian beams,
 * hand-placed single pixels, and a plain reference sum that must match exactly. A small fixture
 * owns the records and the two field arrays, and its wrapper passes them all to the engine call.
 * Tests set the mesh, then the component flags and samples, then compute, because the flags decide
 * which array counts as light. The same call also resets propagation step state and clears arrays
 * of absent components, so these side effects are tested beside the numbers. The printed status
 * block and the form that takes a whole engine context have a test each.
 */
#include "engine/waveoptics/beam_statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

struct Beam {
  MESH mesh;
  BEAMST beamst;
  BSTATS bstats;
  PROPSTEP propstep;
  ABERR aberr;
  ComplexArray ax, ay;

  // The arrays are ndim square while the mesh covers only the corner nmax by nmay, so ndim must be
  // at least the larger of the two. NVIRON is 1 here, which leaves powers unscaled unless a test
  // changes it.
  Beam(int ndim, int nmax, int nmay, float lmax, float lmay) {
    mesh.Set(nmax, nmay, lmax, lmay);
    beamst.NVIRON = 1.0f;
    EXPECT_TRUE(ax.Allocate(ndim, ndim));
    EXPECT_TRUE(ay.Allocate(ndim, ndim));
  }
  bool Compute() { return ComputeBeamStatistics(mesh, beamst, bstats, propstep, aberr, ax, ay); }
};

void DirtyStepState(Beam& b) {
  // The initializer is positional: reordering the members of PROPSTEP silently changes which ones
  // get these values. Each value differs from what the reset leaves, or is distinctive enough to
  // show that it was kept.
  b.propstep =
      PROPSTEP{0.5f, 2, 0.9f, true, true, true, true, true, true, true, true, 7, 8, 3, 4, -1};
  b.aberr.ABTYPE = "Zernike";
  b.aberr.coefficients[5] = 0.25f;
  b.beamst.AZON = b.beamst.RAYSON = true;
  // Nonzero results from an imagined earlier beam, so that zeros after a call without a beam prove
  // they were written.
  b.bstats.XPOWER = b.bstats.CENX = b.bstats.DIAM = 9;
}

void ExpectStepStateReset(const Beam& b) {
  EXPECT_EQ(b.propstep.ZDIR, 1.0f);
  EXPECT_EQ(b.propstep.QWX, 1.0f);
  EXPECT_EQ(b.propstep.QWY, 1.0f);
  EXPECT_FALSE(b.propstep.PROPZ || b.propstep.FRESNEL || b.propstep.XFRESNEL ||
               b.propstep.FRAUNHOFER || b.propstep.LENSON || b.propstep.LENSQUAD ||
               b.propstep.LENSFL || b.propstep.QUASIV);
  // Aperture, guide, Smax, distance and focal length keep their values, as do the coefficients.
  EXPECT_EQ(b.propstep.RA, 0.5f);
  EXPECT_EQ(b.propstep.DGUIDE, 2.0f);
  EXPECT_EQ(b.propstep.SMAX, 0.9f);
  EXPECT_EQ(b.propstep.ZPROP, 7.0f);
  EXPECT_EQ(b.propstep.FL, 8.0f);
  // The name is blank padded to seven characters, and the comparison includes the blanks.
  EXPECT_EQ(b.aberr.ABTYPE, "None   ");
  EXPECT_EQ(b.aberr.coefficients[5], 0.25f);
  EXPECT_FALSE(b.beamst.AZON || b.beamst.RAYSON);
}

TEST(BeamStatistics, NoBeamResetsStepStateAndLogsNothing) {
  Beam b(8, 8, 8, 8, 8);
  DirtyStepState(b);
  // Neither component flag is set, so this sample must not be taken for a beam.
  b.ax(1, 1) = 5.0f;
  EXPECT_FALSE(b.Compute());
  ExpectStepStateReset(b);
  EXPECT_EQ(b.bstats.XPOWER, 0.0f);
  EXPECT_EQ(b.bstats.CENX, 0.0f);
  EXPECT_EQ(b.bstats.DIAM, 0.0f);
  EXPECT_EQ(b.ax(1, 1), Complex(5.0f));  // arrays untouched
}

// |A|^2 = exp(-2 r^2 / w^2) about (a, b), w the 1/e^2 intensity radius: the centroid is (a, b),
// the power pi w^2 / 2 times NVIRON, and the radial second moment w^2 / 2, so DIAM = 2 w.
TEST(BeamStatistics, GaussianHasClosedFormPowerCentroidAndDiameter) {
  struct Case {
    int nmax, nmay;
    float lmax, lmay, w, a, b, nviron, xShare;
  };
  // The cases cover X alone, a 30/70 split on an odd-length mesh in a medium of index 1.5, and Y
  // alone. Each beam lies several radii inside its mesh, so the closed forms for an unbounded
  // plane hold.
  for (const Case c : {Case{128, 128, 80, 80, 10, 3, -5, 1.0f, 1.0f},
                       Case{127, 96, 100, 90, 12, -8.5f, 4, 1.5f, 0.3f},
                       Case{200, 150, 60, 45, 4, 0.7f, 1.1f, 1.0f, 0.0f}}) {
    Beam beam(200, c.nmax, c.nmay, c.lmax, c.lmay);
    beam.beamst.NVIRON = c.nviron;
    beam.beamst.AXON = c.xShare > 0;
    beam.beamst.AYON = c.xShare < 1;
    for (int k = 1; k <= c.nmay; ++k) {
      for (int j = 1; j <= c.nmax; ++j) {
        const double dx = beam.mesh.X(j) - c.a, dy = beam.mesh.Y(k) - c.b;
        const float amplitude = float(std::exp(-(dx * dx + dy * dy) / (c.w * c.w)));
        // The factor 0.6 + 0.8i has modulus 1: it gives the field a phase without changing its
        // power. The square roots make the intensities, not the amplitudes, split as xShare to 1 -
        // xShare.
        beam.ax(j, k) = std::sqrt(c.xShare) * amplitude * Complex(0.6f, 0.8f);
        beam.ay(j, k) = std::sqrt(1 - c.xShare) * amplitude;
      }
    }
    ASSERT_TRUE(beam.Compute());
    const double power = c.nviron * 3.14159265358979 * c.w * c.w / 2;
    // The tolerance is a fraction of the total power, so it still works for a component whose
    // share is zero.
    EXPECT_NEAR(beam.bstats.XPOWER, power * c.xShare, 1e-5 * power);
    EXPECT_NEAR(beam.bstats.YPOWER, power * (1 - c.xShare), 1e-5 * power);
    EXPECT_NEAR(beam.bstats.CENX, c.a, 1e-4);
    EXPECT_NEAR(beam.bstats.CENY, c.b, 1e-4);
    EXPECT_NEAR(beam.bstats.DIAM, 2 * c.w, 1e-4 * c.w);
    EXPECT_EQ(beam.beamst.AXON, c.xShare > 0);
    EXPECT_EQ(beam.beamst.AYON, c.xShare < 1);
  }
}

TEST(BeamStatistics, TinyComponentIsDroppedButCountsInTheCentroid) {
  Beam b(10, 8, 8, 8, 8);  // DX = DY = 1
  b.beamst.AXON = b.beamst.AYON = true;
  b.ax(5, 5) = 1.0f;               // power 1 at the origin
  b.ay(8, 5) = std::sqrt(1e-12f);  // power 1e-12 at x = 3
  b.ay(10, 10) = 4.0f;             // outside the corner: not counted, but cleared
  b.ax(9, 1) = 100.0f;             // outside the corner: not counted
  ASSERT_TRUE(b.Compute());
  EXPECT_FLOAT_EQ(b.bstats.XPOWER, 1.0f);
  EXPECT_EQ(b.bstats.YPOWER, 0.0f);
  EXPECT_FALSE(b.beamst.AYON);
  EXPECT_TRUE(b.beamst.AXON);
  // The centroid is (1 * 0 + 1e-12 * 3) / (1 + 1e-12), about 3e-12. A result of exactly 0 would
  // mean that Y was dropped before the moments were formed.
  EXPECT_NEAR(b.bstats.CENX, 3e-12, 1e-15);
  // Clearing a dropped component covers the whole 10 by 10 allocation, not just the 8 by 8 corner.
  for (int k = 1; k <= 10; ++k)
    for (int j = 1; j <= 10; ++j) ASSERT_EQ(b.ay(j, k), Complex{});
  EXPECT_EQ(b.ax(9, 1), Complex(100.0f));
}

TEST(BeamStatistics, SinglePixelBeamHasNoDiameterAndAbsentComponentIsCleared) {
  Beam b(6, 6, 6, 6, 6);
  b.beamst.AXON = true;
  // With a spacing of 1 and the origin at index 4, pixel (2, 6) lies at (-2, 2). Its power is 9,
  // and its second moment 4 + 4 less the squared centroid 4 + 4 is 0.
  b.ax(2, 6) = Complex(0.0f, 3.0f);
  b.ay(1, 1) = 7.0f;  // AYON is false: stale samples go
  ASSERT_TRUE(b.Compute());
  EXPECT_EQ(b.bstats.DIAM, 0.0f);
  EXPECT_FLOAT_EQ(b.bstats.CENX, -2.0f);
  EXPECT_FLOAT_EQ(b.bstats.CENY, 2.0f);
  EXPECT_FLOAT_EQ(b.bstats.XPOWER, 9.0f);
  EXPECT_EQ(b.ay(1, 1), Complex{});
}

TEST(BeamStatistics, StatusBlockHasTheSevenRecords) {
  MESH mesh;
  mesh.Set(256, 128, 1000.0f, 12.5f);
  BEAMST beamst;
  beamst.NVIRON = 1.5f;
  beamst.CR = -0.002;
  BSTATS bstats;
  // The values exercise rounding: -0.001 prints as -0.00 and keeps its sign, the exact tie 20.25
  // prints as 20.2, and 0.99995 carries over into 0.100E+01.
  bstats.CENX = -0.001f;
  bstats.CENY = 12.345f;
  bstats.DIAM = 20.25f;
  bstats.XPOWER = 0.12345e-3f;
  bstats.YPOWER = 0.99995f;
  const std::string rule = std::string(10, ' ') + std::string(57, '_');
  const std::vector<std::string> expected = {
      "",
      rule,
      "          NMAX= 256   NMAY= 128   LMAX=   1000.00   LMAY=     12.50",
      "          Beam centroid:(X=    -0.00,Y=    12.35)   DIAM=      20.2",
      "          XPOWER=0.123E-03   YPOWER=0.100E+01   Curvature=-0.20E-02",
      "                 (Environment's index of refraction= 1.5000)",
      rule};
  EXPECT_EQ(BeamStatusBlock(mesh, beamst, bstats), expected);
}

TEST(BeamStatistics, EngineFormWorksOnTheContextsRecordsAndArrays) {
  EngineContext context;
  context.mesh.Set(4, 4, 4, 4);
  context.beamst.NVIRON = 1.0f;
  ASSERT_TRUE(context.arrays.AX.Allocate(4, 4));
  ASSERT_TRUE(context.arrays.AY.Allocate(4, 4));
  EXPECT_FALSE(ComputeBeamStatistics(context));
  context.beamst.AXON = true;
  // Set after the first call, which would have reset it, so that the second call has to do so.
  context.propstep.LENSON = true;
  context.arrays.AX(3, 3) = 1.0f;
  EXPECT_TRUE(ComputeBeamStatistics(context));
  EXPECT_FLOAT_EQ(context.bstats.XPOWER, 1.0f);
  EXPECT_FALSE(context.propstep.LENSON);
}

// The statistics formed from the plain sums: per column, pixel by pixel in order, in double
// precision, then the columns added in order, as the engine defines them.
struct PlainSums {
  double px = 0, py = 0, sx = 0, sy = 0, sxx = 0, syy = 0;
};

// Reference for the bit-exact test. Addition in floating point depends on order, so the subtotals
// per column, the grouping of the products and the final order of columns are all part of the
// expected result.
PlainSums SumPlainly(const MESH& mesh, bool useX, bool useY, const ComplexArray& ax,
                     const ComplexArray& ay) {
  PlainSums total;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    PlainSums s;
    const double yk = mesh.Y(k);
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double xj = static_cast<double>(mesh.X(j));
      // Widening before squaring matters: the square of a float fits a double exactly, while
      // squaring in float would round first.
      const double px = useX ? std::norm(std::complex<double>(ax(j, k))) : 0.0;
      const double py = useY ? std::norm(std::complex<double>(ay(j, k))) : 0.0;
      const double p = px + py;
      s.px += px;
      s.py += py;
      s.sx += p * xj;
      s.sy += p * yk;
      s.sxx += p * xj * xj;
      s.syy += p * yk * yk;
    }
    total.px += s.px;
    total.py += s.py;
    total.sx += s.sx;
    total.sy += s.sy;
    total.sxx += s.sxx;
    total.syy += s.syy;
  }
  return total;
}

struct SumsCase {
  std::string name;
  int nmax, nmay;
  bool x, y;
};

class BeamStatisticsSums : public ::testing::TestWithParam<SumsCase> {};

// Columns are summed several at a time where the processor allows; every column must still give
// the bits of its plain sum, whatever the mesh's shape and the components present.
TEST_P(BeamStatisticsSums, AreThoseOfThePlainSumsToTheLastBit) {
  const SumsCase& c = GetParam();
  // Three spare rows and columns make the array's stride differ from the mesh's column length.
  Beam b(std::max(c.nmax, c.nmay) + 3, c.nmax, c.nmay, 37.0f, 29.0f);
  b.beamst.AXON = c.x;
  b.beamst.AYON = c.y;
  // Magnitudes over many decades and exact zeros, so that every rounding of the sums shows.
  for (int k = 1; k <= c.nmay; ++k) {
    for (int j = 1; j <= c.nmax; ++j) {
      const double t = 0.37 * j + 1.3 * k;
      // The exponent runs from -4 to 4. At j = 1, k = 1 it is 10 % 9 - 4 = -3, a scale of 0.001.
      const auto scale = static_cast<float>(std::pow(10.0, (j * 7 + k * 3) % 9 - 4));
      const bool hole = (j + 2 * k) % 11 == 0;
      b.ax(j, k) = hole ? Complex{} : Complex(scale * static_cast<float>(std::sin(t)), 0.5f);
      // Both arrays are filled even when a flag is off, so samples of an absent component must be
      // ignored by the sums.
      b.ay(j, k) = hole ? Complex{} : Complex(0.25f, -scale * static_cast<float>(std::cos(3 * t)));
    }
  }
  const PlainSums s = SumPlainly(b.mesh, c.x, c.y, b.ax, b.ay);
  ASSERT_TRUE(b.Compute());
  const double total = s.px + s.py;
  const double cenx = s.sx / total, ceny = s.sy / total;
  // The radial second moment about the centroid. For a Gaussian it is w^2 / 2, and the diameter 2
  // sqrt(2 w^2 / 2) below is then 2 w.
  const double second = s.sxx / total + s.syy / total - cenx * cenx - ceny * ceny;
  const double scale = static_cast<double>(b.mesh.DX) * b.mesh.DY;
  EXPECT_EQ(b.bstats.CENX, static_cast<float>(cenx));
  EXPECT_EQ(b.bstats.CENY, static_cast<float>(ceny));
  EXPECT_EQ(b.bstats.DIAM, static_cast<float>(2.0 * std::sqrt(2.0 * second)));
  EXPECT_EQ(b.bstats.XPOWER, static_cast<float>(s.px * scale));
  EXPECT_EQ(b.bstats.YPOWER, static_cast<float>(s.py * scale));
}

// Column counts of 3, 7, 8, 9, 13 and 130 leave different remainders when columns are taken in
// groups, and lengths down to one pixel test short columns.
INSTANTIATE_TEST_SUITE_P(
    Meshes, BeamStatisticsSums,
    ::testing::Values(SumsCase{"BothComponentsEightColumns", 64, 8, true, true},
                      SumsCase{"XOnlyOddColumnsOddLength", 33, 13, true, false},
                      SumsCase{"YOnlySevenColumns", 40, 7, false, true},
                      SumsCase{"BothOnePixelColumns", 1, 9, true, true},
                      SumsCase{"BothThreeColumns", 17, 3, true, true},
                      SumsCase{"BothWideMesh", 128, 130, true, true}),
    [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
