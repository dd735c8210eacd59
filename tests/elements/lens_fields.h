// Incident fields and focal-spot measurements for the lens tests: uniform discs and Gaussian
// beams on the engine's mesh, and the Airy and Gaussian closed forms they are checked against.
// Lengths are in wavelengths.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/engine_state.h"
#include "tests/support/beam_context.h"
#include "tests/support/gaussian_beam.h"

namespace lumavert::testing {

// A context whose AX holds amplitude(r) about the mesh centre, AY absent.
template <typename Amplitude>
std::unique_ptr<EngineContext> BeamOf(int n, float length, Amplitude amplitude) {
  auto context = BeamContext(n, n, n, length, length);
  const MESH& mesh = context->mesh;
  for (int k = 1; k <= n; ++k) {
    for (int j = 1; j <= n; ++j) {
      const double r = std::hypot(mesh.X(j), mesh.Y(k));
      context->arrays.AX(j, k) = Complex(static_cast<float>(amplitude(r)), 0.0f);
    }
  }
  context->beamst.AXON = true;
  context->propstep.QWX = context->propstep.QWY = context->propstep.ZDIR = 1.0f;
  return context;
}

inline std::unique_ptr<EngineContext> UniformDisc(int n, float length, double radius) {
  return BeamOf(n, length, [radius](double r) { return r <= radius ? 1.0 : 0.0; });
}

inline std::unique_ptr<EngineContext> GaussianBeam(int n, float length, double w) {
  return BeamOf(n, length, [w](double r) { return std::exp(-r * r / (w * w)); });
}

// Intensity along the X axis through the mesh centre, from the centre outwards (+X).
inline std::vector<double> CentreRow(const EngineContext& context) {
  const MESH& mesh = context.mesh;
  std::vector<double> row;
  for (int j = mesh.NMAXH + 1; j <= mesh.NMAX; ++j) {
    row.push_back(std::norm(context.arrays.AX(j, mesh.NMAYH + 1)));
  }
  return row;
}

// The radius of the first minimum of a radial profile sampled every dx, refined by a parabola.
inline double FirstMinimum(const std::vector<double>& row, double dx) {
  for (std::size_t j = 1; j + 1 < row.size(); ++j) {
    if (row[j] <= row[j - 1] && row[j] < row[j + 1]) {
      const double den = row[j - 1] - 2 * row[j] + row[j + 1];
      return dx * (static_cast<double>(j) + 0.5 * (row[j - 1] - row[j + 1]) / den);
    }
  }
  return 0;
}

// The full width at half maximum of a radial profile peaked at its first sample.
inline double FullWidthHalfMaximum(const std::vector<double>& row, double dx) {
  const double half = row[0] / 2;
  for (std::size_t j = 1; j < row.size(); ++j) {
    if (row[j] < half) {
      const double t = (row[j - 1] - half) / (row[j - 1] - row[j]);
      return 2 * dx * (static_cast<double>(j) - 1 + t);
    }
  }
  return 0;
}

// The 1/e amplitude radius of a beam from the second moment of |AX|^2 along X.
inline double MomentRadius(const EngineContext& context) {
  const MESH& mesh = context.mesh;
  double p = 0, px = 0, pxx = 0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double i = std::norm(context.arrays.AX(j, k));
      const double x = mesh.X(j);
      p += i;
      px += i * x;
      pxx += i * x * x;
    }
  }
  const double mean = px / p;
  return 2 * std::sqrt(pxx / p - mean * mean);
}

// Centroid and 1/e amplitude (1/e^2 intensity) radii along X and Y of |AX|^2 + |AY|^2, from the
// second moments.
struct IntensityMoments {
  double power = 0, meanX = 0, meanY = 0, radiusX = 0, radiusY = 0;
};

inline IntensityMoments MomentsOf(const EngineContext& context) {
  const MESH& mesh = context.mesh;
  double p = 0, px = 0, py = 0, pxx = 0, pyy = 0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      double i = 0;
      if (context.beamst.AXON) i += std::norm(context.arrays.AX(j, k));
      if (context.beamst.AYON) i += std::norm(context.arrays.AY(j, k));
      const double x = mesh.X(j), y = mesh.Y(k);
      p += i;
      px += i * x;
      py += i * y;
      pxx += i * x * x;
      pyy += i * y * y;
    }
  }
  IntensityMoments m;
  m.power = p * mesh.DX * mesh.DY;
  m.meanX = px / p;
  m.meanY = py / p;
  m.radiusX = 2 * std::sqrt(pxx / p - m.meanX * m.meanX);
  m.radiusY = 2 * std::sqrt(pyy / p - m.meanY * m.meanY);
  return m;
}

inline double PeakIntensity(const EngineContext& context) {
  double peak = 0;
  const MESH& mesh = context.mesh;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j)
      peak = std::max(peak, double{std::norm(context.arrays.AX(j, k))});
  }
  return peak;
}

}  // namespace lumavert::testing
