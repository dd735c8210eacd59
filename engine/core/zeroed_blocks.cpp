#include "engine/core/zeroed_blocks.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace lumavert {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// From this size on a block is mapped: at least four huge pages (a 1024 x 1024 complex array).
constexpr std::size_t kMappedFrom = 4 * kHugePage;
// From this size on a block gets pages of its own from the system, already zero: calloc would
// clear it page by page from the heap, touching memory that a run may never use.
constexpr std::size_t kPagesFrom = 16 * 1024;

}  // namespace

ZeroedBlock AllocateZeroedBlock(std::size_t bytes) {
  ZeroedBlock block;
  if (bytes < kPagesFrom) {
    block.data = std::calloc(bytes, 1);
    return block;
  }
  if (bytes < kMappedFrom) {
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return block;
    block.data = mapped;
    block.mapped = mapped;
    block.mappedBytes = bytes;
    return block;
  }
  if (bytes > SIZE_MAX - kHugePage) return block;
  const std::size_t length = bytes + kHugePage;
  void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return block;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
  // Advice only: where the system has no huge pages to give, the block keeps small ones.
  madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
  block.data = reinterpret_cast<void*>(aligned);
  block.mapped = mapped;
  block.mappedBytes = length;
  return block;
}

void FreeZeroedBlock(const ZeroedBlock& block) {
  if (block.mapped != nullptr) {
    munmap(block.mapped, block.mappedBytes);
  } else {
    std::free(block.data);
  }
}

}  // namespace lumavert
