/*
 * Decides whether a lens may go on when the mesh is too coarse for the slope of the phase it must
 * sample. CheckLensSampling turns curvature and reach into a slope, and CheckCurvatureSampling
 * compares the coarser spacing with the limit and asks the user.
 */
#include "engine/elements/curvature_sampling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/message_catalogue.h"
#include "engine/core/session_files.h"
#include "engine/platform/message_box.h"
#include "engine/waveoptics/mesh_geometry.h"

namespace lumavert {

SamplingVerdict CheckCurvatureSampling(EngineContext& context, double g, int abortMessageId) {
  const double spacing = std::max(context.mesh.DX, context.mesh.DY);
  if (!(spacing > AllowedSpacing(g))) return SamplingVerdict::kContinue;
  ShowMessage(context, 940);
  const bool attended = context.modes.INTERACTIVE || context.modes.STEP;
  // Only an explicit No from an attending user stops the lens; otherwise the warning has been
  // given and work continues.
  if (!attended || context.dialog.BOXANS != kBoxNo) return SamplingVerdict::kContinue;
  ShowMessage(context, abortMessageId);
  if (context.modes.INTERACTIVE) return SamplingVerdict::kCancel;
  // No verdict follows, so this call must not return.
  EndSession(context, kExitFatalInput);
}

SamplingVerdict CheckLensSampling(EngineContext& context, double reach, int abortMessageId) {
  const double cr = context.beamst.CR;
  if (cr == 0.0) return SamplingVerdict::kContinue;
  return CheckCurvatureSampling(context, std::fabs(cr) * reach, abortMessageId);
}

double DistanceFromCurvatureCentre(const BEAMST& beamst, double lcx, double lcy) {
  return std::hypot(lcx - static_cast<double>(beamst.XC), lcy - static_cast<double>(beamst.YC));
}

}  // namespace lumavert
