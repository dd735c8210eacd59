#include "engine/elements/plane_wave_mapping.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/session_files.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/parallel_for.h"
#include "engine/waveoptics/propagation_steps.h"

namespace lumavert {
namespace {

void Clear(ComplexArray& a) { std::fill_n(a.data(), a.size(), Complex{}); }

// The records of the kernels, with their notes on the console when there is one.
PropagationRecords MappingRecords(EngineContext& context) {
  PropagationRecords records = PropagationRecordsOf(context);
  if (context.io.console == nullptr) records.notice = nullptr;
  return records;
}

}  // namespace

bool EnterSpectrum(EngineContext& context) {
  EngineArrays& a = context.arrays;
  const PropagationRecords records = MappingRecords(context);
  if (context.beamst.CR != 0.0) {
    ApplyApertureAndCurvature(records, a.AX, a.AY, context.bstats.CENX, context.bstats.CENY,
                              context.propstep.RA, true);
  }
  return FourierTransformBeam(context.mesh, context.beamst, a.AX, a.AY, 1,
                              TransformNoticeOf(records));
}

void EnterSpectrumOrAbort(EngineContext& context) {
  if (EnterSpectrum(context)) return;
  AbortRun(context, "ABORT: The mesh cannot be transformed (NMAX=" +
                        std::to_string(context.mesh.NMAX) + ")");
}

void MapEmergentSpectrum(EngineContext& context, float nemerg, const EmergentPixel& pixel) {
  EngineArrays& a = context.arrays;
  const MESH incident = context.mesh;
  const bool on1 = context.beamst.AXON;
  const bool on2 = context.beamst.AYON;
  const float scale = context.beamst.NVIRON / nemerg;
  MESH emergent = incident;
  emergent.LMAX = incident.LMAX * scale;
  emergent.LMAY = incident.LMAY * scale;
  emergent.DX = emergent.LMAX / static_cast<float>(incident.NMAX);
  emergent.DY = emergent.LMAY / static_cast<float>(incident.NMAY);
  Clear(a.AZ);
  Clear(a.WRKY);

  const SpectrumSampler sample = [&](float sx, float sy) -> std::optional<IncidentSample> {
    const auto at = LocateOnMesh(incident, sx, sy);
    if (!at) return std::nullopt;
    return IncidentSample{on1 ? InterpolateOnMesh(a.AX, *at) : Complex{},
                          on2 ? InterpolateOnMesh(a.AY, *at) : Complex{}};
  };
  ParallelFor(incident.NMAY, KernelThreadCount(), [&](int begin, int end) {
    for (int k = begin + 1; k <= end; ++k) {
      const float v = static_cast<float>(k - incident.NMAYH - 1) * emergent.DY;
      if (!(v * v < 1.0f)) continue;
      for (int j = 1; j <= incident.NMAX; ++j) {
        const float u = static_cast<float>(j - incident.NMAXH - 1) * emergent.DX;
        const float w2 = 1.0f - u * u - v * v;
        if (!(w2 > 0.0f)) continue;
        const float w = std::sqrt(w2);
        if (!(w > 0.0f)) continue;
        const std::optional<IncidentSample> field = pixel(u, v, w, sample);
        if (!field) continue;
        a.AZ(j, k) = field->ex;
        a.WRKY(j, k) = field->ey;
      }
    }
  });

  std::copy_n(a.AZ.data(), a.AZ.size(), a.AX.data());
  std::copy_n(a.WRKY.data(), a.WRKY.size(), a.AY.data());
  context.beamst.AXON = context.beamst.AYON = true;
  context.mesh = emergent;
  context.beamst.NVIRON = nemerg;
}

bool LeaveSpectrum(EngineContext& context) {
  EngineArrays& a = context.arrays;
  const PropagationRecords records = MappingRecords(context);
  const PROPSTEP& step = context.propstep;
  if (!step.PROPZ) {
    return FourierTransformBeam(context.mesh, context.beamst, a.AX, a.AY, -1,
                                TransformNoticeOf(records));
  }
  if (step.FRAUNHOFER) return ConvertToFarField(records, a.AX, a.AY, a.AZ, a.WRKY);
  if (step.FRESNEL && !ApplyLensPhase(records, a.AX, a.AY)) return false;
  return !step.XFRESNEL || ApplyQuadraticPhase(records, a.AX, a.AY);
}

void LeaveSpectrumOrAbort(EngineContext& context) {
  if (LeaveSpectrum(context)) return;
  AbortRun(context, "ABORT: The mesh cannot carry this propagation (LMAX=" +
                        std::to_string(context.mesh.LMAX) + ")");
}

}  // namespace lumavert
