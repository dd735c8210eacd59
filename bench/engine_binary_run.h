// What the benchmarks that time or weigh the LUMAVERT binary share: the command-file records they
// write and one run of the binary, its output discarded, with the peak resident size it reached.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace lumavert::bench {

inline std::string KeyLine(const std::string& name, const std::string& value) {
  std::string line = std::string(24 - name.size(), ' ') + name + ": " + value;
  line.resize(74, ' ');
  return line + "#\n";
}

inline std::string Block(const std::string& heading, const std::string& word) {
  return "$" + std::string(73, ' ') + "#\n" + KeyLine(heading, word);
}

// BEAM: a Gaussian of 1/e radius n/16 wavelengths, linear at 45 degrees, on a mesh of n points
// and 2n wavelengths.
inline std::string GaussianBeam(int n) {
  const std::string size = std::to_string(n);
  return Block("Initial distribution", "BEAM") + KeyLine("Type: UB/SG/GG/LG/HG/LD", "SG") +
         KeyLine("Index of environment", "1") + KeyLine("BCX,BCY", "0 0") +
         KeyLine("1/e radii Rmin,Rmax", std::to_string(n / 16) + " " + std::to_string(n / 16)) +
         KeyLine("RA,THETA", std::to_string(n / 3) + " 0") + KeyLine("Aberrations", "None") +
         KeyLine("Polarization RHO,ETA", "45 0") + KeyLine("NMAX,NMAY", size + " " + size) +
         KeyLine("LMAX,LMAY", std::to_string(2 * n) + " " + std::to_string(2 * n));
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
  std::vector<char*> argv{const_cast<char*>(program)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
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
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    execv(program, argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s", program);
    for (const std::string& arg : args) std::fprintf(stderr, " %s", arg.c_str());
    std::fprintf(stderr, " failed (status %d)\n", status);
    std::exit(1);
  }
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          usage.ru_maxrss};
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
