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

// Pixel i (any integer) folded onto 1..n.
int Wrap(int i, int n) {
  const int r = (i - 1) % n;
  return (r < 0 ? r + n : r) + 1;
}

AxisTaps TapsAlong(int lower, float fraction, int n) {
  AxisTaps taps;
  if (OnSampleLine(fraction) || n < kTaps) {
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
  float sum = 0;
  taps.count = kTaps;
  for (int i = 0; i < kTaps; ++i) {
    const int o = i - (kHalfWidth - 1);
    const float t = fraction - static_cast<float>(o);
    const float w = ((o & 1) != 0 ? -s : s) / t * WindowAt(window, t);
    taps.pixel[i] = Wrap(lower + o, n);
    taps.weight[i] = w;
    sum += w;
  }
  // Weights that add up to 1 keep a flat spectrum flat.
  for (int i = 0; i < kTaps; ++i) taps.weight[i] /= sum;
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
  const bool contiguous = alongX.pixel[alongX.count - 1] - alongX.pixel[0] == alongX.count - 1;
  return {x != nullptr ? Sample(*x, alongX, alongY, contiguous) : Complex{},
          y != nullptr ? Sample(*y, alongX, alongY, contiguous) : Complex{}};
}

}  // namespace lumavert
