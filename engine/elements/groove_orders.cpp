#include "engine/elements/groove_orders.h"

#include <cmath>

#include "common/numbers.h"

namespace lumavert {
namespace {

// Below this phase across a sidewall its integral is its limit, the mean of its amplitudes.
constexpr float kSidewallSwitch = 0.0001f;
// Below this phase the sidewall's integral is summed as its power series: the closed form divides
// by the phase and its square, and near a blazed order (the phase across the sidewall cancelling
// the order's own) or for a shallow groove its two terms cancel to a few digits. At 3e-5 waves
// from the blaze they kept none of the order's power's second digit (4 % off), at 1e-3 waves
// 0.4 %.
constexpr float kSidewallSeries = 1.0f;
// Terms of the series within 1 radian: the ones left out are below 1/16! (5e-14) of the first,
// far under single precision's rounding of the sum.
constexpr int kSidewallTerms = 16;
const Complex kI(0.0f, 1.0f);

// exp(x + i y) = e^x (cos y + i sin y)
Complex ExpI(float y) { return {std::cos(y), std::sin(y)}; }

// E(y) = exp(-i kappa y)
Complex PhaseAt(float kappa, float y) { return ExpI(-kappa * y); }

// The integral of (AL + dA t) exp(-i mu t) dt over t in [0, 1], times the sidewall width w.
// Within the series' reach it is the sum over k of (-i mu)^k/k! (AL/(k + 1) + dA/(k + 2)).
Complex SidewallIntegral(float w, float mu, float al, float ag) {
  if (std::fabs(mu) <= kSidewallSwitch) return Complex(w * (al + ag) / 2.0f);
  const float da = ag - al;
  if (std::fabs(mu) < kSidewallSeries) {
    Complex power(1.0f, 0.0f), sum(0.0f, 0.0f);
    for (int k = 0; k < kSidewallTerms; ++k) {
      const float kf = static_cast<float>(k);
      sum += power * (al / (kf + 1.0f) + da / (kf + 2.0f));
      power *= Complex(0.0f, -mu) / (kf + 1.0f);
    }
    return w * sum;
  }
  const float slope = da / mu;
  return (w / mu) * (ExpI(-mu) * (slope + kI * ag) - (slope + kI * al));
}

Complex AmplitudeOrder(int m, float ya, float yb, float yc, float yd, float al, float ag) {
  const float da = ag - al;
  if (m == 0) return Complex(al + da * (yd - ya + yc - yb) / 2.0f);
  const float kappa = kTwoPiSevenFiguresF * static_cast<float>(m);
  const Complex s1 = ya == yb ? -kI * PhaseAt(kappa, ya)
                              : (PhaseAt(kappa, yb) - PhaseAt(kappa, ya)) / (kappa * (yb - ya));
  const Complex s2 = yc == yd ? -kI * PhaseAt(kappa, yc)
                              : (PhaseAt(kappa, yd) - PhaseAt(kappa, yc)) / (kappa * (yd - yc));
  return da * (s1 - s2) / kappa;
}

// The land, the bottom and the two sidewalls, whose integrals at the zeroth order are that of
// one sidewall as wide as both.
Complex ZerothPhaseOrder(float ya, float yb, float yc, float yd, float phi, float al, float ag) {
  const float theta = kTwoPiSevenFiguresF * phi;
  const float w = (yb - ya) + (yd - yc);
  return al * (1.0f - yd + ya) + ExpI(-theta) * (ag * (yc - yb)) +
         SidewallIntegral(w, theta, al, ag);
}

Complex PhaseOrder(int m, float ya, float yb, float yc, float yd, float phi, float al, float ag) {
  const float theta = kTwoPiSevenFiguresF * phi;
  const float kappa = kTwoPiSevenFiguresF * static_cast<float>(m);
  const Complex land = kI * al * (PhaseAt(kappa, ya) - PhaseAt(kappa, yd)) / kappa;
  const Complex bottom = kI * ag * ExpI(-theta) * (PhaseAt(kappa, yc) - PhaseAt(kappa, yb)) / kappa;
  Complex sum = land + bottom;
  if (ya != yb) {
    const float w1 = yb - ya;
    sum += PhaseAt(kappa, ya) * SidewallIntegral(w1, kTwoPiSevenFiguresF * (phi + m * w1), al, ag);
  }
  if (yc != yd) {
    const float w2 = yd - yc;
    sum += PhaseAt(kappa, yd) * SidewallIntegral(w2, kTwoPiSevenFiguresF * (phi - m * w2), al, ag);
  }
  return sum;
}

}  // namespace

GrooveOrders ComputeGrooveOrders(float ya, float yb, float yc, float yd, float phi, float al,
                                 float ag, int n) {
  GrooveOrders orders(n);
  for (int m = -orders.N(); m <= orders.N(); ++m) {
    if (phi == 0) {
      orders(m) = AmplitudeOrder(m, ya, yb, yc, yd, al, ag);
    } else if (m == 0) {
      orders(m) = ZerothPhaseOrder(ya, yb, yc, yd, phi, al, ag);
    } else {
      orders(m) = PhaseOrder(m, ya, yb, yc, yd, phi, al, ag);
    }
  }
  return orders;
}

}  // namespace lumavert
