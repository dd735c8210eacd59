// Zero-filled memory blocks for the engine's arrays. Small blocks come from calloc, blocks of a
// few pages are mapped from the system as they are (calloc would clear them). Large ones
// are mapped from the system directly, aligned to 2 MiB and offered for transparent huge pages:
// a fresh 4096 x 4096 complex array would otherwise cost tens of thousands of page faults the
// first time an option writes it, which is most of the time a large BEAM takes. Either way the
// pages are the system's zero pages until first touched.
#pragma once

#include <cstddef>

namespace lumavert {

struct ZeroedBlock {
  void* data = nullptr;    // the zero-filled bytes; null when the memory could not be had
  void* mapped = nullptr;  // the whole mapping of a mapped block, null for a calloc'd one
  std::size_t mappedBytes = 0;
};

ZeroedBlock AllocateZeroedBlock(std::size_t bytes);
void FreeZeroedBlock(const ZeroedBlock& block);

}  // namespace lumavert
