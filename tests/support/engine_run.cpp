#include "tests/support/engine_run.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lumavert::testing {
namespace {

// Far beyond any run the tests make, even under the sanitizers, and below ctest's own limit, so
// that a run that never ends fails its test with a message instead of stalling the suite.
constexpr std::chrono::seconds kRunLimit{240};

std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

EngineRun RunEngineBinary(const std::filesystem::path& directory,
                          const std::vector<std::string>& args, const std::string& input) {
  return RunEngineBinary(directory, args, input, EngineRunOptions{});
}

EngineRun RunEngineBinary(const std::filesystem::path& directory,
                          const std::vector<std::string>& args, const std::string& input,
                          const EngineRunOptions& options) {
  // Numbered, so that a run started while another waits in the same directory has its own.
  static int runs = 0;
  const std::string number = std::to_string(++runs);
  const auto inFile = directory / (".engine-stdin" + number);
  const auto outFile = directory / (".engine-stdout" + number);
  const auto errFile = directory / (".engine-stderr" + number);
  { std::ofstream(inFile, std::ios::binary) << input; }
  const bool watched = options.stopSignal != 0 || options.whileWaiting;
  int keyboard[2] = {-1, -1};
  if (watched && pipe2(keyboard, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    const int in = keyboard[0] >= 0 ? keyboard[0] : open(inFile.c_str(), O_RDONLY);
    if (keyboard[1] >= 0) close(keyboard[1]);
    const int out = options.discardDialogue
                        ? open("/dev/null", O_WRONLY)
                        : open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setenv("LUMAVERT_NOWAIT", "1", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LUMAVERT_CONSOLE", "terminal", 1);
    setenv("LUMAVERT_FFTW_WISDOM", "off", 1);
    for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
    if (options.fileSizeLimit > 0) {
      const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                         static_cast<rlim_t>(options.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    std::vector<char*> argv;
    std::string binary = options.binary.empty() ? LUMAVERT_ENGINE_BINARY : options.binary.string();
    argv.push_back(binary.data());
    std::vector<std::string> copies(args);
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (options.withoutRoot && geteuid() == 0) {
      constexpr uid_t kNobody = 65534;
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
    }
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  bool stopSent = false;
  if (keyboard[0] >= 0) {
    close(keyboard[0]);
    // The input is small; the pipe holds it all, and the write end stays open.
    if (write(keyboard[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
      throw std::runtime_error("writing the keyboard pipe failed");
    }
  }
  int status = 0;
  bool killed = false;
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (done == pid) break;
    if (watched && !stopSent && Slurp(outFile).find(options.stopWhen) != std::string::npos) {
      if (options.whileWaiting) {
        options.whileWaiting();
        close(keyboard[1]);
        keyboard[1] = -1;
      } else {
        kill(pid, options.stopSignal);
      }
      stopSent = true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      killed = true;
      break;
    }
    usleep(2000);
  }
  if (keyboard[1] >= 0) close(keyboard[1]);
  EngineRun run;
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = Slurp(outFile);
  run.err = Slurp(errFile);
  if (killed) {
    run.err += "\n[engine killed after " + std::to_string(kRunLimit.count()) + " s]\n";
  }
  std::filesystem::remove(inFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return run;
}

std::string MaskVolatile(std::string text, const std::filesystem::path& directory) {
  const std::string dir = directory.string();
  for (auto at = text.find(dir); at != std::string::npos; at = text.find(dir, at)) {
    text.replace(at, dir.size(), "<DIR>");
  }
  // Any digit run written as d[d]:dd[:dd] is a time; d[d]<sep>d[d]<sep>dddd a date.
  std::string masked;
  masked.reserve(text.size());
  auto digitsAt = [&](std::size_t at) {
    std::size_t n = 0;
    while (at + n < text.size() && std::isdigit(static_cast<unsigned char>(text[at + n]))) ++n;
    return n;
  };
  for (std::size_t i = 0; i < text.size();) {
    const bool boundary = i == 0 || !std::isdigit(static_cast<unsigned char>(text[i - 1]));
    const std::size_t a = boundary ? digitsAt(i) : 0;
    if (a >= 1 && a <= 2 && i + a < text.size()) {
      const char sep = text[i + a];
      const std::size_t b = digitsAt(i + a + 1);
      if (sep == ':' && b == 2) {
        std::size_t end = i + a + 3;
        if (end < text.size() && text[end] == ':' && digitsAt(end + 1) == 2) end += 3;
        masked += "<TIME>";
        i = end;
        continue;
      }
      if ((sep == '-' || sep == '/' || sep == '.') && b >= 1 && b <= 2 &&
          i + a + 1 + b < text.size() && text[i + a + 1 + b] == sep &&
          digitsAt(i + a + 2 + b) == 4) {
        masked += "<DATE>";
        i += a + 2 + b + 4;
        continue;
      }
    }
    masked += text[i++];
  }
  return masked;
}

}  // namespace lumavert::testing
