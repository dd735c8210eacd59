// The direct Fourier sum over a mesh costs one exponential per pair of output point and input
// pixel; its kernel is a product of an X and a Y factor, so it is taken as two one-dimensional
// passes over precomputed tables of those factors, which gives the same sum in
// O(N^3) instead of O(N^4). Phases are formed in cycles in double precision, reduced to one cycle
// and only then taken to a single-precision exponential; the sums run in double precision.
#include "engine/waveoptics/spatial_filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/filter_rules.h"
#include "common/numbers.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/parallel_for.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/propagation_steps.h"

namespace lumavert {
namespace {

using Pair = std::array<float, 2>;
using Triple = std::array<float, 3>;
using Sum = std::complex<double>;

// exp(-2 pi i s x) for every output frequency s (rows) and input position x (columns) of one
// axis: phase in cycles -(m n) d/l, with m, n the offsets from the origin pixels.
class AxisKernel {
 public:
  AxisKernel(int outCount, int outHalf, double outSpacing, int inCount, int inHalf,
             double inSpacing)
      : inCount_(inCount), factors_(static_cast<std::size_t>(outCount) * inCount) {
    const double step = outSpacing * inSpacing;
    for (int p = 0; p < outCount; ++p) {
      const double m = p - outHalf;
      for (int q = 0; q < inCount; ++q) {
        const double n = q - inHalf;
        factors_[Index(p, q)] = CyclePhaseFactor(-(m * n) * step);
      }
    }
  }
  // Output p, input q, both 0-based.
  Complex operator()(int p, int q) const { return factors_[Index(p, q)]; }

