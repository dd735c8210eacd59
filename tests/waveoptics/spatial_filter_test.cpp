// FLTR: a low-pass filter passes the analytic spectral fraction of a Gaussian; the separable
// Fourier sum equals the direct one; the DFT onto the current mesh matches the FFT, and onto a
// longer mesh keeps the power; a curvature is folded with its phase reduced to one cycle; the
// recorded block, the abandoned filter and the refusals of a command file.
#include "engine/waveoptics/spatial_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/command_readers.h"
#include "engine/platform/fortran_format.h"
#include "tests/support/gaussian_beam.h"
#include "tests/waveoptics/beam_option_context.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// The arrays are 256 samples a side, enough for the 256-point runs below, while the 512-point mesh
// of the MeshBeyondNdim case goes past that and must be refused.
constexpr int kNdim = 256;
// On the meshes of length 128 the edge lies 64 from the axis, eight waists out, where
// exp(-r^2/w^2) is about 1e-28, so light wrapped round by the FFT does not disturb the
// comparisons.
constexpr double kWaist = 8;

std::string Fltr(const std::string& method, const std::string& circle,
                 const std::string& inside = "1 0", const std::string& outside = "0 0",
                 const std::string& points = "0 0", const std::string& lengths = "0 0") {
  return KeyLine("Computation Method", method) + KeyLine("CSX,CSY,S0", circle) +
         KeyLine("Inside (A0,Phi0)", inside) + KeyLine("Outside (A1,Phi1)", outside) +
         KeyLine("New Mesh NMAX,NMAY", points) + KeyLine("New Mesh LMAX,LMAY", lengths);
}

struct FilterRun {
  // The power is taken once the Gaussian is in AX and before Filter can run, because the filter
  // overwrites AX in place.
  FilterRun(const std::string& commands, int nmax, float lmax, RunMode mode = RunMode::kZoom,
            const std::string& keys = "")
      : b(commands, mode, keys, kNdim, nmax, lmax) {
    EngineContext& context = b.context();
    context.modes.ATTENDED = false;
    FillGaussianWaist(context.mesh, context.arrays.AX, kWaist);
    context.beamst.AXON = true;
    power = CornerPower(context.arrays.AX, context.mesh);
  }
  // Gives nullopt when the filter returns and the end status when it stops the run instead. In the
  // second case the assignment is not reached and result keeps its 0.
  std::optional<int> Filter() {
    return b.t.EndStatusOf([&] { result = ApplySpatialFilter(b.context()); });
  }
  BeamOptionContext b;
  double power = 0;
  // 1 after a filter was applied, 2 after it was abandoned.
  int result = 0;
};

// Power of exp(-r^2/w^2) within spatial frequency s0: its spectrum is exp(-pi^2 w^2 s^2).
double SpectralFraction(double s0) {
  // The power density is the square of that spectrum, exp(-2 pi^2 w^2 s^2), and its integral over
  // the disc s < s0 has this closed form. For w = 8 and s0 = 0.02 the exponent is -0.505, so about
  // 0.397 of the power passes.
  const double pi = std::numbers::pi;
  return 1 - std::exp(-2 * pi * pi * kWaist * kWaist * s0 * s0);
}

struct LowPass {
  const char* name;
  std::string commands;
  double fraction;
};

class LowPassTest : public ::testing::TestWithParam<LowPass> {};

TEST_P(LowPassTest, PassesTheAnalyticSpectralFraction) {
  FilterRun run(GetParam().commands, 256, 256);  // DX = 1, spectral spacing 1/256
  ASSERT_EQ(run.Filter(), std::nullopt) << run.b.t.Log();
  EXPECT_EQ(run.result, 1);
  const EngineContext& context = run.b.context();
  // The DFT case has replaced the mesh by now, so the power is taken on the mesh the filter left,
  // not on the one run.power was measured on.
  const double fraction = CornerPower(context.arrays.AX, context.mesh) / run.power;
  EXPECT_NEAR(fraction, GetParam().fraction, 0.01 * GetParam().fraction);
}

