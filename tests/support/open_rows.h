// Regression rows and generated scenes that still show a fault another change mends: they wait
// for it (a row is skipped naming the fault; a generator leaves the fault's class of scenes out)
// unless LUMAVERT_OPEN_ROWS=1, which runs and draws them all the same.
#pragma once

#include <cstdlib>
#include <string>

namespace lumavert::testing {

// Whether the rows and scenes of open faults run (LUMAVERT_OPEN_ROWS=1).
inline bool OpenRowsRun() {
  const char* open = std::getenv("LUMAVERT_OPEN_ROWS");
  return open != nullptr && std::string(open) == "1";
}

// Whether a row that still shows `open` (empty: none) waits for its fault's mending.
inline bool RowWaits(const std::string& open) { return !open.empty() && !OpenRowsRun(); }

}  // namespace lumavert::testing
