// Peak memory of SAVE and READ: the LUMAVERT binary run on a two-component Gaussian of N x N
// points (N = 4096 unless given as the first argument), once with BEAM alone, once with BEAM and
// SAVE, once with READ of the file SAVE wrote. Each run's peak resident size comes from wait4;
// what SAVE and READ add is their run's peak less that of BEAM alone (which touches the same
// arrays). Both move the samples between the arrays and the file column by column, so that
// addition should stay near zero whatever the file's size; the target is at most 16 MiB.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr double kTargetMiB = 16;

std::string KeyLine(const std::string& name, const std::string& value) {
  std::string line = std::string(24 - name.size(), ' ') + name + ": " + value;
  line.resize(74, ' ');
  return line + "#\n";
}

std::string Block(const std::string& heading, const std::string& word) {
  return "$" + std::string(73, ' ') + "#\n" + KeyLine(heading, word);
}

std::string Beam(int n) {
  const std::string size = std::to_string(n);
  return Block("Initial distribution", "BEAM") + KeyLine("Type: UB/SG/GG/LG/HG/LD", "SG") +
         KeyLine("Index of environment", "1") + KeyLine("BCX,BCY", "0 0") +
         KeyLine("1/e radii Rmin,Rmax", std::to_string(n / 16) + " " + std::to_string(n / 16)) +
         KeyLine("RA,THETA", std::to_string(n / 3) + " 0") + KeyLine("Aberrations", "None") +
         KeyLine("Polarization RHO,ETA", "45 0") + KeyLine("NMAX,NMAY", size + " " + size) +
         KeyLine("LMAX,LMAY", std::to_string(2 * n) + " " + std::to_string(2 * n));
}

// One engine run of `commands` in directory/RUN; its peak resident size in MiB. Exits the
// benchmark when the run fails.
double PeakMiB(const std::filesystem::path& directory, int n, const std::string& commands) {
  std::ofstream(directory / "RUN/COMMAND.DAT") << "!!!!!\n"
                                               << commands << Block("End of session", "QUIT");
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
    setenv("LUMAVERT_FFTW_WISDOM", "off", 1);
    setenv("LUMAVERT_THREADS", "1", 1);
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
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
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
  const double beam = PeakMiB(dir, n, Beam(n));
  const double saved = PeakMiB(dir, n, Beam(n) + save);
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
