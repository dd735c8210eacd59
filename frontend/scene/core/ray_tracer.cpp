/*
 * Follows one ray through the surfaces in list order, growing its tree as it goes. Each surface's
 * nOut becomes the nIn of the next, and the ray that Process returns is the one traced on; a null
 * return ends the trace.
 */
#include "frontend/scene/core/ray_tracer.h"

#include "frontend/scene/core/geometry_log.h"
#include "frontend/scene/core/object_list.h"
#include "frontend/scene/core/ray.h"
#include "frontend/scene/core/trace_surface.h"

namespace lumavert::fe {

int CRayTracer::TraceRay(CRay* ray) {
  if (ray == nullptr || objects == nullptr) return 0;
  const int count = objects->GetCount();
  ray->DeleteChildren();
  CTraceSurface surface;
  double nIn = 1.0;
  for (int k = 1; k < count; ++k) {
    surface.nIn = nIn;
    surface.SetFromModel(*objects->GetAt(k));
    CRay* next = surface.Process(*ray);
    const std::string topic = "trace " + surface.name;
    if (surface.problem.empty()) {
      ProblemSolved(topic);
    } else {
      ReportOnce(kLogError, topic, surface.problem);
    }
    nIn = surface.nOut;
    if (next == nullptr) break;
    ray = next;
  }
  return 0;
}

void CRayTracer::ResetSection() { previousProfile.clear(); }

void CRayTracer::ReportOnce(int level, const std::string& topic, const std::string& text) {
  // A new topic is stored and logged. A known one is logged again only when its text differs, and
  // ProblemSolved erases it so that a returning problem counts as new.
  auto [entry, added] = reported_.try_emplace(topic, text);
  if (!added && entry->second == text) return;
  entry->second = text;
  LogGeometryMessage(level, text);
}

}  // namespace lumavert::fe
