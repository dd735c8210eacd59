// The product of two complex numbers as (ac - bd) + i(ad + bc), nothing more. The language's
// operator* adds the recovery of infinities from NaN parts, which GCC turns into a library call,
// often an unguarded one, in the per-plane-wave loops; the value for finite operands is the same.
#pragma once

#include <complex>

namespace lumavert {

template <class T>
inline std::complex<T> Times(const std::complex<T>& a, const std::complex<T>& b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

}  // namespace lumavert
