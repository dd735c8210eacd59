#include "engine/waveoptics/polynomials.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lumavert {
namespace {

// The recurrences run on a mantissa with its scale kept apart as a natural logarithm: the
// mantissa is brought back near 1 whenever it grows past this, so that neither it nor the
// Gaussian factor (which alone underflows far out) ever leaves the range of a double.
constexpr double kRescaleAbove = 1e150;
const double kLogRescale = std::log(kRescaleAbove);

// mantissa * e^logScale, 0 when the product underflows.
double Unscaled(double mantissa, double logScale) {
  if (mantissa == 0.0) return 0.0;
  return std::copysign(std::exp(logScale + std::log(std::fabs(mantissa))), mantissa);
}

// Keeps the pair (current, previous) of a recurrence in range.
void Rescale(double& current, double& previous, double& logScale) {
  if (std::fabs(current) <= kRescaleAbove) return;
  current /= kRescaleAbove;
  previous /= kRescaleAbove;
  logScale += kLogRescale;
}

}  // namespace

float ReducedLaguerre(int n, int alpha, float t) {
  const float a = static_cast<float>(std::abs(alpha));
  float value = 1.0f;
  for (int m = 1; m <= n; ++m) {
    const float i = static_cast<float>(n + 1 - m);
    value = 1.0f - t * static_cast<float>(m) * value / (i * (a + i));
  }
  return value;
}

float ReducedHermite(int n, float w) {
  if (n <= 0) return 1.0f;
  if (n == 1) return w;
  const int m = n / 2;
  // 2m - 2k + 1 for even orders, 2m - 2k + 3 for odd ones.
  const int offset = n % 2 == 0 ? 1 : 3;
  const float w2 = 4.0f * w * w;
  float value = 1.0f;
  for (int k = 1; k <= m; ++k) {
    // The factors multiplied as floats: as integers they overflow for orders in the tens of
    // thousands, which a command file can bring.
    const float divisor =
        static_cast<float>(2 * m - 2 * k + offset) * static_cast<float>(m - k + 1);
    value = 1.0f - w2 * static_cast<float>(k) * value / divisor;
  }
  return n % 2 == 0 ? value : w * value;
}

LaguerreGaussRecurrence::LaguerreGaussRecurrence(int n, int l)
    : n_(n), l_(std::abs(l)), logNorm_(-0.5 * std::lgamma(std::abs(l) + 1.0)) {
  for (int k = 1; k <= n; ++k) {
    terms_.push_back(2.0 * k - 1.0 + l_);
    terms_.push_back(std::sqrt((k - 1.0) * (k - 1.0 + l_)));
    terms_.push_back(1.0 / std::sqrt(static_cast<double>(k) * (k + l_)));
  }
}

double LaguerreGaussRecurrence::operator()(double t) const {
  if (n_ < 0 || !(t >= 0.0) || !std::isfinite(t)) return 0.0;
  if (t == 0.0) return l_ == 0 ? 1.0 : 0.0;
  // psi_0 = t^(l/2) exp(-t/2)/sqrt(l!), carried as its logarithm; then
  // psi_k = ((2k - 1 + l - t) psi_(k-1) - sqrt((k - 1)(k - 1 + l)) psi_(k-2)) / sqrt(k (k + l)).
  double logScale = 0.5 * l_ * std::log(t) - 0.5 * t + logNorm_;
  double previous = 0.0, current = 1.0;
  for (std::size_t i = 0; i < terms_.size(); i += 3) {
    const double next = ((terms_[i] - t) * current - terms_[i + 1] * previous) * terms_[i + 2];
    previous = current;
    current = next;
    Rescale(current, previous, logScale);
  }
  return Unscaled(current, logScale);
}

HermiteGaussRecurrence::HermiteGaussRecurrence(int n) : n_(n) {
  for (int k = 1; k <= n; ++k) {
    terms_.push_back(2.0 / std::sqrt(static_cast<double>(k)));
    terms_.push_back(std::sqrt((k - 1.0) / k));
  }
}

double HermiteGaussRecurrence::operator()(double w) const {
  if (n_ < 0 || !std::isfinite(w)) return 0.0;
  // phi_0 = exp(-w^2), carried as its logarithm; with s = sqrt(2) w,
  // phi_k = sqrt(2/k) s phi_(k-1) - sqrt((k - 1)/k) phi_(k-2) = (2/sqrt(k)) w phi_(k-1) - ...
  double logScale = -w * w;
  double previous = 0.0, current = 1.0;
  for (std::size_t i = 0; i < terms_.size(); i += 2) {
    const double next = terms_[i] * w * current - terms_[i + 1] * previous;
    previous = current;
    current = next;
    Rescale(current, previous, logScale);
  }
  return Unscaled(current, logScale);
}

double HermiteFactor(int n) {
  if (n <= 0) return 1.0;
  const int m = n / 2;
  double c = n % 2 == 0 ? 1.0 : 2.0;
  for (int i = 1; i <= m; ++i) {
    const double top = n % 2 == 0 ? 2.0 * i * (2.0 * i - 1.0) : (2.0 * i + 1.0) * (2.0 * i);
    c *= -0.5 * std::sqrt(top) / i;
  }
  return c;
}

double LogLaguerreProfileFactor(int n, int l) {
  l = std::abs(l);
  n = std::max(n, 0);
  return std::lgamma(l + 1.0) - 0.5 * (std::lgamma(n + l + 1.0) - std::lgamma(n + 1.0)) -
         0.5 * l * std::log(2.0);
}

}  // namespace lumavert