// The high pass expects the complement, about 0.32; its outside phase of 90 degrees turns the
// field without changing the power. The circle of 0.04 spans 10.24 samples at spacing 1/256, and
// the circle of 0.02 spans as many at 1/512.
INSTANTIATE_TEST_SUITE_P(
    Filters, LowPassTest,
    ::testing::Values(
        LowPass{"Fft", Fltr("FFT", "0 0 0.04"), SpectralFraction(0.04)},
        LowPass{"FftHighPass", Fltr("FFT", "0 0 0.03", "0 0", "1 90"), 1 - SpectralFraction(0.03)},
        // The DFT samples the spectrum twice as finely and returns the beam on a
        // mesh twice as long with twice the spacing.
        LowPass{"DftFiner", Fltr("DFT", "0 0 0.02", "1 0", "0 0", "256 256", "512 512"),
                SpectralFraction(0.02)}),
    [](const auto& info) { return std::string(info.param.name); });

// The direct Fourier sum over the whole mesh, as the reference of the separable one.
Complex DirectSum(const MESH& mesh, const ComplexArray& a, double sx, double sy) {
  // The sum runs in double, so that its own rounding stays far below the single-precision error
  // being tested.
  std::complex<double> sum = 0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double phase = -2 * std::numbers::pi * (sx * mesh.X(j) + sy * mesh.Y(k));
      sum += std::complex<double>(a(j, k)) * std::polar(1.0, phase);
    }
  }
  // The cell area turns the sum into an approximation of the Fourier integral, the scale
  // SampleSpectrum has to share.
  return Complex(sum * (static_cast<double>(mesh.DX) * mesh.DY));
}

TEST(SpatialFilterTest, SeparableFourierSumEqualsTheDirectSum) {
  BeamOptionContext b("", RunMode::kZoom, "", 32, 15, 12);
  EngineContext& context = b.context();
  MESH& mesh = context.mesh;
  // Counts and lengths differ between the axes (spacings 0.8 and 0.75), and one count is odd, so
  // exchanged axes or a wrong half-width would show.
  mesh.Set(15, 12, 12, 9);
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      // cos(0.3jk) is not a product of a function of j and one of k, so the separable sum is tried
      // on a field that is not itself separable.
      context.arrays.AX(j, k) = Complex(std::cos(0.3f * j * k), std::sin(0.7f * j - 0.2f * k));
    }
  }
  const MESH spectral = SpectralGrid(13, 18, 17, 10);
  // The spectrum goes to AZ because AX is still needed as the source of the direct sums.
  SampleSpectrum(mesh, context.arrays.AX, spectral, context.arrays.AZ);
  for (int k = 1; k <= spectral.NMAY; ++k) {
    for (int j = 1; j <= spectral.NMAX; ++j) {
      const Complex direct = DirectSum(mesh, context.arrays.AX, spectral.X(j), spectral.Y(k));
      EXPECT_NEAR(std::abs(context.arrays.AZ(j, k) - direct), 0, 2e-5) << j << "," << k;
    }
  }
}

TEST(SpatialFilterTest, DftOntoTheCurrentMeshMatchesTheFft) {
  const auto run = [](const std::string& method, const std::string& points,
                      const std::string& lengths) {
    // The off-centre circle and the two unequal phases make a wrong sign or an exchanged axis
    // visible, which a centred real filter would hide.
    auto r = std::make_unique<FilterRun>(
        Fltr(method, "0.01 -0.02 0.05", "0.8 30", "0.2 -45", points, lengths), 128, 128);
    EXPECT_EQ(r->Filter(), std::nullopt) << r->b.t.Log();
    return r;
  };
  const auto fft = run("FFT", "0 0", "0 0");
  // Asking for the mesh the beam already has puts the DFT on the FFT's own frequencies, 1/128
  // apart, so the two results may differ by rounding alone.
  const auto dft = run("DFT", "128 128", "128 128");
  const MESH& mesh = dft->b.context().mesh;
  EXPECT_EQ(mesh.NMAX, 128);
  EXPECT_FLOAT_EQ(mesh.LMAX, 128);
  EXPECT_FLOAT_EQ(mesh.DX, 1);
  for (int k = 1; k <= 128; ++k) {
    for (int j = 1; j <= 128; ++j) {
      const Complex a = fft->b.context().arrays.AX(j, k);
      const Complex b = dft->b.context().arrays.AX(j, k);
      ASSERT_NEAR(std::abs(a - b), 0, 2e-5) << j << "," << k;
    }
  }
}

