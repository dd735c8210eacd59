/*
 * Resamples mesh arrays onto the square plot grid and collects the extremes of what it stores. The
 * samplers hand WalkPlotGrid a callback that gets the grid indices and a mesh location,
 * interpolates there, writes the output and widens the extremes. ToLogIntensity is a second pass
 * over finished intensities and needs the maximum that SampleIntensity returned.
 */
#include "engine/analysis/plot_sampling.h"

#include <cmath>

#include "common/numbers.h"

namespace lumavert {
namespace {

constexpr double kDarkLimit = 1e-9;

// The two tests are independent so that a single value can become both minimum and maximum. A NaN
// fails both and leaves the extremes alone.
void Include(Extremes& extremes, float value) {
  if (value < extremes.minimum) extremes.minimum = value;
  if (value > extremes.maximum) extremes.maximum = value;
}

// The bilinear weights in the order (p,q), (p,q'), (p',q), (p',q').
float InterpolateSquaredModulus(const ComplexArray& a, const MeshLocation& at) {
  // The squares are interpolated, not the field: midway between nodes holding 1 and -1 this gives
  // 1, where squaring an interpolated field would give 0. With FX = 0.25 and FY = 0.5 the weights
  // are 0.375, 0.375, 0.125 and 0.125.
  const float gx = 1.0f - at.FX;
  const float gy = 1.0f - at.FY;
  return gx * (gy * std::norm(a(at.I, at.J)) + at.FY * std::norm(a(at.I, at.J1))) +
         at.FX * (gy * std::norm(a(at.I1, at.J)) + at.FY * std::norm(a(at.I1, at.J1)));
}

double Argument(std::complex<double> value) {
  return std::abs(value) > kDarkLimit ? std::arg(value) : 0.0;
}

}  // namespace

float GridPosition(float low, float high, int index, int count) {
  // A single point has no spacing, and count - 1 would divide by zero. Otherwise index runs from
  // 1: from -2 to 2 with 5 points, index 4 lies at 1.
  if (count < 2) return low;
  return low + static_cast<float>(index - 1) * (high - low) / static_cast<float>(count - 1);
}

Extremes SampleIntensity(const ComplexArray& a, float nviron, const MESH& mesh,
                         const GRAPHIC& window, int ndsp, RealArray& out) {
  Extremes extremes;
  extremes.maximum = 0.0f;
  WalkPlotGrid(window, mesh, ndsp, [&](int i, int j, const MeshLocation& at) {
    const float value = nviron * InterpolateSquaredModulus(a, at);
    out(i, j) = value;
    Include(extremes, value);
  });
  return extremes;
}

void ToLogIntensity(RealArray& values, int ndsp, float scale, Extremes& extremes) {
  // A dark plot keeps its linear zeros and extremes, as there is nothing to normalize by; the
  // negated test also stops a NaN maximum.
  if (!(extremes.maximum > 0.0f)) return;
  const float cutoff = std::pow(10.0f, -scale);
  for (int j = 1; j <= ndsp; ++j) {
    for (int i = 1; i <= ndsp; ++i) {
      const float ratio = values(i, j) / extremes.maximum;
      // With scale 3 and maximum 5, a value of 0.5 becomes -1 and a value of 0.001 is held at -3.
      // The cutoff test also keeps a zero away from log10.
      values(i, j) = ratio <= cutoff ? -scale : std::log10(ratio);
    }
  }
  // Replaced only after the loop, which divides by the old maximum. The range is the full scale
  // even if no sample reaches its lower end.
  extremes.minimum = -scale;
  extremes.maximum = 0.0f;
}

Extremes SamplePhase(const ComplexArray& a, const MESH& mesh, const GRAPHIC& window, int ndsp,
                     RealArray& out) {
  Extremes extremes;
  WalkPlotGrid(window, mesh, ndsp, [&](int i, int j, const MeshLocation& at) {
    const Complex value = InterpolateOnMesh(a, at);
    float phase = 0.0f;
    // Too weak a field has no meaningful phase and is stored as 0, which still counts in the
    // extremes.
    if (std::sqrt(value.real() * value.real() + value.imag() * value.imag()) > 1e-9f) {
      // A negative zero imaginary part would put a sample on the negative real axis at -180.
      const float imag = value.imag() == 0.0f ? 0.0f : value.imag();
      phase = std::atan2(imag, value.real()) * kDegreesPerRadianF;
    }
    out(i, j) = phase;
    Include(extremes, phase);
  });
  return extremes;
}

// Splits the field into two circular parts: half their phase difference is the rotation, and their
// amplitudes give the ellipticity. For ex = ey = 1 the phases are 45 and -45 degrees, so rotation
// is 45 and ellipticity 0; for ex = 1, ey = i only b remains and ellipticity is 45.
std::optional<PolarizationAngles> EllipseAngles(std::complex<double> ex, std::complex<double> ey,
                                                double pixelArea) {
  const double power = (std::norm(ex) + std::norm(ey)) * pixelArea;
  const std::complex<double> i(0.0, 1.0);
  const std::complex<double> a = (ex + i * ey) / 2.0;
  const std::complex<double> b = (ex - i * ey) / 2.0;
  const double absA = std::abs(a);
  const double absB = std::abs(b);
  if (power <= kDarkLimit || absA + absB <= kDarkLimit) return std::nullopt;
  double rotation = (Argument(a) - Argument(b)) * kHalfDegreesPerRadianOfPiFTenFigures;
  // An ellipse turned by 180 degrees is the same ellipse, so the angle is folded above -90 and up
  // to 90: 120 becomes -60.
  if (rotation > 90.0) rotation -= 180.0;
  if (rotation <= -90.0) rotation += 180.0;
  const double ellipticity =
      std::atan((absB - absA) / (absA + absB)) * kDegreesPerRadianOfPiFTenFigures;
  return PolarizationAngles{static_cast<float>(rotation), static_cast<float>(ellipticity)};
}

PolarizationExtremes SamplePolarization(const ComplexArray& ax, bool axOn, const ComplexArray& ay,
                                        bool ayOn, const MESH& mesh, const GRAPHIC& window,
                                        int ndsp, RealArray& rotation, RealArray& ellipticity) {
  PolarizationExtremes extremes;
  const double pixelArea = static_cast<double>(mesh.DX) * static_cast<double>(mesh.DY);
  WalkPlotGrid(window, mesh, ndsp, [&](int i, int j, const MeshLocation& at) {
    const std::complex<double> ex = axOn ? std::complex<double>(InterpolateOnMesh(ax, at)) : 0.0;
    const std::complex<double> ey = ayOn ? std::complex<double>(InterpolateOnMesh(ay, at)) : 0.0;
    const std::optional<PolarizationAngles> angles = EllipseAngles(ex, ey, pixelArea);
    // Dark samples are stored as zeros but, unlike in the phase plot, stay out of the extremes.
    if (!angles) {
      rotation(i, j) = 0.0f;
      ellipticity(i, j) = 0.0f;
      return;
    }
    rotation(i, j) = angles->rotation;
    ellipticity(i, j) = angles->ellipticity;
    Include(extremes.rotation, angles->rotation);
    Include(extremes.ellipticity, angles->ellipticity);
  });
  return extremes;
}

RaySamples SampleRays(const ComplexArray& bx, const ComplexArray& by, const MESH& mesh,
                      const GRAPHIC& window, int ndsp, RealArray& rx, RealArray& ry,
                      RealArray& rz) {
  RaySamples samples;
  WalkPlotGrid(window, mesh, ndsp, [&](int i, int j, const MeshLocation& at) {
    const Complex transverse = InterpolateOnMesh(bx, at);
    const float axial = InterpolateOnMesh(by, at).real();
    rx(i, j) = transverse.real();
    ry(i, j) = transverse.imag();
    rz(i, j) = axial;
    Include(samples.rx, transverse.real());
    Include(samples.ry, transverse.imag());
    Include(samples.rz, axial);
  });
  return samples;
}

}  // namespace lumavert
