/*
 * Finds a python3 that imports numpy, then runs a caller's check program under it against a data
 * file. Commands go through the shell, and their decoded exit status decides the outcome.
 */
#include "tests/support/numpy_check.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace lumavert::testing {
bool InContinuousIntegration() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

namespace {

// The exit status of a shell command line, -1 when it did not run to an exit.
int ExitStatus(const std::string& command) {
  const int status = std::system(command.c_str());
  // WEXITSTATUS has meaning only after a normal exit, so a child ended by a signal yields -1,
  // which cannot pass for the 0 of success.
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

std::optional<std::string> PythonWithNumpy() {
  for (const std::string python : {"/usr/bin/python3", "python3"}) {
    if (ExitStatus(python + " -c 'import numpy' >/dev/null 2>&1") == 0) return python;
  }
  return std::nullopt;
}

void ExpectNumpyAccepts(const std::filesystem::path& file, const std::string& program) {
  const std::optional<std::string> python = PythonWithNumpy();
  if (!python) {
    if (InContinuousIntegration()) {
      ADD_FAILURE() << "numpy is missing (scripts/install-deps installs python3-numpy); "
                    << file.filename() << " was not read by it";
      return;
    }
    GTEST_SKIP() << "numpy is missing: " << file.filename() << " was not read by it";
  }
  // The script sits beside the data file under its name plus a suffix: plot.dat gives
  // plot.dat.check.py.
  const std::filesystem::path script = file.string() + ".check.py";
  {
    // The block closes the stream, which flushes the script before python opens it.
    std::ofstream out(script);
    out << "import sys\nimport numpy as np\n" << program << "\n";
  }
  const std::string command = *python + " '" + script.string() + "' '" + file.string() + "' 2>&1";
  EXPECT_EQ(ExitStatus(command), 0) << "numpy refused " << file << " with:\n" << program;
  std::filesystem::remove(script);
}

}  // namespace lumavert::testing
