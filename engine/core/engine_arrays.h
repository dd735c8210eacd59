// Column-major arrays of the engine with 1-based element access.
//
// An array declared n1 by n2 stores element (j, k) at offset (j-1) + (k-1)*n1, the first
// index fastest, as every option routine expects. The main complex arrays are NDIM by NDIM
// and hold the current NMAX by NMAY mesh in their leading corner. Storage is allocated once;
// Allocate reports failure instead of throwing so that the caller can end the session in order.
// A fresh array reads as zeros without being written: large blocks come from the system as
// zero pages, so each page is first touched where the option that fills it runs, spread over its
// threads, and an array that is never used never costs its memory.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "engine/core/zeroed_blocks.h"

namespace lumavert {

using Complex = std::complex<float>;

// Zero-initialised storage for trivially copyable elements whose all-zero bytes are the value
// zero (numbers, complex numbers): fresh system pages are left untouched (see zeroed_blocks.h).
template <typename T>
class ZeroedStorage {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  ZeroedStorage() = default;
  ZeroedStorage(const ZeroedStorage& other) { CopyFrom(other); }
  ZeroedStorage(ZeroedStorage&&) noexcept = default;
  ZeroedStorage& operator=(const ZeroedStorage& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  ZeroedStorage& operator=(ZeroedStorage&&) noexcept = default;

  // False, leaving the storage empty, when the memory cannot be had.
  bool Reset(std::size_t count) {
    data_.reset();
    size_ = 0;
    if (count == 0) return true;
    if (count > static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(T)) return false;
    if (!Take(count)) return false;
    size_ = count;
    return true;
  }
  std::size_t size() const { return size_; }
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }

 private:
  struct Free {
    void* mapped = nullptr;
    std::size_t mappedBytes = 0;
    void operator()(T* p) const { FreeZeroedBlock({p, mapped, mappedBytes}); }
  };
  bool Take(std::size_t count) {
    const ZeroedBlock block = AllocateZeroedBlock(count * sizeof(T));
    if (block.data == nullptr) return false;
    data_ = std::unique_ptr<T, Free>(static_cast<T*>(block.data),
                                     Free{block.mapped, block.mappedBytes});
    return true;
  }
  // Throws std::bad_alloc, as a standard container's copy would, when the memory cannot be had.
  void CopyFrom(const ZeroedStorage& other) {
    data_.reset();
    size_ = 0;
    if (other.size_ == 0) return;
    if (!Take(other.size_)) throw std::bad_alloc();
    std::memcpy(data_.get(), other.data_.get(), other.size_ * sizeof(T));
    size_ = other.size_;
  }

  std::unique_ptr<T, Free> data_;
  std::size_t size_ = 0;
};

template <typename T>
class Array2D {
 public:
  Array2D() = default;

  // Sizes below 1 give an empty array, and every element of a new array is zero. Returns false,
  // leaving an empty array, when the memory cannot be had.
  bool Allocate(int n1, int n2) {
    n1_ = n1 > 0 ? n1 : 0;
    n2_ = n2 > 0 ? n2 : 0;
    if (!data_.Reset(static_cast<std::size_t>(n1_) * static_cast<std::size_t>(n2_))) {
      n1_ = n2_ = 0;
      return false;
    }
    return true;
  }

  int rows() const { return n1_; }  // extent of the first (fastest) index
  int cols() const { return n2_; }
  bool empty() const { return data_.size() == 0; }
  std::size_t size() const { return data_.size(); }

  // 1-based element (j, k).
  T& operator()(int j, int k) { return data_.data()[Offset(j, k)]; }
  const T& operator()(int j, int k) const { return data_.data()[Offset(j, k)]; }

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
  ZeroedStorage<T> data_;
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
