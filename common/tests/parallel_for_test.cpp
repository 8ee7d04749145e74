#include "common/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <vector>

namespace {

struct Spread {
  std::size_t count;
  unsigned jobs;
};

class ParallelForTest : public testing::TestWithParam<Spread> {};

// Every index runs once, whatever the number of threads asked for: none,
// fewer than the indices, as many or more.
TEST_P(ParallelForTest, RunsEveryIndexExactlyOnce) {
  const Spread spread = GetParam();
  std::vector<std::atomic<int>> runs(spread.count);
  wrendle::ParallelFor(spread.count, spread.jobs, [&](std::size_t i) { ++runs[i]; });
  for (std::size_t i = 0; i < spread.count; ++i) EXPECT_EQ(runs[i].load(), 1) << "index " << i;
}

INSTANTIATE_TEST_SUITE_P(Spreads, ParallelForTest,
                         testing::Values(Spread{0, 4}, Spread{1, 0}, Spread{1, 8}, Spread{3, 8},
                                         Spread{8, 8}, Spread{1000, 1}, Spread{1000, 3},
                                         Spread{1000, 8}));

}  // namespace
