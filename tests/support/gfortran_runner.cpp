/*
 * Hands shell command lines to std::system, one probing for gfortran and one building and running
 * a fixture program.
 */
#include "tests/support/gfortran_runner.h"

#include <cstdlib>

namespace lumavert::testing {

bool GfortranAvailable() { return std::system("command -v gfortran >/dev/null 2>&1") == 0; }

int CompileAndRunFortran(const std::filesystem::path& directory, const std::string& source,
                         const std::string& output) {
  // The && chain stops at the first failing step, and the redirection covers the program's output
  // alone.
  const std::string command = "cd '" + directory.string() + "' && gfortran -o program '" +
                              LUMAVERT_FIXTURES_DIR + "/" + source + "' && ./program > '" + output +
                              "'";
  return std::system(command.c_str());
}

}  // namespace lumavert::testing
