/*
 * Runs the profile-store tests on both the portable store and the system store. They cover missing
 * files, matching without case, hand-written files, deletes, files changed behind the store, and
 * duplicate sections and keys. Further tests check the portable store alone: where it inserts a
 * key, and, on POSIX, that a rewrite cut short by a file size limit keeps the old file.
 * ParseProfileInt is tested on its own with a table of texts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "platform/profile_store.h"
#include "tests/support/temporary_directory.h"
#if !defined(_WIN32)
#include "tests/support/file_size_limit.h"
#endif

namespace {

using platform::ProfileStore;

enum class StoreKind { kIniFile, kSystem };

// Each TEST_P runs once per StoreKind, over the same temporary directory.
class ProfileStoreTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  std::unique_ptr<ProfileStore> MakeStore() const {
    return GetParam() == StoreKind::kIniFile ? platform::MakeIniFileProfileStore(directory_.path().string())
                                             : platform::MakeSystemProfileStore();
  }
  // The system store takes files without a path from the Windows directory,
  // so the tests always give it a full path.
  std::string FilePath(const std::string& name) const { return directory_.File(name); }

  testing_support::TemporaryDirectory directory_;
};

TEST_P(ProfileStoreTest, MissingFileGivesDefault) {
  auto store = MakeStore();
  // A missing file gives the default for GetInt and nullopt for GetString.
  EXPECT_EQ(store->GetInt(FilePath("stroke.ini"), "ZUNMAIN", "Stroke", 4), 4);
  EXPECT_FALSE(store->GetString(FilePath("stroke.ini"), "ZUNMAIN", "Stroke").has_value());
}

TEST_P(ProfileStoreTest, WrittenValuesReadBackInAnyCase) {
  auto store = MakeStore();
  const std::string file = FilePath("stroke.ini");
  ASSERT_TRUE(store->WriteString(file, "ZUNMAIN", "Stroke", "7"));
  ASSERT_TRUE(store->WriteString(file, "Other", "Name", "value with spaces"));
  ASSERT_TRUE(store->WriteString(file, "ZUNMAIN", "Second", "-12"));
  // Section and key match without case, so "zunmain" and "STROKE" find ZUNMAIN and Stroke.
  EXPECT_EQ(store->GetInt(file, "zunmain", "STROKE", 4), 7);
  EXPECT_EQ(store->GetInt(file, "ZUNMAIN", "Second", 0), -12);
  EXPECT_EQ(store->GetString(file, "Other", "Name"), "value with spaces");
  ASSERT_TRUE(store->WriteString(file, "ZUNMAIN", "Stroke", "3"));
  EXPECT_EQ(store->GetInt(file, "ZUNMAIN", "Stroke", 4), 3);
  // Name exists only in Other, so it is not found under ZUNMAIN.
  EXPECT_FALSE(store->GetString(file, "ZUNMAIN", "Name").has_value());
}

TEST_P(ProfileStoreTest, ReadsHandWrittenFileWithCrLfAndBlanks) {
  // The key is found despite its surrounding spaces, CRLF and LF line ends both parse, and the ";
  // comment" line gives no key.
  directory_.Write("hand.ini", "; comment\r\n[ZUNMAIN]\r\n  Stroke = 9 \r\n\r\n[Pen]\nWidth=2\n");
  auto store = MakeStore();
  EXPECT_EQ(store->GetInt(FilePath("hand.ini"), "ZUNMAIN", "Stroke", 4), 9);
  EXPECT_EQ(store->GetInt(FilePath("hand.ini"), "Pen", "Width", 0), 2);
}

TEST_P(ProfileStoreTest, DeletedKeyIsMissingAndOthersStay) {
  auto store = MakeStore();
  const std::string file = FilePath("users.ini");
  ASSERT_TRUE(store->WriteString(file, "Learn", "USER0001", "Ann,4000,1"));
  ASSERT_TRUE(store->WriteString(file, "Learn", "USER0002", "Bob,4000,2"));
  // Deletion matches without case too: "user0001" removes USER0001.
  ASSERT_TRUE(store->DeleteKey(file, "Learn", "user0001"));
  EXPECT_FALSE(store->GetString(file, "Learn", "USER0001").has_value());
  EXPECT_EQ(store->GetString(file, "Learn", "USER0002"), "Bob,4000,2");
  // Deleting a key that is not there still succeeds.
  EXPECT_TRUE(store->DeleteKey(file, "Learn", "USER0009"));
}

// A store reads a file once per change: a file written behind it, by hand
// or by another store, is read again.
TEST_P(ProfileStoreTest, AFileChangedBehindTheStoreIsReadAgain) {
  auto store = MakeStore();
  auto other = MakeStore();
  const std::string file = FilePath("users.ini");
  directory_.Write("users.ini", "[Learn]\r\nUserCount=1\r\n");
  EXPECT_EQ(store->GetInt(file, "Learn", "UserCount", 0), 1);
  directory_.Write("users.ini", "[Learn]\r\nUserCount=12\r\n");
  // The rewritten value 12 must be seen, so the store can't keep serving its first parse of the
  // file.
  EXPECT_EQ(store->GetInt(file, "Learn", "UserCount", 0), 12);
  ASSERT_TRUE(other->WriteString(file, "Learn", "UserCount", "7"));
  // A write through another store instance counts as a change behind this one.
  EXPECT_EQ(store->GetInt(file, "Learn", "UserCount", 0), 7);
  std::filesystem::remove(file);
  // Once the file is removed, GetInt gives the default 0 again.
  EXPECT_EQ(store->GetInt(file, "Learn", "UserCount", 0), 0);
}

// Only the first section of a name counts, and in it the first key of a name.
TEST_P(ProfileStoreTest, TheFirstSectionAndKeyOfANameCount) {
  // "[learn]" repeats "[Learn]" in another case, so its A=4 and C=5 are ignored, as is the second
  // A=2.
  directory_.Write("twice.ini", "[Learn]\r\nA=1\r\nA=2\r\n[Other]\r\nB=3\r\n[learn]\r\nA=4\r\nC=5\r\n");
  auto store = MakeStore();
  EXPECT_EQ(store->GetString(FilePath("twice.ini"), "LEARN", "a"), "1");
  EXPECT_FALSE(store->GetString(FilePath("twice.ini"), "Learn", "C").has_value());
  EXPECT_EQ(store->GetString(FilePath("twice.ini"), "Other", "B"), "3");
}

INSTANTIATE_TEST_SUITE_P(Stores, ProfileStoreTest, ::testing::Values(StoreKind::kIniFile, StoreKind::kSystem),
                         [](const auto& param_info) {
                           // These names become the instance suffixes in test output.
                           return std::string(param_info.param == StoreKind::kIniFile ? "IniFile" : "System");
                         });

TEST(IniFileProfileStoreTest, NewKeyGoesIntoItsSectionAndOtherLinesSurvive) {
  testing_support::TemporaryDirectory directory;
  directory.Write("a.ini", "[One]\r\nA=1\r\n\r\n[Two]\r\nB=2\r\n");
  auto store = platform::MakeIniFileProfileStore(directory.path().string());
  ASSERT_TRUE(store->WriteString("a.ini", "One", "C", "3"));
  // C=3 goes right after the last key of [One], before the blank line, and every other line keeps
  // its CRLF.
  EXPECT_EQ(directory.Read("a.ini"), "[One]\r\nA=1\r\nC=3\r\n\r\n[Two]\r\nB=2\r\n");
}

#if !defined(_WIN32)
TEST(IniFileProfileStoreTest, WriteThatFailsPartWayKeepsTheOldFile) {
  testing_support::TemporaryDirectory directory;
  const std::string original = "[One]\r\nA=1\r\n";
  directory.Write("a.ini", original);
  auto store = platform::MakeIniFileProfileStore(directory.path().string());
  // A 64 KB value against the 4096-byte limit, so the rewrite can't complete.
  const std::string long_value(64 * 1024, 'v');
  EXPECT_FALSE(testing_support::RunWithFileSizeLimit(
      4096, [&] { return store->WriteString("a.ini", "One", "B", long_value); }));
  EXPECT_EQ(directory.Read("a.ini"), original);
  // Only a.ini remains: the partly written new file was removed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()), {}), 1)
      << "no new file left";
}
#endif

struct IntCase {
  const char* text;
  int expected;
  // PrintTo lets gtest show a failing case as its text and expected value.
  friend void PrintTo(const IntCase& c, std::ostream* os) { *os << c.text << ' ' << c.expected; }
};

class ParseProfileIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(ParseProfileIntTest, ReadsLeadingNumber) {
  EXPECT_EQ(platform::ParseProfileInt(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseProfileIntTest,
                         ::testing::Values(IntCase{"4", 4}, IntCase{" 12abc", 12}, IntCase{"-3", -3},
                                           IntCase{"abc", 0}, IntCase{"", 0},
                                           IntCase{"99999999999", 2147483647}));

}  // namespace
