// Bare FFTW in-place 2-D plans of an n x n array, the yardstick the benchmarks set the beam
// transform against: planned under the engine's planner lock with the thread count the engine
// would use, so that the comparison is fair.
#pragma once

#include <fftw3.h>

#include <mutex>

#include "engine/core/engine_state.h"
#include "engine/waveoptics/fourier_transform.h"

namespace lumavert {

class BareFftwPlans {
 public:
  // Plans both directions on `data` (FFTW_MEASURE overwrites it: fill it afterwards).
  BareFftwPlans(int n, Complex* data) {
    auto* in = reinterpret_cast<fftwf_complex*>(data);
    std::lock_guard lock(FftwPlannerMutex());
    static const bool threadsReady = fftwf_init_threads() != 0;
    if (threadsReady) fftwf_plan_with_nthreads(TransformThreadCount(n, n));
    forward_ = fftwf_plan_dft_2d(n, n, in, in, FFTW_FORWARD, FFTW_MEASURE);
    backward_ = fftwf_plan_dft_2d(n, n, in, in, FFTW_BACKWARD, FFTW_MEASURE);
    // The engine's own line plans, made in this process too, stay single-threaded.
    if (threadsReady) fftwf_plan_with_nthreads(1);
  }
  ~BareFftwPlans() {
    fftwf_destroy_plan(forward_);
    fftwf_destroy_plan(backward_);
  }
  BareFftwPlans(const BareFftwPlans&) = delete;
  BareFftwPlans& operator=(const BareFftwPlans&) = delete;

  fftwf_plan forward() const { return forward_; }
  fftwf_plan backward() const { return backward_; }

 private:
  fftwf_plan forward_;
  fftwf_plan backward_;
};

}  // namespace lumavert
