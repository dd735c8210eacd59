// Reference twins of the beam polynomials: each function in one call, recurrence made and used
// once. The engine never calls these; the tests check them against closed forms, and with them
// the recurrences every beam and mode evaluates at each pixel. A fault found here is mended in
// the recurrence classes of polynomials.h, which users run.
#pragma once

namespace lumavert::reference {

// The Laguerre-Gauss function of unit norm, LaguerreGaussRecurrence(n, l)(t).
double LaguerreGaussFunction(int n, int l, double t);

// The Hermite-Gauss function, HermiteGaussRecurrence(n)(w).
double HermiteGaussFunction(int n, double w);

}  // namespace lumavert::reference
