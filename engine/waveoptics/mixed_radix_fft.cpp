// Self-sorting (Stockham) decimation-in-frequency stages, one per radix: a stage of radix r on
// spans of length L = r*m reads x[q + s*(p + t*m)], t = 0..r-1, forms the r-point transform,
// multiplies output u by w^(p*u) with w = exp(2 pi i / L), and writes y[q + s*(r*p + u)]. The
// samples alternate between the caller's array and the scratch area, so no digit reversal is
// needed and the result comes out in natural order. Rotation factors are taken directly for each
// group p and raised to their powers by complex multiplication.
#include "engine/waveoptics/mixed_radix_fft.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/numbers.h"

namespace lumavert {
namespace {

constexpr float kSin60 = 0.8660254f;
const Complex kI{0.0f, 1.0f};

// Factors of n in the order described in the header, before radix-4 merging.
std::vector<int> FactorList(int n) {
  std::vector<int> squares;
  int rest = n;
  for (int l = 2; l * l <= rest; l = l == 2 ? 3 : l + 2) {
    while (rest % (l * l) == 0) {
      squares.push_back(l);
      rest /= l * l;
    }
  }
  std::vector<int> factors = squares;
  for (int j = 2; j <= rest; j = j == 2 ? 3 : j + 2) {
    while (rest % j == 0) {
      factors.push_back(j);
      rest /= j;
    }
  }
  factors.insert(factors.end(), squares.rbegin(), squares.rend());
  return factors;
}

// The r-point transform with kernel exp(+2 pi i t u / r) of a[0..r-1] into b[0..r-1].
class Butterfly {
 public:
  explicit Butterfly(int r) : r_(r) {
    if (r < 5) return;
    // cos and sin of 2 pi j / r, j = 0..r-1, by repeated rotation.
    cos_.resize(r);
    sin_.resize(r);
    const Complex step{std::cos(kTwoPiSevenFiguresF / r), std::sin(kTwoPiSevenFiguresF / r)};
    Complex w{1.0f, 0.0f};
    for (int j = 0; j < r; ++j) {
      cos_[j] = w.real();
      sin_[j] = w.imag();
      w *= step;
    }
  }

  void operator()(const Complex* a, Complex* b) const {
    switch (r_) {
      case 2:
        b[0] = a[0] + a[1];
        b[1] = a[0] - a[1];
        return;
      case 3: {
        const Complex sum = a[1] + a[2];
        const Complex mid = a[0] - 0.5f * sum;
        const Complex turn = kI * kSin60 * (a[1] - a[2]);
        b[0] = a[0] + sum;
        b[1] = mid + turn;
        b[2] = mid - turn;
        return;
      }
      case 4: {
        const Complex s02 = a[0] + a[2], d02 = a[0] - a[2];
        const Complex s13 = a[1] + a[3], d13 = kI * (a[1] - a[3]);
        b[0] = s02 + s13;
        b[1] = d02 + d13;
        b[2] = s02 - s13;
        b[3] = d02 - d13;
        return;
      }
      default:
        Odd(a, b);
    }
  }

 private:
  // Pairs of inputs t and r - t share their cosine and have opposite sines.
  void Odd(const Complex* a, Complex* b) const {
    const int half = r_ / 2;
    for (int u = 0; u < r_; ++u) {
      Complex acc = a[0];
      for (int t = 1; t <= half; ++t) {
        const int index = static_cast<int>(static_cast<long long>(t) * u % r_);
        acc += (a[t] + a[r_ - t]) * cos_[index] + kI * (a[t] - a[r_ - t]) * sin_[index];
      }
      b[u] = acc;
    }
  }

  int r_;
  std::vector<float> cos_, sin_;
};

void RunStage(int r, int length, int stride, const Complex* x, Complex* y) {
  const int m = length / r;
  const Butterfly butterfly(r);
  const float angle = kTwoPiSevenFiguresF / static_cast<float>(length);
  std::vector<Complex> a(r), b(r);
  for (int p = 0; p < m; ++p) {
    const Complex w{std::cos(angle * p), std::sin(angle * p)};
    for (int q = 0; q < stride; ++q) {
      for (int t = 0; t < r; ++t) a[t] = x[q + stride * (p + t * m)];
      butterfly(a.data(), b.data());
      Complex rotation{1.0f, 0.0f};
      for (int u = 0; u < r; ++u) {
        y[q + stride * (r * p + u)] = p == 0 ? b[u] : b[u] * rotation;
        rotation *= w;
      }
    }
  }
}

}  // namespace

std::vector<int> FftStageRadices(int n) {
  if (n <= 1) return {};
  const std::vector<int> factors = FactorList(n);
  std::vector<int> stages;
  for (int i = static_cast<int>(factors.size()) - 1; i >= 0; --i) {
    if (i > 0 && factors[i] == 2 && factors[i - 1] == 2) {
      stages.push_back(4);
      --i;
    } else {
      stages.push_back(factors[i]);
    }
  }
  std::reverse(stages.begin(), stages.end());
  return stages;
}

void ComputeFft1D(Complex* data, int n, std::span<int> /*iwork*/, std::span<float> work) {
  if (n <= 1 || data == nullptr) return;
  std::vector<Complex> ownScratch;
  Complex* scratch = nullptr;
  if (work.size() >= 2 * static_cast<std::size_t>(n)) {
    // WORK is a float array; a complex<float> is two adjacent floats (re, im).
    scratch = reinterpret_cast<Complex*>(work.data());
  } else {
    ownScratch.resize(static_cast<std::size_t>(n));
    scratch = ownScratch.data();
  }
  Complex* x = data;
  Complex* y = scratch;
  int length = n;
  int stride = 1;
  for (const int r : FftStageRadices(n)) {
    RunStage(r, length, stride, x, y);
    std::swap(x, y);
    length /= r;
    stride *= r;
  }
  if (x != data) std::copy(x, x + n, data);
}

}  // namespace lumavert