 private:
  std::size_t Index(int p, int q) const {
    return static_cast<std::size_t>(p) * inCount_ + static_cast<std::size_t>(q);
  }
  int inCount_;
  std::vector<Complex> factors_;
};

struct FilterAnswers {
  std::string method;  // "FFT" or "DFT"
  float csx = 0, csy = 0, s0 = 0;
  float a0 = 1, phi0 = 0, a1 = 1, phi1 = 0;
  int nmax = 0, nmay = 0;
  float lmax = 0, lmay = 0;
};

// --- Dialogue -------------------------------------------------------------------------------

std::string ReadMethod(EngineContext& context) {
  return ReadKeyword(
      context,
      {.prompt = "     Use Fast or Discrete Fourier Transform (FFT/DFT)? ",
       .check = [](const std::string& m) { return m == "FFT" || m == "DFT"; },
       .checkFileValues = true,
       .onFileRefusal = CommandValueRefusal("Unknown filter method (not FFT or DFT)")},
      3);
}

// Amplitude and phase of one part of the mask. A typed phase lies in [0, 360); from a command
// file any phase is taken, but never a negative amplitude.
Pair ReadTransmission(EngineContext& context, const std::string& prompt) {
  return ReadRealPair(context,
                      {.prompt = prompt,
                       .check =
                           [&context](const Pair& v) {
                             return filter_rules::AmplitudeAccepted(v[0]) &&
                                    AcceptedIfTyped(context, v[1] >= 0 && v[1] < 360);
                           },
                       .checkFileValues = true,
                       .onFileRefusal = CommandValueRefusal("A negative filter amplitude")});
}

// The final mesh of the DFT: typed on one line, or two value lines of COMMAND.DAT with the
// point counts truncated. A mesh beyond NDIM is refused after message 1264.
void ReadFinalMesh(EngineContext& context, FilterAnswers& f) {
  const std::string prompt = "     Final mesh parameters (Nmax,Nmay,Lmax,Lmay): ";
  const int ndim = context.sizes.NDIM;
  const auto positive = [&f] {
    return filter_rules::FinalMeshAccepted(f.nmax, f.nmay, f.lmax, f.lmay);
  };
  const auto fits = [&f, ndim] { return filter_rules::FinalMeshWithin(f.nmax, f.nmay, ndim); };
  if (context.modes.INTERACTIVE) {
    AskUntilAccepted(context, prompt, [&](ListDirectedReader& reader) {
      if (!ReadEvery(reader, f.nmax, f.nmay, f.lmax, f.lmay) || !positive()) return false;
      if (fits()) return true;
      ShowMessage(context, 1264);
      return false;
    });
    return;
  }
  context.io.console->Write(Window::kDialogue, prompt);
  const Pair points = ReadCommandValuePair(context);
  f.nmax = TruncateToInteger(context, points[0]);
  f.nmay = TruncateToInteger(context, points[1]);
  const Pair lengths = ReadCommandValuePair(context);
  f.lmax = lengths[0];
  f.lmay = lengths[1];
  if (!positive()) RefuseCommandValue(context, "A final mesh without points or length");
  if (!fits()) {
    // The message says why; the run ends naming the line.
    ShowMessage(context, 1264);
    RefuseCommandValue(context,
                       "A final mesh of more points than NDIM=" + std::to_string(ndim) + " a side");
  }
}

FilterAnswers ReadFilter(EngineContext& context) {
  FilterAnswers f;
  f.method = ReadMethod(context);
  const Triple circle = ReadRealTriple(
      context,
      {.prompt = "     Filter's center coordinates and radius in frequency domain (CSX,CSY,S0): ",
       .check = [](const Triple& v) { return filter_rules::RadiusAccepted(v[2]); },
       .checkFileValues = true,
       .onFileRefusal = CommandValueRefusal("A negative filter radius S0")});
  f.csx = circle[0];
  f.csy = circle[1];
  f.s0 = circle[2];
  const Pair inside = ReadTransmission(
      context, "     Amplitude and phase of the filter inside circle of radius S0  (A0,Phi0): ");
  const Pair outside = ReadTransmission(
      context, "     Amplitude and phase of the filter outside circle of radius S0 (A1,Phi1): ");
  f.a0 = inside[0];
  f.phi0 = inside[1];
  f.a1 = outside[0];
  f.phi1 = outside[1];
  const MESH& mesh = context.mesh;
  if (f.method == "DFT") {
    ReadFinalMesh(context, f);
  } else {
    // The FFT keeps the mesh; a command file still carries the two mesh lines.
    if (!context.modes.INTERACTIVE) {
      ReadCommandValuePair(context);
      ReadCommandValuePair(context);
    }
    f.nmax = mesh.NMAX;
    f.nmay = mesh.NMAY;
    f.lmax = mesh.LMAX;
    f.lmay = mesh.LMAY;
  }
  return f;
}

void RecordFilter(EngineContext& context, const FilterAnswers& f) {
  WriteEchoLine(context, "Computation Method", "A3", {f.method});
  WriteEchoLine(context, "CSX,CSY,S0", "1P, 3G16.8", {f.csx, f.csy, f.s0});
  WriteEchoLine(context, "Inside (A0,Phi0)", "1P, 2G16.8", {f.a0, f.phi0});
  WriteEchoLine(context, "Outside (A1,Phi1)", "1P, 2G16.8", {f.a1, f.phi1});
  WriteEchoLine(context, "New Mesh NMAX,NMAY", "2I6", {f.nmax, f.nmay});
  WriteEchoLine(context, "New Mesh LMAX,LMAY", "1P, 2G16.8", {f.lmax, f.lmay});
}

void LogFilter(EngineContext& context, const FilterAnswers& f) {
  LogValues(context,
            "5X, \"Computation Method: \", A3, //, 5X, "
            "\"Filter center and radius in frequency domain:\", /, 6X, \"(CSX,CSY)=(\", F7.4, "
            "\",\", F7.4, \"), S0=\", F7.4, //, 6X, \"Inside Complex Amplitude (A0,Phi0)=(\", "
            "F7.4, \",\", F6.2, \")\", /, 5X, \"Outside Complex Amplitude (A1,Phi1)=(\", F7.4, "
            "\",\", F6.2, \")\"",
            {f.method, f.csx, f.csy, f.s0, f.a0, f.phi0, f.a1, f.phi1});
  if (f.method != "DFT") return;
  LogValues(context,
            "/, 5X, \"New Mesh Parameters: Nmax,Nmay= \", I4, \",\", I4, /, 26X, "
            "\"Lmax,Lmay= \", F10.3, \",\", F10.3",
            {f.nmax, f.nmay, f.lmax, f.lmay});
}

// --- Paths ----------------------------------------------------------------------------------

[[noreturn]] void RefuseMesh(EngineContext& context) {
  AbortRun(context, "ABORT: The spatial filter cannot transform this mesh (NMAX=" +
                        std::to_string(context.mesh.NMAX) +
                        ", NMAY=" + std::to_string(context.mesh.NMAY) + ")");
}

void FilterByFft(EngineContext& context, const SpectralMask& mask) {
  EngineArrays& a = context.arrays;
  context.io.console->WriteRecord(Window::kDialogue, "");
  if (!FourierTransformBeam(context, a.AX, a.AY, 1)) RefuseMesh(context);
  ShowMessage(context, 1265);
  MultiplySpectrum(context.mesh, context.beamst, mask, a.AX, a.AY);
  if (!FourierTransformBeam(context, a.AX, a.AY, -1)) RefuseMesh(context);
}

void FilterByDft(EngineContext& context, SpectralMask mask, const FilterAnswers& f) {
  Console& console = *context.io.console;
  EngineArrays& a = context.arrays;
  const BEAMST& beamst = context.beamst;
  console.WriteRecord(Window::kDialogue, "");
  ShowMessage(context, 190);
  const MESH spectral = SpectralGrid(f.nmax, f.nmay, f.lmax, f.lmay);
  console.Write(Window::kDialogue, "          Spatial filtering");
  const auto dots = [&console](int) { console.Write(Window::kDialogue, "."); };
  if (beamst.AXON) std::fill_n(a.AZ.data(), a.AZ.size(), Complex{});
  if (beamst.AYON) std::fill_n(a.WRKY.data(), a.WRKY.size(), Complex{});
  // SampleSpectrum weighs by DX*DY already; the mask is applied to its result.
  if (beamst.AXON) SampleSpectrum(context.mesh, a.AX, spectral, a.AZ, dots);
  if (beamst.AYON) SampleSpectrum(context.mesh, a.AY, spectral, a.WRKY, dots);
  MultiplySpectrum(spectral, beamst, mask, a.AZ, a.WRKY);
  context.mesh = spectral;
  if (beamst.AXON) CopyBeamArray(a.AZ, a.AX, spectral);
  if (beamst.AYON) CopyBeamArray(a.WRKY, a.AY, spectral);
  console.WriteRecord(Window::kDialogue, "");
  if (!FourierTransformBeam(context, a.AX, a.AY, -1)) RefuseMesh(context);
}

}  // namespace

Complex SpectralMask::operator()(double sx, double sy) const {
  if (sx * sx + sy * sy >= 1.0) return {};
  const double dx = sx - csx;
  const double dy = sy - csy;
  return dx * dx + dy * dy <= static_cast<double>(s0) * s0 ? inside : outside;
}

void MultiplySpectrum(const MESH& spectral, const BEAMST& beamst, const SpectralMask& mask,
                      ComplexArray& ax, ComplexArray& ay) {
  const bool onX = beamst.AXON && CornerFits(ax, spectral);
  const bool onY = beamst.AYON && CornerFits(ay, spectral);
  for (int k = 1; k <= spectral.NMAY; ++k) {
    const double sy = spectral.Y(k);
    for (int j = 1; j <= spectral.NMAX; ++j) {
      const Complex t = mask(spectral.X(j), sy);
      if (onX) ax(j, k) *= t;
      if (onY) ay(j, k) *= t;
    }
  }
}

MESH SpectralGrid(int nmax, int nmay, float lmax, float lmay) {
  MESH grid;
  grid.NMAX = nmax;
  grid.NMAY = nmay;
  grid.NMAXH = nmax / 2;
  grid.NMAYH = nmay / 2;
  grid.LMAX = static_cast<float>(nmax) / lmax;
  grid.LMAY = static_cast<float>(nmay) / lmay;
  grid.DX = 1.0f / lmax;
  grid.DY = 1.0f / lmay;
  return grid;
}

void SampleSpectrum(const MESH& mesh, const ComplexArray& field, const MESH& spectral,
                    ComplexArray& spectrum, const std::function<void(int)>& progress) {
  const int nIn = mesh.NMAX, mIn = mesh.NMAY;
  const int nOut = spectral.NMAX, mOut = spectral.NMAY;
  const AxisKernel alongX(nOut, spectral.NMAXH, spectral.DX, nIn, mesh.NMAXH, mesh.DX);
  const AxisKernel alongY(mOut, spectral.NMAYH, spectral.DY, mIn, mesh.NMAYH, mesh.DY);
  const int threads = TransformThreadCount(std::max(nIn, nOut), std::max(mIn, mOut));
  // First pass: every input row k transformed along X into partial(k, p), kept by output
  // column p so that the second pass reads it contiguously.
  std::vector<Sum> partial(static_cast<std::size_t>(nOut) * mIn);
  ParallelFor(mIn, threads, [&](int begin, int end) {
    for (int k = begin; k < end; ++k) {
      const Complex* row = field.column(k + 1);
      for (int p = 0; p < nOut; ++p) {
        Sum sum = 0;
        for (int q = 0; q < nIn; ++q) sum += Sum(row[q]) * Sum(alongX(p, q));
        partial[static_cast<std::size_t>(p) * mIn + k] = sum;
      }
    }
  });
  // Second pass along Y, ten output rows at a time so that progress can be shown.
  const double weight = static_cast<double>(mesh.DX) * mesh.DY;
  for (int first = 0; first < mOut; first += 10) {
    const int last = std::min(first + 10, mOut);
    ParallelFor(nOut, threads, [&](int begin, int end) {
      for (int r = first; r < last; ++r) {
        for (int p = begin; p < end; ++p) {
          const Sum* column = partial.data() + static_cast<std::size_t>(p) * mIn;
          Sum sum = 0;
          for (int k = 0; k < mIn; ++k) sum += column[k] * Sum(alongY(r, k));
          spectrum(p + 1, r + 1) = Complex(weight * sum);
        }
      }
    });
    if (progress && last % 10 == 0) progress(last);
  }
}

int ApplySpatialFilter(EngineContext& context) {
  RecordedBlock block(context);
  ShowMessage(context, 1260);
  if (context.modes.ATTENDED) ShowMessage(context, 1262);
  BEAMST& beamst = context.beamst;
  const BSTATS& stats = context.bstats;
  if (beamst.CR != 0.0) {
    const float radius = stats.DIAM + std::hypot(beamst.XC - stats.CENX, beamst.YC - stats.CENY);
    if (!CurvatureSamplingAccepted(context, radius, 1263)) {
      block.Cancel();
      return 2;
    }
  }
  const FilterAnswers f = ReadFilter(context);
  RecordFilter(context, f);
  LogFilter(context, f);
  if (beamst.CR != 0.0) {
    // Folded with its phase reduced to one cycle in double precision, like every other step
    // that multiplies it in; no aperture.
    PropagationRecords records = PropagationRecordsOf(context);
    records.notice = nullptr;
    EngineArrays& a = context.arrays;
    ApplyApertureAndCurvature(records, a.AX, a.AY, 0, 0, 0, true);
  }
  SpectralMask mask{f.csx, f.csy, f.s0, std::polar(f.a0, AngleRadiansF(f.phi0)),
                    std::polar(f.a1, AngleRadiansF(f.phi1))};
  if (f.method == "DFT") {
    FilterByDft(context, mask, f);
  } else {
    FilterByFft(context, mask);
  }
  if (context.modes.INTERACTIVE || context.modes.STEP) ShowMessage(context, 100);
  return 1;
}

}  // namespace lumavert
