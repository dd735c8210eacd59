// Zeroed blocks of each kind (calloc'd, mapped as they are, mapped for huge pages) hold zeros
// throughout, can be written throughout and are given back; the columns of a block faulted in
// page by page ahead of a loop are all in memory and keep their values.
#include "engine/core/zeroed_blocks.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/parallel_for.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

struct BlockCase {
  std::string name;
  std::size_t bytes;
  bool mapped;
};

class ZeroedBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(ZeroedBlocks, HoldZerosAndCanBeWrittenThroughout) {
  const BlockCase& c = GetParam();
  const ZeroedBlock block = AllocateZeroedBlock(c.bytes);
  ASSERT_NE(block.data, nullptr);
  EXPECT_EQ(block.mapped != nullptr, c.mapped);
  auto* bytes = static_cast<unsigned char*>(block.data);
  EXPECT_TRUE(std::all_of(bytes, bytes + c.bytes, [](unsigned char b) { return b == 0; }));
  std::fill(bytes, bytes + c.bytes, 0xA5);
  EXPECT_EQ(bytes[c.bytes - 1], 0xA5);
  FreeZeroedBlock(block);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZeroedBlocks,
    ::testing::Values(BlockCase{"Small", 1000, false}, BlockCase{"FewPages", 101 * 101 * 4, true},
                      BlockCase{"JustBelowHugePages", (std::size_t{8} << 20) - 1, true},
                      BlockCase{"HugePages", std::size_t{8} << 20, true}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

struct ColumnsCase {
  std::string name;
  int rows;     // elements of a column
  int columns;  // columns in the block
  int used;     // leading elements of each column the loop writes
  int threads;
};

class ColumnPagesTable : public ::testing::TestWithParam<ColumnsCase> {};

// Whether every page that holds a byte of [from, to) is in memory.
bool Resident(const unsigned char* from, const unsigned char* to) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(from) & ~(page - 1);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(to);
  std::vector<unsigned char> pages((end - first + page - 1) / page);
  if (mincore(reinterpret_cast<void*>(first), end - first, pages.data()) != 0) return false;
  return std::all_of(pages.begin(), pages.end(), [](unsigned char p) { return (p & 1) != 0; });
}

TEST_P(ColumnPagesTable, FaultedInOverThreadsPutTheColumnsInMemoryAndKeepTheirValues) {
  using Element = std::complex<float>;
  const ColumnsCase& c = GetParam();
  const std::size_t columnBytes = static_cast<std::size_t>(c.rows) * sizeof(Element);
  const ZeroedBlock block = AllocateZeroedBlock(columnBytes * static_cast<std::size_t>(c.columns));
  ASSERT_NE(block.data, nullptr);
  auto* elements = static_cast<Element*>(block.data);
  // A few values set beforehand, inside the spans and beyond them.
  const std::vector<std::size_t> marked = {0, static_cast<std::size_t>(c.used) - 1,
                                           static_cast<std::size_t>(c.rows) * (c.columns / 2) + 1,
                                           static_cast<std::size_t>(c.rows) * c.columns - 1};
  for (std::size_t at : marked) elements[at] = Element(static_cast<float>(at) + 0.5f, -1.0f);

  const ColumnPages pages(std::vector<ColumnSpans>{
      {block.data, columnBytes, static_cast<std::size_t>(c.used) * sizeof(Element), c.columns}});
  ParallelFor(pages.size(), c.threads, [&pages](int begin, int end) {
    for (int page = begin; page < end; ++page) pages.FaultIn(page);
  });

  const auto* bytes = static_cast<const unsigned char*>(block.data);
  for (int column = 0; column < c.columns; ++column) {
    const unsigned char* start = bytes + static_cast<std::size_t>(column) * columnBytes;
    ASSERT_TRUE(Resident(start, start + static_cast<std::size_t>(c.used) * sizeof(Element)))
        << "column " << column;
  }
  for (std::size_t at : marked) {
    EXPECT_EQ(elements[at], Element(static_cast<float>(at) + 0.5f, -1.0f)) << at;
  }
  EXPECT_EQ(elements[1], Element());
  FreeZeroedBlock(block);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColumnPagesTable,
    ::testing::Values(ColumnsCase{"WholeColumnsOnHugePages", 1024, 1024, 1024, 4},
                      ColumnsCase{"LeadingPartsOfColumns", 1024, 1024, 300, 3},
                      ColumnsCase{"OneThread", 1024, 512, 1000, 1},
                      ColumnsCase{"ColumnsLongerThanAHugePage", 300000, 30, 290000, 4},
                      ColumnsCase{"BlockOfFewPages", 100, 100, 60, 4},
                      ColumnsCase{"SmallBlock", 10, 10, 10, 2}),
    [](const ::testing::TestParamInfo<ColumnsCase>& info) { return info.param.name; });

TEST(ColumnPages, SpansWithoutBytesHaveNoPages) {
  std::vector<unsigned char> bytes(64, 7);
  const ColumnPages pages(std::vector<ColumnSpans>{
      {nullptr, 8, 8, 8}, {bytes.data(), 8, 0, 8}, {bytes.data(), 8, 8, 0}});
  EXPECT_EQ(pages.size(), 0);
  // Columns no bytes apart are one column.
  const ColumnPages same(std::vector<ColumnSpans>{{bytes.data(), 0, 8, 5}});
  ASSERT_GE(same.size(), 1);
  for (int page = 0; page < same.size(); ++page) same.FaultIn(page);
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 7; }));
}

// The pages of several spans follow each other in one numbering: faulting in every number puts
// every span in memory, and a span within one page takes one number.
TEST(ColumnPages, PagesOfSeveralSpansAreNumberedInTurn) {
  const std::size_t bytes = std::size_t{8} << 20;
  const ZeroedBlock first = AllocateZeroedBlock(bytes), second = AllocateZeroedBlock(bytes);
  ASSERT_NE(first.data, nullptr);
  ASSERT_NE(second.data, nullptr);
  std::vector<unsigned char> small(100, 3);
  const ColumnPages pages(std::vector<ColumnSpans>{{first.data, bytes / 4, bytes / 4, 4},
                                                   {small.data(), 10, 10, 10},
                                                   {second.data, bytes / 4, bytes / 4, 4}});
  EXPECT_GE(pages.size(), 4 + 1 + 4);
  EXPECT_LE(pages.size(), 4 + 2 + 4);  // the small span may straddle a boundary
  for (int page = 0; page < pages.size(); ++page) pages.FaultIn(page);
  for (const ZeroedBlock& block : {first, second}) {
    const auto* start = static_cast<const unsigned char*>(block.data);
    EXPECT_TRUE(Resident(start, start + bytes));
  }
  EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](unsigned char b) { return b == 3; }));
  FreeZeroedBlock(first);
  FreeZeroedBlock(second);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
