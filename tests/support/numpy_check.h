// Checks of plot data files by numpy, a reader of the matrix text independent of ours.
//
// numpy comes with scripts/install-deps (python3-numpy) into the system's python3, which may
// not be the first python3 on PATH. Without numpy a check is skipped on a developer's machine
// and fails under CI=true, so that a build machine cannot pass it unread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lumavert::testing {

// Whether the run is a CI run (CI=true), where a missing tool fails a check instead of skipping it.
bool InContinuousIntegration();

// The python3 interpreter that can import numpy: the system's first, then the one on PATH.
std::optional<std::string> PythonWithNumpy();

// Runs the Python `program` with the data file as sys.argv[1] and numpy imported as np; the
// check passes when the program exits with status 0 (use sys.exit or assert). Records a
// failure, or a skip outside CI when numpy is missing.
void ExpectNumpyAccepts(const std::filesystem::path& file, const std::string& program);

}  // namespace lumavert::testing
