// The dialogue that defines a multilayer stack: the vacuum wavelength LAMBDA the thicknesses are
// entered in, the substrate index, the layers (material type A to E, its tensor elements, the
// thickness and, for the anisotropic types, the Euler angles of the axes the tensor was given
// in) and the index of the medium of incidence. The answers come from the keyboard or from
// COMMAND.DAT; each is recorded as a key line when recording.
//
// Thicknesses are stored in vacuum wavelengths (value / LAMBDA). The stack's LAMBDA is kept in
// the definition: the engine-wide LAMBDA of a geometric-optical system is not changed by it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/elements/multilayer_response.h"

namespace lumavert {

struct StackDefinition {
  MultilayerStack tables;  // EPSTAB slices 0..NLAY+1, THICKTAB[L-1]
  float Nsub = 0;
  float Ninc = 0;
  float LAMBDA = 0;
  // The line of COMMAND.DAT or of the imported stack file that gives each medium (0 the substrate,
  // NLAY+1 the medium of incidence; a layer's first value line), as LineName names it, for a
  // refusal of the stack after it is read; empty for a typed stack.
  std::vector<std::string> mediumLines;
};

// 0 when the stack is defined, 1 when the user cancelled (too many layers typed).
int DefineMultilayerStack(EngineContext& context, StackDefinition& stack);

}  // namespace lumavert
