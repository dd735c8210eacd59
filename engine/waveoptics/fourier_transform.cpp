// The 2-D transform runs in two passes over the corner, each reading and writing memory once:
// along X every column is copied into a small aligned buffer with the cyclic shift that puts the
// origin at element 0, transformed by FFTW into a second buffer and copied back with the inverse
// shift; along Y a tile of kTileRows adjacent rows is gathered the same way (every access to the
// array is a run of kTileRows contiguous samples) into kTileRows contiguous lines of the buffer,
// transformed line by line into the lines of a second one and scattered back from there. The
// shifts cost nothing beyond these copies and hold for odd sizes too. The transforms run from one
// buffer into the other because FFTW's in-place plans of most lengths copy each line through a
// buffer of their own, allocated at every call: out of place, most lengths take a third to two
// thirds less time.
//
// Every line of either pass goes through one single-line plan per length and direction, made
// with FFTW_ESTIMATE: the planner's choice then depends on the length alone, never on timings,
// on the thread that runs a line or on stored wisdom, so a run gives the same bits every time
// whatever the thread count. Measured plans pick algorithms by timing and change the last bits
// from run to run. The buffers' fixed alignment, with lines padded to whole cache lines, lets
// every plan run on any line of any buffer.
#include "engine/waveoptics/fourier_transform.h"

#include <fftw3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

#include "engine/core/message_catalogue.h"
#include "engine/platform/parallel_for.h"
#include "engine/waveoptics/beam_statistics.h"
#include "engine/waveoptics/fftw_wisdom.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/sample_passes.h"
#include "engine/waveoptics/sums_of_squares.h"

namespace lumavert {
namespace {

// 16 rows make 128-byte runs per column access and two 512 KiB buffers at 4096 points, which stay
// in a core's cache.
constexpr int kTileRows = 16;
// Lines in the Y buffer start this many samples apart at least (64 bytes), so that all of them
// share the alignment the plans were made for.
constexpr int kLineAlignment = 8;
// Below this many samples a transform takes well under half a millisecond on one thread; spread
// over helpers it gains little on an idle machine and loses much on a busy one, where a helper
// the system holds back keeps the caller waiting.
constexpr long long kThreadedMinimum = 512LL * 512LL;

static_assert(sizeof(fftwf_complex) == sizeof(Complex));

fftwf_complex* AsFftw(Complex* p) { return reinterpret_cast<fftwf_complex*>(p); }

struct FftwFree {
  void operator()(Complex* p) const { fftwf_free(p); }
};
using AlignedBuffer = std::unique_ptr<Complex[], FftwFree>;

AlignedBuffer AllocateAligned(std::size_t count) {
  return AlignedBuffer(reinterpret_cast<Complex*>(fftwf_alloc_complex(count)));
}

// The calling thread's work buffer of at least `count` samples, kept from call to call (the
// pool's helpers live as long as the process); null when it cannot grow.
Complex* ThreadBuffer(std::size_t count) {
  thread_local AlignedBuffer buffer;
  thread_local std::size_t capacity = 0;
  if (capacity < count) {
    buffer = AllocateAligned(count);
    capacity = buffer ? count : 0;
  }
  return buffer.get();
}

// Single-line plans of length n, made once per length and direction and kept for the life of
// the process. Executing a plan on other buffers of the same alignment is thread-safe; making
// one is not.
class PlanCache {
 public:
  ~PlanCache() {
    for (auto& [key, plan] : plans_) fftwf_destroy_plan(plan);
  }

  // Null when FFTW cannot make the plan (no memory for it).
  fftwf_plan Get(int n, int sign) {
    std::lock_guard lock(FftwPlannerMutex());
    const auto key = std::make_pair(n, sign);
    if (auto found = plans_.find(key); found != plans_.end()) return found->second;
    AlignedBuffer in = AllocateAligned(static_cast<std::size_t>(n));
    AlignedBuffer out = AllocateAligned(static_cast<std::size_t>(n));
    if (!in || !out) return nullptr;
    // These plans run inside our own helpers and stay single-threaded: the engine does not link
    // FFTW's threads, and code that plans with them in the same process (the benchmarks) sets
    // the global thread count back to one before it lets go of the planner.
    // Exporting FFTW's wisdom to see whether it grew costs several times what the plan does:
    // a plan the stored wisdom holds is taken from there and leaves the file as it is.
    const auto make = [&](unsigned flags) {
      return fftwf_plan_dft_1d(n, AsFftw(in.get()), AsFftw(out.get()), sign, flags);
    };
    fftwf_plan plan = PlanningStarts() ? make(FFTW_ESTIMATE | FFTW_WISDOM_ONLY) : nullptr;
    const bool planned = plan == nullptr;
    if (planned) plan = make(FFTW_ESTIMATE);
    if (plan == nullptr) return nullptr;
    plans_.emplace(key, plan);
    if (planned) PlanMade();
    return plan;
  }

