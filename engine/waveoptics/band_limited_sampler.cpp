#include "engine/waveoptics/band_limited_sampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "common/numbers.h"
#include "engine/platform/parallel_for.h"
#include "engine/platform/vector_lanes.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/sums_of_squares.h"

namespace lumavert {
namespace {

// The finer spectrum's samples per coarse one, the kernel's taps per axis and its shape: the
// Kaiser-Bessel kernel I0(beta sqrt(1 - (t/4)^2)) over |t| <= 4 finer samples, beta as Beatty et
// al. give it for this width and padding, which keeps the periodic copies' light below 2e-7 of
// the field's.
constexpr int kFiner = 2;
constexpr int kTaps = 8;
constexpr int kHalf = kTaps / 2;
const double kBeta = kPi * std::sqrt(16.0 * 2.25 - 0.8);

// The kernel tabulated over 0 <= t <= kHalf and read with linear interpolation, whose error,
// below 2e-7 of the peak at this step, is below the rounding of the samples it weights.
constexpr int kStepsPerSample = 2048;
constexpr int kSteps = kHalf * kStepsPerSample;

const std::vector<float>& KernelTable() {
  static const std::vector<float> table = [] {
    std::vector<float> t(kSteps + 2, 0.0f);
    const double norm = BesselI0(kBeta);
    for (int i = 0; i <= kSteps; ++i) {
      const double r = static_cast<double>(i) / kSteps;
      t[i] =
          static_cast<float>(BesselI0ForTable(kBeta * std::sqrt(std::max(0.0, 1 - r * r))) / norm);
    }
    return t;
  }();
  return table;
}

float Kernel(const std::vector<float>& table, double t) {
  const double at = std::fabs(t) * kStepsPerSample;
  const int i = static_cast<int>(at);
  if (i >= kSteps) return 0.0f;
  const float f = static_cast<float>(at - i);
  return table[i] + f * (table[i + 1] - table[i]);
}

// The eight taps' weights at each tabulated fraction of a sample, side by side: row s holds
// Kernel(s/kStepsPerSample + kHalf - 1 - i) for i = 0 .. kTaps - 1, the table's own nodes, so that
// the weights at any fraction are one interpolation between two rows, eight lanes at once, and
// the same values as the kernel read tap by tap.
const std::vector<float>& TapWeightTable() {
  static const std::vector<float> rows = [] {
    const std::vector<float>& table = KernelTable();
    std::vector<float> w(static_cast<std::size_t>(kStepsPerSample + 1) * kTaps);
    for (int s = 0; s <= kStepsPerSample; ++s) {
      for (int i = 0; i < kTaps; ++i) {
        w[static_cast<std::size_t>(s) * kTaps + i] =
            Kernel(table, static_cast<double>(s) / kStepsPerSample + (kHalf - 1 - i));
      }
    }
    return w;
  }();
  return rows;
}

// The weights of the taps floor(t) - kHalf + 1 .. floor(t) + kHalf at the fraction
// f = t - floor(t) of a sample, 0 <= f < 1.
// The same interpolation in eight lanes at once, each lane taking its tap's operations.
#if LUMAVERT_WIDE_LANES
LUMAVERT_TARGET(LUMAVERT_SET_AVX)
void InterpolateWeightsAvx(const float* low, float g, float* weight) {
  FloatLanes8 l, h;
  std::memcpy(&l, low, sizeof l);
  std::memcpy(&h, low + kTaps, sizeof h);
  const FloatLanes8 w = l + g * (h - l);
  std::memcpy(weight, &w, sizeof w);
}
#endif

void FractionWeights(double fraction, float* weight) {
  static_assert(kTaps == 8);
  const double at = fraction * kStepsPerSample;
  const int s = std::clamp(static_cast<int>(at), 0, kStepsPerSample - 1);
  const float g = static_cast<float>(at - s);
  const float* low = TapWeightTable().data() + static_cast<std::size_t>(s) * kTaps;
#if LUMAVERT_WIDE_LANES
  static const bool avx = LanesSupported(InstructionSet::kAvx);
  if (avx) return InterpolateWeightsAvx(low, g, weight);
#endif
  const float* high = low + kTaps;
  for (int i = 0; i < kTaps; ++i) weight[i] = low[i] + g * (high[i] - low[i]);
}

// The eight finer rows of BandLimitedField's taps weighted along Y and summed sample by sample
// over the 2 kTaps parts (Re, Im interleaved) from each row's pointer (null: a dark row, left
// out): sum[t] += w[m] row[m][t] in the order of the rows.
void SumWeightedRows(const float* const* row, const float* w, float* sum) {
  for (int m = 0; m < kTaps; ++m) {
    if (row[m] == nullptr) continue;
    for (int t = 0; t < 2 * kTaps; ++t) sum[t] += w[m] * row[m][t];
  }
}

#if LUMAVERT_WIDE_LANES
LUMAVERT_TARGET(LUMAVERT_SET_AVX)
void SumWeightedRowsAvx(const float* const* row, const float* w, float* sum) {
  FloatLanes8 low{}, high{};
  for (int m = 0; m < kTaps; ++m) {
    if (row[m] == nullptr) continue;
    FloatLanes8 a, b;
    std::memcpy(&a, row[m], sizeof a);
    std::memcpy(&b, row[m] + 8, sizeof b);
    low += w[m] * a;
    high += w[m] * b;
  }
  std::memcpy(sum, &low, sizeof low);
  std::memcpy(sum + 8, &high, sizeof high);
}
#endif

// The kernel's transform at nu cycles per finer sample, in the table's normalisation:
// 2h sinh(sqrt(beta^2 - (2 pi h nu)^2))/sqrt(...)/I0(beta), h = kHalf.
double KernelTransform(double nu) {
  const double z = kBeta * kBeta - std::pow(kTwoPi * kHalf * nu, 2);
  const double s = std::sqrt(std::fabs(z));
  const double shape = z > 0 ? std::sinh(s) / s : (s > 0 ? std::sin(s) / s : 1.0);
  static const double norm = BesselI0(kBeta);
  return 2 * kHalf * shape / norm;
}

// 1 over the kernel's transform at each pixel of an axis of n pixels, whose field sits on a finer
// spectrum of `fine` samples.
std::vector<float> Deweighting(int n, int fine) {
  std::vector<float> w(static_cast<std::size_t>(n) + 1, 0.0f);
  const int half = n / 2;
  for (int j = 1; j <= n; ++j) {
    w[j] = static_cast<float>(1.0 / KernelTransform(static_cast<double>(j - half - 1) / fine));
  }
  return w;
}

// Both components at one pixel side by side: Re X, Im X, Re Y, Im Y.
inline FloatLanes4 BothAt(const Complex* x, const Complex* y) {
  using Pair = float __attribute__((vector_size(2 * sizeof(float))));
  Pair px, py;
  std::memcpy(&px, x, sizeof px);
  std::memcpy(&py, y, sizeof py);
  return __builtin_shufflevector(px, py, 0, 1, 2, 3);
}

// The pixels of the kTaps taps from `first` on, folded onto the period of `count` samples.
void FoldedTapPixels(int first, int count, int* pixel) {
  const bool inside = first >= 1 && first + kTaps - 1 <= count;
  for (int i = 0; i < kTaps; ++i) {
    int p = first + i;
    if (!inside) {
      p = (p - 1) % count;
      if (p < 0) p += count;
      ++p;
    }
    pixel[i] = p;
  }
}

// The pixels of the taps of one axis of `count` finer samples around the point t (1-based,
// fractional), folded onto the period.
void AxisPixelsAt(double t, int count, int* pixel) {
  FoldedTapPixels(static_cast<int>(std::floor(t)) - (kHalf - 1), count, pixel);
}

// The weights of those taps.
void AxisWeightsAt(double t, float* weight) { FractionWeights(t - std::floor(t), weight); }

// AxisPixelsAt and AxisWeightsAt for a positive t, its whole part taken once.
void AxisTapsAt(double t, int count, int* pixel, float* weight) {
  const int whole = static_cast<int>(t);
  FoldedTapPixels(whole - (kHalf - 1), count, pixel);
  FractionWeights(t - whole, weight);
}

// Clears what a spectrum of an nmax x nmay field left in `a` beyond the field's block: the rest
// of the block's columns, and the lines along Y marked in `lit` in the other columns.
void ClearBeyondBlock(ComplexArray& a, int nmax, int nmay, const std::vector<unsigned char>& lit) {
  const int nx = a.rows(), ny = a.cols();
  const int offX = nx / 2 - nmax / 2, offY = ny / 2 - nmay / 2;
  const int lines = std::min(nx, static_cast<int>(lit.size()) - 1);
  ParallelFor(ny, KernelThreadCount(), [&](int begin, int end) {
    for (int k = begin + 1; k <= end; ++k) {
      Complex* c = a.column(k);
      if (k > offY && k <= offY + nmay) {
        std::fill_n(c, offX, Complex{});
        std::fill(c + offX + nmax, c + nx, Complex{});
        continue;
      }
      for (int first = 1; first <= lines;) {
        if (lit[first] == 0) {
          ++first;
          continue;
        }
        int last = first;
        while (last < lines && lit[last + 1] != 0) ++last;
        std::fill(c + first - 1, c + last, Complex{});
        first = last + 1;
      }
    }
  });
}

// Allocates `a` as rows x cols, with more columns where that fills a huge page (2 MiB) from a
// quarter of one on: the system then gives the block in one fault where small pages would cost
// one each. The columns beyond `cols` are not used.
bool AllocateInHugePage(ComplexArray& a, int rows, int cols) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  const std::size_t bytes = static_cast<std::size_t>(rows) * cols * sizeof(Complex);
  if (rows < 1 || bytes < kHugePage / 4 || bytes >= kHugePage) return a.Allocate(rows, cols);
  const std::size_t perColumn = static_cast<std::size_t>(rows) * sizeof(Complex);
  return a.Allocate(rows, static_cast<int>((kHugePage + perColumn - 1) / perColumn));
}

// A line that holds at most this share of the brightest line's power is taken as dark: left
// out of a transform and cleared (as the finer spectrum's lines along Y are).
constexpr double kDarkLine = 1e-13;

// The lines of `lines` whose power is above kDarkLine of the brightest one's: lit[i], i = 1 ..
// power.size() - 1, from the power of each.
std::vector<unsigned char> LitOf(const std::vector<double>& power) {
  std::vector<unsigned char> lit(power.size(), 0);
  const double brightest = *std::max_element(power.begin(), power.end());
  for (std::size_t i = 1; i < power.size(); ++i) lit[i] = power[i] > kDarkLine * brightest ? 1 : 0;
  return lit;
}

// Which of `cols` columns (lit[k], k = 1 .. cols) hold light: the power of the `rows` samples of
// column k from `columns[k - 1]` on above kDarkLine of the brightest column's.
std::vector<unsigned char> LitColumnsOf(const std::vector<const Complex*>& columns, int rows) {
  const int cols = static_cast<int>(columns.size());
  std::vector<double> power(static_cast<std::size_t>(cols) + 1, 0.0);
  ParallelFor(cols, KernelThreadCount(), [&](int begin, int end) {
    constexpr int kBatch = 8;
    for (int k = begin; k < end; k += kBatch) {
      SumsOfSquares(columns.data() + k, std::min(kBatch, end - k), static_cast<std::size_t>(rows),
                    power.data() + k + 1);
    }
  });
  return LitOf(power);
}

// The transforms along X of the columns of `rows` samples at `block` (leading dimension ld) that
// `lit` marks, runs of neighbouring ones together; the others are left as they are.
bool TransformRunsAlongX(Complex* block, int ld, int rows, const std::vector<unsigned char>& lit,
                         int dir, double weight) {
  const int cols = static_cast<int>(lit.size()) - 1;
  for (int first = 1; first <= cols;) {
    if (lit[first] == 0) {
      ++first;
      continue;
    }
    int last = first;
    while (last < cols && lit[last + 1] != 0) ++last;
    Complex* c = block + static_cast<std::size_t>(first - 1) * ld;
    if (!TransformCornerLines(c, ld, rows, last - first + 1, dir, weight, true)) return false;
    first = last + 1;
  }
  return true;
}

// The transforms along X of the `cols` columns of `rows` samples at `block` (leading dimension
// ld), dark ones cleared instead: a transform of one is a few parts in ten million of the
// brightest one's amplitude at most. Only the `lightRows` samples from row `lightFrom` (0-based)
// on may hold light, the rest being 0: the power is summed and a dark column cleared there alone.
// With `litColumns`, lit[k] (k = 1 .. cols) tells which columns were transformed; the others
// are 0.
bool TransformLitColumnsAlongX(Complex* block, int ld, int rows, int cols, int dir, double weight,
                               int lightFrom, int lightRows,
                               std::vector<unsigned char>* litColumns = nullptr) {
  std::vector<const Complex*> columns(static_cast<std::size_t>(cols));
  for (int k = 0; k < cols; ++k) columns[k] = block + static_cast<std::size_t>(k) * ld + lightFrom;
  std::vector<unsigned char> lit = LitColumnsOf(columns, lightRows);
  for (int k = 1; k <= cols; ++k) {
    if (lit[k] == 0)
      std::fill_n(block + static_cast<std::size_t>(k - 1) * ld + lightFrom, lightRows, Complex{});
  }
  if (!TransformRunsAlongX(block, ld, rows, lit, dir, weight)) return false;
  if (litColumns != nullptr) *litColumns = std::move(lit);
  return true;
}

// The transforms along Y of the `rows` lines of `cols` samples at `block` (leading dimension
// ld), dark ones cleared instead, as TransformLitColumnsAlongX. With `columnsLit`, the columns it
// does not mark (lit[k], k = 1 .. cols) are known to be 0 and are not read.
bool TransformLitRowsAlongY(Complex* block, int ld, int rows, int cols, int dir, double weight,
                            const std::vector<unsigned char>* columnsLit = nullptr) {
  const auto zero = [columnsLit](int k) { return columnsLit != nullptr && (*columnsLit)[k] == 0; };
  std::vector<double> power(static_cast<std::size_t>(rows) + 1, 0.0);
  for (int k = 1; k <= cols; ++k) {
    if (zero(k)) continue;
    const Complex* c = block + static_cast<std::size_t>(k - 1) * ld;
    for (int j = 1; j <= rows; ++j) power[j] += std::norm(c[j - 1]);
  }
  const std::vector<unsigned char> lit = LitOf(power);
  for (int k = 1; k <= cols; ++k) {
    if (zero(k)) continue;
    Complex* c = block + static_cast<std::size_t>(k - 1) * ld;
    for (int j = 1; j <= rows; ++j) {
      if (lit[j] == 0) c[j - 1] = Complex{};
    }
  }
  for (int first = 1; first <= rows;) {
    if (lit[first] == 0) {
      ++first;
      continue;
    }
    int last = first;
    while (last < rows && lit[last + 1] != 0) ++last;
    if (!TransformCornerLines(block + (first - 1), ld, last - first + 1, cols, dir, weight,
                              false)) {
      return false;
    }
    first = last + 1;
  }
  return true;
}

// How far the second component may depart from the first times one factor, at any sample, for
// the two to share one finer spectrum: a millionth of the brightest sample's amplitude, some ten
// times the rounding of a linearly polarized beam's components formed apart in single precision.
constexpr double kShareTolerance = 1e-6;

// The four samples from `at` on: their real parts in the lanes of `re`, their imaginary parts in
// those of `im`.
inline void PartsOfFour(const Complex* at, FloatLanes4& re, FloatLanes4& im) {
  const auto* parts = reinterpret_cast<const float*>(at);
  const FloatLanes4 low = Lanes<FloatLanes4>::Load(parts);
  const FloatLanes4 high = Lanes<FloatLanes4>::Load(parts + 4);
  re = __builtin_shufflevector(low, high, 0, 2, 4, 6);
  im = __builtin_shufflevector(low, high, 1, 3, 5, 7);
}

// The largest std::norm of the samples (0 for none), four samples side by side: a maximum is
// exact, so the lanes give the plain loop's value; a NaN is passed over as std::max passes it.
float BrightestNorm(const Complex* samples, int count) {
  FloatLanes4 best{};
  int j = 0;
  for (; j + 4 <= count; j += 4) {
    FloatLanes4 re, im;
    PartsOfFour(samples + j, re, im);
    const FloatLanes4 n = re * re + im * im;
    best = n > best ? n : best;
  }
  float result = std::max(std::max(best[0], best[1]), std::max(best[2], best[3]));
  for (; j < count; ++j) result = std::max(result, std::norm(samples[j]));
  return result;
}

// Whether y departs from a x by more than `limit` (in squared amplitude) at any of the samples,
// four side by side with the plain loop's operations.
bool DepartsFromMultiple(const Complex* x, const Complex* y, int count, Complex a, float limit) {
  const float ar = a.real(), ai = a.imag();
  IntLanes4 off{};
  int j = 0;
  for (; j + 4 <= count; j += 4) {
    FloatLanes4 xr, xi, yr, yi;
    PartsOfFour(x + j, xr, xi);
    PartsOfFour(y + j, yr, yi);
    const FloatLanes4 re = yr - (ar * xr - ai * xi);
    const FloatLanes4 im = yi - (ar * xi + ai * xr);
    off |= re * re + im * im > limit;
  }
  bool any = (off[0] | off[1] | off[2] | off[3]) != 0;
  for (; j < count; ++j) {
    const float re = y[j].real() - (ar * x[j].real() - ai * x[j].imag());
    const float im = y[j].imag() - (ar * x[j].imag() + ai * x[j].real());
    any = any || re * re + im * im > limit;
  }
  return any;
}

}  // namespace

