// The stopwatch of the engine's timing reports.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/search/stopwatch.h"

namespace {

TEST(StopwatchTest, MeasuresElapsedTime) {
  vok::Stopwatch watch;
  watch.Start();
  // Right after Start and before any Stop, the wall reading must be exactly zero.
  EXPECT_EQ(watch.wall_seconds(), 0.0f);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  watch.Stop();
  // A 20 ms floor leaves slack below the 30 ms sleep.
  EXPECT_GE(watch.wall_seconds(), 0.02f);
  EXPECT_LT(watch.wall_seconds(), 5.0f);
  EXPECT_GE(watch.processor_seconds(), 0.0f);
}

}  // namespace