TEST(SpatialFilterTest, CurvatureIsFoldedWithItsPhaseReducedToOneCycle) {
  // Inside and outside both pass unchanged, so the folded curvature is the one change left to
  // measure.
  FilterRun run(Fltr("FFT", "0 0 0", "1 0", "1 0"), 128, 128);
  EngineContext& context = run.b.context();
  // A sphere 10^5 wavelengths away: 10^5 whole cycles that single precision cannot carry.
  const double cr = 1e-5;
  context.beamst.CR = cr;
  context.beamst.XC = 3;
  context.beamst.YC = -2;
  // The filter works in place, so the field is copied first. The copy has the same dimensions as
  // AX, which lets the flat copy keep each (j, k) in its place.
  const auto before = std::make_unique<ComplexArray>();
  ASSERT_TRUE(before->Allocate(kNdim, kNdim));
  std::copy_n(context.arrays.AX.data(), context.arrays.AX.size(), before->data());
  ASSERT_EQ(run.Filter(), std::nullopt) << run.b.t.Log();
  EXPECT_EQ(context.beamst.CR, 0);
  EXPECT_EQ(context.beamst.XC, 0);
  const MESH& mesh = context.mesh;
  double worst = 0;
  for (int k = 1; k <= mesh.NMAY; k += 3) {
    for (int j = 1; j <= mesh.NMAX; j += 3) {
      const std::complex<double> old((*before)(j, k));
      // The phase of a faint sample is mostly rounding noise. For exp(-r^2/w^2) this skips radii
      // beyond about 17.
      if (std::abs(old) < 1e-2) continue;
      const double dx = mesh.X(j) - 3.0, dy = mesh.Y(k) + 2.0;
      // The distance from the sphere's centre, in wavelengths, needs double here: near 10^5
      // neighbouring floats are 1/128 cycle apart, about 0.05 radian, far above the 2e-3 allowed
      // below.
      const double cycles = std::sqrt(1 + cr * cr * (dx * dx + dy * dy)) / cr;
      const double expected = 2 * std::numbers::pi * (cycles - std::floor(cycles));
      const std::complex<double> now(context.arrays.AX(j, k));
      // Dividing by the old sample leaves the added phase. Taking the argument after removing the
      // expected phase makes values near 0 and near one full cycle agree.
      const double error = std::arg(now / old * std::polar(1.0, -expected));
      worst = std::max(worst, std::fabs(error));
    }
  }
  EXPECT_LT(worst, 2e-3);
}

TEST(SpatialFilterTest, RecordedFftBlockCarriesTheCurrentMeshAndTypedPhasesAreChecked) {
  // The radius -1 and the phase 360 are refused and asked again, so the recording holds their
  // replacements 0.2 and 359.
  FilterRun run("", 128, 64, RunMode::kInteractive,
                "fft\n0 0 -1\n0 0 0.2\n1 0\n0.5 360\n0.5 359\n\n");
  ASSERT_EQ(run.Filter(), std::nullopt) << run.b.t.Dialogue();
  const auto line = [](const char* format, std::initializer_list<FortranValue> values) {
    return FormatRecord(format, values) + "\n";
  };
  EXPECT_EQ(run.b.Recorded(),
            line("6X, \"Computation Method: \", A3, T75, \"#\"", {"FFT"}) +
                line("14X, \"CSX,CSY,S0: \", 1P, 3G16.8, T75, \"#\"", {0.0f, 0.0f, 0.2f}) +
                line("8X, \"Inside (A0,Phi0): \", 1P, 2G16.8, T75, \"#\"", {1.0f, 0.0f}) +
                line("7X, \"Outside (A1,Phi1): \", 1P, 2G16.8, T75, \"#\"", {0.5f, 359.0f}) +
                line("6X, \"New Mesh NMAX,NMAY: \", 2I6, T75, \"#\"", {128, 128}) +
                line("6X, \"New Mesh LMAX,LMAY: \", 1P, 2G16.8, T75, \"#\"", {64.0f, 64.0f}));
  EXPECT_NE(run.b.t.Log().find("      (CSX,CSY)=( 0.0000, 0.0000), S0= 0.2000"), std::string::npos)
      << run.b.t.Log();
}

