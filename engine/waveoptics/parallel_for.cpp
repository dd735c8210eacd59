/*
 * Splits an index range into near-equal contiguous chunks, runs all but the first on new threads
 * and the first on the caller, and joins before returning.
 */
#include "engine/waveoptics/parallel_for.h"

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

namespace lumavert {

int KernelThreadCount() {
  if (const char* text = std::getenv("LUMAVERT_THREADS")) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && value > 0) return static_cast<int>(std::min(value, 1024L));
  }
  // hardware_concurrency may return 0 when the count is unknown.
  return std::max(1u, std::thread::hardware_concurrency());
}

void ParallelFor(int count, int threads, const std::function<void(int begin, int end)>& body) {
  if (count <= 0) return;
  const int workers = std::clamp(threads, 1, count);
  if (workers == 1) {
    body(0, count);
    return;
  }
  // The 64-bit product keeps count * w from overflowing; 10 items over 4 workers start at 0, 2, 5
  // and 7.
  const auto chunkStart = [count, workers](int w) {
    return static_cast<int>(static_cast<long long>(count) * w / workers);
  };
  // The pool's destructor joins the threads, so body outlives their use of it.
  std::vector<std::jthread> pool;
  pool.reserve(static_cast<std::size_t>(workers - 1));
  for (int w = 1; w < workers; ++w) {
    pool.emplace_back(
        [&body, begin = chunkStart(w), end = chunkStart(w + 1)] { body(begin, end); });
  }
  body(0, chunkStart(1));
}

}  // namespace lumavert
