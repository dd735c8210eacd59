#include "engine/elements/plane_wave_mapping.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/session_files.h"
#include "engine/platform/parallel_for.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/propagation_steps.h"

namespace lumavert {
namespace {

// The columns of `a` past the first `first`, shared among the threads as CopyBeamArray shares
// them.
void ClearColumnsFrom(ComplexArray& a, int first) {
  const std::size_t rows = static_cast<std::size_t>(a.rows());
  ParallelFor(a.cols() - first, KernelThreadCount(), [&](int begin, int end) {
    std::fill(a.column(first + begin + 1), a.column(first + begin + 1) + rows * (end - begin),
              Complex{});
  });
}

// The emergent spectrum becomes the beam. Arrays of one size trade their storage, which leaves
// the incident spectrum in the work arrays, where nothing reads it again.
void TakeWhole(ComplexArray& from, ComplexArray& to, const MESH& mesh) {
  if (from.rows() == to.rows() && from.cols() == to.cols()) {
    std::swap(from, to);
  } else {
    CopyBeamArray(from, to, mesh);
  }
}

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

void MakeIncidentBandLimitedSpectrum(EngineContext& context, BandLimitedSpectrum& fine) {
  EngineArrays& a = context.arrays;
  if (!fine.FromSpectrum(context.mesh, context.beamst.AXON ? &a.AX : nullptr,
                         context.beamst.AYON ? &a.AY : nullptr)) {
    AbortRun(context, "ABORT: No memory for the finer spectrum (NMAX=" +
                          std::to_string(context.mesh.NMAX) + ")");
  }
}

MESH BeginEmergentSpectrum(EngineContext& context, float nemerg) {
  EngineArrays& a = context.arrays;
  const MESH& incident = context.mesh;
  const float scale = context.beamst.NVIRON / nemerg;
  MESH emergent = incident;
  emergent.LMAX = incident.LMAX * scale;
  emergent.LMAY = incident.LMAY * scale;
  emergent.DX = emergent.LMAX / static_cast<float>(incident.NMAX);
  emergent.DY = emergent.LMAY / static_cast<float>(incident.NMAY);
  ClearColumnsFrom(a.AZ, std::min(incident.NMAY, a.AZ.cols()));
  ClearColumnsFrom(a.WRKY, std::min(incident.NMAY, a.WRKY.cols()));
  return emergent;
}

void EndEmergentSpectrum(EngineContext& context, const MESH& emergent, float nemerg) {
  EngineArrays& a = context.arrays;
  TakeWhole(a.AZ, a.AX, emergent);
  TakeWhole(a.WRKY, a.AY, emergent);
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
