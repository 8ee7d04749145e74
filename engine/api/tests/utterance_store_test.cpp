/*
 * Tests the store of recorded utterances: one file per utterance in a chosen folder, numbered in
 * order and written frame by frame, while a reader may already follow the file being written.
 * Selecting, reading, end detection and deletion are checked against that open file and the
 * numbering the store keeps.
 */
#include "engine/api/utterance_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/api/data_folders.h"
#include "platform/file_access.h"
#include "tests/support/temporary_directory.h"

namespace vok::api {
namespace {

// One frame of 165 samples, each 7.
const std::vector<std::int16_t> kFrame(165, 7);

TEST(UtteranceStore, NamesAndFolder) {
  CUtteranceStore store;
  store.SetFolder("/x/WAVE");
  // Names are "SD", the number in five lowercase hex digits, then ".wav".
  EXPECT_EQ(store.PathOf(0), std::string("/x/WAVE") + kFolderSeparator + "SD00000.wav");
  EXPECT_EQ(store.PathOf(0xab), std::string("/x/WAVE") + kFolderSeparator + "SD000ab.wav");
  // A folder that already ends in a separator does not get a second one.
  store.SetFolder(std::string("/y") + kFolderSeparator);
  EXPECT_EQ(store.PathOf(0x1ffff), std::string("/y") + kFolderSeparator + "SD1ffff.wav");
}

TEST(UtteranceStore, SelectReadAndAtEndFollowTheWriter) {
  testing_support::TemporaryDirectory folder;
  CUtteranceStore store;
  store.SetFolder(folder.path().string());
  // Only the utterance being written or a finished one can be selected.
  EXPECT_FALSE(store.Select(0));  // nothing being written
  ASSERT_TRUE(store.BeginUtterance());
  EXPECT_TRUE(store.Select(0));  // the one being written
  EXPECT_FALSE(store.Select(1));
  EXPECT_EQ(store.UnreadCount(), 1u);
  ASSERT_TRUE(store.WriteFrames(kFrame));
  std::vector<std::int16_t> out(400);
  EXPECT_EQ(store.Read(out), 165u);
  // The reader gets the written data but not the end while the writer is still open.
  EXPECT_FALSE(store.AtEnd());  // more may come
  ASSERT_TRUE(store.WriteFrames(kFrame));
  store.EndUtterance();
  EXPECT_FALSE(store.AtEnd());
  EXPECT_EQ(store.Read(out), 165u);
  // AtEnd holds only after EndUtterance and once every sample is read.
  EXPECT_TRUE(store.AtEnd());
  EXPECT_EQ(store.UnreadCount(), 0u);
  EXPECT_EQ(store.Read(out), 0u);
  EXPECT_FALSE(store.Select(1));  // next number, nothing written
  EXPECT_TRUE(store.Select(0));   // a finished one may be read again
  std::size_t count = 0;
  ASSERT_TRUE(store.ReadWhole(0, out, &count));
  EXPECT_EQ(count, 330u);
  // ReadWhole needs an existing utterance; number 1 was never written.
  EXPECT_FALSE(store.ReadWhole(1, out, &count));
}

TEST(UtteranceStore, DeleteAllWhileRecordingKeepsTheOpenFileAndTheNumbering) {
  testing_support::TemporaryDirectory folder;
  CUtteranceStore store;
  store.SetFolder(folder.path().string());
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(store.BeginUtterance());
    store.WriteFrames(kFrame);
    store.EndUtterance();
  }
  // Only -1 means every file.
  for (const std::int32_t other : {-2, -0x7FFFFFFF - 1}) EXPECT_EQ(store.Delete(other), kVokBadArgument);
  EXPECT_TRUE(platform::FileExists(store.PathOf(0)));
  EXPECT_TRUE(platform::FileExists(store.PathOf(1)));
  ASSERT_TRUE(store.BeginUtterance());
  store.WriteFrames(kFrame);
  // With utterance 2 open, -1 removes the finished files, keeps the open one and returns
  // kVokFileMissing.
  EXPECT_EQ(store.Delete(-1), kVokFileMissing);
  EXPECT_FALSE(platform::FileExists(store.PathOf(0)));
  EXPECT_FALSE(platform::FileExists(store.PathOf(1)));
  EXPECT_TRUE(platform::FileExists(store.PathOf(2)));
  store.WriteFrames(kFrame);
  store.EndUtterance();
  // Numbering continues after the deletion.
  EXPECT_EQ(store.next_number(), 3u);
  std::vector<std::int16_t> out(400);
  std::size_t count = 0;
  ASSERT_TRUE(store.ReadWhole(2, out, &count));
  EXPECT_EQ(count, 330u);
  EXPECT_EQ(store.Delete(-1), kVokOk);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  // Deleting a number that has no file still returns kVokOk.
  EXPECT_EQ(store.Delete(5), kVokOk);  // already gone
}

}  // namespace
}  // namespace vok::api
