/*
 * Evaluates the beam functions through temporary recurrences, rebuilding their coefficients on
 * each call.
 */
#include "engine/waveoptics/polynomials_reference.h"

#include "engine/waveoptics/polynomials.h"

namespace lumavert::reference {

// Negative n or t gives 0.
double LaguerreGaussFunction(int n, int l, double t) { return LaguerreGaussRecurrence(n, l)(t); }

// Negative n or non-finite w gives 0.
double HermiteGaussFunction(int n, double w) { return HermiteGaussRecurrence(n)(w); }

}  // namespace lumavert::reference
