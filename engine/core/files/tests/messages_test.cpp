/*
 * Tests the engine's message functions: the recorded error list and its printout, immediate error
 * and warning messages, the log and its verbosity, PrintAndExit, and recording errors from several
 * threads. The fixture clears the error list around each test and sets the log stream and log
 * resources back to nullptr afterwards, so no test sees another test's errors or log target.
 * CapturedMessages gathers the printed text while it lives, read back through Output and Errors.
 */
#include "engine/core/files/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/files/resources.h"
#include "engine/core/tests/test_support.h"

namespace {

using vok_test::CapturedMessages;

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override { vok::ErrorClear(); }
  void TearDown() override {
    vok::ErrorClear();
    vok::SetLogStream(nullptr);
    vok::SetLogResources(nullptr);
  }
};

TEST_F(MessagesTest, ErrorSetReturnsCodeAndPrintFormats) {
  EXPECT_EQ(vok::ErrorSet("Place::Op", -1, "err%s%d", "Code", 7), -1);
  // A null format records the code with no text, which ErrorPrint shows as just "ERROR 3: Other".
  EXPECT_EQ(vok::ErrorSet("Other", 3, nullptr), 3);
  CapturedMessages messages;
  vok::ErrorPrint();
  EXPECT_EQ(messages.Output(), "ERROR -1: Place::Op: errCode7\nERROR 3: Other\n");
  vok::ErrorClear();
  EXPECT_EQ(vok::ErrorCount(), 0);
}

TEST_F(MessagesTest, SeventyErrorsKeepSixtyFourWithTheLatestLast) {
  // Errors 1 to 63 fill slots 0 to 62 and each later error replaces slot 63, so after 70 calls the
  // count is 64, slot 62 holds "error 63" and slot 63 holds "error 70".
  for (int i = 1; i <= 70; ++i) vok::ErrorSet("p", -1, "error %d", i);
  EXPECT_EQ(vok::ErrorCount(), 64);
  vok::ErrorRecord record;
  ASSERT_TRUE(vok::ErrorAt(62, &record));
  EXPECT_EQ(record.message, "error 63");
  ASSERT_TRUE(vok::ErrorAt(63, &record));
  EXPECT_EQ(record.message, "error 70");
  EXPECT_FALSE(vok::ErrorAt(64, &record));
}

TEST_F(MessagesTest, ErrorMessageIsCutTo1023Bytes) {
  const std::string long_text(3000, 'x');
  // A 3000-byte message is kept as its first 1023 bytes.
  vok::ErrorSet("p", -1, "%s", long_text.c_str());
  vok::ErrorRecord record;
  ASSERT_TRUE(vok::ErrorAt(0, &record));
  EXPECT_EQ(record.message.size(), 1023u);
}

TEST_F(MessagesTest, ImmediateMessages) {
  CapturedMessages messages;
  vok::ErrorMessage("bad %d", 1);
  vok::WarningMessage("odd %s", "thing");
  // Errors get a leading newline and warnings a "WARNING: " prefix, and neither reaches Output.
  EXPECT_EQ(messages.Errors(), "\nbad 1\n\nWARNING: odd thing\n");
  EXPECT_EQ(messages.Output(), "");
}

TEST_F(MessagesTest, LogIsDroppedWhileTheStreamIsStandardOutput) {
  CapturedMessages messages;
  vok::LogPrint("dropped %d\n", 1);
  EXPECT_EQ(messages.Output(), "");
  vok::LogPrintEcho("echo %d\n", 2);
  EXPECT_EQ(messages.Output(), "echo 2\n");
}

TEST_F(MessagesTest, LogFollowsVerbosity) {
  std::FILE* log = vok_test::ScratchStream();
  ASSERT_NE(log, nullptr);
  vok::SetLogStream(log);
  vok::Resources resources;
  vok::SetLogResources(&resources);
  vok::LogPrint("a%d", 1);
  // Trace: "a1" is written at the starting verbosity, -1 silences both LogPrint and LogWrite, 2
  // lets "d" through, and the empty format adds nothing, so the file holds exactly the 3 bytes
  // "a1d".
  resources.PutInt("System", "Verbosity", -1);
  vok::LogPrint("b");
  vok::LogWrite("c");
  resources.PutInt("System", "Verbosity", 2);
  EXPECT_EQ(vok::LogVerbosity(), 2);
  vok::LogPrint("%s", "d");
  const char* empty = "";
  vok::LogPrint(empty, 0);
  std::rewind(log);
  char text[16] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text - 1, log), 3u);
  EXPECT_STREQ(text, "a1d");
  std::fclose(log);
}

TEST_F(MessagesTest, PrintAndExitReturnsTheCode) {
  CapturedMessages messages;
  EXPECT_EQ(vok::PrintAndExit("stop", 5), 5);
  EXPECT_EQ(messages.Output(), "stop ");
}

TEST_F(MessagesTest, ErrorListIsSafeFromSeveralThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 500; ++i) {
        vok::ErrorSet("thread", t, "error %d", i);
        vok::LogPrint("log %d\n", i);
        if (i % 100 == 99) vok::ErrorCount();
      }
    });
  }
  for (auto& th : threads) th.join();
  // 8 threads each record 500 errors while logging and counting, and the list still ends with
  // exactly 64 records.
  EXPECT_EQ(vok::ErrorCount(), 64);
}

}  // namespace
