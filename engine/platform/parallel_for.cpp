#include "engine/platform/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace lumavert {
namespace {

// The processors this thread may run on; every processor of the machine where that cannot be
// asked.
int AvailableProcessors() {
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

using Body = std::function<void(int, int)>;

thread_local bool tInsideLoop = false;

struct Job {
  const Body* body = nullptr;
  int count = 0;
  int grain = 1;
  std::atomic<int> next{0};
  int joined = 0;    // helpers that took part; guarded by the pool's mutex
  int finished = 0;  // helpers that are done with the job; likewise
};

void WorkOn(Job& job) {
  tInsideLoop = true;
  for (int start = job.next.fetch_add(job.grain); start < job.count;
       start = job.next.fetch_add(job.grain)) {
    (*job.body)(start, std::min(job.count, start + job.grain));
  }
  tInsideLoop = false;
}

class WorkerPool {
 public:
  static WorkerPool& Instance() {
    static WorkerPool pool;
    return pool;
  }

  ~WorkerPool() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  // False when another loop holds the pool: the caller then runs the body itself.
  bool TryRun(int count, int threads, const Body& body) {
    std::unique_lock runLock(runMutex_, std::try_to_lock);
    if (!runLock.owns_lock()) return false;
    Grow(threads - 1);
    Job job;
    job.body = &body;
    job.count = count;
    // About four chunks per thread: fine enough to even out, coarse enough to stay cheap.
    job.grain = std::max(1, count / (4 * threads));
    {
      std::lock_guard lock(mutex_);
      job_ = &job;
      slots_ = threads - 1;
      ++generation_;
    }
    wake_.notify_all();
    WorkOn(job);
    std::unique_lock lock(mutex_);
    job_ = nullptr;
    slots_ = 0;
    done_.wait(lock, [&job] { return job.finished == job.joined; });
    return true;
  }

 private:
  void Grow(int helpers) {
    while (static_cast<int>(workers_.size()) < helpers) workers_.emplace_back([this] { Serve(); });
  }

  void Serve() {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      // A helper that wakes after the chunks are all handed out stays asleep, so the caller never
      // waits for one that has nothing to do.
      wake_.wait(lock, [&] {
        return stop_ || (job_ && slots_ > 0 && generation_ != seen &&
                         job_->next.load(std::memory_order_relaxed) < job_->count);
      });
      if (stop_) return;
      seen = generation_;
      Job* job = job_;
      --slots_;
      ++job->joined;
      lock.unlock();
      WorkOn(*job);
      lock.lock();
      if (++job->finished == job->joined) done_.notify_all();
    }
  }

  std::mutex runMutex_;  // one loop at a time
  std::mutex mutex_;     // guards everything below
  std::condition_variable wake_, done_;
  std::vector<std::thread> workers_;
  Job* job_ = nullptr;
  int slots_ = 0;
  std::uint64_t generation_ = 0;
  bool stop_ = false;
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
