// A fork-join loop for the mesh kernels. The index range is handed out in small chunks from a
// shared counter to the calling thread and to helpers of a pool that lives for the whole process,
// so that no threads are started per call and a helper the system holds back does not hold up
// the others. One loop runs on the pool at a time; a call made while it is busy, or from inside a
// loop body, simply runs on the calling thread.
#pragma once

#include <functional>

namespace lumavert {

// Worker count for large meshes: LUMAVERT_THREADS when it holds a positive integer, else the
// number of processors the calling thread may run on (its CPU affinity, so that a run confined
// to a few cores starts no more workers than it has cores), and no more than its cgroup's CPU
// quota allows (a container given 2 CPUs' time on a larger machine), at least 1.
int KernelThreadCount();

// Calls body(begin, end) on disjoint chunks covering [0, count), with at most `threads` threads
// (the calling one included), and returns when all are done. The body must not throw.
void ParallelFor(int count, int threads, const std::function<void(int begin, int end)>& body);

}  // namespace lumavert
