// FFTW wisdom kept between runs. The transform plans are made with FFTW_ESTIMATE, whose choice
// is fixed by the transform length; the wisdom file only spares that work, and holds nothing
// else: a file is imported only when it carries this engine's first line, which only files the
// engine wrote from its own estimated plans do. Measured wisdom from elsewhere would steer the
// estimating planner towards other algorithms and change the last bits of the results.
//
// The file is read before the first plan of the process and written after plans were added,
// under a temporary name renamed into place, so that engines running side by side never leave a
// torn file. The plan cache calls the two hooks with FFTW's planner lock held.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumavert {

// The first line of every wisdom file the engine writes.
inline constexpr const char* kWisdomFirstLine =
    "LUMAVERT FFTW wisdom: estimated single-precision plans";

// The wisdom file named by LUMAVERT_FFTW_WISDOM: none for "off", the named file for any other
// value, and when it is unset or empty lumavert/fftwf-wisdom under $XDG_CACHE_HOME (or
// $HOME/.cache); none when no such folder can be named.
std::optional<std::filesystem::path> FftwWisdomFileFromEnvironment();

// Keeps wisdom in `file` for the rest of the process (none: wisdom is neither read nor written).
// Takes effect for plans made after the call.
void KeepFftwWisdom(std::optional<std::filesystem::path> file);

// The notes on a wisdom file that was not used (one record each), handed out once.
std::vector<std::string> TakeFftwWisdomNotes();

// Hooks of the plan cache: before a plan is made (the file is imported on the first call; true
// when FFTW holds wisdom from it, so that the plan may be looked up there first), and after one
// was made by the planner (the file is rewritten when FFTW's wisdom has grown). A plan found in
// the wisdom is the plan the planner would make, and adds nothing to it.
bool PlanningStarts();
void PlanMade();

}  // namespace lumavert