std::optional<Complex> ProportionalComponents(int nmax, int nmay, const ComplexArray& x,
                                              const ComplexArray& y) {
  return ProportionalComponents(SampleBox{1, nmax, 1, nmay}, x, y);
}

std::optional<Complex> ProportionalComponents(const SampleBox& box, const ComplexArray& x,
                                              const ComplexArray& y) {
  if (box.Empty()) return std::nullopt;
  const int nmax = box.j1 - box.j0 + 1, nmay = box.k1 - box.k0 + 1;
  const int j0 = box.j0 - 1, k0 = box.k0 - 1;
  // The factor at the brightest sample of x (the first of equals, by column in order: the same
  // whatever the thread count), whose rounding is some ten times below the tolerance.
  std::vector<float> brightest(static_cast<std::size_t>(nmay) + 1, 0.0f);
  ParallelFor(nmay, KernelThreadCount(), [&](int begin, int end) {
    for (int k = begin + 1; k <= end; ++k) {
      brightest[k] = BrightestNorm(x.column(k + k0) + j0, nmax);
    }
  });
  int peakK = 0;
  for (int k = 1; k <= nmay; ++k) {
    if (brightest[k] > (peakK == 0 ? 0.0f : brightest[peakK])) peakK = k;
  }
  if (peakK == 0) return std::nullopt;
  const Complex* column = x.column(peakK + k0) + j0;
  int peakJ = 0;
  while (peakJ < nmax - 1 && std::norm(column[peakJ]) != brightest[peakK]) ++peakJ;
  const std::complex<double> x0 = column[peakJ];
  const std::complex<double> y0 = y.column(peakK + k0)[j0 + peakJ];
  const std::complex<double> alpha = y0 / x0;
  const double allowed =
      kShareTolerance * kShareTolerance * std::norm(x0) * std::max(1.0, std::norm(alpha));
  std::vector<unsigned char> apart(static_cast<std::size_t>(nmay) + 1, 0);
  const Complex a(static_cast<float>(alpha.real()), static_cast<float>(alpha.imag()));
  const auto limit = static_cast<float>(allowed);
  ParallelFor(nmay, KernelThreadCount(), [&](int begin, int end) {
    for (int k = begin + 1; k <= end; ++k) {
      const Complex* cx = x.column(k + k0) + j0;
      const Complex* cy = y.column(k + k0) + j0;
      // In single precision, whose rounding (a few parts in 1e7 of the brightest amplitude) lies
      // well below the tolerance.
      const bool off = DepartsFromMultiple(cx, cy, nmax, a, limit);
      apart[k] = off ? 1 : 0;
    }
  });
  if (std::find(apart.begin() + 1, apart.end(), 1) != apart.end()) return std::nullopt;
  return a;
}

