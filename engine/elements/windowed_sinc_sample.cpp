#include "engine/elements/windowed_sinc_sample.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/numbers.h"

namespace lumavert {
namespace {

// Half the kernel's width in samples, and the Kaiser window's shape: beta = 9 over four samples
// each side keeps the folded ghosts and the weighting of the beam near 1e-4 in power and width (six
// samples each side change a transmitted beam's width by less than 1e-4 more, at twice the cost).
constexpr int kHalfWidth = 4;
constexpr int kTaps = 2 * kHalfWidth;
constexpr double kBeta = 9.0;

// The window I0(beta sqrt(1 - (t/kHalfWidth)^2))/I0(beta) tabulated over 0 <= t <= kHalfWidth,
// read with linear interpolation (the weights are normalised afterwards, so the table's own
// error of about 1e-7 is all that is left of it).
constexpr int kStepsPerSample = 1024;

double BesselI0(double x) {
  double term = 1, sum = 1;
  const double q = 0.25 * x * x;
  for (int k = 1; k < 60 && term > 1e-17 * sum; ++k) {
    term *= q / (static_cast<double>(k) * k);
    sum += term;
  }
  return sum;
}

using WindowTable = std::array<float, kHalfWidth * kStepsPerSample + 2>;

const WindowTable& Window() {
  static const WindowTable table = [] {
    WindowTable t{};
    const double norm = BesselI0(kBeta);
    for (int i = 0; i <= kHalfWidth * kStepsPerSample; ++i) {
      const double r = static_cast<double>(i) / (kHalfWidth * kStepsPerSample);
      t[i] = static_cast<float>(BesselI0(kBeta * std::sqrt(std::max(0.0, 1 - r * r))) / norm);
    }
    t.back() = 0;
    return t;
  }();
  return table;
}

float WindowAt(const WindowTable& window, float t) {
  const float at = std::fabs(t) * kStepsPerSample;
  const int i = static_cast<int>(at);
  if (i >= kHalfWidth * kStepsPerSample) return 0;
  const float f = at - static_cast<float>(i);
  return window[i] + f * (window[i + 1] - window[i]);
}

// The pixels and weights of one axis.
struct AxisTaps {
  int count = 0;
  int pixel[kTaps];
  float weight[kTaps];
};

AxisTaps TapsAlong(int lower, float fraction, int n) {
  AxisTaps taps;
  // Within reach of the mesh's edges the kernel would read the other side of the period, where a
  // beam's spectrum has nothing to add: the axis keeps the bilinear weights there.
  const bool nearEdge = lower - (kHalfWidth - 1) < 1 || lower + kHalfWidth > n;
  if (OnSampleLine(fraction) || nearEdge) {
    taps.count = 2;
    taps.pixel[0] = lower;
    taps.pixel[1] = lower == n ? 1 : lower + 1;
    taps.weight[0] = 1.0f - fraction;
    taps.weight[1] = fraction;
    return taps;
  }
  const WindowTable& window = Window();
  // sin(pi (f - o)) = (-1)^o sin(pi f): one sine for all the taps.
  const float s = std::sin(kPiF * fraction) / kPiF;
  double w[kTaps], d[kTaps];
  double sum = 0, moment = 0;
  taps.count = kTaps;
  for (int i = 0; i < kTaps; ++i) {
    const int o = i - (kHalfWidth - 1);
    const float t = fraction - static_cast<float>(o);
    w[i] = ((o & 1) != 0 ? -s : s) / t * WindowAt(window, t);
    d[i] = -t;  // the tap's place relative to the point
    taps.pixel[i] = lower + o;
    sum += w[i];
    moment += w[i] * d[i];
  }
  // The smallest change of the weights that makes them add up to 1 and their first moment 0, so
  // that a spectrum that is flat or linear over the taps is taken exactly, as the bilinear
  // weights take it: w + a + b d with the two sums below solved for a and b.
  double n0 = kTaps, n1 = 0, n2 = 0;
  for (int i = 0; i < kTaps; ++i) {
    n1 += d[i];
    n2 += d[i] * d[i];
  }
  const double r0 = 1 - sum, r1 = -moment;
  const double det = n0 * n2 - n1 * n1;
  const double a = (r0 * n2 - r1 * n1) / det, b = (r1 * n0 - r0 * n1) / det;
  for (int i = 0; i < kTaps; ++i) taps.weight[i] = static_cast<float>(w[i] + a + b * d[i]);
  return taps;
}

// The sum of one column's pixels along X with the taps' weights: where the taps do not wrap they
// are neighbours in memory.
Complex AlongX(const Complex* column, const AxisTaps& x, bool contiguous) {
  Complex along{};
  if (contiguous) {
    const Complex* first = column + (x.pixel[0] - 1);
    for (int i = 0; i < x.count; ++i) along += x.weight[i] * first[i];
    return along;
  }
  for (int i = 0; i < x.count; ++i) along += x.weight[i] * column[x.pixel[i] - 1];
  return along;
}

Complex Sample(const ComplexArray& b, const AxisTaps& x, const AxisTaps& y, bool contiguous) {
  Complex total{};
  for (int m = 0; m < y.count; ++m)
    total += y.weight[m] * AlongX(b.column(y.pixel[m]), x, contiguous);
  return total;
}

}  // namespace

std::array<Complex, 2> WindowedSincSample(const ComplexArray* x, const ComplexArray* y, int nmax,
                                          int nmay, int lowerX, float fx, int lowerY, float fy) {
  const AxisTaps alongX = TapsAlong(lowerX, fx, nmax);
  const AxisTaps alongY = TapsAlong(lowerY, fy, nmay);
  // Only the bilinear pair at the last pixel wraps around.
  const bool contiguous = alongX.pixel[alongX.count - 1] - alongX.pixel[0] == alongX.count - 1;
  return {x != nullptr ? Sample(*x, alongX, alongY, contiguous) : Complex{},
          y != nullptr ? Sample(*y, alongX, alongY, contiguous) : Complex{}};
}

}  // namespace lumavert
