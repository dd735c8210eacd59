#include "engine/elements/groove_orders.h"

#include <cmath>

#include "common/numbers.h"

namespace lumavert {
namespace {

// Below this phase across a sidewall its integral is replaced by its limit: the general form
// divides by the phase and its square and would cancel away every digit.
constexpr float kSidewallSwitch = 0.0001f;
const Complex kI(0.0f, 1.0f);

// exp(x + i y) = e^x (cos y + i sin y)
Complex ExpI(float y) { return {std::cos(y), std::sin(y)}; }

// E(y) = exp(-i kappa y)
Complex PhaseAt(float kappa, float y) { return ExpI(-kappa * y); }

// The integral of (AL + dA t) exp(-i mu t) dt over t in [0, 1], times the sidewall width w.
Complex SidewallIntegral(float w, float mu, float al, float ag) {
  if (std::fabs(mu) <= kSidewallSwitch) return Complex(w * (al + ag) / 2.0f);
  const float da = ag - al;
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

Complex ZerothPhaseOrder(float ya, float yb, float yc, float yd, float phi, float al, float ag) {
  const float theta = kTwoPiSevenFiguresF * phi;
  const float w = (yb - ya) + (yd - yc);
  const Complex bottom = ExpI(-theta);
  if (std::fabs(theta) <= kSidewallSwitch) {
    // A phase too small for the closed form: the sidewalls take their limit as in the other orders.
    return al * (1.0f - yd + ya) + bottom * ag * (yc - yb) + w * (al + ag) / 2.0f;
  }
  const float da = ag - al;
  const Complex q = Complex(al * (1.0f - yd + ya) - w * da / (theta * theta), -w * al / theta);
  const Complex r = Complex(ag * (yc - yb) + w * da / (theta * theta), w * ag / theta);
  return q + bottom * r;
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
