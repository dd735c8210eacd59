// A plain fork-join loop for the mesh kernels: the index range is cut into one contiguous chunk
// per worker, the calling thread takes the first chunk, and the call returns when all are done.
// Threads are started per call; the kernels use them only on meshes large enough for the start
// cost to vanish beside the work.
#pragma once

#include <functional>

namespace lumavert {

// Worker count for large meshes: LUMAVERT_THREADS when it holds a positive integer, else the
// number of hardware threads (at least 1).
int KernelThreadCount();

// Calls body(begin, end) on disjoint chunks covering [0, count). With threads <= 1 or count <= 1
// the body runs once on the calling thread.
void ParallelFor(int count, int threads, const std::function<void(int begin, int end)>& body);

}  // namespace lumavert
