// The main-menu option XTRC and its three wavefront changes: remove the phase (P), flatten the
// amplitude keeping the phase (A), or conjugate the wavefront (C), on AX and AY in place.
//
// Powers are NVIRON*DX*DY*sum|A|^2 over the NMAX x NMAY corner of the real mesh, as the beam
// statistics compute them; the curvature kept beside the mesh (CR, XC, YC) follows the change.
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

// Every sample of the array becomes its magnitude.
void RemovePhase(ComplexArray& a);

// Samples above 1e-5 in magnitude over the mesh become of one magnitude, the others 0, scaled
// so that the component's power is `power`. Returns false when no sample was above 1e-5 (the
// component is then to be marked absent).
bool FlattenAmplitude(ComplexArray& a, const MESH& mesh, float nviron, float power);

// Every sample of the array becomes its complex conjugate.
void ConjugateWavefront(ComplexArray& a);

// Asks P, A or C and changes the present components; always 1 (the menu then recomputes the
// statistics). Any other letter from COMMAND.DAT changes nothing.
int ExtractPhaseAmplitude(EngineContext& context);

}  // namespace lumavert
