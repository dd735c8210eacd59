// The default worker count follows the processors a run is confined to, so that a run pinned to a
// few cores never starts more workers than it has; LUMAVERT_THREADS still overrides it.
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/platform/parallel_for.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// The first `count` processors the test may run on, or fewer when it has fewer.
std::vector<int> AllowedProcessors(int count) {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE && static_cast<int>(cpus.size()) < count; ++cpu) {
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  }
  return cpus;
}

// KernelThreadCount() on a thread of its own confined to `cpus`, with LUMAVERT_THREADS as given
// (nullptr: unset).
int CountOnProcessors(const std::vector<int>& cpus, const char* threads) {
  const char* saved = getenv("LUMAVERT_THREADS");
  const std::string kept = saved ? saved : "";
  if (threads) {
    setenv("LUMAVERT_THREADS", threads, 1);
  } else {
    unsetenv("LUMAVERT_THREADS");
  }
  int count = -1;
  std::thread worker([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : cpus) CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof(set), &set) == 0) count = KernelThreadCount();
  });
  worker.join();
  if (saved) {
    setenv("LUMAVERT_THREADS", kept.c_str(), 1);
  } else {
    unsetenv("LUMAVERT_THREADS");
  }
  return count;
}

TEST(KernelThreadCount, DefaultIsTheProcessorsTheRunIsConfinedTo) {
  const std::vector<int> one = AllowedProcessors(1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(CountOnProcessors(one, nullptr), 1);
  const std::vector<int> two = AllowedProcessors(2);
  if (two.size() < 2) GTEST_SKIP() << "one processor only";
  EXPECT_EQ(CountOnProcessors(two, nullptr), 2);
}

TEST(KernelThreadCount, TheEnvironmentVariableOverridesTheProcessors) {
  const std::vector<int> one = AllowedProcessors(1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(CountOnProcessors(one, "3"), 3);
  // Not a positive integer: the processors again.
  EXPECT_EQ(CountOnProcessors(one, "0"), 1);
  EXPECT_EQ(CountOnProcessors(one, "many"), 1);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
