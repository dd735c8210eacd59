// TraceRayThroughSystem: one ray through the resident system, with the tracer's report on the
// dialogue window and in SESSION.DAT when asked for.
#pragma once

#include "engine/core/engine_state.h"
#include "engine/rayoptics/ray_tracer.h"

namespace lumavert {

// Traces `ray` (lengths in LAMBDA) through SYSTAB with the emergent frame EMROT, starting in the
// environment of index NVIRON. Returns 0 when the ray reached the Destination plane (the ray now
// holds x', y', the optical path, the direction and the field in the emergent frame) and -1 when
// it was blocked or met no Destination plane. With `report` the emergent ray or the blocking
// surface is written, then, in Interactive or Step mode, the pause.
int TraceRayThroughSystem(EngineContext& context, Ray& ray, bool report);

// The pause (message 100) of the tracer's and the inspection's reports, in Interactive and Step
// mode only.
void PauseWhenAttending(EngineContext& context);

}  // namespace lumavert
