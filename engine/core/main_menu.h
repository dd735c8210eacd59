// The session loop and the main menu: each turn shows the state of the beam, takes a
// four-letter option word from the keyboard or from COMMAND.DAT, runs the option's routine and
// acts on its result.
//
// The option routines live in the subsystems above the core, so the menu receives them as a
// dispatch table from the program that links them all.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"

namespace lumavert {

inline constexpr int kMaxSessions = 20;

// What the menu does with a routine's result.
//   A: 1 statistics then menu, 2 menu (cancelled), else end.
//   B: 1 statistics then menu, else end.     C: 1 menu, else end.
//   R: 1 menu (nothing retrieved), else statistics keeping AZON and RAYSON.
//   G: 1 menu (beam unchanged), else statistics and AZON set.
enum class ResultGroup { kA, kB, kC, kR, kG };

using OptionRoutine = std::function<int(EngineContext&)>;

struct OptionEntry {
  std::string word;     // four capitals
  std::string heading;  // block heading when recording; empty: none
  ResultGroup group = ResultGroup::kC;
  OptionRoutine routine;
};

struct EngineServices {
  std::function<void(EngineContext&)> computeBeamStatistics;
  std::vector<OptionEntry> options;  // tested in order; the first match wins
};

// Thrown when an option returns a result its group does not expect: the program ends at once,
// without the end block.
class UnexpectedOptionResult : public std::runtime_error {
 public:
  UnexpectedOptionResult(const std::string& word, int result)
      : std::runtime_error("option " + word + " returned " + std::to_string(result)) {}
};

// Runs the sessions of DIRLIST from the current one on; returns only by SessionEnded or
// UnexpectedOptionResult.
[[noreturn]] void RunSessions(EngineContext& context, const EngineServices& services);

// The two block-heading records written to a recorded COMMAND.DAT.
std::vector<std::string> BlockHeading(const std::string& heading, const std::string& word);

}  // namespace lumavert