int FastTransformPoints(int least) {
  for (int m = least;; ++m) {
    int rest = m;
    if (rest % 2 != 0) continue;
    for (const int f : {2, 3, 5, 7}) {
      while (rest % f == 0) rest /= f;
    }
    if (rest == 1) return m;
  }
}

int LandingMeshPoints(int n, double reach) {
  if (!(reach > 1 + 1e-6)) return n;
  const double wanted = std::ceil(0.5 * (reach + 2.5) * n);
  if (!(wanted < 1e6)) return n;
  return FastTransformPoints(std::max(n, static_cast<int>(wanted)));
}

std::optional<LandingMatrix> LandingMap(const Axis3& normal, const Axis3& direction,
                                        const std::array<Axis3, 3>& axes) {
  const auto dot = [](const Axis3& a, const Axis3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  const Axis3& plane = axes[2];
  const double alongSurface = dot(direction, plane);
  if (!(std::fabs(normal[2]) > 1e-12) || !(std::fabs(alongSurface) > 1e-12)) return std::nullopt;
  // Each unit vector of the mesh onto the surface, then along `direction` onto the plane.
  LandingMatrix m;
  for (int c = 0; c < 2; ++c) {
    const Axis3 q = {c == 0 ? 1.0 : 0.0, c == 1 ? 1.0 : 0.0, -normal[c] / normal[2]};
    const double s = -dot(q, plane) / alongSurface;
    const Axis3 r = {q[0] + s * direction[0], q[1] + s * direction[1], q[2] + s * direction[2]};
    m[c] = dot(r, axes[0]);
    m[2 + c] = dot(r, axes[1]);
  }
  if (!(std::fabs(m[0] * m[3] - m[1] * m[2]) > 1e-12)) return std::nullopt;
  return m;
}

double LandingReach(double lx, double ly, const Axis3& normal, const Axis3& direction,
                    const std::array<Axis3, 3>& axes, int axis) {
  const std::optional<LandingMatrix> m = LandingMap(normal, direction, axes);
  if (!m) return 1;
  double reach = 0;
  for (const double x : {-0.5 * lx, 0.5 * lx}) {
    for (const double y : {-0.5 * ly, 0.5 * ly}) {
      reach = std::max(reach, std::fabs((*m)[2 * axis] * x + (*m)[2 * axis + 1] * y));
    }
  }
  return reach / (0.5 * (axis == 0 ? lx : ly));
}

std::optional<LandingCorners> CornersOnSurface(double lx, double ly, const Axis3& normal,
                                               const std::array<Axis3, 3>& axes) {
  if (!(std::fabs(normal[2]) > 1e-12)) return std::nullopt;
  LandingCorners corners;
  int i = 0;
  for (const double x : {-0.5 * lx, 0.5 * lx}) {
    for (const double y : {-0.5 * ly, 0.5 * ly}) {
      const Axis3 q = {x, y, -(normal[0] * x + normal[1] * y) / normal[2]};
      for (int a = 0; a < 3; ++a) {
        corners[i][a] = q[0] * axes[a][0] + q[1] * axes[a][1] + q[2] * axes[a][2];
      }
      ++i;
    }
  }
  return corners;
}

namespace {

// How far along axis `axis` (0: X', 1: Y') from the plane's centre the light of the plane wave of
// tangent t along that axis (u/w or v/w) lands, from the farthest of the corners, moved on by
// `moved` (a distance carried after the landing).
double FarthestLanding(const LandingCorners& corners, int axis, double t, double moved = 0) {
  double landed = 0;
  for (const Axis3& c : corners) landed = std::max(landed, std::fabs(c[axis] - c[2] * t + moved));
  return landed;
}

}  // namespace

std::array<double, 2> SpectrumReach(const MESH& spectral, const ComplexArray& sx,
                                    const ComplexArray& sy, const LandingCorners& corners,
                                    double lx, double ly, double share,
                                    const CarriedStep& carried) {
  // The power of the plane waves by how far they land, in bins of a twentieth of a half length
  // up to kBins of them (the last one holds everything beyond).
  constexpr int kPerHalf = 20, kBins = static_cast<int>(kSpectrumReachLimit) * kPerHalf;
  std::array<double, 2> reach = {0, 0};
  for (int axis = 0; axis < 2; ++axis) {
    std::vector<double> bins(kBins + 1, 0.0);
    double total = 0;
    const double half = 0.5 * (axis == 0 ? lx : ly);
    for (int k = 1; k <= spectral.NMAY; ++k) {
      const double v = spectral.Y(k);
      const Complex* x = sx.column(k);
      const Complex* y = sy.column(k);
      for (int j = 1; j <= spectral.NMAX; ++j) {
        const double p = std::norm(x[j - 1]) + std::norm(y[j - 1]);
        if (p == 0) continue;
        total += p;
        const double u = spectral.X(j), w2 = 1 - u * u - v * v;
        if (!(w2 > 0)) continue;
        const double along = axis == 0 ? u : v, t = along / std::sqrt(w2);
        const double landed =
            FarthestLanding(corners, axis, t, carried.distance * t - carried.quadratic * along);
        bins[static_cast<std::size_t>(std::min(landed / half * kPerHalf, double{kBins}))] += p;
      }
    }
    double beyond = 0;
    int bin = kBins;
    while (bin > 0 && beyond + bins[bin] <= share * total) beyond += bins[bin--];
    reach[axis] = static_cast<double>(bin + 1) / kPerHalf;
  }
  return reach;
}

int HoldingMeshPoints(int n, double reach) { return LandingMeshPoints(n, reach - 1.5); }

double HeldReach(int n, int points) { return points > n ? 2.0 * points / n - 1 : kNoReach; }

namespace {

// The least tangent along `axis` whose light can land beyond `limit` from one of the corners: the
// landing is at most max|c[axis]| + max|c[2]| |t|. Infinite when none can.
double LeastTangentBeyond(const LandingCorners& corners, int axis, double limit) {
  double along = 0, height = 0;
  for (const Axis3& c : corners) {
    along = std::max(along, std::fabs(c[axis]));
    height = std::max(height, std::fabs(c[2]));
  }
  if (!(height > 0) || !(limit < kNoReach)) return kNoReach;
  return std::max(0.0, (limit - along) / height);
}

}  // namespace

void DropLightBeyondReach(const MESH& spectral, ComplexArray& sx, ComplexArray& sy,
                          const LandingCorners& corners, double lx, double ly,
                          const std::array<double, 2>& reach) {
  const double limitX = reach[0] * 0.5 * lx, limitY = reach[1] * 0.5 * ly;
  const double tX = LeastTangentBeyond(corners, 0, limitX);
  const double tY = LeastTangentBeyond(corners, 1, limitY);
  if (tX >= kNoReach && tY >= kNoReach) return;
  // Only the plane waves near the plane can land that far: along each line of constant v those
  // with |u| beyond the least |u| at which |u|/w reaches tX or |v|/w reaches tY. The rest of the
  // spectrum is not read.
  const int centre = spectral.NMAXH + 1;
  const int edge = std::min(spectral.NMAXH, static_cast<int>(1.0 / spectral.DX) + 1);
  ParallelFor(spectral.NMAY, KernelThreadCount(), [&](int begin, int end) {
    for (int k = begin + 1; k <= end; ++k) {
      const double v = spectral.Y(k), rest = 1 - v * v;
      if (!(rest > 0)) continue;
      double least = std::sqrt(rest);
      if (tX < kNoReach) least = std::min(least, tX * std::sqrt(rest / (1 + tX * tX)));
      if (tY < kNoReach && v != 0) {
        const double squared = rest - v * v / (tY * tY);
        least = std::min(least, squared > 0 ? std::sqrt(squared) : 0.0);
      }
      const int from = std::max(0, static_cast<int>(least / spectral.DX) - 1);
      Complex* x = sx.column(k);
      Complex* y = sy.column(k);
      for (int m = from; m <= edge; ++m) {
        for (const int j : {centre - m, centre + m}) {
          if (j < 1 || j > spectral.NMAX || (m == 0 && j != centre)) continue;
          if (x[j - 1] == Complex{} && y[j - 1] == Complex{}) continue;
          const double u = spectral.X(j), w2 = rest - u * u;
          if (!(w2 > 0)) continue;
          const double w = std::sqrt(w2);
          if (FarthestLanding(corners, 0, u / w) > limitX ||
              FarthestLanding(corners, 1, v / w) > limitY) {
            x[j - 1] = y[j - 1] = Complex{};
          }
        }
      }
    }
  });
}

bool LandsBeyondThePixels(const MESH& mesh, const LandingMatrix& map, int axis) {
  // The edge pixels' centres, where the mesh's light ends, and a thousandth of a pixel for the
  // rounding of the map.
  const double x0 = mesh.X(1), x1 = mesh.X(mesh.NMAX), y0 = mesh.Y(1), y1 = mesh.Y(mesh.NMAY);
  const double low = axis == 0 ? x0 : y0, high = axis == 0 ? x1 : y1;
  const double tolerance = 1e-3 * (axis == 0 ? mesh.DX : mesh.DY);
  for (const double x : {x0, x1}) {
    for (const double y : {y0, y1}) {
      const double landed = map[2 * axis] * x + map[2 * axis + 1] * y;
      if (landed < low - tolerance || landed > high + tolerance) return true;
    }
  }
  return false;
}

bool LandingArrays(int nx, int ny, ComplexArray& x, ComplexArray& y) {
  const auto ready = [nx, ny](ComplexArray& a) {
    return (a.rows() == nx && a.cols() == ny) || a.Allocate(nx, ny);
  };
  return ready(x) && ready(y);
}

bool LandOnMesh(const MESH& extended, const MESH& mesh, ComplexArray& sx, ComplexArray& sy,
                ComplexArray& ax, ComplexArray& ay) {
  const MESH spectral = ReciprocalMesh(extended);
  const int offY = extended.NMAYH - mesh.NMAYH;
  const double weight = static_cast<double>(spectral.DX) * spectral.DY;
  // Along Y the lines that hold light (the others are zero and stay so), then along X only the
  // lines of the mesh kept.
  // Each thread marks a range of lines of its own.
  std::vector<unsigned char> lit(static_cast<std::size_t>(extended.NMAX) + 1, 0);
  ParallelFor(extended.NMAX, KernelThreadCount(), [&](int begin, int end) {
    for (int k = 1; k <= extended.NMAY; ++k) {
      const Complex* x = sx.column(k);
      const Complex* y = sy.column(k);
      for (int j = begin + 1; j <= end; ++j) {
        if (x[j - 1] != Complex{} || y[j - 1] != Complex{}) lit[j] = 1;
      }
    }
  });
  for (ComplexArray* a : {&sx, &sy}) {
    if (!TransformLitLinesAlongY(*a, extended.NMAY, lit, -1, weight) ||
        !TransformCornerLines(a->column(offY + 1), a->rows(), extended.NMAX, mesh.NMAY, -1, 1.0,
                              true)) {
      return false;
    }
  }
  KeepCentre(extended, mesh, sx, sy, ax, ay);
  return true;
}

void KeepCentre(const MESH& extended, const MESH& mesh, const ComplexArray& sx,
                const ComplexArray& sy, ComplexArray& ax, ComplexArray& ay) {
  const int offX = extended.NMAXH - mesh.NMAXH, offY = extended.NMAYH - mesh.NMAYH;
  ParallelFor(mesh.NMAY, KernelThreadCount(), [&](int begin, int end) {
    for (int k = begin + 1; k <= end; ++k) {
      std::copy_n(sx.column(k + offY) + offX, mesh.NMAX, ax.column(k));
      std::copy_n(sy.column(k + offY) + offX, mesh.NMAX, ay.column(k));
    }
  });
}

bool TransformLitLinesAlongY(ComplexArray& a, int ny, const std::vector<unsigned char>& lit,
                             int dir, double weight) {
  const int nx = static_cast<int>(lit.size()) - 1;
  for (int first = 1; first <= nx;) {
    if (lit[first] == 0) {
      ++first;
      continue;
    }
    int last = first;
    while (last < nx && lit[last + 1] != 0) ++last;
    if (!TransformCornerLines(a.data() + (first - 1), a.rows(), last - first + 1, ny, dir, weight,
                              false)) {
      return false;
    }
    first = last + 1;
  }
  return true;
}

BandLimitedSpectrum::BandLimitedSpectrum(FineSpectrumWork* work) : home_(work) {
  if (home_ != nullptr) std::swap(work_, *home_);
}

BandLimitedSpectrum::~BandLimitedSpectrum() {
  if (home_ != nullptr) std::swap(work_, *home_);
}

bool BandLimitedSpectrum::Prepare(int nmax, int nmay, const ComplexArray* x,
                                  const ComplexArray* y) {
  nx_ = ny_ = 0;
  xOn_ = x != nullptr;
  yOn_ = y != nullptr;
  if (nmax < 1 || nmay < 1) return false;
  nmax_ = nmax;
  nmay_ = nmay;
  const int fx = kFiner * nmax, fy = kFiner * nmay;
  // A kept array of this shape held a field of this block: only what that use wrote beyond the
  // block is cleared, the block being written over. An array whose component is absent now is
  // let go, as what it holds would no longer be known.
  const bool known = work_.known;
  work_.known = false;
  const auto ready = [&](bool on, bool& written, ComplexArray& a, bool& blockZero) {
    blockZero = false;
    if (!on) {
      if (written) a = ComplexArray{};
      written = false;
      return true;
    }
    const bool kept = known && a.rows() == fx && a.cols() == fy;
    if (kept && written) ClearBeyondBlock(a, nmax, nmay, work_.lit);
    written = true;
    blockZero = !kept;
    return kept || a.Allocate(fx, fy);
  };
  if (!ready(xOn_, work_.xWritten, work_.x, blockZero_[0]) ||
      !ready(yOn_, work_.yWritten, work_.y, blockZero_[1])) {
    return false;
  }
  nx_ = fx;
  ny_ = fy;
  return true;
}

bool BandLimitedSpectrum::FromField(const MESH& mesh, const ComplexArray* x,
                                    const ComplexArray* y) {
  y = ShareComponents(mesh.NMAX, mesh.NMAY, x, y);
  if (!(mesh.LMAX > 0.0f) || !(mesh.LMAY > 0.0f) || !Prepare(mesh.NMAX, mesh.NMAY, x, y)) {
    nx_ = 0;
    return false;
  }
  du_ = 1.0 / mesh.LMAX;
  dv_ = 1.0 / mesh.LMAY;
  const std::vector<float> wx = Deweighting(nmax_, nx_), wy = Deweighting(nmay_, ny_);
  const int offX = nx_ / 2 - nmax_ / 2, offY = ny_ / 2 - nmay_ / 2;
  ParallelFor(nmay_, KernelThreadCount(), [&](int begin, int end) {
    for (int k = begin + 1; k <= end; ++k) {
      for (int c = 0; c < 2; ++c) {
        const ComplexArray* from = c == 0 ? x : y;
        if (from == nullptr) continue;
        ComplexArray& to = c == 0 ? work_.x : work_.y;
        const Complex* in = from->column(k);
        Complex* out = to.column(k + offY) + offX;
        for (int j = 1; j <= nmax_; ++j) out[j - 1] = in[j - 1] * (wx[j] * wy[k]);
      }
    }
  });
  return Finish(static_cast<double>(mesh.DX) * mesh.DY);
}

bool BandLimitedSpectrum::FromSpectrum(const MESH& spectral, const ComplexArray* x,
                                       const ComplexArray* y) {
  y = ShareComponents(spectral.NMAX, spectral.NMAY, x, y);
  if (!(spectral.LMAX > 0.0f) || !(spectral.LMAY > 0.0f) ||
      !Prepare(spectral.NMAX, spectral.NMAY, x, y)) {
    nx_ = 0;
    return false;
  }
  du_ = spectral.DX;
  dv_ = spectral.DY;
  const int offX = nx_ / 2 - nmax_ / 2, offY = ny_ / 2 - nmay_ / 2;
  for (int c = 0; c < 2; ++c) {
    const ComplexArray* from = c == 0 ? x : y;
    if (from == nullptr) continue;
    ComplexArray& to = c == 0 ? work_.x : work_.y;
    // Only the spectrum's lit columns are laid in the block (a dark one holds a few parts in ten
    // million of the brightest one's amplitude at most, and its transform is cleared instead);
    // the dark ones are cleared where the block holds what an earlier use wrote.
    std::vector<const Complex*> columns(static_cast<std::size_t>(nmay_));
    for (int k = 1; k <= nmay_; ++k) columns[k - 1] = from->column(k);
    const std::vector<unsigned char> lit = LitColumnsOf(columns, nmax_);
    const bool clear = !blockZero_[c];
    ParallelFor(nmay_, KernelThreadCount(), [&](int begin, int end) {
      for (int k = begin + 1; k <= end; ++k) {
        Complex* out = to.column(k + offY) + offX;
        if (lit[k] != 0) {
          std::copy_n(from->column(k), nmax_, out);
        } else if (clear) {
          std::fill_n(out, nmax_, Complex{});
        }
      }
    });
    // The field times DX*DY, which the finer transform then needs no weight for.
    Complex* block = to.column(offY + 1) + offX;
    const double back = 1.0 / (static_cast<double>(nmax_) * nmay_);
    if (!TransformRunsAlongX(block, nx_, nmax_, lit, -1, back) ||
        !TransformLitRowsAlongY(block, nx_, nmax_, nmay_, -1, 1.0, &lit)) {
      nx_ = 0;
      return false;
    }
  }
  const std::vector<float> wx = Deweighting(nmax_, nx_), wy = Deweighting(nmay_, ny_);
  ParallelFor(nmay_, KernelThreadCount(), [&](int begin, int end) {
    for (int k = begin + 1; k <= end; ++k) {
      for (ComplexArray* a : {xOn_ ? &work_.x : nullptr, yOn_ ? &work_.y : nullptr}) {
        if (a == nullptr) continue;
        Complex* out = a->column(k + offY) + offX;
        for (int j = 1; j <= nmax_; ++j) out[j - 1] *= wx[j] * wy[k];
      }
    }
  });
  return Finish(1.0);
}

bool BandLimitedSpectrum::Finish(double weight) {
  const int offX = nx_ / 2 - nmax_ / 2, offY = ny_ / 2 - nmay_ / 2;
  ComplexArray* present[2] = {xOn_ ? &work_.x : nullptr, yOn_ ? &work_.y : nullptr};
  // Along X only the columns the field fills, whose light lies in the field's block.
  std::vector<unsigned char> litColumns[2];
  for (int c = 0; c < 2; ++c) {
    ComplexArray* a = present[c];
    if (a != nullptr && !TransformLitColumnsAlongX(a->column(offY + 1), nx_, nx_, nmay_, 1, weight,
                                                   offX, nmax_, &litColumns[c])) {
      nx_ = 0;
      return false;
    }
  }
  // The power of each line along Y, both components together (the transform along Y keeps it);
  // the columns left dark are 0 and add nothing.
  std::vector<double> power(static_cast<std::size_t>(nx_) + 1, 0.0);
  for (int c = 0; c < 2; ++c) {
    ComplexArray* a = present[c];
    if (a == nullptr) continue;
    for (int k = offY + 1; k <= offY + nmay_; ++k) {
      if (litColumns[c][k - offY] == 0) continue;
      const Complex* col = a->column(k);
      for (int j = 1; j <= nx_; ++j) power[j] += std::norm(col[j - 1]);
    }
  }
  const double brightest = *std::max_element(power.begin(), power.end());
  work_.lit.assign(static_cast<std::size_t>(nx_) + 1, 0);
  for (int j = 1; j <= nx_; ++j) work_.lit[j] = power[j] > 1e-13 * brightest ? 1 : 0;
  for (ComplexArray* a : present) {
    if (a != nullptr && !TransformLitLinesAlongY(*a, ny_, work_.lit, 1, 1.0)) {
      nx_ = 0;
      return false;
    }
  }
  work_.known = true;
  // The power of each line across Y over the lit lines along Y (the rest reads 0), and the spans.
  std::vector<std::array<int, 2>> runs;
  for (int j = 1; j <= nx_; ++j) {
    if (work_.lit[j] == 0) continue;
    if (runs.empty() || runs.back()[1] != j - 1) runs.push_back({j, j});
    runs.back()[1] = j;
  }
  std::vector<double> rows(static_cast<std::size_t>(ny_) + 1, 0.0);
  for (ComplexArray* a : present) {
    if (a == nullptr) continue;
    for (int k = 1; k <= ny_; ++k) {
      const Complex* c = a->column(k);
      double sum = 0;
      for (const auto& [first, last] : runs) {
        for (int j = first; j <= last; ++j) sum += std::norm(c[j - 1]);
      }
      rows[k] += sum;
    }
  }
  const double brightestRow = *std::max_element(rows.begin(), rows.end());
  rowsLit_.assign(static_cast<std::size_t>(ny_) + 1, 0);
  for (int k = 1; k <= ny_; ++k) rowsLit_[k] = rows[k] > 1e-13 * brightestRow ? 1 : 0;
  const auto span = [](const std::vector<unsigned char>& lit, int n, int& first, int& last) {
    first = n + 1;
    last = 0;
    for (int i = 1; i <= n; ++i) {
      if (lit[i] == 0) continue;
      first = std::min(first, i);
      last = i;
    }
  };
  span(work_.lit, nx_, firstX_, lastX_);
  span(rowsLit_, ny_, firstY_, lastY_);
  return true;
}

std::optional<std::array<double, 4>> BandLimitedSpectrum::LitSpan() const {
  if (!Holds()) return std::nullopt;
  // A point at finer position t has taps floor(t) - 3 .. floor(t) + 4: away from the edges, it
  // meets none of first .. last where t < first - 4 or t >= last + 4. Light within a kernel of
  // the edge comes round from the far side.
  if (firstX_ > lastX_ || firstY_ > lastY_) return std::array<double, 4>{0, -1, 0, -1};
  if (firstX_ <= kTaps || lastX_ > nx_ - kTaps || firstY_ <= kTaps || lastY_ > ny_ - kTaps) {
    return std::nullopt;
  }
  const double perX = du_ * nmax_ / nx_, perY = dv_ * nmay_ / ny_;
  return std::array<double, 4>{
      (firstX_ - kHalf - nx_ / 2 - 1) * perX, (lastX_ + kHalf - nx_ / 2 - 1) * perX,
      (firstY_ - kHalf - ny_ / 2 - 1) * perY, (lastY_ + kHalf - ny_ / 2 - 1) * perY};
}

const ComplexArray* BandLimitedSpectrum::ShareComponents(int nmax, int nmay, const ComplexArray* x,
                                                         const ComplexArray* y) {
  share_.reset();
  if (x == nullptr || y == nullptr) return y;
  share_ = ProportionalComponents(nmax, nmay, *x, *y);
  return share_ ? nullptr : y;
}

std::array<Complex, 2> BandLimitedSpectrum::AtFine(double tx, double ty) const {
  if (!Holds()) {
    wanted_.store(true, std::memory_order_relaxed);
    return {};
  }
  if (!xOn_ && !yOn_) return {};
  int px[kTaps], py[kTaps];
  AxisPixelsAt(tx, nx_, px);
  bool any = false;
  for (int i = 0; i < kTaps; ++i) any = any || work_.lit[px[i]] != 0;
  if (!any) return {};
  float wx[kTaps], wy[kTaps];
  AxisWeightsAt(tx, wx);
  for (int i = 0; i < kTaps; ++i) {
    if (work_.lit[px[i]] == 0) wx[i] = 0;
  }
  AxisPixelsAt(ty, ny_, py);
  any = false;
  for (int i = 0; i < kTaps; ++i) any = any || rowsLit_[py[i]] != 0;
  if (!any) return {};
  AxisWeightsAt(ty, wy);
  const ComplexArray& ax = xOn_ ? work_.x : work_.y;
  const ComplexArray& ay = yOn_ ? work_.y : work_.x;
  FloatLanes4 total{};
  for (int m = 0; m < kTaps; ++m) {
    const Complex* cx = ax.column(py[m]) - 1;
    const Complex* cy = ay.column(py[m]) - 1;
    FloatLanes4 along{};
    for (int i = 0; i < kTaps; ++i) along += wx[i] * BothAt(cx + px[i], cy + px[i]);
    total += wy[m] * along;
  }
  if (share_) {
    const Complex first{total[0], total[1]};
    return {first, *share_ * first};
  }
  return {xOn_ ? Complex{total[0], total[1]} : Complex{},
          yOn_ ? Complex{total[2], total[3]} : Complex{}};
}

std::array<Complex, 2> BandLimitedSpectrum::At(double u, double v) const {
  if (!Holds()) return AtFine(0, 0);
  const double tx = u / du_ * (static_cast<double>(nx_) / nmax_) + nx_ / 2 + 1;
  const double ty = v / dv_ * (static_cast<double>(ny_) / nmay_) + ny_ / 2 + 1;
  return AtFine(tx, ty);
}

void BandLimitedSpectrum::AtPoints(int count, const SincPoint* points,
                                   std::array<Complex, 2>* samples) const {
  for (int p = 0; p < count; ++p) {
    if (!Holds()) {
      samples[p] = AtFine(0, 0);
      continue;
    }
    const SincPoint& at = points[p];
    const double tx =
        (at.lowerX + static_cast<double>(at.fx) - nmax_ / 2 - 1) * kFiner + nx_ / 2 + 1;
    const double ty =
        (at.lowerY + static_cast<double>(at.fy) - nmay_ / 2 - 1) * kFiner + ny_ / 2 + 1;
    samples[p] = AtFine(tx, ty);
  }
}

namespace {

// The indices i = 1 .. power.size() - 1 whose power is above kDarkLine of the brightest's.
std::vector<int> LitIndices(const std::vector<double>& power) {
  const std::vector<unsigned char> lit = LitOf(power);
  std::vector<int> indices;
  for (std::size_t i = 1; i < lit.size(); ++i) {
    if (lit[i] != 0) indices.push_back(static_cast<int>(i));
  }
  return indices;
}

}  // namespace

bool BandLimitedField::FromField(const MESH& mesh, const ComplexArray* x, const ComplexArray* y) {
  return FromField(mesh, x, y, SampleBox{1, mesh.NMAX, 1, mesh.NMAY});
}

bool BandLimitedField::FromField(const MESH& mesh, const ComplexArray* x, const ComplexArray* y,
                                 const SampleBox& light) {
  mesh_ = mesh;
  x_ = x;
  y_ = y;
  nx_ = ny_ = 0;
  const int nmax = mesh.NMAX, nmay = mesh.NMAY;
  if (nmax < 1 || nmay < 1 || !(mesh.LMAX > 0.0f) || !(mesh.LMAY > 0.0f)) return false;
  nx_ = kFiner * nmax;
  ny_ = kFiner * nmay;
  const int offX = nx_ / 2 - nmax / 2, offY = ny_ / 2 - nmay / 2;
  const std::vector<float> wx = Deweighting(nmax, nx_), wy = Deweighting(nmay, ny_);
  share_.reset();
  const SampleBox box{std::max(1, light.j0), std::min(nmax, light.j1), std::max(1, light.k0),
                      std::min(nmay, light.k1)};
  if (x != nullptr && y != nullptr) share_ = ProportionalComponents(box, *x, *y);
  const int threads = KernelThreadCount();
  for (int c = 0; c < 2; ++c) {
    const ComplexArray* from = c == 0 ? x : (share_ ? nullptr : y);
    built_[c] = from != nullptr;
    rows_[c] = ComplexArray{};
    spanFrom_[c] = 1;
    rowOf_[c].clear();
    firstX_[c] = firstRow_[c] = kTaps + 1;
    lastX_[c] = lastRow_[c] = kTaps;
    if (from == nullptr) continue;
    // The field's lit rows (lines along X), packed, taken back along X.
    std::vector<double> power(static_cast<std::size_t>(nmay) + 1, 0.0);
    if (!box.Empty()) {
      ParallelFor(box.k1 - box.k0 + 1, threads, [&](int begin, int end) {
        for (int k = box.k0 + begin; k < box.k0 + end; ++k) {
          const Complex* in = from->column(k);
          double sum = 0;
          for (int j = box.j0 - 1; j < box.j1; ++j) sum += std::norm(in[j]);
          power[k] = sum;
        }
      });
    }
    const std::vector<int> litRows = LitIndices(power);
    if (litRows.empty()) continue;
    const int nr = static_cast<int>(litRows.size());
    ComplexArray packed;
    if (!packed.Allocate(nmax, nr)) return false;
    ParallelFor(nr, threads, [&](int begin, int end) {
      for (int r = begin; r < end; ++r) {
        std::copy_n(from->column(litRows[r]), nmax, packed.column(r + 1));
      }
    });
    // The columns of the field that hold light, whose finer columns the finer field's light is
    // expected to keep to (FinerRows checks it).
    std::vector<double> columnPower(static_cast<std::size_t>(nmax) + 1, 0.0);
    for (int r = 1; r <= nr; ++r) {
      const Complex* in = packed.column(r);
      for (int j = 1; j <= nmax; ++j) columnPower[j] += std::norm(in[j - 1]);
    }
    const std::vector<int> litColumns = LitIndices(columnPower);
    const double back = 1.0 / (static_cast<double>(nmax) * nmay);
    if (!TransformCornerLines(packed.data(), nmax, nmax, nr, -1, back, true)) return false;
    // The spectrum's lit lines along Y (one per u), each laid whole and taken back along Y,
    // divided by the kernel's transform, padded to the finer length and transformed forward.
    std::fill(power.begin(), power.end(), 0.0);
    power.resize(static_cast<std::size_t>(nmax) + 1);
    std::fill(power.begin(), power.end(), 0.0);
    for (int r = 1; r <= nr; ++r) {
      const Complex* in = packed.column(r);
      for (int j = 1; j <= nmax; ++j) power[j] += std::norm(in[j - 1]);
    }
    const std::vector<int> litU = LitIndices(power);
    if (litU.empty()) continue;
    const int nu = static_cast<int>(litU.size());
    ComplexArray lines;
    if (!AllocateInHugePage(lines, ny_, nu)) return false;
    ParallelFor(nu, threads, [&](int begin, int end) {
      for (int i = begin; i < end; ++i) {
        Complex* line = lines.column(i + 1) + offY;
        for (int r = 0; r < nr; ++r) line[litRows[r] - 1] = packed(litU[i], r + 1);
      }
    });
    if (!TransformCornerLines(lines.data() + offY, ny_, nmay, nu, -1, 1.0, true)) return false;
    ParallelFor(nu, threads, [&](int begin, int end) {
      for (int i = begin; i < end; ++i) {
        Complex* line = lines.column(i + 1) + offY;
        const float w = wx[litU[i]];
        for (int k = 1; k <= nmay; ++k) line[k - 1] *= w * wy[k];
      }
    });
    if (!TransformCornerLines(lines.data(), ny_, ny_, nu, 1, 1.0, true)) return false;
    // The finer field's lit rows, each laid whole along X and transformed forward.
    power.assign(static_cast<std::size_t>(ny_) + 1, 0.0);
    for (int i = 1; i <= nu; ++i) {
      const Complex* in = lines.column(i);
      for (int p = 1; p <= ny_; ++p) power[p] += std::norm(in[p - 1]);
    }
    const std::vector<int> litFine = LitIndices(power);
    const int nf = static_cast<int>(litFine.size());
    rowOf_[c].assign(static_cast<std::size_t>(ny_) + 1, -1);
    if (nf == 0) continue;
    for (int f = 0; f < nf; ++f) rowOf_[c][litFine[f]] = f + 1;
    firstRow_[c] = litFine.front();
    lastRow_[c] = litFine.back();
    // The finer columns about the field's lit ones (finer column 2 j - 2 NMAXH - 1 + NMAX lies on
    // column j) and a margin: where the finer field's light keeps within them, each row is
    // transformed in a buffer of its own and only they are kept, so that the field's share of its
    // mesh is all the memory it takes. Otherwise, or where the field fills most of its mesh, the
    // rows are kept whole.
    const auto finer = [&](int j) { return 2 * j - 2 * mesh.NMAXH - 1 + nmax; };
    constexpr int kMargin = 4 * kTaps;
    const int from0 = litColumns.empty() ? 1 : std::max(1, finer(litColumns.front()) - kMargin);
    const int to0 = litColumns.empty() ? nx_ : std::min(nx_, finer(litColumns.back()) + kMargin);
    // A spectrum that reaches the outer half of the band (a sharp edge's) rings across the whole
    // finer mesh: its rows are kept whole at once.
    const bool narrow = litU.back() - litU.front() < nmax / 2;
    if (narrow && to0 - from0 + 1 <= nx_ / 2 &&
        !FinerRows(c, litU, litFine, lines, offX, from0, to0, packed)) {
      return false;
    }
    if (built_[c] && rows_[c].empty() &&
        !FinerRows(c, litU, litFine, lines, offX, 1, nx_, packed)) {
      return false;
    }
  }
  return true;
}

bool BandLimitedField::FinerRows(int c, const std::vector<int>& litU,
                                 const std::vector<int>& litFine, const ComplexArray& lines,
                                 int offX, int from, int to, ComplexArray& spare) {
  const int nu = static_cast<int>(litU.size()), nf = static_cast<int>(litFine.size());
  const int threads = KernelThreadCount();
  const bool whole = from == 1 && to == nx_;
  ComplexArray& out = rows_[c];
  // Whole rows are laid and transformed where they are kept; a span of them in batches of rows
  // in a buffer (the spare array where it is large enough, its memory already the process's),
  // the span copied out of it.
  constexpr int kBatch = 16;
  const std::size_t batchSize = static_cast<std::size_t>(nx_) * std::min(kBatch, nf);
  ComplexArray buffer;
  if (!out.Allocate(to - from + 1, nf) ||
      (!whole && spare.size() < batchSize && !buffer.Allocate(nx_, std::min(kBatch, nf)))) {
    rows_[c] = ComplexArray{};
    return false;
  }
  std::vector<double> across(static_cast<std::size_t>(nx_) + 1, 0.0);
  // Above the power of all the rows after the transform (nx_ times that of their samples before
  // it, Parseval's sum, with room for the rounding): no column's power can exceed it.
  double limit = 0;
  if (!whole) {
    for (const int p : litFine) {
      for (int u = 1; u <= nu; ++u) limit += std::norm(lines(p, u));
    }
    limit *= 2.0 * nx_;
  }
  Complex* lay = whole ? out.data() : (spare.size() >= batchSize ? spare.data() : buffer.data());
  const auto layRow = [lay, this](int i) { return lay + static_cast<std::size_t>(i - 1) * nx_; };
  const int step = whole ? nf : kBatch;
  for (int f0 = 0; f0 < nf; f0 += step) {
    const int count = std::min(step, nf - f0);
    ParallelFor(count, threads, [&](int begin, int end) {
      for (int i = begin; i < end; ++i) {
        Complex* row = layRow(i + 1);
        if (!whole) std::fill_n(row, nx_, Complex{});
        for (int u = 0; u < nu; ++u) row[offX + litU[u] - 1] = lines(litFine[f0 + i], u + 1);
      }
    });
    if (!TransformCornerLines(lay, nx_, nx_, count, 1, 1.0, true)) {
      rows_[c] = ComplexArray{};
      return false;
    }
    // The finer columns that hold light in any row.
    for (int i = 1; i <= count; ++i) {
      const Complex* in = layRow(i);
      for (int j = 1; j <= nx_; ++j) across[j] += std::norm(in[j - 1]);
      if (!whole) std::copy_n(in + (from - 1), to - from + 1, out.column(f0 + i));
    }
    // A column beyond the span that these rows alone light above kDarkLine of the whole power
    // (which no column's can exceed) is lit at the end too: the span will not hold the light,
    // and whole rows are laid without the rest of the batches.
    if (!whole) {
      const double least = kDarkLine * limit;
      for (int j = 1; j <= nx_; ++j) {
        if ((j < from + (kTaps - 1) || j > to - (kTaps - 1)) && across[j] > least) {
          rows_[c] = ComplexArray{};
          return true;
        }
      }
    }
  }
  const std::vector<int> litX = LitIndices(across);
  // A span must hold every tap of a point whose taps meet a lit column, and a point near the
  // edges, whose taps come round, reads whole rows.
  if (!whole && !litX.empty() &&
      (litX.front() <= kTaps || litX.back() > nx_ - kTaps || litX.front() - (kTaps - 1) < from ||
       litX.back() + (kTaps - 1) > to)) {
    rows_[c] = ComplexArray{};
    return true;
  }
  spanFrom_[c] = from;
  if (!litX.empty()) {
    firstX_[c] = litX.front();
    lastX_[c] = litX.back();
  }
  return true;
}

bool BandLimitedField::Spans(double x, double y) const {
  const double tx = x / mesh_.DX + mesh_.NMAXH + 1;
  const double ty = y / mesh_.DY + mesh_.NMAYH + 1;
  // The mesh's pixels: each sample's reaches half a pixel either side of it.
  return tx > 0.5 && tx < mesh_.NMAX + 0.5 && ty > 0.5 && ty < mesh_.NMAY + 0.5;
}

std::array<Complex, 2> BandLimitedField::AtBetween(double x, double y) const {
  if (!Spans(x, y)) return {};
  return Between(x, y);
}

std::array<Complex, 2> BandLimitedField::At(double x, double y) const {
  if (!Spans(x, y)) return {};
  const double tx = x / mesh_.DX + mesh_.NMAXH + 1;
  const double ty = y / mesh_.DY + mesh_.NMAYH + 1;
  // tx, ty are positive here: a cast rounds them.
  const int j = static_cast<int>(tx + 0.5), k = static_cast<int>(ty + 0.5);
  if (std::fabs(tx - j) <= kOnBandLimitedSample && std::fabs(ty - k) <= kOnBandLimitedSample) {
    return {x_ != nullptr ? (*x_)(j, k) : Complex{}, y_ != nullptr ? (*y_)(j, k) : Complex{}};
  }
  return Between(x, y);
}

std::array<Complex, 2> BandLimitedField::Between(double x, double y) const {
  if (nx_ == 0) return {};
  const double fx = x / mesh_.DX * kFiner + nx_ / 2 + 1;
  const double fy = y / mesh_.DY * kFiner + ny_ / 2 + 1;
  // Away from the edges, the taps floor(t) - 3 .. floor(t) + 4 meet no lit line where t lies
  // before first - 4 or from last + 4 on; near an edge they come round.
  const auto dark = [](double t, int first, int last, int n) {
    return first > kTaps && last <= n - kTaps && (t < first - kHalf || t >= last + kHalf);
  };
  // Each component's answer once: no light within reach of the point's taps.
  bool unlit[2];
  for (int c = 0; c < 2; ++c) {
    unlit[c] = !built_[c] || dark(fx, firstX_[c], lastX_[c], nx_) ||
               dark(fy, firstRow_[c], lastRow_[c], ny_);
  }
  if (unlit[0] && unlit[1]) return {};
  int px[kTaps], py[kTaps];
  float wxs[kTaps], wys[kTaps];
  bool weighed = false;
  std::array<Complex, 2> v{};
  for (int c = 0; c < 2; ++c) {
    if (unlit[c] || rowOf_[c].empty()) continue;
    const std::vector<int>& rowOf = rowOf_[c];
    if (!weighed) {
      // fx, fy are positive: the finer mesh's first pixel lies below the coarse one's.
      AxisTapsAt(fy, ny_, py, wys);
      bool any = false;
      for (int m = 0; m < kTaps; ++m) any = any || rowOf[py[m]] >= 0;
      if (!any) continue;
      AxisTapsAt(fx, nx_, px, wxs);
      weighed = true;
    }
    const ComplexArray& rows = rows_[c];
    Complex total{};
    if (px[kTaps - 1] == px[0] + kTaps - 1) {
      // The taps along X side by side: the eight rows weighted along Y first, sample by sample
      // (Re, Im interleaved), then the taps along X.
      float sum[2 * kTaps] = {};
      const float* row[kTaps];
      for (int m = 0; m < kTaps; ++m) {
        const int r = rowOf[py[m]];
        row[m] = r < 0 ? nullptr
                       : reinterpret_cast<const float*>(rows.column(r) + (px[0] - spanFrom_[c]));
      }
#if LUMAVERT_WIDE_LANES
      static const bool avx = LanesSupported(InstructionSet::kAvx);
      if (avx) {
        SumWeightedRowsAvx(row, wys, sum);
      } else {
        SumWeightedRows(row, wys, sum);
      }
#else
      SumWeightedRows(row, wys, sum);
#endif
      float re = 0, im = 0;
      for (int i = 0; i < kTaps; ++i) {
        re += wxs[i] * sum[2 * i];
        im += wxs[i] * sum[2 * i + 1];
      }
      total = {re, im};
    } else {
      for (int m = 0; m < kTaps; ++m) {
        const int r = rowOf[py[m]];
        if (r < 0) continue;
        const Complex* row = rows.column(r) - spanFrom_[c];
        Complex along{};
        for (int i = 0; i < kTaps; ++i) along += wxs[i] * row[px[i]];
        total += wys[m] * along;
      }
    }
    v[c] = total;
  }
  if (share_) v[1] = *share_ * v[0];
  if (x_ == nullptr) v[0] = Complex{};
  if (y_ == nullptr) v[1] = Complex{};
  return v;
}

bool BandLimitedLines::FromField(const MESH& mesh, const ComplexArray* x, const ComplexArray* y,
                                 bool alongY) {
  mesh_ = mesh;
  alongY_ = alongY;
  x_ = x;
  y_ = y;
  const int n = alongY ? mesh.NMAY : mesh.NMAX;
  const int other = alongY ? mesh.NMAX : mesh.NMAY;
  fine_ = kFiner * n;
  if (mesh.NMAX < 1 || mesh.NMAY < 1) return false;
  // As BandLimitedSpectrum::FromSpectrum along the read axis alone: the samples taken back to
  // their "field" along it, divided by the kernel's transform, and forward on twice the points.
  const std::vector<float> w = Deweighting(n, fine_);
  const int off = fine_ / 2 - n / 2;
  share_.reset();
  if (x != nullptr && y != nullptr) share_ = ProportionalComponents(mesh.NMAX, mesh.NMAY, *x, *y);
  for (int c = 0; c < 2; ++c) {
    const ComplexArray* from = c == 0 ? x : (share_ ? nullptr : y);
    ComplexArray& to = c == 0 ? fx_ : fy_;
    if (from == nullptr) {
      to = ComplexArray{};
      continue;
    }
    if (!(alongY ? to.Allocate(other, fine_) : to.Allocate(fine_, other))) return false;
    ParallelFor(mesh.NMAY, KernelThreadCount(), [&](int begin, int end) {
      for (int k = begin + 1; k <= end; ++k) {
        const Complex* in = from->column(k);
        if (alongY) {
          std::copy_n(in, mesh.NMAX, to.column(k + off));
        } else {
          std::copy_n(in, mesh.NMAX, to.column(k) + off);
        }
      }
    });
    Complex* block = alongY ? to.column(off + 1) : to.data() + off;
    const int ld = to.rows();
    if (!TransformCornerLines(block, ld, mesh.NMAX, mesh.NMAY, -1, 1.0 / n, !alongY)) {
      return false;
    }
    ParallelFor(mesh.NMAY, KernelThreadCount(), [&](int begin, int end) {
      for (int k = begin + 1; k <= end; ++k) {
        if (alongY) {
          Complex* out = to.column(k + off);
          for (int j = 1; j <= mesh.NMAX; ++j) out[j - 1] *= w[k];
        } else {
          Complex* out = to.column(k) + off;
          for (int j = 1; j <= mesh.NMAX; ++j) out[j - 1] *= w[j];
        }
      }
    });
    if (!TransformCornerLines(to.data(), ld, alongY ? other : fine_, alongY ? fine_ : other, 1, 1.0,
                              !alongY)) {
      return false;
    }
  }
  return true;
}

BandLimitedLines::Taps BandLimitedLines::TapsAt(double t) const {
  Taps taps;
  const int n = alongY_ ? mesh_.NMAY : mesh_.NMAX;
  const double spacing = alongY_ ? mesh_.DY : mesh_.DX;
  const int half = alongY_ ? mesh_.NMAYH : mesh_.NMAXH;
  const double coarse = t / spacing + half + 1;
  if (!(coarse >= 1.0 - kOnBandLimitedSample && coarse <= n + kOnBandLimitedSample)) return taps;
  const double nearest = std::nearbyint(coarse);
  if (std::fabs(coarse - nearest) <= kOnBandLimitedSample) {
    taps.count = 1;
    taps.pixel[0] = static_cast<int>(nearest);
    return taps;
  }
  const double at = t / spacing * kFiner + fine_ / 2 + 1;
  AxisPixelsAt(at, fine_, taps.pixel);
  AxisWeightsAt(at, taps.weight);
  taps.count = kTaps;
  return taps;
}

std::array<Complex, 2> BandLimitedLines::At(const Taps& taps, int line) const {
  if (taps.count == 0) return {};
  if (taps.count == 1) {
    const int j = alongY_ ? line : taps.pixel[0], k = alongY_ ? taps.pixel[0] : line;
    return {x_ != nullptr ? (*x_)(j, k) : Complex{}, y_ != nullptr ? (*y_)(j, k) : Complex{}};
  }
  std::array<Complex, 2> v{};
  for (int c = 0; c < 2; ++c) {
    const ComplexArray& a = c == 0 ? fx_ : fy_;
    if ((c == 0 ? x_ : y_) == nullptr) continue;
    if (c == 1 && share_) {
      v[1] = *share_ * v[0];
      continue;
    }
    Complex sum{};
    for (int m = 0; m < kTaps; ++m) {
      sum += taps.weight[m] * (alongY_ ? a(line, taps.pixel[m]) : a(taps.pixel[m], line));
    }
    v[c] = sum;
  }
  return v;
}

}  // namespace lumavert
