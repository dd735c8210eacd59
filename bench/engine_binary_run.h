// What the benchmarks that time or weigh the LUMAVERT binary share: the Gaussian beam they start
// from and one run of the binary, its output discarded, with the peak resident size it reached.
// The command-file records and the process runner are the tests' own.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/command_lines.h"

namespace lumavert::bench {

// BEAM: a Gaussian of 1/e radius n/16 wavelengths, linear at 45 degrees, on a mesh of n points
// and 2n wavelengths.
inline std::string GaussianBeam(int n) {
  const std::string size = std::to_string(n);
  const std::string radius = std::to_string(n / 16);
  const std::string length = std::to_string(2 * n);
  return testing::SimpleGaussianBlock({.index = "1",
                                       .radii = radius + " " + radius,
                                       .aperture = std::to_string(n / 3) + " 0",
                                       .aberrations = "None",
                                       .polarization = "45 0",
                                       .points = size + " " + size,
                                       .lengths = length + " " + length});
}

struct RunFigures {
  double seconds = 0;
  long peakKiB = 0;
};

// One run of `program` with `args` in `directory` as the engine's runs are made: stdin empty,
// output discarded, no waits, no guidance, with `environment` set; exits the benchmark when the
// run fails.
inline RunFigures RunProgram(const char* program, const std::vector<std::string>& args,
                             const std::filesystem::path& directory,
                             const std::vector<std::pair<std::string, std::string>>& environment) {
  testing::ChildProgram child;
  child.program = program;
  child.args = args;
  child.directory = directory;
  child.environment = {
      {"LUMAVERT_NOWAIT", "1"}, {"QT_QPA_PLATFORM", "offscreen"}, {"LUMAVERT_GUIDANCE", "off"}};
  child.environment.insert(child.environment.end(), environment.begin(), environment.end());
  const auto start = std::chrono::steady_clock::now();
  const std::optional<testing::ChildEnd> end = testing::WaitForChild(testing::StartChild(child));
  if (end->status != 0) {
    std::fprintf(stderr, "%s", program);
    for (const std::string& arg : args) std::fprintf(stderr, " %s", arg.c_str());
    std::fprintf(stderr, " failed (status %d)\n", end->status);
    std::exit(1);
  }
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          end->peakKiB};
}

// The arguments of a Zoom run on directory/RUN at n points without rays.
inline std::vector<std::string> ZoomArguments(int n) {
  return {"RUN", "ZOOM", std::to_string(n), "101", "NoRays"};
}

// One Zoom run of the engine on directory/RUN at n points without rays.
inline RunFigures RunEngineBinary(
    const std::filesystem::path& directory, int n,
    const std::vector<std::pair<std::string, std::string>>& environment) {
  return RunProgram(LUMAVERT_ENGINE_BINARY, ZoomArguments(n), directory, environment);
}

}  // namespace lumavert::bench
