// The three questions every step that carries the beam through the environment asks before the
// propagation kernels run: the distance, the regime (with Smax for the extended Fresnel regime)
// and the field model. Answers come from the keyboard in Interactive mode and from COMMAND.DAT in
// Step and Zoom mode; each is recorded as a key line when recording and logged to SESSION.DAT.
// The answers go into PROPSTEP; nothing else is kept between calls.
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

// Asks for the distance Z. On entry `required` true refuses a zero distance (typed: asked again;
// from COMMAND.DAT: the run ends). On return z holds the magnitude and `required` is true exactly
// when z is nonzero. Callers pass PROPSTEP's ZPROP and PROPZ.
void AskPropagationDistance(EngineContext& context, float& z, bool& required);

// SC or QV: sets `quasiVector` (callers pass QUASIV). Any other answer from COMMAND.DAT leaves it
// as it was and logs nothing.
void AskScalarOrQuasiVector(EngineContext& context, bool& quasiVector);

// Shows the guide values and the suggested regime for RA, DGUIDE, SMAX and ZPROP of PROPSTEP,
// asks for a regime (and Smax for XFRNL) and sets the regime flags (callers pass FRAUNHOFER,
// FRESNEL and XFRESNEL), and for XFRNL QWX = QWY = ZPROP q. A regime word from COMMAND.DAT that is
// none of FRNHF, DFRNL, XFRNL ends the run naming the word and its line: carrying the beam on
// with no regime would hand back its spectrum as if it had been propagated.
void ChoosePropagationRegime(EngineContext& context, bool& far, bool& fresnel, bool& xfresnel);

}  // namespace lumavert
