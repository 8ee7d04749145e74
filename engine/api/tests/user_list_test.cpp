/*
 * Tests for the user list, the profile-header codec, the user record layout, the data-folder path
 * builders and the registry that holds the current user name. The fixture builds an EngineTree and
 * writes its root as InstallPath in a machine-wide in-memory registry. DataFolders derives every
 * folder path from that registry. CUserList then scans the users folder against the dialects that
 * RebuildDialects found. Header words are little-endian, in a 208-byte image.
 */
#include "engine/api/user_list.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/api/tests/engine_tree.h"
#include "platform/registry_store.h"

namespace vok::api {
namespace {

using testing::EngineTree;
using testing::ProfileHeader;

class UserListTest : public ::testing::Test {
 protected:
  // Paths are looked up on each call, so writing InstallPath after folders_ is built still takes
  // effect, as deleting it in PathBuilders shows.
  UserListTest() : registry_(machine_, user_), folders_(registry_) {
    machine_.WriteText(kEngineRegistryKey, "InstallPath", tree_.root());
  }

  CUserList MakeList(SpeechModelCheck check = nullptr) {
    CUserList list(folders_, std::move(check));
    // Only dialect folders that hold both the kLexiconFolder and kPron entries count, so a profile
    // naming any other dialect is left out of the scan.
    list.RebuildDialects({kLexiconFolder, kPron});
    return list;
  }

