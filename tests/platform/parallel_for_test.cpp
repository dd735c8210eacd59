#include "engine/platform/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

// Every index of [0, count) is handed to the body exactly once, in chunks inside the range.
std::vector<int> Visits(int count, int threads) {
  std::vector<std::atomic<int>> visits(static_cast<std::size_t>(std::max(count, 0)));
  ParallelFor(count, threads, [&](int begin, int end) {
    EXPECT_LE(0, begin);
    EXPECT_LT(begin, end);
    EXPECT_LE(end, count);
    for (int i = begin; i < end; ++i) visits[static_cast<std::size_t>(i)].fetch_add(1);
  });
  std::vector<int> plain;
  for (const auto& v : visits) plain.push_back(v.load());
  return plain;
}

struct LoopCase {
  int count, threads;
};

class ParallelForCoverage : public ::testing::TestWithParam<LoopCase> {};

TEST_P(ParallelForCoverage, VisitsEveryIndexOnce) {
  const auto [count, threads] = GetParam();
  const std::vector<int> visits = Visits(count, threads);
  for (std::size_t i = 0; i < visits.size(); ++i) ASSERT_EQ(visits[i], 1) << "index " << i;
}

INSTANTIATE_TEST_SUITE_P(Loops, ParallelForCoverage,
                         ::testing::Values(LoopCase{0, 8}, LoopCase{1, 8}, LoopCase{7, 8},
                                           LoopCase{1000, 1}, LoopCase{1000, 3}, LoopCase{4096, 8},
                                           LoopCase{5, 64}),
                         [](const auto& info) {
                           return "Count" + std::to_string(info.param.count) + "Threads" +
                                  std::to_string(info.param.threads);
                         });

// Loops that follow each other closely (helpers still awake), after a pause long enough for the
// helpers to sleep, from inside a loop body (run inline) and from several threads at once (one
// holds the pool, the others run on their own thread): each loop sees every index once and
// returns only when all of its chunks are done.
TEST(ParallelFor, LoopsInQuickSuccessionAfterSleepNestedAndConcurrent) {
  const auto sumOfLoop = [](int count) {
    std::atomic<long long> sum{0};
    ParallelFor(count, 8, [&](int begin, int end) {
      long long part = 0;
      for (int i = begin; i < end; ++i) part += i;
      sum.fetch_add(part);
    });
    return sum.load();
  };
  const auto expected = [](long long count) { return count * (count - 1) / 2; };
  for (int round = 0; round < 2000; ++round) {
    const int count = 1 + (round * 37) % 500;
    ASSERT_EQ(sumOfLoop(count), expected(count)) << "round " << round;
    if (round % 500 == 499) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  std::atomic<long long> nested{0};
  ParallelFor(16, 8, [&](int begin, int end) {
    for (int i = begin; i < end; ++i) nested.fetch_add(sumOfLoop(100));
  });
  EXPECT_EQ(nested.load(), 16 * expected(100));

  std::vector<long long> sums(6);
  std::vector<std::thread> callers;
  for (std::size_t t = 0; t < sums.size(); ++t) {
    callers.emplace_back([&sums, &sumOfLoop, t] {
      long long total = 0;
      for (int round = 0; round < 200; ++round) total += sumOfLoop(300 + static_cast<int>(t));
      sums[t] = total;
    });
  }
  for (std::thread& caller : callers) caller.join();
  for (std::size_t t = 0; t < sums.size(); ++t) {
    EXPECT_EQ(sums[t], 200 * expected(300 + static_cast<long long>(t))) << "caller " << t;
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
