#include "hook/core/shared_block.h"

#include <gtest/gtest.h>

#include "hook/tests/block_fixture.h"

namespace jebhook {
namespace {

TEST(SharedBlockTest, FirstProcessState) {
  auto block = testing::MakeBlock();
  EXPECT_EQ(block->registered_message, testing::kTestMessage);
  EXPECT_EQ(block->pause_timer_state, kTimerStopped);
  EXPECT_EQ(block->active_owner, 0u);
  EXPECT_EQ(block->waiting, 0);
  EXPECT_EQ(block->waiting_window, 0);
  EXPECT_STREQ(block->layout_name, "E8880804");
  EXPECT_EQ(block->buffers[0].open_header, -1);
  const TabletState& tablet = block->tablet;
  EXPECT_EQ(tablet.window, 0);
  EXPECT_EQ(tablet.context, 0);
  EXPECT_EQ(tablet.pressure_range, 255);
  EXPECT_EQ(tablet.dot_mode, 1);
  EXPECT_EQ(tablet.dot_factor, 20);
  EXPECT_EQ(tablet.pen_width, 6);
  EXPECT_EQ(tablet.pen_colour, 255u);
}

}  // namespace
}  // namespace jebhook