  EngineTree tree_;
  platform::MemoryRegistryStore machine_, user_;
  EngineRegistry registry_;
  DataFolders folders_;
};

TEST(UtteranceSetHeaderTest, GoldenBytesAndRoundTrip) {
  UtteranceSetHeader header;
  header.dialect = 0x200;
  header.counts[0] = 0x11223344;
  header.counts[2] = 7;
  header.flag = 1;
  std::memcpy(header.dialect_name.data(), "Beijing", 7);
  const auto bytes = EncodeUtteranceSetHeader(header);
  ASSERT_EQ(bytes.size(), 208u);
  // The first twelve bytes are a zero word, then the version 0x720002 stored low byte first (02 00
  // 72 00), then four fixed bytes.
  const std::uint8_t expected_start[] = {0, 0, 0, 0, 0x02, 0, 0x72, 0, 0x20, 0x64, 0x75, 0x61};
  EXPECT_TRUE(std::equal(std::begin(expected_start), std::end(expected_start), bytes.begin()));
  EXPECT_EQ(bytes[24], 0xFF);  // no second text block
  // Dialect 0x200 sits at offset 32, low byte first, so 0x00 then 0x02. counts[0] follows at 36,
  // putting 0x44 at 36 and 0x11 at 39.
  EXPECT_EQ(bytes[32], 0x00);
  EXPECT_EQ(bytes[33], 0x02);
  EXPECT_EQ(bytes[36], 0x44);
  EXPECT_EQ(bytes[39], 0x11);
  // counts[2] is at 44, the flag at 176 and the dialect name at 180.
  EXPECT_EQ(bytes[44], 7);
  EXPECT_EQ(bytes[176], 1);
  EXPECT_EQ(bytes[180], 'B');
  // Encoding fills word_196 with 30 and the sample rate at 204 with 11025, though the test set
  // neither.
  EXPECT_EQ(bytes[196], 30);
  EXPECT_EQ(bytes[204], 0x11);  // 11025
  EXPECT_EQ(bytes[205], 0x2B);
  const UtteranceSetHeader back = DecodeUtteranceSetHeader(bytes);
  EXPECT_EQ(back.dialect, 0x200u);
  EXPECT_EQ(back.counts[0], 0x11223344u);
  EXPECT_EQ(back.second_text_offset, -1);
  EXPECT_EQ(back.sample_rate, 11025u);
  EXPECT_EQ(std::string(back.dialect_name.data()), "Beijing");
}

TEST(UtteranceSetHeaderTest, AShortHeaderReadsItsTailAsZero) {
  // 179 bytes cover offsets 0 to 178, so the flag word at 176 gets only three of its bytes.
  // Everything from 179 on, word_196 and the sample rate included, decodes as zero instead of
  // failing.
  std::vector<std::uint8_t> bytes(179, 0xAB);
  const UtteranceSetHeader header = DecodeUtteranceSetHeader(bytes);
  EXPECT_EQ(header.flag, 0x00ABABABu);  // its fourth byte was not read
  EXPECT_EQ(header.word_196, 0u);
  EXPECT_EQ(header.sample_rate, 0u);
}

TEST(UserRecordTest, GoldenLayout) {
  VokUserRecord record{};
  std::strcpy(record.name, "ChinaMale");
  record.dialect = 0x10;
  record.script = 2;
  record.counts[1] = 5;
  record.flags = 7;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
  EXPECT_EQ(bytes[0], 'C');
  EXPECT_EQ(bytes[328], 0x10);
  EXPECT_EQ(bytes[332], 2);
  EXPECT_EQ(bytes[340], 5);
  EXPECT_EQ(bytes[348], 7);
}

TEST_F(UserListTest, ProfileDialectsAndShortProfiles) {
  tree_.AddDialect("China");
  tree_.AddDialect("Singapore");
  tree_.AddDialect("Hongkong");
  // Each case gives the stored dialect and profile size, then whether the user is listed and with
  // which dialect. Stored 0 and 1 become 0x10, 2 becomes 0x20 and 0x200 is kept. 0x100 matches
  // none of the three dialects added and is dropped. A 179-byte profile is enough; 178 bytes or
  // none is not.
  const struct {
    const char* name;
    std::uint32_t stored_dialect;
    std::size_t bytes;
    bool listed;
    std::uint32_t dialect;
  } cases[] = {{"a0", 0, 208, true, 0x10},      {"a1", 1, 208, true, 0x10},   {"a2", 2, 208, true, 0x20},
               {"a3", 0x200, 208, true, 0x200}, {"a4", 0x100, 208, false, 0}, {"a5", 0x10, 179, true, 0x10},
               {"a6", 0x10, 178, false, 0},     {"a7", 0x10, 0, false, 0}};
  for (const auto& c : cases) tree_.AddUser(c.name, ProfileHeader(c.stored_dialect), c.bytes);
  CUserList list = MakeList();
  ASSERT_EQ(list.Scan(), kVokOk);
  for (const auto& c : cases) {
    const VokUserRecord* record = list.Find(c.name);
    EXPECT_EQ(record != nullptr, c.listed) << c.name;
    if (record == nullptr) continue;
    EXPECT_EQ(record->dialect, c.dialect) << c.name;
    // Script is 4 for dialect 0x200 and 2 for every other listed case here.
    EXPECT_EQ(record->script, c.dialect == 0x200 ? 4u : 2u) << c.name;
    EXPECT_EQ(record->flags, kUserProfileRead) << c.name;
  }
}

TEST_F(UserListTest, RecordTakesCountsFlagAndFolder) {
  tree_.AddDialect("China");
  // ProfileHeader(1) stores dialect 1, which the scan maps to 0x10.
  UtteranceSetHeader header = ProfileHeader(1);
  header.counts[0] = 3;
  header.counts[1] = 4;
  header.counts[2] = 5;
  header.flag = 9;
  tree_.AddUser("ChinaMale", header);
  CUserList list = MakeList();
  ASSERT_EQ(list.Scan(), kVokOk);
  const VokUserRecord* record = list.Find("ChinaMale");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->counts[0], 3u);
  EXPECT_EQ(record->counts[2], 5u);
  // A nonzero header flag adds kUserProfileFlagged to the read bit.
  EXPECT_EQ(record->flags, kUserProfileRead | kUserProfileFlagged);
  // The record's path is the user's folder under the users folder.
  EXPECT_EQ(std::string(record->path), folders_.FolderPath(kUsersFolder).value_or("") + "/ChinaMale");
}

TEST_F(UserListTest, SpeechModelNeedsTheAcceptedVersion) {
  tree_.AddDialect("China");
  tree_.AddUser("good", ProfileHeader(0x10));
  tree_.WriteFile("Users/good/speech", "accepted");
  tree_.AddUser("refused", ProfileHeader(0x10));
  tree_.WriteFile("Users/refused/speech", "old");
  tree_.AddUser("onlymodel", ProfileHeader(0x10), 0);
  tree_.WriteFile("Users/onlymodel/speech", "accepted");
  // The check gets the speech model's path; here it refuses only the one under the folder named
  // refused.
  CUserList list =
      MakeList([](const std::string& path) { return path.find("refused") == std::string::npos; });
  ASSERT_EQ(list.Scan(), kVokOk);
  EXPECT_EQ(list.Find("good")->flags, kUserProfileRead | kUserSpeechModelPresent);
  EXPECT_EQ(list.Find("refused")->flags, kUserProfileRead);
  ASSERT_NE(list.Find("onlymodel"), nullptr);
  // With no readable profile the user still appears, carrying only the speech-model bit.
  EXPECT_EQ(list.Find("onlymodel")->flags, kUserSpeechModelPresent);
}

TEST_F(UserListTest, ByteWiseOrderAndSkippedNames) {
  tree_.AddDialect("China");
  // No two names differ only in case: on Windows they would be one folder.
  for (const char* name : {"b", "C", "a", "\xb0\xa1", "Bc", ".hidden"})
    tree_.AddUser(name, ProfileHeader(0x10));
  // The 65-byte name cannot fit the record's name field and is skipped, as are the dot-prefixed
  // folder and the plain file.
  tree_.AddUser(std::string(65, 'x'), ProfileHeader(0x10));  // longer than the record's 64
  tree_.WriteFile("Users/plainfile", "not a folder");
  CUserList list = MakeList();
  ASSERT_EQ(list.Scan(), kVokOk);
  std::vector<std::string> names;
  for (const auto& record : list.users()) names.push_back(record.name);
  // Names sort by unsigned byte value: uppercase before lowercase, and bytes above 0x7F after all
  // ASCII.
  EXPECT_EQ(names, (std::vector<std::string>{"Bc", "C", "a", "b", "\xb0\xa1"}));
}

TEST_F(UserListTest, ADialectNeedsLexiconAndPron) {
  tree_.AddDialect("China");
  // Taiwan is added with false and is not listed, so the dialect list is 0x10 and 0x30.
  tree_.AddDialect("Taiwan", false);
  tree_.AddDialect("Guangdong");
  CUserList list = MakeList();
  EXPECT_EQ(list.dialects(), (std::vector<std::uint32_t>{0x10, 0x30}));
  // RebuildDialects returns how many dialect folders hold every requested entry: all three have
  // kHMap, and none has kSpeechF.
  EXPECT_EQ(list.RebuildDialects({kHMap}), 3u);
  EXPECT_EQ(list.RebuildDialects({kLexiconFolder, kPron, kSpeechF}), 0u);
}

TEST_F(UserListTest, PathBuilders) {
  const std::string s(1, kFolderSeparator);
  // Folder -1 stands for the data root itself and dialect -1 for no dialect folder; folder 19 and
  // dialect 0x40 give no path.
  const struct {
    std::int32_t folder, dialect;
    const char* tail;  // nullptr: no path
  } cases[] = {{-1, -1, "Data"},
               {-1, 0x10, "Data/China"},
               {kLexiconFolder, -1, "Data/Lexicon"},
               {kGrammarsSpell, 0x200, "Data/Hongkong/Grammars/Spell"},
               {kSyllable, 0x20, "Data/Singapore/Syllable"},
               {19, 0x10, nullptr},
               {0, 0x40, nullptr}};
  for (const auto& c : cases) {
    const auto path = folders_.FilePath(c.folder, c.dialect);
    if (c.tail == nullptr) {
      EXPECT_FALSE(path) << c.folder;
      continue;
    }
    std::string tail = c.tail;
    for (char& ch : tail) {
      // Expected tails use '/', which is swapped for the platform separator before comparing.
      if (ch == '/') ch = kFolderSeparator;
    }
    EXPECT_EQ(path.value_or(""), tree_.root() + s + tail);
  }
  EXPECT_EQ(folders_.FolderPath(kCodeFolder).value_or(""), tree_.root() + s + "Code");
  // Folder 3 has no path in FolderPath.
  EXPECT_FALSE(folders_.FolderPath(3));
  char small[8];
  // A root longer than the 8-byte buffer makes CopyPath fail and leave an empty string instead of
  // a cut path.
  EXPECT_FALSE(CopyPath(tree_.root(), small, sizeof(small)));
  EXPECT_STREQ(small, "");
  // Without InstallPath no folder path can be built.
  machine_.DeleteValue(kEngineRegistryKey, "InstallPath");
  EXPECT_FALSE(folders_.FolderPath(kUsersFolder));
}

TEST(EngineRegistryTest, MachineValueFirstAndLongValuesAbsent) {
  platform::MemoryRegistryStore machine, user;
  EngineRegistry registry(machine, user);
  // The user root serves only while the machine root has no usable value.
  user.WriteText(kEngineRegistryKey, "User", "HongkongMale");
  EXPECT_EQ(registry.CurrentUserName().value_or(""), "HongkongMale");
  machine.WriteText(kEngineRegistryKey, "User", "ChinaMale");
  EXPECT_EQ(registry.CurrentUserName().value_or(""), "ChinaMale");
  // A 65-character value counts as absent, so the user root's name shows again.
  machine.WriteText(kEngineRegistryKey, "User", std::string(65, 'u'));
  EXPECT_EQ(registry.CurrentUserName().value_or(""), "HongkongMale");
  machine.WriteNumber(kEngineRegistryKey, "User", 5);  // mistyped
  EXPECT_EQ(registry.CurrentUserName().value_or(""), "HongkongMale");
  // While the machine root accepts writes, the new name lands where CurrentUserName reads first.
  EXPECT_EQ(registry.WriteCurrentUserName("TaiwanMale"), kVokOk);
  EXPECT_EQ(registry.CurrentUserName().value_or(""), "TaiwanMale");
  // A machine-wide root that refuses the write while it names another user:
  // the user's root takes the name, which the machine's value hides.
  machine.ProtectWrites(kEngineRegistryKey);
  EXPECT_EQ(registry.WriteCurrentUserName("x"), kVokUnknownUser);
  EXPECT_EQ(user.ReadText(kEngineRegistryKey, "User").value_or(""), "x");
  EXPECT_EQ(registry.CurrentUserName().value_or(""), "TaiwanMale");
  // One that names nobody leaves the user's root to serve.
  platform::MemoryRegistryStore unnamed;
  unnamed.Lock(kEngineRegistryKey);
  EngineRegistry per_user(unnamed, user);
  EXPECT_EQ(per_user.WriteCurrentUserName("y"), kVokOk);
  EXPECT_EQ(per_user.CurrentUserName().value_or(""), "y");
  // Once the user root is locked too, no root takes the name.
  user.Lock(kEngineRegistryKey);
  EXPECT_EQ(per_user.WriteCurrentUserName("z"), kVokUnknownUser);
}

}  // namespace
}  // namespace vok::api
