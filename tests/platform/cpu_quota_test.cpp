// The processors a cgroup's CPU quota allows, read from fixture trees laid out as the cgroup file
// systems are (tests/fixtures/cgroup): v2's cpu.max and v1's cpu.cfs_quota_us / cfs_period_us.
#include "engine/platform/cpu_quota.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

struct QuotaCase {
  std::string name;
  std::string tree;            // below tests/fixtures/cgroup
  std::string procSelfCgroup;  // the text of /proc/self/cgroup
  // Empty where no limit applies or none can be read, so a caller must not take it for zero
  // processors.
  std::optional<int> processors;
};

class CgroupQuota : public ::testing::TestWithParam<QuotaCase> {};

// The path in the cgroup text is looked up below the tree's root, and the parents' quotas count as
// well: a job may have no tighter limit than the group around it.
TEST_P(CgroupQuota, GivesTheWholeProcessorsOfTheSmallestQuotaUpToTheRoot) {
  const QuotaCase& c = GetParam();
  EXPECT_EQ(CgroupProcessorQuota(std::string(LUMAVERT_FIXTURES_DIR) + "/cgroup/" + c.tree,
                                 c.procSelfCgroup),
            c.processors);
}

// Version 2 has a single line beginning with "0::", while version 1 has one line per group of
// controllers. The cpu controller may stand before or after cpuacct in its list, and lines such as
// pids are passed over.
INSTANTIATE_TEST_SUITE_P(
    Table, CgroupQuota,
    ::testing::Values(
        QuotaCase{"V2TwoProcessors", "v2_two", "0::/job\n", 2},
        QuotaCase{"V2Unlimited", "v2_unlimited", "0::/\n", std::nullopt},
        // 1.5 processors' worth of time: two threads are used, not one.
        QuotaCase{"V2QuotaOfTheParent", "v2_nested", "0::/outer/inner\n", 2},
        QuotaCase{"V2CgroupNotBelowTheMount", "v2_nested", "0::/elsewhere\n", std::nullopt},
        QuotaCase{"V1TwoProcessors", "v1_two",
                  "12:pids:/job\n4:cpu,cpuacct:/job\n1:name=systemd:/job\n", 2},
        QuotaCase{"V1Unlimited", "v1_unlimited", "3:cpuacct,cpu:/job\n", std::nullopt},
        QuotaCase{"NoCgroupFiles", "missing", "0::/\n", std::nullopt}),
    [](const auto& info) { return info.param.name; });

struct TextCase {
  std::string name;
  std::string text;
  std::optional<int> processors;
};

class CpuMaxText : public ::testing::TestWithParam<TextCase> {};

// Rounding up keeps half a processor, 50000 over 100000, from becoming zero, and makes 200001 over
// 100000 three.
TEST_P(CpuMaxText, IsTheQuotaOverThePeriodRoundedUp) {
  EXPECT_EQ(ProcessorsOfCpuMax(GetParam().text), GetParam().processors);
}

// "max" stands for no quota. Text that is not two numbers and a period of zero give no answer
// either, so nothing is divided by zero; the final newline is optional.
INSTANTIATE_TEST_SUITE_P(Table, CpuMaxText,
                         ::testing::Values(TextCase{"Two", "200000 100000\n", 2},
                                           TextCase{"HalfAProcessor", "50000 100000\n", 1},
                                           TextCase{"TwoAndABit", "200001 100000", 3},
                                           TextCase{"Unlimited", "max 100000\n", std::nullopt},
                                           TextCase{"Garbage", "two CPUs", std::nullopt},
                                           TextCase{"Empty", "", std::nullopt},
                                           TextCase{"ZeroPeriod", "100000 0", std::nullopt}),
                         [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
