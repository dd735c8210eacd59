// NSYS: the definition of the resident geometric-optical system. A name, the vacuum wavelength
// LAMBDA in the user's unit, then the surfaces (Glass, Mirror, Aperture) in the order the rays
// meet them, ending with the Destination plane. One SYSTAB row per surface; EMROT at the
// Destination plane. Answers come from the keyboard, COMMAND.DAT or an imported system file;
// when recording every accepted answer is a key line of COMMAND.DAT, and of the system file
// when the user saves the system.
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

inline constexpr int kSystemDefined = 0;
inline constexpr int kImportAbandoned = 1;
inline constexpr int kRowLimitReached = 2;

// Result: kSystemDefined (a Destination row exists), kImportAbandoned (nothing defined) or
// kRowLimitReached (ITEMS surfaces without a Destination plane; SYSNAME is then blank).
int DefineGeometricSystem(EngineContext& context);

}  // namespace lumavert
