// MLYR: the beam falls on a multilayer stack and leaves reflected or transmitted, through the
// top surface of the medium of incidence or the bottom of the substrate, into the emergent
// environment NEMERG, which becomes the environment of the beam.
//
// The stack frame X'Y'Z' (Z' the stack normal, pointing into the stack) and the emergent frame
// X''Y''Z'' are Euler frames in the incident XYZ frame. The option works on the plane-wave
// spectrum: every plane wave of the emergent beam is traced back to the incident plane wave that
// feeds it, through the entrance surface, the stack response and the exit surface.
#pragma once

#include <array>

#include "engine/core/engine_state.h"
#include "engine/elements/interface_transmission.h"
#include "engine/elements/multilayer_stack.h"
#include "engine/elements/plane_wave_dialogue.h"

namespace lumavert {

// The option's answers after the stack.
struct MultilayerAnswers {
  Spread compress = Spread::kNone;
  InterfaceKind entrance = InterfaceKind::kBare;  // also the exit surface in reflection
  bool reflection = true;
  float nemerg = 1;
  Spread decompress = Spread::kNone;
  InterfaceKind bottom = InterfaceKind::kBare;  // substrate bottom in transmission
  std::array<float, 3> stackAngles{};           // Theta0, Phi0, Psi0 in degrees
  std::array<float, 3> emergentAngles{};        // Theta1, Phi1, Psi1
};

// Plane waves the stack could not take: a singular response, or media grazed.
struct PlaneWaveFailures {
  bool singular = false;
  int grazing = 0;
  bool inSpace = false;  // the beam was left on the real emergent mesh (no LeaveSpectrum wanted)
};

// The beam's spectrum (AX, AY on the spectral mesh) reflected or transmitted by the stack: the
// emergent spectrum replaces it on the mesh of the emergent environment, which becomes NVIRON.
// With wideLanes false the plane waves are traced four at a time even where the processor could
// take eight (the same numbers either way). With inSpace and without PROPZ, the beam is left on the
// real emergent mesh instead, keeping the light that lands on it (MapEmergentSpectrumInBatches).
PlaneWaveFailures MapMultilayerSpectrum(EngineContext& context, const StackDefinition& stack,
                                        const MultilayerAnswers& answers, bool wideLanes = true,
                                        bool inSpace = false);

// 1 done, 2 cancelled.
int ApplyMultilayer(EngineContext& context);

}  // namespace lumavert
