// The engine's vocabulary of main-menu words, with the routine of each option.
#pragma once

#include <vector>

#include "engine/core/main_menu.h"

namespace lumavert {

// Every option word in the order the menu tests them. An entry without a routine is an option
// this version does not offer yet.
std::vector<OptionEntry> EngineOptionTable();

// The services of the engine program: the option table and the beam statistics recomputed (and
// logged) after an option that changed the beam.
EngineServices EngineProgramServices();

}  // namespace lumavert
