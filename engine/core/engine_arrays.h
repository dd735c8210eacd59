// Column-major arrays of the engine with 1-based element access.
//
// An array declared n1 by n2 stores element (j, k) at offset (j-1) + (k-1)*n1, the first
// index fastest, as every option routine expects. The main complex arrays are NDIM by NDIM
// and hold the current NMAX by NMAY mesh in their leading corner. Storage is allocated once;
// Allocate reports failure instead of throwing so that the caller can end the session in order.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace lumavert {

using Complex = std::complex<float>;

template <typename T>
class Array2D {
 public:
  Array2D() = default;

  // Sizes below 1 give an empty array. Returns false when the memory cannot be had.
  bool Allocate(int n1, int n2) {
    n1_ = n1 > 0 ? n1 : 0;
    n2_ = n2 > 0 ? n2 : 0;
    try {
      data_.assign(static_cast<std::size_t>(n1_) * static_cast<std::size_t>(n2_), T{});
    } catch (const std::bad_alloc&) {
      n1_ = n2_ = 0;
      data_.clear();
      return false;
    } catch (const std::length_error&) {
      n1_ = n2_ = 0;
      data_.clear();
      return false;
    }
    return true;
  }

  int rows() const { return n1_; }  // extent of the first (fastest) index
  int cols() const { return n2_; }
  bool empty() const { return data_.empty(); }
  std::size_t size() const { return data_.size(); }

  // 1-based element (j, k).
  T& operator()(int j, int k) { return data_[Offset(j, k)]; }
  const T& operator()(int j, int k) const { return data_[Offset(j, k)]; }

  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }
  // Start of column k (1-based): n1 contiguous elements.
  T* column(int k) { return data_.data() + static_cast<std::size_t>(k - 1) * n1_; }
  const T* column(int k) const { return data_.data() + static_cast<std::size_t>(k - 1) * n1_; }

 private:
  std::size_t Offset(int j, int k) const {
    return static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(k - 1) * n1_;
  }

  int n1_ = 0;
  int n2_ = 0;
  std::vector<T> data_;
};

template <typename T>
class Array1D {
 public:
  bool Allocate(int n) {
    try {
      data_.assign(n > 0 ? static_cast<std::size_t>(n) : 0, T{});
    } catch (const std::bad_alloc&) {
      data_.clear();
      return false;
    } catch (const std::length_error&) {
      data_.clear();
      return false;
    }
    return true;
  }
  int size() const { return static_cast<int>(data_.size()); }
  T& operator()(int i) { return data_[static_cast<std::size_t>(i - 1)]; }  // 1-based
  const T& operator()(int i) const { return data_[static_cast<std::size_t>(i - 1)]; }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }

 private:
  std::vector<T> data_;
};

using ComplexArray = Array2D<Complex>;
using RealArray = Array2D<float>;

}  // namespace lumavert
