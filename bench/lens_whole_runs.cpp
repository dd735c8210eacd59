// The lenses' whole runs: the LUMAVERT binary timed from start to exit on BEAM (a Gaussian of
// 1/e radius 100 on N points over 2560 wavelengths, linear at 45 degrees) followed by one option,
// on one thread, for the options whose pupil reads and turned frames the band-limited resampling
// made dearer: PFOC EXCT, CYLN, CYLN turned by 30 degrees, ASTG turned by 30 degrees, COLL, GENL,
// and a far field (PROP FRNHF). "beam" is BEAM alone, so that an option's own cost is its run
// less that one. The scenes are those of scripts/time-engines.
//
// With LUMAVERT_BENCH_BASE set to another engine binary (an older build, say), both are run in
// turn, round after round, so that a busy spell of the machine falls on both, and each whole run
// is given as a multiple of the other's; the target is at most 1.5 times it. Each figure is the
// median of its rounds (11, or the second argument).
//
//   bench_lens_whole_runs [N [ROUNDS]]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/engine_binary_run.h"

namespace {

using lumavert::testing::Block;
using lumavert::testing::KeyLine;
using Lines = std::vector<std::pair<std::string, std::string>>;

constexpr double kTarget = 1.5;

std::string Lens(const std::string& kind, const Lines& lines) {
  std::string text = Block("Lens", "LENS") + KeyLine("Type", kind);
  for (const auto& [name, value] : lines) text += KeyLine(name, value);
  return text;
}

const Lines kFocusing = {{"LCX,LCY", "0 0"},
                         {"NA,FL", "0.1 4000"},
                         {"Aberrations", "N"},
                         {"Scalar/Quasi-vector", "SC"},
                         {"Calculation method", "EXCT"},
                         {"Propagation distance", "4000"}};

Lines Cylinder(const std::string& theta) {
  return {{"LCX,LCY,THETA", "0 0 " + theta},
          {"RA,FL", "400 4000"},
          {"Propagation distance", "4000"},
          {"Scalar/Quasi-vector", "SC"}};
}

struct Scene {
  const char* name;
  std::string option;
};

std::vector<Scene> Scenes() {
  return {
      {"beam", ""},
      {"PFOC EXCT", Lens("PFOC", kFocusing)},
      {"CYLN", Lens("CYLN", Cylinder("0"))},
      {"CYLN THETA 30", Lens("CYLN", Cylinder("30"))},
      {"ASTG THETA 30", Lens("ASTG", {{"LCX,LCY,THETA", "0 0 30"},
                                      {"NA,FL1,FL2", "0.1 4000 3000"},
                                      {"Propagation distance", "3000"},
                                      {"Scalar/Quasi-vector", "SC"}})},
      {"COLL", Lens("COLL", {{"LCX,LCY", "0 0"},
                             {"NA,FL", "0.1 4000"},
                             {"Aberrations", "N"},
                             {"Scalar/Quasi-vector", "SC"}})},
      {"GENL", Lens("GENL", {{"LCX,LCY", "0 0"},
                             {"NA1,NA2,FL", "0.1 0.05 4000"},
                             {"Aberrations", "N"},
                             {"Scalar/Quasi-vector", "SC"},
                             {"Multiply curvature (Y/N)", "N"}})},
      {"PROP FRNHF",
       Block("Propagate in environment", "PROP") + KeyLine("Propagation distance", "100000") +
           KeyLine("Multiply curvature (Y/N)", "N") + KeyLine("Reposition beam (Y/N)", "N") +
           KeyLine("Propagation regime", "FRNHF") + KeyLine("Smax", "0.5") +
           KeyLine("Scalar/Quasi-vector", "SC")},
  };
}

std::string Beam(int n) {
  const std::string points = std::to_string(n) + " " + std::to_string(n);
  return Block("Initial distribution", "BEAM") + KeyLine("Type: UB/SG/GG/LG/HG/LD", "SG") +
         KeyLine("Index of environment", "1.0") + KeyLine("BCX,BCY", "0 0") +
         KeyLine("1/e radii Rmin,Rmax", "100 100") + KeyLine("RA,THETA", "400 0") +
         KeyLine("Aberrations", "N") + KeyLine("Polarization RHO,ETA", "45 0") +
         KeyLine("NMAX,NMAY", points) + KeyLine("LMAX,LMAY", "2560 2560");
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 1024;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 11;
  if (n < 16 || rounds < 1) {
    std::fprintf(stderr, "usage: %s [N >= 16 [ROUNDS >= 1]]\n", argv[0]);
    return 1;
  }
  std::vector<std::pair<std::string, std::string>> engines = {{"this", LUMAVERT_ENGINE_BINARY}};
  if (const char* base = std::getenv("LUMAVERT_BENCH_BASE"); base != nullptr && *base != '\0') {
    if (access(base, X_OK) != 0) {
      std::fprintf(stderr, "LUMAVERT_BENCH_BASE=%s is no program that can run\n", base);
      return 1;
    }
    engines.insert(engines.begin(), {"base", base});
  }
  const std::vector<Scene> scenes = Scenes();
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("lumavert-lens-runs-" + std::to_string(getpid()));
  for (std::size_t s = 0; s < scenes.size(); ++s) {
    const std::filesystem::path dir = root / std::to_string(s);
    std::filesystem::create_directories(dir / "RUN");
    std::ofstream(dir / "RUN/COMMAND.DAT")
        << "!!!!!\n"
        << Beam(n) << scenes[s].option << Block("End of session", "QUIT");
  }
  const std::vector<std::pair<std::string, std::string>> environment = {
      {"LUMAVERT_THREADS", "1"}, {"LUMAVERT_CONSOLE", "terminal"}};
  // seconds[scene][engine][round]
  std::vector<std::vector<std::vector<double>>> seconds(
      scenes.size(), std::vector<std::vector<double>>(engines.size()));
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t s = 0; s < scenes.size(); ++s) {
      for (std::size_t i = 0; i < engines.size(); ++i) {
        const std::size_t e = round % 2 == 0 ? i : engines.size() - 1 - i;
        seconds[s][e].push_back(lumavert::bench::RunProgram(engines[e].second.c_str(),
                                                            lumavert::bench::ZoomArguments(n),
                                                            root / std::to_string(s), environment)
                                    .seconds);
      }
    }
  }
  std::filesystem::remove_all(root);
  std::printf("Lens whole runs, %d points, 1 thread, median of %d rounds, ms (own: less BEAM)\n", n,
              rounds);
  std::printf("%-15s", "case");
  for (const auto& engine : engines) std::printf(" %16s", engine.first.c_str());
  if (engines.size() > 1) std::printf(" %10s", "this/base");
  std::printf("\n");
  std::vector<double> beam;
  for (std::size_t e = 0; e < engines.size(); ++e) beam.push_back(Median(seconds[0][e]));
  bool met = true;
  for (std::size_t s = 0; s < scenes.size(); ++s) {
    std::printf("%-15s", scenes[s].name);
    std::vector<double> whole;
    for (std::size_t e = 0; e < engines.size(); ++e) {
      whole.push_back(Median(seconds[s][e]));
      char cell[64];
      if (s == 0) {
        std::snprintf(cell, sizeof cell, "%.0f", 1000 * whole.back());
      } else {
        std::snprintf(cell, sizeof cell, "%.0f (%.0f)", 1000 * whole.back(),
                      1000 * (whole.back() - beam[e]));
      }
      std::printf(" %16s", cell);
    }
    if (engines.size() > 1) {
      const double ratio = whole[1] / whole[0];
      if (s > 0 && ratio > kTarget) met = false;
      std::printf(" %10.2f", ratio);
    }
    std::printf("\n");
  }
  if (engines.size() > 1) {
    std::printf("Target: every whole run at most %.1f times the base's: %s\n", kTarget,
                met ? "met" : "missed");
  }
  return 0;
}
