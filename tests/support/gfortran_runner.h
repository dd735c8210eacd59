// Compiling and running a small Fortran program from tests/fixtures, so that
// file layouts and readings can be checked against gfortran itself.
#pragma once

#include <filesystem>
#include <string>

namespace lumavert::testing {

bool GfortranAvailable();

// Compiles the fixture `source` (relative to the fixtures folder) and runs it
// in `directory` with its standard output going to `output` there. Returns
// the shell's status (0 when both steps succeeded).
int CompileAndRunFortran(const std::filesystem::path& directory, const std::string& source,
                         const std::string& output);

}  // namespace lumavert::testing
