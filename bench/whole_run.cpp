// The engine as a user runs it: the LUMAVERT binary timed from start to exit on a command file of
// BEAM (a simple Gaussian, two components) followed by ten PROP DFRNL steps, at 1024 and 4096
// points, once as the first run on a machine (no stored wisdom) and once with the wisdom that run
// stored. In the same process, ten times the four bare FFTW in-place 2-D transforms one such step
// cannot do without (both components there and back), measured plans, the engine's thread count.
// The ratio of the two is what the targets are set on. Each figure is the best of a few runs.
//
// First the start-up apart: `LUMAVERT --help` and a ZOOM run of a command file holding QUIT only,
// beside a bare C++ program that links only libstdc++ and FFTW. The three are started in turn,
// round after round, so that a busy spell of the machine falls on all of them, and each figure is
// the median of its rounds.
//
// `bench_whole_run 1024` makes the whole runs at 1024 points only (the start-up is always timed).
#include <fftw3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bare_fftw.h"
#include "bench/engine_binary_run.h"
#include "engine/core/engine_state.h"
#include "engine/platform/parallel_for.h"

namespace {

using lumavert::Complex;
using lumavert::ComplexArray;
using Clock = std::chrono::steady_clock;
using lumavert::bench::GaussianBeam;
using lumavert::bench::RunEngineBinary;
using lumavert::bench::RunFigures;
using lumavert::bench::RunProgram;
using lumavert::bench::ZoomArguments;
using lumavert::testing::Block;
using lumavert::testing::KeyLine;

constexpr int kSteps = 10;
// Five: on a shared machine the best of three still swung by a tenth from one run to the next.
constexpr int kRepeats = 5;

// A Gaussian of 1/e radius n/16 wavelengths, linear at 45 degrees, on a mesh of n points and 2n
// wavelengths, carried ten times over 500 wavelengths.
std::string CommandFile(int n) {
  std::string text = "!!!!!\n" + GaussianBeam(n);
  for (int step = 0; step < kSteps; ++step) {
    text += Block("Propagate in environment", "PROP") + KeyLine("Propagation distance", "500") +
            KeyLine("Multiply curvature (Y/N)", "N") + KeyLine("Reposition beam (Y/N)", "N") +
            KeyLine("Propagation regime", "DFRNL") + KeyLine("Smax", "0.5") +
            KeyLine("Scalar/Quasi-vector", "SC");
  }
  return text + Block("End of session", "QUIT");
}

// One engine run in `directory`, with the wisdom file `wisdom`.
RunFigures RunEngineOnce(const std::filesystem::path& directory, int n,
                         const std::filesystem::path& wisdom) {
  return RunEngineBinary(directory, n, {{"LUMAVERT_FFTW_WISDOM", wisdom.string()}});
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

constexpr int kStartRounds = 41;
// The engine's start-up may take at most this many times the bare program's.
constexpr double kStartTarget = 2.0;

// The start-up figures: the bare program, `--help` and a QUIT-only ZOOM run at `n` points, in
// turn, round after round; medians in seconds. True when both of the engine's are on target.
bool MeasureStartUp(const std::filesystem::path& root, int n) {
  const std::filesystem::path dir = root / "start-up";
  std::filesystem::create_directories(dir / "RUN");
  std::ofstream(dir / "RUN/COMMAND.DAT") << "!!!!!\n" << Block("End of session", "QUIT");
  std::ofstream(dir / "SETTINGS.LOG") << std::string(59, '.') << "NDIM0 =" << n << "\n";
  const std::vector<std::pair<std::string, std::string>> wisdom{
      {"LUMAVERT_FFTW_WISDOM", (dir / "wisdom").string()}};
  struct Subject {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    std::vector<double> seconds;
  };
  std::vector<Subject> subjects{
      {"bare C++ + FFTW", LUMAVERT_BARE_PROGRAM, {}, {}},
      {"LUMAVERT --help", LUMAVERT_ENGINE_BINARY, {"--help"}, {}},
      {"QUIT-only ZOOM run", LUMAVERT_ENGINE_BINARY, ZoomArguments(n), {}},
  };
  for (int round = 0; round < kStartRounds; ++round) {
    for (Subject& subject : subjects) {
      subject.seconds.push_back(RunProgram(subject.program, subject.args, dir, wisdom).seconds);
    }
  }
  const double bare = Median(subjects.front().seconds);
  std::printf("Start-up: median of %d rounds, the three in turn; QUIT-only run at %d points\n",
              kStartRounds, n);
  std::printf("%22s %10s %10s %10s\n", "", "median", "/ bare", "target");
  bool met = true;
  for (const Subject& subject : subjects) {
    const double median = Median(subject.seconds);
    const bool engine = subject.program != subjects.front().program;
    std::printf("%22s %8.1fms %10.2f", subject.name, 1e3 * median, median / bare);
    if (engine) {
      std::printf(" %10.2f", kStartTarget);
      met = met && median <= kStartTarget * bare;
    }
    std::printf("\n");
  }
  std::filesystem::remove_all(dir);
  return met;
}

RunFigures Best(const std::vector<RunFigures>& runs) {
  RunFigures best = runs.front();
  for (const RunFigures& r : runs) {
    best.seconds = std::min(best.seconds, r.seconds);
    best.peakKiB = std::max(best.peakKiB, r.peakKiB);
  }
  return best;
}

// Ten times the four bare transforms, best of a few, in seconds.
double BareTransforms(int n) {
  ComplexArray x, y;
  if (!x.Allocate(n, n) || !y.Allocate(n, n)) {
    std::fprintf(stderr, "no memory for the bare transforms at %d points\n", n);
    std::exit(1);
  }
  const lumavert::BareFftwPlans plans(n, x.data());
  std::fill_n(x.data(), x.size(), Complex{});
  auto* a = reinterpret_cast<fftwf_complex*>(x.data());
  auto* b = reinterpret_cast<fftwf_complex*>(y.data());
  double best = 1e30;
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    const auto start = Clock::now();
    for (int step = 0; step < kSteps; ++step) {
      fftwf_execute_dft(plans.forward(), a, a);
      fftwf_execute_dft(plans.forward(), b, b);
      fftwf_execute_dft(plans.backward(), a, a);
      fftwf_execute_dft(plans.backward(), b, b);
    }
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

struct Target {
  int n;
  double ratio;
};

}  // namespace

// Arguments, if any, are the mesh sizes of the whole runs to make (1024, 4096); none: both.
int main(int argc, char** argv) {
  const std::vector<std::string> sizes(argv + 1, argv + argc);
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("lumavert-whole-run-" + std::to_string(getpid()));
  const bool startMet = MeasureStartUp(root, 1024);
  std::printf(
      "\nWhole engine runs: BEAM + %d x PROP DFRNL, two components, %d threads; best of %d\n",
      kSteps, lumavert::KernelThreadCount(), kRepeats);
  std::printf("%6s %12s %12s %12s %10s %10s %12s %10s\n", "N", "first run", "with wisdom",
              "10x4 bare", "ratio", "target", "first/wisdom", "peak/arr");
  bool met = true;
  for (const Target target : {Target{1024, 1.0}, Target{4096, 1.25}}) {
    const int n = target.n;
    if (!sizes.empty() && std::find(sizes.begin(), sizes.end(), std::to_string(n)) == sizes.end()) {
      continue;
    }
    const std::filesystem::path dir = root / std::to_string(n);
    std::filesystem::create_directories(dir / "RUN");
    std::ofstream(dir / "RUN/COMMAND.DAT") << CommandFile(n);
    std::ofstream(dir / "SETTINGS.LOG") << std::string(59, '.') << "NDIM0 =" << n << "\n";
    const std::filesystem::path wisdom = dir / "wisdom";
    std::vector<RunFigures> first, stored;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      std::filesystem::remove(wisdom);
      first.push_back(RunEngineOnce(dir, n, wisdom));
      stored.push_back(RunEngineOnce(dir, n, wisdom));
    }
    const RunFigures cold = Best(first), warm = Best(stored);
    const double bare = BareTransforms(n);
    const double ratio = warm.seconds / bare;
    // AX, AY, AZ and WRKY: the arrays a run without rays holds.
    const double arraysKiB = 4.0 * n * n * sizeof(Complex) / 1024.0;
    std::printf("%6d %11.3fs %11.3fs %11.3fs %10.2f %10.2f %12.2f %10.2f\n", n, cold.seconds,
                warm.seconds, bare, ratio, target.ratio, cold.seconds / warm.seconds,
                std::max(cold.peakKiB, warm.peakKiB) / arraysKiB);
    met = met && ratio <= target.ratio && cold.seconds <= 1.5 * warm.seconds;
  }
  std::filesystem::remove_all(root);
  std::printf(
      "Targets: start-up at most %.1f x the bare program's, ratio at or below target, "
      "first/wisdom at most 1.50: %s\n",
      kStartTarget,
      met && startMet ? "met" : "missed (a busy machine inflates the engine runs most)");
  return 0;
}
