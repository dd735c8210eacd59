// Starting a program as a child process and waiting for it: the one runner under the tests' engine
// runs (RunEngineBinary) and the benchmarks' timed runs of the engine binary. No GoogleTest here,
// so that the benchmarks link it too.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumavert::testing {

// What the child starts with. A stream whose file is empty is /dev/null; stdinPipe, when not -1,
// is the read end of a pipe that becomes stdin instead of stdinFile.
struct ChildProgram {
  std::filesystem::path program;
  std::vector<std::string> args;  // after argv[0], which is the program
  std::filesystem::path directory;
  std::vector<std::pair<std::string, std::string>> environment;  // set in the child only
  std::filesystem::path stdinFile, stdoutFile, stderrFile;
  int stdinPipe = -1;
  long long fileSizeLimit = 0;  // bytes any file may grow to (RLIMIT_FSIZE); 0: no limit
  // When the caller is root, the child runs as the unprivileged user 65534, so that file
  // permissions hold for it as for a user (the directory must let that user in).
  bool withoutRoot = false;
};

// Starts the child; throws std::runtime_error when it cannot be forked. A child that cannot set
// itself up ends with status 126, one whose program cannot be run with 127.
pid_t StartChild(const ChildProgram& child);

// How a child ended: its exit status, or 128 + the signal that ended it, and the peak resident
// size it reached.
struct ChildEnd {
  int status = -1;
  long peakKiB = 0;
};

// Waits for the child to end. With `block` false, returns nothing while it still runs.
std::optional<ChildEnd> WaitForChild(pid_t pid, bool block = true);

}  // namespace lumavert::testing
