// Zero-filled memory blocks for the engine's arrays. Small blocks come from calloc, blocks of a
// few pages are mapped from the system as they are (calloc would clear them). Large ones
// are mapped from the system directly, aligned to 2 MiB and offered for transparent huge pages:
// a fresh 4096 x 4096 complex array would otherwise cost tens of thousands of page faults the
// first time an option writes it, which is most of the time a large BEAM takes. Either way the
// pages are the system's zero pages until first touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lumavert {

struct ZeroedBlock {
  void* data = nullptr;    // the zero-filled bytes; null when the memory could not be had
  void* mapped = nullptr;  // the whole mapping of a mapped block, null for a calloc'd one
  std::size_t mappedBytes = 0;
};

ZeroedBlock AllocateZeroedBlock(std::size_t bytes);
void FreeZeroedBlock(const ZeroedBlock& block);

// The bytes that a loop over the columns of an array is going to write: the first `usedBytes` of
// each of `columns` columns, `columnBytes` apart from `data` on.
struct ColumnSpans {
  void* data = nullptr;
  std::size_t columnBytes = 0;
  std::size_t usedBytes = 0;
  int columns = 0;
};

// The huge pages that hold the bytes of column spans, to be faulted in one by one, each by one
// thread. Several threads that write fresh memory side by side fault the same huge page at once,
// and each of them clears a page of its own before one of them is kept: faulted in this way, every
// page is cleared once, and the pages in parallel. The bytes keep their values.
class ColumnPages {
 public:
  explicit ColumnPages(std::span<const ColumnSpans> spans);

  int size() const { return count_; }
  // Has the system supply page `page` (0 to size()-1) now, as far as the spans write it: from
  // the first byte of a span on it, every small page that the span writes.
  void FaultIn(int page) const;

 private:
  struct Span {
    ColumnSpans span;
    std::uintptr_t firstPage;  // the huge page that holds the first byte
    std::uintptr_t end;        // one past the last byte
    int pagesBefore;           // pages of the spans before
  };
  std::vector<Span> spans_;
  int count_ = 0;
};

}  // namespace lumavert
