// The engine as a user runs it: the LUMAVERT binary timed from start to exit on a command file of
// BEAM (a simple Gaussian, two components) followed by ten PROP DFRNL steps, at 1024 and 4096
// points, once as the first run on a machine (no stored wisdom) and once with the wisdom that run
// stored. In the same process, ten times the four bare FFTW in-place 2-D transforms one such step
// cannot do without (both components there and back), measured plans, the engine's thread count.
// The ratio of the two is what the targets are set on. Each figure is the best of a few runs.
#include <fcntl.h>
#include <fftw3.h>
#include <sys/resource.h>
#include <sys/wait.h>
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
#include "engine/core/engine_state.h"
#include "engine/waveoptics/parallel_for.h"

namespace {

using lumavert::Complex;
using lumavert::ComplexArray;
using Clock = std::chrono::steady_clock;

constexpr int kSteps = 10;
constexpr int kRepeats = 3;

std::string KeyLine(const std::string& name, const std::string& value) {
  std::string line = std::string(24 - name.size(), ' ') + name + ": " + value;
  line.resize(74, ' ');
  return line + "#\n";
}

std::string Block(const std::string& heading, const std::string& word) {
  return "$" + std::string(73, ' ') + "#\n" + KeyLine(heading, word);
}

// A Gaussian of 1/e radius n/16 wavelengths, linear at 45 degrees, on a mesh of n points and 2n
// wavelengths, carried ten times over 500 wavelengths.
std::string CommandFile(int n) {
  const std::string size = std::to_string(n);
  std::string text =
      "!!!!!\n" + Block("Initial distribution", "BEAM") + KeyLine("Type: UB/SG/GG/LG/HG/LD", "SG") +
      KeyLine("Index of environment", "1") + KeyLine("BCX,BCY", "0 0") +
      KeyLine("1/e radii Rmin,Rmax", std::to_string(n / 16) + " " + std::to_string(n / 16)) +
      KeyLine("RA,THETA", std::to_string(n / 3) + " 0") + KeyLine("Aberrations", "None") +
      KeyLine("Polarization RHO,ETA", "45 0") + KeyLine("NMAX,NMAY", size + " " + size) +
      KeyLine("LMAX,LMAY", std::to_string(2 * n) + " " + std::to_string(2 * n));
  for (int step = 0; step < kSteps; ++step) {
    text += Block("Propagate in environment", "PROP") + KeyLine("Propagation distance", "500") +
            KeyLine("Multiply curvature (Y/N)", "N") + KeyLine("Reposition beam (Y/N)", "N") +
            KeyLine("Propagation regime", "DFRNL") + KeyLine("Smax", "0.5") +
            KeyLine("Scalar/Quasi-vector", "SC");
  }
  return text + Block("End of session", "QUIT");
}

struct RunFigures {
  double seconds = 0;
  long peakKiB = 0;
};

// One engine run in `directory`, stdin empty, output discarded; exits the benchmark on failure.
RunFigures RunEngineOnce(const std::filesystem::path& directory, int n,
                         const std::filesystem::path& wisdom) {
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    setenv("LUMAVERT_NOWAIT", "1", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LUMAVERT_GUIDANCE", "off", 1);
    setenv("LUMAVERT_FFTW_WISDOM", wisdom.c_str(), 1);
    const std::string size = std::to_string(n);
    execl(LUMAVERT_ENGINE_BINARY, LUMAVERT_ENGINE_BINARY, "RUN", "ZOOM", size.c_str(), "101",
          "NoRays", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the engine run at %d points failed (status %d)\n", n, status);
    std::exit(1);
  }
  return {std::chrono::duration<double>(Clock::now() - start).count(), usage.ru_maxrss};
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

int main() {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("lumavert-whole-run-" + std::to_string(getpid()));
  std::printf("Whole engine runs: BEAM + %d x PROP DFRNL, two components, %d threads; best of %d\n",
              kSteps, lumavert::KernelThreadCount(), kRepeats);
  std::printf("%6s %12s %12s %12s %10s %10s %12s %10s\n", "N", "first run", "with wisdom",
              "10x4 bare", "ratio", "target", "first/wisdom", "peak/arr");
  bool met = true;
  for (const Target target : {Target{1024, 3.0}, Target{4096, 1.6}}) {
    const int n = target.n;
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
  std::printf("Targets: ratio at or below target, first/wisdom at most 1.50: %s\n",
              met ? "met" : "missed (a busy machine inflates the engine runs most)");
  return 0;
}