 private:
  std::map<std::pair<int, int>, fftwf_plan> plans_;
};

PlanCache& Plans() {
  static PlanCache cache;
  return cache;
}

// The distance between the lines of the Y buffer for lines of n samples: whole cache lines, and
// one more than n needs, so that lines of a power-of-two length do not lie a power of two apart.
// Such lines would all fall into the same few cache sets, and the gather and scatter, which touch
// every line of the tile at each position, would evict their own lines at every step.
std::size_t LinePitch(int n) {
  return (static_cast<std::size_t>(n) + kLineAlignment - 1) / kLineAlignment * kLineAlignment +
         kLineAlignment;
}

// One sample moved as a single 8-byte word: element-wise complex assignment moves the two floats
// apart, which doubles the loads and stores of the gather and the scatter.
inline void MoveSample(const Complex* from, Complex* to) { std::memcpy(to, from, sizeof(Complex)); }

// Runs of the tile lie a whole column apart, too far for the hardware to see the pattern: each
// would wait for memory on its own. The run kPrefetchAhead positions on is requested early.
constexpr int kPrefetchAhead = 8;

inline void PrefetchRun(const Complex* lines, std::size_t stride, int n, int position, int width,
                        bool forWriting) {
  int ahead = position + kPrefetchAhead;
  if (ahead >= n) ahead -= n;
  if (ahead < 0 || ahead >= n) return;
  const char* run = reinterpret_cast<const char*>(lines + static_cast<std::size_t>(ahead) * stride);
  const std::size_t bytes = static_cast<std::size_t>(width) * sizeof(Complex);
  for (std::size_t offset = 0; offset < bytes; offset += 64) {
    if (forWriting) {
      __builtin_prefetch(run + offset, 1);
    } else {
      __builtin_prefetch(run + offset, 0);
    }
  }
}

// Copies sample (i + shift) mod n of each of `width` adjacent lines, whose samples lie `stride`
// apart, to element i of line b of the buffer (lines `pitch` apart), so that each line's origin
// lands first; each position is read as one run of `width` contiguous samples. Width is a
// template argument for whole tiles, so that the compiler unrolls the run; kDynamic for the last.
constexpr int kDynamic = 0;

template <int kWidth>
void GatherShifted(const Complex* lines, std::size_t stride, int n, int shift, int width,
                   Complex* buffer, std::size_t pitch) {
  if constexpr (kWidth != kDynamic) width = kWidth;
  for (int i = 0; i < n; ++i) {
    const int source = i + shift < n ? i + shift : i + shift - n;
    const Complex* from = lines + static_cast<std::size_t>(source) * stride;
    PrefetchRun(lines, stride, n, source, width, false);
    for (int b = 0; b < width; ++b) MoveSample(from + b, buffer + b * pitch + i);
  }
}

// The inverse of GatherShifted.
template <int kWidth>
void ScatterShifted(const Complex* buffer, std::size_t pitch, int n, int shift, int width,
                    Complex* lines, std::size_t stride) {
  if constexpr (kWidth != kDynamic) width = kWidth;
  for (int i = 0; i < n; ++i) {
    const int target = i + shift < n ? i + shift : i + shift - n;
    Complex* to = lines + static_cast<std::size_t>(target) * stride;
    PrefetchRun(lines, stride, n, target, width, true);
    for (int b = 0; b < width; ++b) MoveSample(buffer + b * pitch + i, to + b);
  }
}

// Copies a column into `line` rolled by `shift`, so that its origin lands first, and back: two
// contiguous runs each way.
void RollIn(const Complex* column, int n, int shift, Complex* line) {
  std::memcpy(line, column + shift, sizeof(Complex) * (n - shift));
  std::memcpy(line + (n - shift), column, sizeof(Complex) * shift);
}

void RollOut(const Complex* line, int n, int shift, Complex* column) {
  std::memcpy(column + shift, line, sizeof(Complex) * (n - shift));
  std::memcpy(column, line + (n - shift), sizeof(Complex) * shift);
}

// Columns the X pass takes together: the caller's pass and the sums of squares of the group come
// before its transforms, while the columns are in cache.
constexpr int kColumnGroup = 8;

// The caller's pass over one column (0-based) just before the transform reads it.
using CornerColumnPass = std::function<void(int k, Complex* column)>;

// Both passes return false, leaving their lines as they were, when their buffer cannot be had.
// Each records the sum of squares of what it reads (X, per column, after the caller's pass when
// there is one; with `sumOutput`, of what it produces instead) or produces (Y, per tile).
bool TransformAlongX(Complex* corner, std::size_t ndim, int nmax, int kBegin, int kEnd,
                     fftwf_plan plan, double* columnPower, const CornerColumnPass* pass = nullptr,
                     bool sumOutput = false) {
  const std::size_t pitch = LinePitch(nmax);
  Complex* buffer = ThreadBuffer(2 * pitch);
  if (buffer == nullptr) return false;
  Complex* transformed = buffer + pitch;
  const int shift = nmax / 2;
  for (int first = kBegin; first < kEnd; first += kColumnGroup) {
    const int count = std::min(kColumnGroup, kEnd - first);
    Complex* columns[kColumnGroup];
    for (int c = 0; c < count; ++c) {
      columns[c] = corner + static_cast<std::size_t>(first + c) * ndim;
      if (pass != nullptr) (*pass)(first + c, columns[c]);
    }
    if (!sumOutput) {
      SumsOfSquares(columns, count, static_cast<std::size_t>(nmax), columnPower + first);
    }
    for (int c = 0; c < count; ++c) {
      RollIn(columns[c], nmax, shift, buffer);
      fftwf_execute_dft(plan, AsFftw(buffer), AsFftw(transformed));
      RollOut(transformed, nmax, shift, columns[c]);
    }
    if (sumOutput) {
      SumsOfSquares(columns, count, static_cast<std::size_t>(nmax), columnPower + first);
    }
  }
  return true;
}

// The sum of the sums of squares of `count` lines of n samples.
double PowerOfLines(const Complex* const* lines, int count, int n) {
  double sums[kTileRows];
  SumsOfSquares(lines, count, static_cast<std::size_t>(n), sums);
  double power = 0.0;
  for (int b = 0; b < count; ++b) power += sums[b];
  return power;
}

// GatherShifted and ScatterShifted of one tile, unrolled for a whole one.
void GatherTile(const Complex* lines, std::size_t stride, int n, int shift, int width,
                Complex* buffer, std::size_t pitch) {
  if (width == kTileRows) {
    GatherShifted<kTileRows>(lines, stride, n, shift, width, buffer, pitch);
  } else {
    GatherShifted<kDynamic>(lines, stride, n, shift, width, buffer, pitch);
  }
}

void ScatterTile(const Complex* buffer, std::size_t pitch, int n, int shift, int width,
                 Complex* lines, std::size_t stride) {
  if (width == kTileRows) {
    ScatterShifted<kTileRows>(buffer, pitch, n, shift, width, lines, stride);
  } else {
    ScatterShifted<kDynamic>(buffer, pitch, n, shift, width, lines, stride);
  }
}

// Runs `work` on each tile of kTileRows rows in [tileBegin, tileEnd): the tile is gathered with
// the origin first into lines `pitch` apart at the start of the thread's buffer, `work(tile, j,
// width, gathered, spare, pitch)` is given those lines and as many spare ones, and the tile is
// scattered back from the lines `work` returns. False when the buffer cannot be had.
template <class Work>
bool ForEachTile(Complex* corner, std::size_t ndim, int nmax, int nmay, int tileBegin, int tileEnd,
                 const Work& work) {
  const std::size_t pitch = LinePitch(nmay);
  Complex* buffer = ThreadBuffer(2 * pitch * kTileRows);
  if (buffer == nullptr) return false;
  Complex* spare = buffer + pitch * kTileRows;
  const int shift = nmay / 2;
  for (int tile = tileBegin; tile < tileEnd; ++tile) {
    const int j = tile * kTileRows;
    const int width = std::min(kTileRows, nmax - j);
    GatherTile(corner + j, ndim, nmay, shift, width, buffer, pitch);
    const Complex* result = work(tile, j, width, buffer, spare, pitch);
    ScatterTile(result, pitch, nmay, shift, width, corner + j, ndim);
  }
  return true;
}

// Transforms lines `pitch` apart from `from` into `to` with `plan`, and returns the sum of the
// sums of squares of what it made.
double TransformLines(fftwf_plan plan, Complex* from, Complex* to, int width, std::size_t pitch,
                      int n) {
  const Complex* lines[kTileRows] = {};
  for (int b = 0; b < width; ++b) {
    lines[b] = to + b * pitch;
    fftwf_execute_dft(plan, AsFftw(from + b * pitch), AsFftw(to + b * pitch));
  }
  return PowerOfLines(lines, width, n);
}

bool TransformAlongY(Complex* corner, std::size_t ndim, int nmax, int nmay, int tileBegin,
                     int tileEnd, fftwf_plan plan, double* tilePower) {
  return ForEachTile(corner, ndim, nmax, nmay, tileBegin, tileEnd,
                     [&](int tile, int, int width, Complex* gathered, Complex* spare,
                         std::size_t pitch) -> const Complex* {
                       tilePower[tile] = TransformLines(plan, gathered, spare, width, pitch, nmay);
                       return spare;
                     });
}

// The caller's pass over the spectrum of one line along Y (0-based row) between the transforms
// there and back, with the factor it must scale the samples by.
using CornerSpectrumPass = std::function<void(int j, Complex* spectrum, double factor)>;

// The Y half of a transform there and back, each line's spectrum handed to the caller's pass in
// between while the tile is in cache: the strided gather and scatter, the dearest part of a
// transform, made once for both transforms, and no roll of the spectrum, which the transform
// back reads in the order the transform there left it. Records per tile the sums of squares of
// the spectrum as transformed and as the pass left it.
bool TransformAlongYThereAndBack(Complex* corner, std::size_t ndim, int nmax, int nmay,
                                 int tileBegin, int tileEnd, fftwf_plan there, fftwf_plan back,
                                 double factor, const CornerSpectrumPass& pass,
                                 double* spectrumPower, double* passedPower) {
  return ForEachTile(
      corner, ndim, nmax, nmay, tileBegin, tileEnd,
      [&](int tile, int j, int width, Complex* gathered, Complex* spectra,
          std::size_t pitch) -> const Complex* {
        spectrumPower[tile] = TransformLines(there, gathered, spectra, width, pitch, nmay);
        const Complex* lines[kTileRows] = {};
        for (int b = 0; b < width; ++b) {
          pass(j + b, spectra + b * pitch, factor);
          lines[b] = spectra + b * pitch;
        }
        passedPower[tile] = PowerOfLines(lines, width, nmay);
        for (int b = 0; b < width; ++b) {
          fftwf_execute_dft(back, AsFftw(spectra + b * pitch), AsFftw(gathered + b * pitch));
        }
        return gathered;
      });
}

// The factor that, with the weight, makes the transform keep sum |A|^2 exactly as the discrete
// transform does (its output holds nmax*nmay times the input's sum of squares): single-precision
// transforms of some sizes gain or lose a few parts in ten million every time, which adds up over
// many propagation steps. 1 when there is nothing to measure.
double ParsevalCorrection(double input, double output, long long count) {
  if (!(input > 0.0) || !(output > 0.0)) return 1.0;
  const double correction = std::sqrt(static_cast<double>(count) * input / output);
  return std::isfinite(correction) ? correction : 1.0;
}

// One corner of a transform: its samples and their column stride, where its final factor goes
// (null: it is applied) and the caller's pass over each column before the transform reads it
// (null: none).
struct CornerJob {
  Complex* data;
  std::size_t stride;
  double* pending;
  const CornerColumnPass* pass;
};

// Calls body(c, begin, end) on ranges of the `n` items (columns or tiles) of every corner c, the
// corners' items laid end to end in one loop: one loop over the pool serves all the corners, and
// its helpers are woken once instead of once per corner.
void ForEachOfCorners(int corners, int n, int threads,
                      const std::function<void(int c, int begin, int end)>& body) {
  ParallelFor(corners * n, threads, [&](int begin, int end) {
    while (begin < end) {
      const int c = begin / n;
      const int stop = std::min(end, (c + 1) * n);
      body(c, begin - c * n, stop - c * n);
      begin = stop;
    }
  });
}

// ForEachOfCorners for a body that can fail: true when every call succeeded.
bool AllOfCorners(int corners, int n, int threads,
                  const std::function<bool(int c, int begin, int end)>& body) {
  std::atomic<bool> complete{true};
  ForEachOfCorners(corners, n, threads, [&](int c, int begin, int end) {
    if (!body(c, begin, end)) complete = false;
  });
  return complete;
}

// The sum of the `n` partial sums of corner c, in order.
double SumOfCorner(const std::vector<double>& sums, int c, int n) {
  const auto first = sums.begin() + static_cast<std::ptrdiff_t>(c) * n;
  return std::accumulate(first, first + n, 0.0);
}

// A corner and the factor its samples are to be multiplied by.
struct ScaledCorner {
  Complex* data;
  std::size_t stride;
  double factor;
};

// Multiplies every sample of each NMAX x NMAY corner by its factor, one loop over the pool. Each
// product is formed in double precision: a factor rounded to single precision would bias every
// transform the same way.
void ScaleCorners(const std::vector<ScaledCorner>& corners, int nmax, int nmay, int threads) {
  ForEachOfCorners(static_cast<int>(corners.size()), nmay, threads, [&](int c, int begin, int end) {
    const ScaledCorner& corner = corners[static_cast<std::size_t>(c)];
    for (int k = begin; k < end; ++k) {
      ScaleSamples(corner.data + static_cast<std::size_t>(k) * corner.stride, nmax, corner.factor);
    }
  });
}

// The transform of every NMAX x NMAY corner of `jobs` at once, in place, without the mesh
// bookkeeping, each with its own pending factor and pass; each corner's samples and sums are those
// of a transform of it alone. Pixel (nmax/2+1, nmay/2+1) is the origin on both sides and every
// output sample is multiplied by weight. Single precision through FFTW with cached plans; threads
// for large corners (TransformThreadCount). The rounding gain of the single-precision transform (a
// few parts in ten million) is measured and taken out, so that the output's sum of squares is
// exactly weight^2 nmax nmay times the input's, as for the exact discrete transform. With a
// corner's `pending`, its final factor is stored there instead of applied; with its `pass`, each
// column goes through it first. False when a corner does not fit its stride or, with the samples
// part-way transformed, when FFTW's plans or the work buffers find no memory.
bool TransformCorners(const std::vector<CornerJob>& jobs, int nmax, int nmay, int dir,
                      double weight) {
  if (nmax < 1 || nmay < 1) return false;
  for (const CornerJob& job : jobs) {
    if (job.stride < static_cast<std::size_t>(nmax)) return false;
  }
  if (jobs.empty()) return true;
  const int sign = dir > 0 ? FFTW_FORWARD : FFTW_BACKWARD;
  const fftwf_plan planX = Plans().Get(nmax, sign);
  const fftwf_plan planY = Plans().Get(nmay, sign);
  if (planX == nullptr || planY == nullptr) return false;
  const int threads = TransformThreadCount(nmax, nmay);
  const int tiles = (nmax + kTileRows - 1) / kTileRows;
  const int corners = static_cast<int>(jobs.size());
  // Per column and per tile, then added in order: the same sums whatever the thread count.
  std::vector<double> columnPower(static_cast<std::size_t>(corners) * nmay);
  std::vector<double> tilePower(static_cast<std::size_t>(corners) * tiles);
  if (!AllOfCorners(corners, nmay, threads, [&](int c, int begin, int end) {
        const CornerJob& job = jobs[static_cast<std::size_t>(c)];
        return TransformAlongX(job.data, job.stride, nmax, begin, end, planX,
                               columnPower.data() + static_cast<std::size_t>(c) * nmay, job.pass);
      })) {
    return false;
  }
  if (!AllOfCorners(corners, tiles, threads, [&](int c, int begin, int end) {
        const CornerJob& job = jobs[static_cast<std::size_t>(c)];
        return TransformAlongY(job.data, job.stride, nmax, nmay, begin, end, planY,
                               tilePower.data() + static_cast<std::size_t>(c) * tiles);
      })) {
    return false;
  }
  const long long count = static_cast<long long>(nmax) * nmay;
  std::vector<ScaledCorner> scaled;
  for (int c = 0; c < corners; ++c) {
    const CornerJob& job = jobs[static_cast<std::size_t>(c)];
    const double factor = weight * ParsevalCorrection(SumOfCorner(columnPower, c, nmay),
                                                      SumOfCorner(tilePower, c, tiles), count);
    if (job.pending != nullptr) {
      *job.pending = factor;
    } else {
      scaled.push_back({job.data, job.stride, factor});
    }
  }
  ScaleCorners(scaled, nmax, nmay, threads);
  return true;
}

// One corner of a transform there and back: its samples, their column stride and the caller's
// pass over its spectrum.
struct SpectrumJob {
  Complex* data;
  std::size_t stride;
  const CornerSpectrumPass* pass;
};

// The transform there (+1, weightThere) of every corner of `jobs`, the caller's pass over each
// line along Y of its spectrum and the transform back (-1, weightBack), in three passes over
// memory: X there, Y there and back with the pass between, X back; then the final factor. Each
// transform's rounding gain is taken out as TransformCorners takes it out, the first one's with the
// last factor: the spectrum the pass sees is scaled by weightThere alone, a few parts in ten
// million from the exact spectrum. The final factor of each corner is left in `factors`, for the
// caller's last pass. The same conditions of failure as TransformCorners.
bool TransformCornersThereAndBack(const std::vector<SpectrumJob>& jobs, int nmax, int nmay,
                                  double weightThere, double weightBack,
                                  std::vector<double>& factors) {
  if (nmax < 1 || nmay < 1) return false;
  for (const SpectrumJob& job : jobs) {
    if (job.stride < static_cast<std::size_t>(nmax)) return false;
  }
  if (jobs.empty()) return true;
  const fftwf_plan thereX = Plans().Get(nmax, FFTW_FORWARD);
  const fftwf_plan backX = Plans().Get(nmax, FFTW_BACKWARD);
  const fftwf_plan thereY = Plans().Get(nmay, FFTW_FORWARD);
  const fftwf_plan backY = Plans().Get(nmay, FFTW_BACKWARD);
  if (thereX == nullptr || backX == nullptr || thereY == nullptr || backY == nullptr) return false;
  const int threads = TransformThreadCount(nmax, nmay);
  const int tiles = (nmax + kTileRows - 1) / kTileRows;
  const int corners = static_cast<int>(jobs.size());
  // Per column and per tile, then added in order: the same sums whatever the thread count.
  const auto perCorner = [corners](int n) {
    return std::vector<double>(static_cast<std::size_t>(corners) * n);
  };
  std::vector<double> input = perCorner(nmay), spectrum = perCorner(tiles),
                      passed = perCorner(tiles), output = perCorner(nmay);
  const auto at = [](std::vector<double>& sums, int c, int n) {
    return sums.data() + static_cast<std::size_t>(c) * n;
  };
  if (!AllOfCorners(corners, nmay, threads, [&](int c, int begin, int end) {
        const SpectrumJob& job = jobs[static_cast<std::size_t>(c)];
        return TransformAlongX(job.data, job.stride, nmax, begin, end, thereX, at(input, c, nmay));
      })) {
    return false;
  }
  if (!AllOfCorners(corners, tiles, threads, [&](int c, int begin, int end) {
        const SpectrumJob& job = jobs[static_cast<std::size_t>(c)];
        return TransformAlongYThereAndBack(job.data, job.stride, nmax, nmay, begin, end, thereY,
                                           backY, weightThere, *job.pass, at(spectrum, c, tiles),
                                           at(passed, c, tiles));
      })) {
    return false;
  }
  if (!AllOfCorners(corners, nmay, threads, [&](int c, int begin, int end) {
        const SpectrumJob& job = jobs[static_cast<std::size_t>(c)];
        return TransformAlongX(job.data, job.stride, nmax, begin, end, backX, at(output, c, nmay),
                               nullptr, true);
      })) {
    return false;
  }
  const long long count = static_cast<long long>(nmax) * nmay;
  factors.clear();
  for (int c = 0; c < corners; ++c) {
    const double there =
        ParsevalCorrection(SumOfCorner(input, c, nmay), SumOfCorner(spectrum, c, tiles), count);
    const double back =
        ParsevalCorrection(SumOfCorner(passed, c, tiles), SumOfCorner(output, c, nmay), count);
    factors.push_back(there * weightBack * back);
  }
  return true;
}

// The last pass of a transform there and back that also leaves the column sums of the result:
// each column of both components scaled by its factor, then summed as the beam statistics sum
// it, while it is in cache.
void ScaleAndSumColumns(const ScaledCorner* x, const ScaledCorner* y, const MESH& mesh,
                        FreshColumnSums& sums) {
  const std::vector<double> xs = ColumnPositions(mesh);
  sums.columns.assign(static_cast<std::size_t>(mesh.NMAY), IntensitySums{});
  constexpr int kGroup = 4;
  ParallelFor(mesh.NMAY, TransformThreadCount(mesh.NMAX, mesh.NMAY), [&](int begin, int end) {
    for (int k = begin; k < end; k += kGroup) {
      const int count = std::min(kGroup, end - k);
      const Complex* columns[2][kGroup] = {};
      for (int c = 0; c < count; ++c) {
        for (int i = 0; i < 2; ++i) {
          const ScaledCorner* corner = i == 0 ? x : y;
          if (corner == nullptr) continue;
          Complex* column = corner->data + static_cast<std::size_t>(k + c) * corner->stride;
          ScaleSamples(column, mesh.NMAX, corner->factor);
          columns[i][c] = column;
        }
      }
      SumColumns(mesh, xs.data(), x != nullptr ? columns[0] : nullptr,
                 y != nullptr ? columns[1] : nullptr, k + 1, count,
                 &sums.columns[static_cast<std::size_t>(k)]);
    }
  });
}

}  // namespace

std::mutex& FftwPlannerMutex() {
  static std::mutex mutex;
  return mutex;
}

void PrepareTransforms(int nmax, int nmay) {
  for (const int n : {nmax, nmay}) {
    if (n < 1) continue;
    for (const int sign : {FFTW_FORWARD, FFTW_BACKWARD}) Plans().Get(n, sign);
  }
}

int TransformThreadCount(int nmax, int nmay) {
  return static_cast<long long>(nmax) * nmay >= kThreadedMinimum ? KernelThreadCount() : 1;
}

bool TransformCornerLines(Complex* corner, int ndim, int nmax, int nmay, int dir, double weight,
                          bool alongX) {
  if (nmax < 1 || nmay < 1 || ndim < nmax) return false;
  const int sign = dir > 0 ? FFTW_FORWARD : FFTW_BACKWARD;
  const fftwf_plan plan = Plans().Get(alongX ? nmax : nmay, sign);
  if (plan == nullptr) return false;
  const int threads = TransformThreadCount(nmax, nmay);
  const std::size_t stride = static_cast<std::size_t>(ndim);
  const int tiles = (nmax + kTileRows - 1) / kTileRows;
  // The passes record their sums of squares; one pass alone has only one side of them.
  std::vector<double> power(static_cast<std::size_t>(alongX ? nmay : tiles));
  std::atomic<bool> complete{true};
  ParallelFor(alongX ? nmay : tiles, threads, [&](int begin, int end) {
    const bool done =
        alongX ? TransformAlongX(corner, stride, nmax, begin, end, plan, power.data())
               : TransformAlongY(corner, stride, nmax, nmay, begin, end, plan, power.data());
    if (!done) complete = false;
  });
  if (!complete) return false;
  // A weight of 1 leaves every sample as it is: no pass over them for it.
  if (weight != 1.0) ScaleCorners({{corner, stride, weight}}, nmax, nmay, threads);
  return true;
}

namespace {

// The mesh has points and positive lengths (negated comparisons, so that NaN lengths are refused
// too), and every present component's array holds its corner.
bool Transformable(const MESH& mesh, const BEAMST& beamst, const ComplexArray& a1,
                   const ComplexArray& a2) {
  if (mesh.NMAX < 1 || mesh.NMAY < 1 || !(mesh.LMAX > 0.0f) || !(mesh.LMAY > 0.0f)) return false;
  return (!beamst.AXON || CornerFits(a1, mesh)) && (!beamst.AYON || CornerFits(a2, mesh));
}

// The weight of a transform from `mesh` to `reciprocal`: DX*DY, in double precision and in the
// form that keeps sum |A|^2 DX DY the same on both meshes: with exact reciprocal spacings it is
// DX*DY itself, and the single-precision rounding of the new lengths does not change the power.
double TransformWeight(const MESH& mesh, const MESH& reciprocal) {
  const double area = static_cast<double>(mesh.DX) * mesh.DY;
  const double reciprocalArea = static_cast<double>(reciprocal.DX) * reciprocal.DY;
  return std::sqrt(area / (static_cast<double>(mesh.NMAX) * mesh.NMAY * reciprocalArea));
}

// Every form of the beam transform: with `pending`, the final factors are left to the caller;
// with `pass`, the caller's pass over each column comes first.
bool TransformBeam(MESH& mesh, const BEAMST& beamst, ComplexArray& a1, ComplexArray& a2, int dir,
                   const TransformNotice& notice, PendingScale* pending,
                   const BeamColumnPass* pass = nullptr) {
  if (!Transformable(mesh, beamst, a1, a2)) return false;
  if (notice) notice();
  const MESH reciprocal = ReciprocalMesh(mesh);
  const double weight = TransformWeight(mesh, reciprocal);
  const bool passes = pass != nullptr && *pass;
  const CornerColumnPass columns[2] = {
      [pass](int k, Complex* samples) { (*pass)(1, k + 1, samples); },
      [pass](int k, Complex* samples) { (*pass)(2, k + 1, samples); }};
  if (pending != nullptr) *pending = PendingScale{};
  const auto job = [&](ComplexArray& a, int component) {
    double* factor = pending == nullptr ? nullptr : component == 1 ? &pending->a1 : &pending->a2;
    return CornerJob{a.data(), static_cast<std::size_t>(a.rows()), factor,
                     passes ? &columns[component - 1] : nullptr};
  };
  std::vector<CornerJob> jobs;
  if (beamst.AXON) jobs.push_back(job(a1, 1));
  if (beamst.AYON) jobs.push_back(job(a2, 2));
  // Both components in the same loops, unless they are one array, which must then be
  // transformed twice in turn.
  const bool together = jobs.size() < 2 || jobs[0].data != jobs[1].data;
  if (together && !TransformCorners(jobs, mesh.NMAX, mesh.NMAY, dir, weight)) return false;
  if (!together) {
    for (const CornerJob& one : jobs) {
      if (!TransformCorners({one}, mesh.NMAX, mesh.NMAY, dir, weight)) return false;
    }
  }
  mesh = reciprocal;
  return true;
}

}  // namespace

MESH ReciprocalMesh(const MESH& mesh) {
  MESH reciprocal = mesh;
  reciprocal.LMAX = static_cast<float>(mesh.NMAX) / mesh.LMAX;
  reciprocal.DX = reciprocal.LMAX / static_cast<float>(mesh.NMAX);
  reciprocal.LMAY = static_cast<float>(mesh.NMAY) / mesh.LMAY;
  reciprocal.DY = reciprocal.LMAY / static_cast<float>(mesh.NMAY);
  return reciprocal;
}

bool FourierTransformThereAndBack(MESH& mesh, const BEAMST& beamst, ComplexArray& a1,
                                  ComplexArray& a2, const SpectrumLinePass& pass,
                                  const TransformNotice& notice, FreshColumnSums* sums) {
  if (sums != nullptr) sums->columns.clear();
  if (!Transformable(mesh, beamst, a1, a2)) return false;
  const MESH spectral = ReciprocalMesh(mesh);
  const MESH back = ReciprocalMesh(spectral);
  if (!Transformable(spectral, beamst, a1, a2)) return false;
  // Both transforms are announced, as each is when made on its own.
  if (notice) {
    notice();
    notice();
  }
  const CornerSpectrumPass passes[2] = {
      [&pass](int j, Complex* spectrum, double factor) { pass(1, j + 1, spectrum, factor); },
      [&pass](int j, Complex* spectrum, double factor) { pass(2, j + 1, spectrum, factor); }};
  std::vector<SpectrumJob> jobs;
  if (beamst.AXON) jobs.push_back({a1.data(), static_cast<std::size_t>(a1.rows()), &passes[0]});
  if (beamst.AYON) jobs.push_back({a2.data(), static_cast<std::size_t>(a2.rows()), &passes[1]});
  const double there = TransformWeight(mesh, spectral);
  const double backWeight = TransformWeight(spectral, back);
  const int threads = TransformThreadCount(mesh.NMAX, mesh.NMAY);
  std::vector<double> factors;
  // Both components in the same loops, unless they are one array, which must then be
  // transformed twice in turn.
  if (jobs.size() == 2 && jobs[0].data == jobs[1].data) {
    for (const SpectrumJob& one : jobs) {
      if (!TransformCornersThereAndBack({one}, mesh.NMAX, mesh.NMAY, there, backWeight, factors)) {
        return false;
      }
      ScaleCorners({{one.data, one.stride, factors.front()}}, mesh.NMAX, mesh.NMAY, threads);
    }
    mesh = back;
    return true;
  }
  if (!TransformCornersThereAndBack(jobs, mesh.NMAX, mesh.NMAY, there, backWeight, factors)) {
    return false;
  }
  std::vector<ScaledCorner> scaled;
  for (std::size_t c = 0; c < jobs.size(); ++c) {
    scaled.push_back({jobs[c].data, jobs[c].stride, factors[c]});
  }
  mesh = back;
  if (sums == nullptr || scaled.empty()) {
    ScaleCorners(scaled, mesh.NMAX, mesh.NMAY, threads);
    return true;
  }
  const ScaledCorner* x = beamst.AXON ? &scaled.front() : nullptr;
  const ScaledCorner* y = beamst.AYON ? &scaled.back() : nullptr;
  ScaleAndSumColumns(x, y, mesh, *sums);
  sums->ax = beamst.AXON ? a1.data() : nullptr;
  sums->ay = beamst.AYON ? a2.data() : nullptr;
  sums->mesh = mesh;
  sums->axon = beamst.AXON;
  sums->ayon = beamst.AYON;
  return true;
}

bool FourierTransformBeam(MESH& mesh, const BEAMST& beamst, ComplexArray& a1, ComplexArray& a2,
                          int dir, const TransformNotice& notice) {
  return TransformBeam(mesh, beamst, a1, a2, dir, notice, nullptr);
}

bool FourierTransformBeamUnscaled(MESH& mesh, const BEAMST& beamst, ComplexArray& a1,
                                  ComplexArray& a2, int dir, PendingScale& pending,
                                  const TransformNotice& notice) {
  return TransformBeam(mesh, beamst, a1, a2, dir, notice, &pending);
}

bool FourierTransformBeamAfterPass(MESH& mesh, const BEAMST& beamst, ComplexArray& a1,
                                   ComplexArray& a2, int dir, const BeamColumnPass& pass,
                                   PendingScale* pending, const TransformNotice& notice) {
  return TransformBeam(mesh, beamst, a1, a2, dir, notice, pending, &pass);
}

bool FourierTransformBeam(EngineContext& context, ComplexArray& a1, ComplexArray& a2, int dir) {
  return FourierTransformBeam(context.mesh, context.beamst, a1, a2, dir,
                              [&context] { ShowMessage(context, 190); });
}

}  // namespace lumavert
