// The output-driven pass over the plane-wave spectrum that the elements acting on plane waves
// share (the multilayer stack, and the grating and flat mirror in the same way): the beam is
// transformed into its spectrum, each pixel of the emergent spectrum asks the element which
// incident plane wave feeds it and with what field, the emergent spectrum replaces the beam on a
// mesh rescaled to the emergent environment, and the beam is propagated or transformed back.
//
// Lengths are in wavelengths of the medium. On the spectral mesh pixel (j, k) is the direction
// (u, v) with direction cosines in the environment of that mesh; the emergent mesh is scaled by
// NVIRON/NEMERG so that its (u, v) are direction cosines in the emergent environment. AZ and WRKY
// hold the emergent spectrum while AX, AY still hold the incident one.
#pragma once

#include <functional>
#include <optional>

#include "engine/core/engine_state.h"

namespace lumavert {

// The incident field of one plane wave: bilinear samples of AX and AY at (Sx, Sy), each 0 when
// its component is absent.
struct IncidentSample {
  Complex ex, ey;
};

// Bilinear sample of the incident spectrum, or nothing off the mesh.
using SpectrumSampler = std::function<std::optional<IncidentSample>(float sx, float sy)>;

// The emergent field of the plane wave (u, v, w) of the emergent frame, in its X'' and Y''
// components, or nothing when no light reaches it. Called from several threads at once; it must
// not write engine state.
using EmergentPixel =
    std::function<std::optional<IncidentSample>(float u, float v, float w, const SpectrumSampler&)>;

// Folds a stored curvature (with the aperture RA about the centroid) and transforms the beam
// into its spectrum. False when the transform refused the mesh.
bool EnterSpectrum(EngineContext& context);

// EnterSpectrum, ending the run when the transform refuses the mesh.
void EnterSpectrumOrAbort(EngineContext& context);

// Fills AZ, WRKY with the emergent spectrum on the mesh scaled by NVIRON/nemerg, then makes it
// the beam: AX, AY, both present, the mesh rescaled and NVIRON := nemerg.
void MapEmergentSpectrum(EngineContext& context, float nemerg, const EmergentPixel& pixel);

// With PROPZ, carries the emergent spectrum by the regime flags (far field, angular-spectrum
// step, and the chirp of the extended regime); otherwise transforms it back to space. False when
// a step refused the mesh.
bool LeaveSpectrum(EngineContext& context);

// LeaveSpectrum, ending the run when a step refuses the mesh.
void LeaveSpectrumOrAbort(EngineContext& context);

}  // namespace lumavert
