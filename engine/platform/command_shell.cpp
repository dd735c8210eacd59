#include "engine/platform/command_shell.h"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace lumavert {
namespace {

// What the child reports through the pipe when it cannot become the shell.
struct ChildFailure {
  int step = 0;  // 1: entering the directory, 2: running the program
  int error = 0;
};

}  // namespace

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

std::optional<std::string> RunCommandShell(const std::filesystem::path& directory) {
  const char* shell = std::getenv("SHELL");
  const std::string program = shell != nullptr && shell[0] != '\0' ? shell : "/bin/sh";
  const std::string where = directory.string();
  // Everything the child needs is made before the fork: between fork and exec only
  // async-signal-safe calls are allowed (the engine runs threads). A pipe closed on exec tells
  // the parent whether the shell started.
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return "cannot start " + program + ": " + std::strerror(errno);
  const pid_t child = fork();
  if (child < 0) {
    const int error = errno;
    close(report[0]);
    close(report[1]);
    return "cannot start " + program + ": " + std::strerror(error);
  }
  if (child == 0) {
    close(report[0]);
    ChildFailure failure;
    if (chdir(where.c_str()) != 0) {
      failure = {1, errno};
    } else {
      execv(program.c_str(), argv.data());
      failure = {2, errno};
    }
    [[maybe_unused]] const ssize_t written = write(report[1], &failure, sizeof failure);
    _exit(127);
  }
  close(report[1]);
  ChildFailure failure;
  ssize_t got = 0;
  do {
    got = read(report[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) break;
  }
  if (got != static_cast<ssize_t>(sizeof failure)) return std::nullopt;
  if (failure.step == 1) {
    return "cannot enter the directory " + where + ": " + std::strerror(failure.error);
  }
  return "cannot run " + program + ": " + std::strerror(failure.error);
}

}  // namespace lumavert
