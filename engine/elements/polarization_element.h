// POLE: a general polarization element in the XY plane, directly on the beam. Inside a circular
// aperture of radius RA about (ACX, ACY) the field along axis A (at THETA degrees from X) is
// multiplied by ALPHA exp(i PHIA) and the field along axis B, normal to A, by BETA exp(i PHIB);
// outside it the beam is blocked. Polarizers, analyzers, wave plates and leaky polarizers are its
// special cases.
//
// Lengths are in wavelengths of the medium, on the real mesh; angles and phases in degrees. The
// parameters are typed in the "Polarization Element" dialog (Interactive), read from COMMAND.DAT
// and shown in the same dialog (Step), or read from COMMAND.DAT alone (Zoom).
#pragma once

#include <array>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/platform/console.h"
#include "engine/platform/dialog.h"

namespace lumavert {

struct PolarizationElement {
  float ACX = 0, ACY = 0;
  float RA = 0;
  float THETA = 0;
  float ALPHA = 1, PHIA = 0;
  float BETA = 1, PHIB = 0;
};

// The Jones matrix of the element: eigenvector (cos THETA, sin THETA) with eigenvalue
// ALPHA exp(i PHIA), (-sin THETA, cos THETA) with BETA exp(i PHIB). m[row][column].
using JonesMatrix = std::array<std::array<Complex, 2>, 2>;
JonesMatrix PolarizationJonesMatrix(const PolarizationElement& element);

// The catalogue messages of the values the element refuses, in the order they are shown:
// 1074 (RA), 1076 (THETA), 1078 (ALPHA, BETA), 1080 (PHIA, PHIB). Empty when all are accepted.
std::vector<int> RefusedElementValues(const PolarizationElement& element);

// Applies the element to the NMAX x NMAY corner of AX and AY (both written over the whole mesh,
// whatever the presence flags); one pass over the kernel pool.
void ApplyJonesMatrixInAperture(const PolarizationElement& element, const MESH& mesh,
                                const BEAMST& beamst, ComplexArray& ax, ComplexArray& ay);

// The dialog: presets the eight fields from `element`, runs it, and on OK reads them back into
// it. A field whose text is no number is refused with a box naming it and the dialog is shown
// again, with the texts as they were entered. 1 when it was cancelled (`element` unchanged),
// else 0. `showing` is kAgain when the dialog repeats a refusal of the option.
int ShowPolarizationElementDialog(EngineContext& context, PolarizationElement& element,
                                  DialogShowing showing = DialogShowing::kFirst);

// The change callback of the eight fields: nothing follows from a change.
void OnPolarizationElementChange(Dialog& dialog, int control, ChangeReason reason);

// The option. 1 done; 2 cancelled in the dialog, with the beam, its presence flags and the
// recording left as they were.
int ApplyPolarizationElement(EngineContext& context);

}  // namespace lumavert
