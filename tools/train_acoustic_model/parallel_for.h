// Work spread over threads by index.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace train_acoustic_model {

// Runs fn(i) for i in [0, n) on `jobs` threads, each index on one thread.
template <typename Fn>
void ParallelFor(std::size_t n, unsigned jobs, Fn fn) {
  jobs = std::max(1u, jobs);
  std::vector<std::thread> threads;
  for (unsigned j = 1; j < jobs; ++j)
    threads.emplace_back([&, j] {
      for (std::size_t i = j; i < n; i += jobs) fn(i);
    });
  for (std::size_t i = 0; i < n; i += jobs) fn(i);
  for (std::thread& t : threads) t.join();
}

}  // namespace train_acoustic_model
