// Zeroed blocks of each kind (calloc'd, mapped as they are, mapped for huge pages) hold zeros
// throughout, can be written throughout and are given back.
#include "engine/core/zeroed_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace lumavert {
namespace {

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

}  // namespace
}  // namespace lumavert
