// The tracer's report: where and how a ray leaves the system, or which surface blocked it.
#include "engine/rayoptics/ray_trace_report.h"

#include <cmath>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/fortran_format.h"
#include "engine/rayoptics/system_input.h"

namespace lumavert {
namespace {

// Names the row given by the trace outcome. For a system without a Destination row that number is
// ITEMS + 1, one past the last surface. It is padded to three digits, so row 7 reads 007.
void ReportBlocked(EngineContext& context, int row) {
  const std::vector<std::string> lines = {
      "", FormatRecord(R"f(5X, "The ray is blocked by surface #", I3.3)f", {row}),
      "     " + std::string(34, '*'), ""};
  for (const std::string& line : lines) ShowAndLog(context, line);
}

// Angle to the Z-axis in degrees. The two ends are taken first because rounding can leave rz just
// beyond 1 or -1, where acos has no value. For rz = 0.5 the result is 60.
float DirectionTheta(float rz) {
  if (rz >= 1) return 0;
  if (rz <= -1) return 180;
  return std::acos(rz) * kDegreesPerRadianOfPiF;
}

// Azimuth in degrees, counted from 0 up to 360. A ray this close to the axis has no meaningful
// azimuth and gets 0. For (0, -1) atan2 yields -90, which becomes 270.
float DirectionPhi(float rx, float ry) {
  if (std::abs(rx) < 1e-5f && std::abs(ry) < 1e-5f) return 0;
  float phi = std::atan2(ry, rx) * kDegreesPerRadianOfPiF;
  if (phi < 0) phi += 360;
  return phi;
}

// The ray must already be in the emergent frame, because its components are printed as they stand;
// only the position is scaled, from wavelengths to the unit of LAMBDA.
void ReportEmission(EngineContext& context, const Ray& ray) {
  const float lambda = context.geosys.LAMBDA;
  const float rx = static_cast<float>(ray.U[0]);
  const float ry = static_cast<float>(ray.U[1]);
  const float rz = static_cast<float>(ray.U[2]);
  const PolarizationAngles angles = EmergentPolarization(ray.U, ray.E);
  // With a weak field both angles stay 0, so the notice goes out ahead of the report that prints
  // them.
  if (angles.weak) ShowMessage(context, 1196);
  const std::vector<std::string> lines = {
      "",
      "     The ray emerges from the system at a point within the Destination",
      FormatRecord(R"f(5X, "plane, (Px,Py,Pz)=(", E12.6, ",", E13.6, ", 0.00), propagating")f",
                   {lambda * static_cast<float>(ray.P[0]), lambda * static_cast<float>(ray.P[1])}),
      FormatRecord(
          R"f(5X, "in the direction of (Rx,Ry,Rz)=(", E10.4, ",", E10.4, ",", E10.4, ").")f",
          {rx, ry, rz}),
      FormatRecord(
          R"f(5X, "The emergent ray makes an angle Theta=", F7.3, " with the Z-axis, its")f",
          {DirectionTheta(rz)}),
      FormatRecord(R"f(5X, "azimuthal angle with X being Phi=", F8.3, ". The polarization state")f",
                   {DirectionPhi(rx, ry)}),
      FormatRecord(
          R"f(5X, "of the ray is given by the angles (Psi,Eta)=(", F8.3, ",", F8.3, ").")f",
          {angles.psi, angles.eta}),
      "     " + std::string(66, '*'),
      ""};
  for (const std::string& line : lines) context.io.console->WriteRecord(Window::kDialogue, line);
  for (const std::string& line : lines) LogRecord(context, line);
}

}  // namespace

void PauseWhenAttending(EngineContext& context) {
  if (context.modes.INTERACTIVE || context.modes.STEP) ShowMessage(context, 100);
}

int TraceRayThroughSystem(EngineContext& context, Ray& ray, bool report) {
  const TracedSystem system = LoadTracedSystem(context.arrays.SYSTAB, context.sizes.ITEMS,
                                               context.geosys.EMROT, context.beamst.NVIRON);
  // The tracer holds a reference to the system, which therefore has to outlive it.
  RayTracer tracer(system);
  const TraceOutcome outcome = tracer.Trace(ray);
  // A blocked ray still has its entry values here: the tracer walks on a copy and writes the ray
  // only at emission.
  if (!report) return outcome.status;
  if (outcome.status == 0) {
    ReportEmission(context, ray);
  } else {
    ReportBlocked(context, outcome.blockingRow);
  }
  PauseWhenAttending(context);
  return outcome.status;
}

}  // namespace lumavert
