#include "engine/platform/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "engine/platform/cpu_quota.h"

namespace lumavert {
namespace {

// The processors this thread may run on; every processor of the machine where that cannot be
// asked.
int AffinityProcessors() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
#endif
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// No more than the CPU time the process's cgroup allows either: threads beyond it only wait
// for their share, and helpers kept awake between loops spend the run's own.
int AvailableProcessors() {
  const int processors = AffinityProcessors();
  const std::optional<int> quota = ProcessorQuota();
  return quota ? std::min(processors, *quota) : processors;
}

using Body = std::function<void(int, int)>;

thread_local bool tInsideLoop = false;

struct Job {
  const Body* body = nullptr;
  int count = 0;
  int grain = 1;
  std::atomic<int> next{0};
  std::atomic<int> finished{0};  // helpers that are done with the job
};

void WorkOn(Job& job) {
  tInsideLoop = true;
  for (int start = job.next.fetch_add(job.grain); start < job.count;
       start = job.next.fetch_add(job.grain)) {
    (*job.body)(start, std::min(job.count, start + job.grain));
  }
  tInsideLoop = false;
}

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// How long a helper keeps looking for the next loop before it goes to sleep, and how long the
// caller looks for its helpers to finish before it yields the processor between looks. The
// kernels of one option follow each other within microseconds: a helper that is still awake
// when the next one starts joins at once, where waking it from sleep costs tens of microseconds
// and a pass over the mesh may take a few hundred.
constexpr auto kSpinBeforeSleep = std::chrono::microseconds(200);
constexpr int kPausesBeforeYield = 2000;

class WorkerPool {
 public:
  // Never destroyed: at the end of the program the helpers are asleep or looking for a loop, and
  // the system ends them with the process, which is quicker than waking each to join it.
  static WorkerPool& Instance() {
    static WorkerPool* const pool = new WorkerPool;
    return *pool;
  }

  // False when another loop holds the pool: the caller then runs the body itself.
  bool TryRun(int count, int threads, const Body& body) {
    std::unique_lock runLock(runMutex_, std::try_to_lock);
    if (!runLock.owns_lock()) return false;
    Job job;
    job.body = &body;
    job.count = count;
    // About sixteen chunks per thread: the loop ends when its last chunk does, and with four a
    // pass of a few milliseconds left most threads idle for a tenth of it; taking a chunk costs
    // one atomic addition.
    job.grain = std::max(1, count / (16 * threads));
    const int offered = threads - 1;
    job_.store(&job);
    slots_.store(offered);
    generation_.fetch_add(1);
    if (sleepers_.load() > 0) {
      std::lock_guard lock(mutex_);
      wake_.notify_all();
    }
    // Helpers the pool still lacks are started with the loop on offer: the first of them joins
    // it while the others are being started.
    Grow(offered);
    WorkOn(job);
    // No helper may join once the slots are withdrawn; those that took one are waited for.
    const int joined = offered - std::max(0, slots_.exchange(-1));
    for (int looks = 0; job.finished.load(std::memory_order_acquire) < joined; ++looks) {
      if (looks < kPausesBeforeYield) {
        Pause();
      } else {
        std::this_thread::yield();
      }
    }
    job_.store(nullptr);
    return true;
  }

 private:
  // Starts helpers up to `helpers`. One the system refuses (a limit on threads) is not started:
  // the loop is already on offer, and runs on the threads there are.
  void Grow(int helpers) {
    try {
      while (static_cast<int>(workers_.size()) < helpers) {
        workers_.emplace_back([this] { Serve(); });
      }
    } catch (const std::system_error&) {
    }
  }

  // Takes a slot of the loop on offer, if one is left.
  Job* Join() {
    int free = slots_.load();
    while (free > 0) {
      if (slots_.compare_exchange_weak(free, free - 1)) return job_.load();
    }
    return nullptr;
  }

  void Serve() {
    // A helper started while a loop is on offer looks at it first (it has no slot left to take
    // once the loop is over).
    std::uint64_t seen = 0;
    for (;;) {
      auto idleSince = std::chrono::steady_clock::now();
      int looks = 0;
      while (generation_.load() == seen) {
        Pause();
        if (++looks % 64 == 0 && std::chrono::steady_clock::now() - idleSince > kSpinBeforeSleep) {
          std::unique_lock lock(mutex_);
          sleepers_.fetch_add(1);
          wake_.wait(lock, [&] { return generation_.load() != seen; });
          sleepers_.fetch_sub(1);
        }
      }
      seen = generation_.load();
      if (Job* job = Join()) {
        WorkOn(*job);
        job->finished.fetch_add(1, std::memory_order_release);
      }
    }
  }

  std::mutex runMutex_;  // one loop at a time
  std::mutex mutex_;     // for sleeping and waking
  std::condition_variable wake_;
  std::vector<std::thread> workers_;
  std::atomic<Job*> job_{nullptr};
  std::atomic<int> slots_{0};
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<int> sleepers_{0};
};

}  // namespace

int KernelThreadCount() {
  if (const char* text = std::getenv("LUMAVERT_THREADS")) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && value > 0) return static_cast<int>(std::min(value, 256L));
  }
  return AvailableProcessors();
}

void ParallelFor(int count, int threads, const Body& body) {
  if (count <= 0) return;
  const int workers = std::min(threads, count);
  if (workers <= 1 || tInsideLoop || !WorkerPool::Instance().TryRun(count, workers, body)) {
    body(0, count);
  }
}

}  // namespace lumavert
