#include "engine/core/zeroed_blocks.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace lumavert {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// From this size on a block is mapped in huge pages: one at least (a 512 x 512 complex array;
// a band-limited field's finer rows). Below it small pages cost a fault each, about a
// microsecond in a virtual machine, where a huge page costs one fault and clearing it.
constexpr std::size_t kMappedFrom = kHugePage;
// From this size on a block gets pages of its own from the system, already zero: calloc would
// clear it page by page from the heap, touching memory that a run may never use.
constexpr std::size_t kPagesFrom = 16 * 1024;
// The smallest page the system may give.
constexpr std::size_t kSmallPage = 4096;

// A write to the byte that leaves it as it is. An atomic addition of nothing is one write access,
// so a fresh page faults once as written; a plain read first would fault it in as the shared zero
// page, and the write after that would copy it into small pages.
void TouchKeeping(std::uintptr_t at) {
  __atomic_fetch_add(reinterpret_cast<unsigned char*>(at), 0, __ATOMIC_RELAXED);
}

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
  if (bytes > SIZE_MAX - 2 * kHugePage) return block;
  // Whole huge pages, the last one too: a block's tail in small pages would cost a fault for
  // every one of them.
  const std::size_t whole = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  const std::size_t length = whole + kHugePage;
  void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return block;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
  // Advice only: where the system has no huge pages to give, the block keeps small ones.
  madvise(reinterpret_cast<void*>(aligned), whole, MADV_HUGEPAGE);
  block.data = reinterpret_cast<void*>(aligned);
  block.mapped = mapped;
  block.mappedBytes = length;
  return block;
}

ColumnPages::ColumnPages(std::span<const ColumnSpans> spans) {
  for (ColumnSpans span : spans) {
    if (span.data == nullptr || span.columns <= 0 || span.usedBytes == 0) continue;
    // Columns that all start at the same byte are one column.
    if (span.columnBytes == 0) {
      span.columns = 1;
      span.columnBytes = span.usedBytes;
    }
    const auto base = reinterpret_cast<std::uintptr_t>(span.data);
    const std::uintptr_t end =
        base + static_cast<std::size_t>(span.columns - 1) * span.columnBytes + span.usedBytes;
    const std::uintptr_t first = base & ~(std::uintptr_t{kHugePage} - 1);
    const auto count = static_cast<int>((end - first + kHugePage - 1) / kHugePage);
    spans_.push_back({span, first, end, count_});
    count_ += count;
  }
}

void ColumnPages::FaultIn(int page) const {
  auto of = spans_.begin();
  while (of + 1 != spans_.end() && page >= (of + 1)->pagesBefore) ++of;
  const ColumnSpans& span = of->span;
  const auto base = reinterpret_cast<std::uintptr_t>(span.data);
  const std::uintptr_t at =
      of->firstPage + static_cast<std::size_t>(page - of->pagesBefore) * kHugePage;
  const std::uintptr_t low = std::max(base, at), high = std::min(of->end, at + kHugePage);
  // Each column written within [low, high): its first byte there and every page start after.
  for (std::size_t column = (low - base) / span.columnBytes;
       column < static_cast<std::size_t>(span.columns); ++column) {
    const std::uintptr_t start = base + column * span.columnBytes;
    if (start >= high) break;
    const std::uintptr_t from = std::max(start, low);
    const std::uintptr_t to = std::min(start + span.usedBytes, high);
    if (from >= to) continue;
    TouchKeeping(from);
    for (std::uintptr_t next = (from | (kSmallPage - 1)) + 1; next < to; next += kSmallPage) {
      TouchKeeping(next);
    }
  }
}

void FreeZeroedBlock(const ZeroedBlock& block) {
  if (block.mapped != nullptr) {
    munmap(block.mapped, block.mappedBytes);
  } else {
    std::free(block.data);
  }
}

}  // namespace lumavert
