// Reference twins of the quick isotropic responses: one wave at a time, and the phase factors at
// a lane width the caller chooses. The engine takes the waves in batches at the widest width
// (ComputeStackResponses and ComputeStackResponseLanes) and never calls these; the tests check
// the one-wave response against the general solver and the phase factors against cos and sin at
// every width. A fault found here is mended in the batches first. Defined in
// multilayer_response.cpp, beside the lane kernels they reach.
#pragma once

#include <optional>

#include "engine/elements/multilayer_response.h"

namespace lumavert::reference {

// The quick response of an all-isotropic stack to one wave, as ComputeStackResponse takes it
// where `media` is given; nothing where that falls back to ComputeMultilayerResponse.
std::optional<MultilayerResponse> ComputeIsotropicResponse(const MLWAVE& wave,
                                                           const MultilayerStack& stack,
                                                           const IsotropicMedia& media);

// exp(i phase) for phases in [0, 4 pi), as the quick isotropic response forms the phase factors of
// lossless layers, with lanes of the given width (one of IsotropicLaneWidths()).
void UnitPhasorsWithLanes(int lanes, const double* phases, int count, ComplexD* phasors);

}  // namespace lumavert::reference
