// Asking for the wavefront aberrations that the next beam or lens carries: none, the five
// primary (Seidel) terms or the 24 Zernike circle polynomials, from the two coefficient dialogs
// when the user is interactive and from COMMAND.DAT otherwise.
//
// Magnitudes are in waves. Angles are entered, shown, echoed and logged in degrees and held in
// radians in ABERR once ReadAberrations returns.
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

// Asks for the kind of aberrations and their coefficients, stores them in ABERR (all 44 cleared
// first), records and logs them.
void ReadAberrations(EngineContext& context);

// The two modal dialogs on ABERR, with its angles still in degrees. A field the user leaves as
// it was shown keeps the exact value it had; an edited field is read back list-directed, and a
// text that is no number gives 0.
void ShowSeidelDialog(EngineContext& context);
void ShowZernikeDialog(EngineContext& context);

}  // namespace lumavert
