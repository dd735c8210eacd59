// The "Mesh Parameters" dialog: the four mesh parameters NMAX, NMAY (points) and LMAX, LMAY
// (lengths in wavelengths of the medium), preset with the current mesh. Typing in an X field
// copies the text into its Y partner until the user edits a Y field.
#pragma once

#include "engine/core/engine_state.h"
#include "engine/platform/dialog.h"

namespace lumavert {

// Shows the dialog until its four values pass their checks (a count from 1 to NDIM, a length
// above 0), each failure with its warning box, and stores them in NMAX, NMAY, LMAX and LMAY.
// The caller derives the rest of the mesh and checks the values again. A field left as it was
// shown keeps the exact value of the mesh. When the dialog cannot be shown again (no more
// input), the mesh is left as it was.
void ShowMeshParametersDialog(EngineContext& context);

// The change callback of the four fields: the link from Nmax to Nmay and from Lmax to Lmay,
// which the first edit of either Y field breaks for both.
void OnMeshParametersChange(EngineContext& context, Dialog& dialog, int control);

}  // namespace lumavert
