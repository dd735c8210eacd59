#include "engine/waveoptics/windowed_sinc_sample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "common/numbers.h"
#include "engine/platform/vector_lanes.h"

namespace lumavert {
namespace {

// Half the kernel's width in samples, and the Kaiser window's shape: beta = 9 over four samples
// each side keeps the folded ghosts and the weighting of the beam near 1e-4 in power and width (six
// samples each side change a transmitted beam's width by less than 1e-4 more, at twice the cost).
constexpr int kHalfWidth = kMostSincTaps / 2;
constexpr int kTaps = kMostSincTaps;
constexpr double kBeta = 9.0;

// The window I0(beta sqrt(1 - (t/kHalfWidth)^2))/I0(beta) tabulated over 0 <= t <= kHalfWidth,
// read with linear interpolation (the weights are normalised afterwards, so the table's own
// error of about 1e-7 is all that is left of it).
constexpr int kStepsPerSample = 1024;
constexpr int kWindowSteps = kHalfWidth * kStepsPerSample;

using WindowTable = std::array<float, kWindowSteps + 2>;

const WindowTable& Window() {
  static const WindowTable table = [] {
    WindowTable t{};
    const double norm = BesselI0(kBeta);
    for (int i = 0; i <= kWindowSteps; ++i) {
      const double r = static_cast<double>(i) / kWindowSteps;
      t[i] =
          static_cast<float>(BesselI0ForTable(kBeta * std::sqrt(std::max(0.0, 1 - r * r))) / norm);
    }
    t.back() = 0;
    return t;
  }();
  return table;
}

// The steps of the taps' weights below are written once for one point (float, double) and for
// four points side by side (FloatLanes4, DoubleLanes4): each lane takes the operations one point
// takes, in the same order, so a point has the same weights whichever way it is taken.
[[gnu::always_inline]] inline double Widen(float x) { return x; }
[[gnu::always_inline]] inline DoubleLanes4 Widen(FloatLanes4 x) {
  return __builtin_convertvector(x, DoubleLanes4);
}
[[gnu::always_inline]] inline float Narrow(double x) { return static_cast<float>(x); }
[[gnu::always_inline]] inline FloatLanes4 Narrow(DoubleLanes4 x) {
  return __builtin_convertvector(x, FloatLanes4);
}

float SinPiOverPi(float fraction) { return std::sin(kPiF * fraction) / kPiF; }
FloatLanes4 SinPiOverPi(FloatLanes4 fraction) {
  FloatLanes4 s;
  for (int l = 0; l < 4; ++l) s[l] = SinPiOverPi(fraction[l]);
  return s;
}

float WindowAt(const WindowTable& window, float t) {
  const float at = std::fabs(t) * kStepsPerSample;
  const int i = static_cast<int>(at);
  if (i >= kWindowSteps) return 0;
  const float f = at - static_cast<float>(i);
  return window[i] + f * (window[i + 1] - window[i]);
}
FloatLanes4 WindowAt(const WindowTable& window, FloatLanes4 t) {
  const FloatLanes4 at = Abs(t) * static_cast<float>(kStepsPerSample);
  const IntLanes4 i = Truncate(at);
  // Lanes beyond the window take 0; lanes of no point (any value) read the table's start.
  const IntLanes4 inside = (i >= 0) & (i < kWindowSteps);
  // The two neighbouring entries of each lane in one load, sorted out in registers.
  using Pair = float __attribute__((vector_size(2 * sizeof(float))));
  Pair entries[4];
  for (int l = 0; l < 4; ++l) {
    std::memcpy(&entries[l], &window[inside[l] != 0 ? i[l] : 0], sizeof(Pair));
  }
  const FloatLanes4 first = __builtin_shufflevector(entries[0], entries[1], 0, 1, 2, 3);
  const FloatLanes4 second = __builtin_shufflevector(entries[2], entries[3], 0, 1, 2, 3);
  const FloatLanes4 low = __builtin_shufflevector(first, second, 0, 2, 4, 6);
  const FloatLanes4 high = __builtin_shufflevector(first, second, 1, 3, 5, 7);
  const FloatLanes4 f = at - ToFloat<FloatLanes4>(i);
  return Select<FloatLanes4>(inside, low + f * (high - low), FloatLanes4{});
}

// The weights of the taps at offsets -3 .. 4 from the pixel below a point whose fraction lies off
// the samples' lines.
template <class F>
void SincWeights(F fraction, F (&weight)[kTaps]) {
  using D = decltype(Widen(fraction));
  const WindowTable& window = Window();
  // sin(pi (f - o)) = (-1)^o sin(pi f): one sine for all the taps.
  const F s = SinPiOverPi(fraction);
  F t[kTaps], w[kTaps];
  for (int i = 0; i < kTaps; ++i) {
    const int o = i - (kHalfWidth - 1);
    t[i] = fraction - static_cast<float>(o);
    w[i] = ((o & 1) != 0 ? -s : s) / t[i] * WindowAt(window, t[i]);
  }
  // The smallest change of the weights that makes them add up to 1 and their first moment 0, so
  // that a spectrum that is flat or linear over the taps is taken exactly, as the bilinear
  // weights take it: w + a + b d with the sums below solved for a and b, d = -t the tap's place
  // relative to the point. (The widened values are taken again where they are needed rather than
  // kept, which in lanes would take more registers than there are.)
  D sum{}, moment{}, n1{}, n2{};
  for (int i = 0; i < kTaps; ++i) {
    const D wi = Widen(w[i]), d = Widen(-t[i]);
    sum += wi;
    moment += wi * d;
    n1 += d;
    n2 += d * d;
  }
  const double n0 = kTaps;
  const D r0 = 1.0 - sum, r1 = -moment;
  const D det = n0 * n2 - n1 * n1;
  const D a = (r0 * n2 - r1 * n1) / det, b = (r1 * n0 - r0 * n1) / det;
  for (int i = 0; i < kTaps; ++i) weight[i] = Narrow(Widen(w[i]) + a + b * Widen(-t[i]));
}

// Within reach of the mesh's edges the kernel would read the other side of the period, where a
// beam's spectrum has nothing to add: the axis keeps the bilinear weights there, as on the
// samples' lines.
bool SincAlong(int lower, float fraction, int n) {
  return !OnSampleLine(fraction) && lower - (kHalfWidth - 1) >= 1 && lower + kHalfWidth <= n;
}

// The sinc's taps around `lower`, their weights still to be set.
AxisTaps SincPixels(int lower) {
  AxisTaps taps;
  taps.count = kTaps;
  for (int i = 0; i < kTaps; ++i) taps.pixel[i] = lower + i - (kHalfWidth - 1);
  return taps;
}

AxisTaps TapsAlong(int lower, float fraction, int n) {
  if (SincAlong(lower, fraction, n)) {
    AxisTaps taps = SincPixels(lower);
    SincWeights(fraction, taps.weight);
    return taps;
  }
  AxisTaps taps;
  taps.count = 2;
  taps.pixel[0] = lower;
  taps.pixel[1] = lower == n ? 1 : lower + 1;
  taps.weight[0] = 1.0f - fraction;
  taps.weight[1] = fraction;
  return taps;
}

// Both components at one pixel side by side: Re X, Im X, Re Y, Im Y.
FloatLanes4 BothAt(const Complex* x, const Complex* y) {
  using Pair = float __attribute__((vector_size(2 * sizeof(float))));
  Pair px, py;
  std::memcpy(&px, x, sizeof px);
  std::memcpy(&py, y, sizeof py);
  return __builtin_shufflevector(px, py, 0, 1, 2, 3);
}

// The sums over the taps of both components at once, each part as std::complex takes it (a weight
// times a complex number is the two products; sums part by part): along X in each column, then
// along Y. The columns' sums along X run side by side, each in its own order, so that they do not
// wait for one another. An absent component reads the other's array, and its sum is dropped.
template <int kCountX, int kCountY>
std::array<Complex, 2> SumOverTaps(const ComplexArray& ax, const ComplexArray& ay,
                                   const AxisTaps& alongX, const AxisTaps& alongY) {
  const Complex* columnX[kCountY];
  const Complex* columnY[kCountY];
  for (int m = 0; m < kCountY; ++m) {
    columnX[m] = ax.column(alongY.pixel[m]);
    columnY[m] = ay.column(alongY.pixel[m]);
  }
  FloatLanes4 along[kCountY] = {};
  for (int i = 0; i < kCountX; ++i) {
    const int at = alongX.pixel[i] - 1;
    for (int m = 0; m < kCountY; ++m)
      along[m] += alongX.weight[i] * BothAt(columnX[m] + at, columnY[m] + at);
  }
  FloatLanes4 total{};
  for (int m = 0; m < kCountY; ++m) total += alongY.weight[m] * along[m];
  return {Complex{total[0], total[1]}, Complex{total[2], total[3]}};
}

std::array<Complex, 2> SumOverTaps(const ComplexArray* x, const ComplexArray* y,
                                   const AxisTaps& alongX, const AxisTaps& alongY) {
  if (x == nullptr && y == nullptr) return {};
  const ComplexArray& ax = x != nullptr ? *x : *y;
  const ComplexArray& ay = y != nullptr ? *y : *x;
  const bool sincX = alongX.count == kTaps, sincY = alongY.count == kTaps;
  const auto [sx, sy] = sincX && sincY ? SumOverTaps<kTaps, kTaps>(ax, ay, alongX, alongY)
                        : sincX        ? SumOverTaps<kTaps, 2>(ax, ay, alongX, alongY)
                        : sincY        ? SumOverTaps<2, kTaps>(ax, ay, alongX, alongY)
                                       : SumOverTaps<2, 2>(ax, ay, alongX, alongY);
  return {x != nullptr ? sx : Complex{}, y != nullptr ? sy : Complex{}};
}

}  // namespace

double BesselI0(double x) {
  double term = 1, sum = 1;
  const double q = 0.25 * x * x;
  for (int k = 1; k < 200 && term > 1e-17 * sum; ++k) {
    term *= q / (static_cast<double>(k) * k);
    sum += term;
  }
  return sum;
}

double BesselI0ForTable(double x) {
  static const std::array<double, 200> reciprocals = [] {
    std::array<double, 200> r{};
    for (int k = 1; k < 200; ++k) r[k] = 1.0 / (static_cast<double>(k) * k);
    return r;
  }();
  double term = 1, sum = 1;
  const double q = 0.25 * x * x;
  for (int k = 1; k < 200 && term > 1e-17 * sum; ++k) {
    term *= q * reciprocals[k];
    sum += term;
  }
  return sum;
}

AxisTaps WindowedSincTaps(int lower, float fraction, int n) {
  return TapsAlong(lower, fraction, n);
}

std::array<Complex, 2> WindowedSincSample(const ComplexArray* x, const ComplexArray* y, int nmax,
                                          int nmay, int lowerX, float fx, int lowerY, float fy) {
  return SumOverTaps(x, y, TapsAlong(lowerX, fx, nmax), TapsAlong(lowerY, fy, nmay));
}

void WindowedSincSamples(const ComplexArray* x, const ComplexArray* y, int nmax, int nmay,
                         int count, const SincPoint* points, std::array<Complex, 2>* samples) {
  // The points with the sinc along both axes, four at a time; the others one by one.
  int sinc[kMaxSincPoints];
  int sincCount = 0;
  for (int p = 0; p < count; ++p) {
    const SincPoint& at = points[p];
    if (SincAlong(at.lowerX, at.fx, nmax) && SincAlong(at.lowerY, at.fy, nmay)) {
      sinc[sincCount++] = p;
    } else {
      samples[p] = WindowedSincSample(x, y, nmax, nmay, at.lowerX, at.fx, at.lowerY, at.fy);
    }
  }
  for (int first = 0; first < sincCount; first += 4) {
    const int n = std::min(4, sincCount - first);
    // Lanes of no point take a fraction off the samples' lines, so that they stay finite.
    FloatLanes4 fx = FloatLanes4{} + 0.5f, fy = fx;
    for (int l = 0; l < n; ++l) {
      fx[l] = points[sinc[first + l]].fx;
      fy[l] = points[sinc[first + l]].fy;
    }
    FloatLanes4 weightX[kTaps], weightY[kTaps];
    SincWeights(fx, weightX);
    SincWeights(fy, weightY);
    for (int l = 0; l < n; ++l) {
      const int p = sinc[first + l];
      AxisTaps alongX = SincPixels(points[p].lowerX);
      AxisTaps alongY = SincPixels(points[p].lowerY);
      for (int i = 0; i < kTaps; ++i) {
        alongX.weight[i] = weightX[i][l];
        alongY.weight[i] = weightY[i][l];
      }
      samples[p] = SumOverTaps(x, y, alongX, alongY);
    }
  }
}

}  // namespace lumavert
