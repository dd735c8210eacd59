/*
 * Rewrites the present field components in place according to one letter, then brings the beam
 * state into line: curvature and its centre after the phase is removed, the curvature's sign after
 * conjugation, the presence flags after flattening. Flattening takes its target powers from
 * bstats, so these must describe the field as it stands when the option runs.
 */
#include "engine/waveoptics/phase_amplitude_extraction.h"

#include <cmath>
#include <string>

#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"

namespace lumavert {
namespace {

constexpr float kSmallest = 1e-5f;

template <typename Change>
void ForEachSample(ComplexArray& a, Change change) {
  for (std::size_t i = 0; i < a.size(); ++i) a.data()[i] = change(a.data()[i]);
}

}  // namespace

void RemovePhase(ComplexArray& a) {
  ForEachSample(a, [](Complex v) { return Complex(std::abs(v), 0.0f); });
}

void ConjugateWavefront(ComplexArray& a) {
  ForEachSample(a, [](Complex v) { return std::conj(v); });
}

bool FlattenAmplitude(ComplexArray& a, const MESH& mesh, float nviron, float power) {
  long long count = 0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const float magnitude = std::abs(a(j, k));
      // Dividing by the magnitude keeps the phase, and the threshold keeps the divisor away from
      // zero.
      if (magnitude > kSmallest) {
        a(j, k) /= magnitude;
        ++count;
      } else {
        a(j, k) = {};
      }
    }
  }
  if (count == 0) return false;
  const double area = static_cast<double>(nviron) * mesh.DX * mesh.DY * static_cast<double>(count);
  // A mesh without area cannot hold the power; the unit samples are then left as they are.
  if (area > 0.0) {
    // Each counted sample now has magnitude 1, so the power is area * scale^2: an area of 4 and a
    // power of 100 give a scale of 5.
    const float scale = static_cast<float>(std::sqrt(power / area));
    ForEachSample(a, [scale](Complex v) { return v * scale; });
  }
  return true;
}

int ExtractPhaseAmplitude(EngineContext& context) {
  ShowMessage(context, 440);
  if (context.modes.ATTENDED) ShowMessage(context, 450);
  const std::string answer = ReadKeyword(
      context,
      {.prompt = "     Remove Phase, Flatten Amplitude, or Conjugate Wavefront (P/A/C)? ",
       .echo = "Phi=0/Amp=flat/Conjugate",
       .check = IsOneOf("PAC")},
      1);
  ShowMessage(context, 45);
  BEAMST& beamst = context.beamst;
  ComplexArray& ax = context.arrays.AX;
  ComplexArray& ay = context.arrays.AY;
  if (answer == "P") {
    if (beamst.AXON) RemovePhase(ax);
    if (beamst.AYON) RemovePhase(ay);
    beamst.CR = 0.0;
    beamst.XC = beamst.YC = 0.0f;
    ShowMessage(context, 460);
  } else if (answer == "A") {
    const float nviron = beamst.NVIRON;
    // The && leaves an absent component untouched; a present one with no sample above the
    // threshold has been zeroed over the mesh and is marked absent.
    if (beamst.AXON && !FlattenAmplitude(ax, context.mesh, nviron, context.bstats.XPOWER)) {
      beamst.AXON = false;
    }
    if (beamst.AYON && !FlattenAmplitude(ay, context.mesh, nviron, context.bstats.YPOWER)) {
      beamst.AYON = false;
    }
    ShowMessage(context, 462);
  } else if (answer == "C") {
    if (beamst.AXON) ConjugateWavefront(ax);
    if (beamst.AYON) ConjugateWavefront(ay);
    // The test keeps a zero curvature from turning into -0.0.
    if (beamst.CR != 0.0) beamst.CR = -beamst.CR;
    ShowMessage(context, 464);
  }
  return 1;
}

}  // namespace lumavert
