/*
 * Checks the acoustic library's reporting helpers. SR_Exit prints its message and returns -1, and
 * SR_MCheck returns -1 and reports only on null. C_rMemory prints when it is built, reports its
 * status, and prints again when destroyed. When a host captures the engine's messages, all of
 * these go to the host, not to standard output.
 */
#include "engine/LIB_C_rHMMDataBase/sr_exit.h"

#include <gtest/gtest.h>

#include "engine/LIB_C_rHMMDataBase/c_r_memory.h"
#include "engine/core/tests/test_support.h"

namespace {

TEST(SR_Exit, ReportsAndReturnsFailure) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(SR_Exit("corrupt model"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[corrupt model]. Exiting.\n");
}

TEST(SR_MCheck, NullIsReportedAndTheCallerGoesOn) {
  int value = 0;
  EXPECT_EQ(SR_MCheck(&value), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(SR_MCheck(nullptr), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "SR_MCheck : memory = NULL. error.\n");
}

TEST(C_rMemory, ForwardsToTheHeapAndReports) {
  testing::internal::CaptureStdout();
  {
    C_rMemory memory;
    void* block = memory.allocate("HMM_C_rHMMCB", 64);
    ASSERT_NE(block, nullptr);
    memory.free(block);
    memory.ReportStatus();
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Using General Purpose Alloc\nReportStatus : using general purpose malloc\n"
            "C_rMemory dtor called, using general purpose malloc\n");
}

// A host that routes the engine's messages gets the acoustic library's as
// well; standard output gets none of them.
TEST(AcousticMessages, FollowTheHostsMessageStreams) {
  testing::internal::CaptureStdout();
  std::string routed;
  {
    vok_test::CapturedMessages messages;
    SR_Exit("corrupt model");
    { C_rMemory memory; }
    routed = messages.Output();
  }
  // Nothing may leak to standard output while the host's capture is active.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(routed,
            "[corrupt model]. Exiting.\nUsing General Purpose Alloc\n"
            "C_rMemory dtor called, using general purpose malloc\n");
}

}  // namespace
