// The plain complex arithmetic the kernels share: the product, and a real direction dotted with a
// complex field. Header only, so every line is compiled within the library that includes it, with
// that library's flags (the kernels' libraries are built without contraction: each product is
// rounded on its own). vector_lanes.h gives the same operations on lanes.
#pragma once

#include <complex>

namespace lumavert {

// The product of two complex numbers as (ac - bd) + i(ad + bc), nothing more. The language's
// operator* adds the recovery of infinities from NaN parts, which GCC turns into a library call,
// often an unguarded one, in the per-plane-wave loops; the value for finite operands is the same.
template <class T>
inline std::complex<T> Times(const std::complex<T>& a, const std::complex<T>& b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// a . E = a[0] ex + a[1] ey + a[2] ez for a real three-vector a (a direction, a normal, a row of a
// rotation) and a complex field E: each component scaled part by part and the three summed in
// component order. Serves std::complex of either precision and vector_lanes.h's ComplexLanes.
template <class A, class C>
[[gnu::always_inline]] inline C DotField(const A& a, const C& ex, const C& ey, const C& ez) {
  return a[0] * ex + a[1] * ey + a[2] * ez;
}
// The same for the three components held together (e[0], e[1], e[2]).
template <class A, class E>
[[gnu::always_inline]] inline auto DotField(const A& a, const E& e) {
  return DotField(a, e[0], e[1], e[2]);
}

}  // namespace lumavert
