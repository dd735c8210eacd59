#include "engine/elements/curvature_sampling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/message_catalogue.h"
#include "engine/core/session_files.h"
#include "engine/platform/message_box.h"
#include "engine/waveoptics/mesh_geometry.h"

namespace lumavert {

double AllowedSpacing(double g) {
  if (!(g >= 1e-10)) return std::numeric_limits<double>::infinity();
  return std::sqrt(1.0 + g * g) / (2.0 * g);
}

SamplingVerdict CheckCurvatureSampling(EngineContext& context, double g, int abortMessageId) {
  const double spacing = std::max(context.mesh.DX, context.mesh.DY);
  if (!(spacing > AllowedSpacing(g))) return SamplingVerdict::kContinue;
  ShowMessage(context, 940);
  const bool attended = context.modes.INTERACTIVE || context.modes.STEP;
  if (!attended || context.dialog.BOXANS != kBoxNo) return SamplingVerdict::kContinue;
  ShowMessage(context, abortMessageId);
  if (context.modes.INTERACTIVE) return SamplingVerdict::kCancel;
  EndSession(context, kExitFatalInput);
}

double CurvatureSag(const BEAMST& beamst, double x, double y) {
  const double cr = beamst.CR;
  if (cr == 0.0) return 0.0;
  const double dx = x - beamst.XC;
  const double dy = y - beamst.YC;
  const double d2 = dx * dx + dy * dy;
  return cr * d2 / (1.0 + std::sqrt(1.0 + cr * cr * d2));
}

double CurvatureCycles(const BEAMST& beamst, double x, double y) {
  if (beamst.CR == 0.0) return 0.0;
  return ReduceToOneCycle(1.0 / beamst.CR) + CurvatureSag(beamst, x, y);
}

double DistanceFromCurvatureCentre(const BEAMST& beamst, double lcx, double lcy) {
  return std::hypot(lcx - static_cast<double>(beamst.XC), lcy - static_cast<double>(beamst.YC));
}

}  // namespace lumavert
