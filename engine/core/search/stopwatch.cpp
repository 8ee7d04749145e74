/*
 * Takes wall time to the millisecond and processor time from std::clock at Start and at Stop, and
 * turns their differences into seconds at Stop.
 */
#include "engine/core/search/stopwatch.h"

#include <chrono>
#include <ctime>

namespace vok {
namespace {

void WallClock(int64_t* seconds, int32_t* milliseconds) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  *seconds = ms / 1000;
  *milliseconds = static_cast<int32_t>(ms % 1000);
}

// Multiplying by 1000 before dividing keeps the sub-second part: 1500000 ticks at 1000000 per
// second give 1500.
int64_t ProcessorMilliseconds() { return static_cast<int64_t>(std::clock()) * 1000 / CLOCKS_PER_SEC; }

}  // namespace

void Stopwatch::Start() {
  WallClock(&start_seconds_, &start_milliseconds_);
  start_clock_ms_ = ProcessorMilliseconds();
  // Both results read 0 until Stop.
  wall_seconds_ = processor_seconds_ = 0;
}

void Stopwatch::Stop() {
  WallClock(&stop_seconds_, &stop_milliseconds_);
  stop_clock_ms_ = ProcessorMilliseconds();
  // Seconds and milliseconds are subtracted separately: 2.100 to 3.050 gives 1 + 0.001 * (50 -
  // 100) = 0.95.
  wall_seconds_ = static_cast<float>(static_cast<double>(stop_seconds_ - start_seconds_) +
                                     0.001 * (stop_milliseconds_ - start_milliseconds_));
  processor_seconds_ = static_cast<float>(0.001 * static_cast<double>(stop_clock_ms_ - start_clock_ms_));
}

}  // namespace vok
