// Work spread over threads by index.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace wrendle {

// Runs work(i) for every i in [0, count) exactly once, on at most `jobs`
// threads (the calling one among them), and returns when all have run.
// Indices are handed out one at a time, so uneven work still keeps every
// thread busy; `work` must therefore not depend on which thread runs it.
template <typename Work>
void ParallelFor(std::size_t count, unsigned jobs, Work work) {
  std::atomic<std::size_t> next{0};
  auto run = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  const std::size_t threads_wanted = std::min<std::size_t>(std::max(1u, jobs), count);
  std::vector<std::thread> threads;
  for (std::size_t t = 1; t < threads_wanted; ++t) threads.emplace_back(run);
  run();
  for (std::thread& thread : threads) thread.join();
}

}  // namespace wrendle