TEST(SpatialFilterTest, FftFromACommandFileConsumesTheTwoMeshLines) {
  // The FFT must read past the 7 by 7 mesh without adopting it; a mesh line left unread would be
  // taken for the next option.
  FilterRun run(Fltr("FFT", "0 0 0.5", "1 0", "1 0", "7 7", "7 7") + KeyLine("Next option", "NEXT"),
                128, 64);
  ASSERT_EQ(run.Filter(), std::nullopt);
  EXPECT_EQ(run.b.context().mesh.NMAX, 128);
  EXPECT_EQ(ReadCommandText(run.b.context(), 4), "NEXT");
}

TEST(SpatialFilterTest, AbandonedFilterLeavesNothingInTheRecording) {
  FilterRun run("", 128, 96, RunMode::kInteractive, "No\n");
  EngineContext& context = run.b.context();
  // A filter that goes through sets CR to 0, so a nonzero value is needed to show that the
  // abandoned one folded nothing.
  context.beamst.CR = 1;
  context.bstats.DIAM = 16;
  RecordWriter& recording = *run.b.t.files.recording;
  recording.Write("! before the block");
  // These two headings must be withdrawn with the abandoned block, while the line before them
  // stays.
  recording.Write("heading 1");
  recording.Write("heading 2");
  ASSERT_EQ(run.Filter(), std::nullopt);
  EXPECT_EQ(run.result, 2);
  EXPECT_EQ(run.b.Recorded(), "! before the block\n");
  EXPECT_EQ(context.beamst.CR, 1);
  EXPECT_NE(run.b.t.Log().find("ABORT: Spatial filter is abandoned"), std::string::npos);
}

struct Refusal {
  const char* name;
  std::string commands;
  const char* logged;
};

class FilterRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(FilterRefusal, EndsTheRunNamingWhatIsWrong) {
  FilterRun run(GetParam().commands, 128, 64);
  // Taken by value before the run, so that exact equality afterwards shows the refusal came before
  // this sample was touched.
  const Complex centre = run.b.context().arrays.AX(65, 65);
  EXPECT_EQ(run.Filter(), 1);
  EXPECT_NE(run.b.t.Log().find(GetParam().logged), std::string::npos) << run.b.t.Log();
  EXPECT_EQ(run.b.context().arrays.AX(65, 65), centre);
}

// In MeshWithoutPoints the zero stands in the fifth line, yet the message names the sixth, where
// the description of the mesh ends.
INSTANTIATE_TEST_SUITE_P(
    Files, FilterRefusal,
    ::testing::Values(
        Refusal{"UnknownMethod", Fltr("FTT", "0 0 0.1"),
                "Unknown filter method (not FFT or DFT) in line 1"},
        Refusal{"NegativeRadius", Fltr("FFT", "0 0 -0.1"), "A negative filter radius S0 in line 2"},
        Refusal{"NegativeAmplitude", Fltr("FFT", "0 0 0.1", "1 0", "-1 0"),
                "A negative filter amplitude in line 4"},
        Refusal{"MeshWithoutPoints", Fltr("DFT", "0 0 0.1", "1 0", "0 0", "0 128", "64 64"),
                "A final mesh without points or length in line 6"},
        Refusal{"MeshBeyondNdim", Fltr("DFT", "0 0 0.1", "1 0", "0 0", "512 128", "64 64"),
                "Error: NMAX and/or NMAY cannot exceed NDIM"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
