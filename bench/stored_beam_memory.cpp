// Peak memory of SAVE and READ: the LUMAVERT binary run on a two-component Gaussian of N x N
// points (N = 4096 unless given as the first argument), once with BEAM alone, once with BEAM and
// SAVE, once with READ of the file SAVE wrote. Each run's peak resident size comes from wait4;
// what SAVE and READ add is their run's peak less that of BEAM alone (which touches the same
// arrays). Both move the samples between the arrays and the file column by column, so that
// addition should stay near zero whatever the file's size; the target is at most 16 MiB.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/engine_binary_run.h"

namespace {

using lumavert::bench::GaussianBeam;
using lumavert::testing::Block;
using lumavert::testing::KeyLine;

constexpr double kTargetMiB = 16;

// One engine run of `commands` in directory/RUN; its peak resident size in MiB.
double PeakMiB(const std::filesystem::path& directory, int n, const std::string& commands) {
  std::ofstream(directory / "RUN/COMMAND.DAT") << "!!!!!\n"
                                               << commands << Block("End of session", "QUIT");
  const lumavert::bench::RunFigures run = lumavert::bench::RunEngineBinary(
      directory, n, {{"LUMAVERT_FFTW_WISDOM", "off"}, {"LUMAVERT_THREADS", "1"}});
  return static_cast<double>(run.peakKiB) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 4096;
  if (n < 16) {
    std::fprintf(stderr, "usage: %s [N >= 16]\n", argv[0]);
    return 1;
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("lumavert-stored-beam-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "RUN");
  std::ofstream(dir / "SETTINGS.LOG") << std::string(59, '.') << "NDIM0 =" << n << "\n";
  const std::string save = Block("Store distribution", "SAVE") + KeyLine("File name", "MEM");
  const std::string read = Block("Retrieve a distribution", "READ") + KeyLine("File name", "MEM");
  const double beam = PeakMiB(dir, n, GaussianBeam(n));
  const double saved = PeakMiB(dir, n, GaussianBeam(n) + save);
  const double fileMiB =
      static_cast<double>(std::filesystem::file_size(dir / "RUN/MEM.DST")) / (1024.0 * 1024.0);
  const double readBack = PeakMiB(dir, n, read);
  std::filesystem::remove_all(dir);
  std::printf("Stored beam at %d x %d points, two components (%.0f MiB file), NoRays\n", n, n,
              fileMiB);
  std::printf("%-14s %12s %12s\n", "run", "peak MiB", "added MiB");
  std::printf("%-14s %12.1f %12s\n", "BEAM", beam, "");
  std::printf("%-14s %12.1f %12.1f\n", "BEAM + SAVE", saved, saved - beam);
  std::printf("%-14s %12.1f %12.1f\n", "READ", readBack, readBack - beam);
  const bool met = saved - beam <= kTargetMiB && readBack - beam <= kTargetMiB;
  std::printf("Target: SAVE and READ add at most %.0f MiB: %s\n", kTargetMiB,
              met ? "met" : "missed");
  return 0;
}
