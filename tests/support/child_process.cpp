/*
 * Forks a child that runs a program on redirected streams, and reaps it later by its pid. The
 * parent builds the argument vector. The child then sets its directory, streams, environment, size
 * limit and user in that order before execv, and leaves by _exit when a checked step fails, so it
 * never returns into the caller's code.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "tests/support/without_root.h"

namespace lumavert::testing {
namespace {

int OpenStream(const std::filesystem::path& file, bool output) {
  if (file.empty()) return open("/dev/null", output ? O_WRONLY : O_RDONLY);
  return output ? open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                : open(file.c_str(), O_RDONLY);
}

// Runs in the child, between fork and exec: only calls that are safe there.
[[noreturn]] void BecomeChild(const ChildProgram& child, std::vector<char*>& argv) {
  // Comes before the streams are opened, so relative stream paths resolve against the child's
  // directory.
  if (chdir(child.directory.c_str()) != 0) _exit(126);
  const int in = child.stdinPipe >= 0 ? child.stdinPipe : OpenStream(child.stdinFile, false);
  const int out = OpenStream(child.stdoutFile, true);
  const int err = OpenStream(child.stderrFile, true);
  if (in < 0 || out < 0 || err < 0) _exit(126);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  for (const auto& [name, value] : child.environment) setenv(name.c_str(), value.c_str(), 1);
  if (child.fileSizeLimit > 0) {
    const rlimit limit{static_cast<rlim_t>(child.fileSizeLimit),
                       static_cast<rlim_t>(child.fileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
  }
  if (child.withoutRoot && geteuid() == 0) {
    // Groups go first, because after setuid the process no longer has the privilege to change
    // them. The streams are already open by now, with the caller's rights.
    if (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedUser) != 0 ||
        setuid(kUnprivilegedUser) != 0) {
      _exit(126);
    }
  }
  execv(child.program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

pid_t StartChild(const ChildProgram& child) {
  // The argument vector is made before the fork, so that the child allocates nothing.
  std::string program = child.program.string();
  // Gives execv writable strings; argv points into them, so the copies must not change afterwards.
  std::vector<std::string> copies(child.args);
  std::vector<char*> argv{program.data()};
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) BecomeChild(child, argv);
  return pid;
}

std::optional<ChildEnd> WaitForChild(pid_t pid, bool block) {
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = wait4(pid, &status, block ? 0 : WNOHANG, &usage);
    if (done == pid) break;
    // With WNOHANG, wait4 returns 0 while the child still runs.
    if (done == 0) return std::nullopt;
    // A signal that interrupts the wait only repeats it.
    if (errno != EINTR) throw std::runtime_error("waiting for a child process failed");
  }
  // A child killed by signal 9 gives 128 + 9 = 137.
  return ChildEnd{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                  usage.ru_maxrss};
}

}  // namespace lumavert::testing
