/*
 * Tests the user list kept in the "Learn" section of a profile inside a folder, the per-user
 * learning files, and moving a user between two folders. UserStoreTest builds one ini-backed
 * ProfileStore over a temporary folder, and every UserStore made from it goes through that store,
 * so separate store objects over one folder see each other's writes. FailingProfileStore wraps the
 * same store so that chosen keys refuse writes or deletes, which lets tests check that a failed
 * step leaves entries, count and files as they were. TransferTest adds a second folder as the
 * other end of TransferUser, and the last tests drive CopyLearningFiles directly over a range of
 * file sizes.
 */
#include "app/core/user_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "app/core/settings_file.h"
#include "tests/support/temporary_directory.h"

namespace {

using testing::ElementsAre;
using namespace wrendle::app;

// Language values passed to UserStore and DefaultUserName; stores built with different values keep
// separate user lists over the same folder, as UsersOfOtherLanguagesAreSeparate shows.
constexpr int kGb = 4000;
constexpr int kBig5 = 2000;

// Two Big5 names that differ only in a trail byte that is an ASCII letter.
const std::string kBig5Upper = "\xA4\x41";
// IsValidUserName accepts kBig5Upper, and a kBig5 store tells these two names apart, while plain
// ASCII names compare without regard to case.
const std::string kBig5Lower = "\xA4\x61";

// The profile file with the writes or deletions of some keys failing, as
// they do on a full or read-only disk.
class FailingProfileStore final : public platform::ProfileStore {
 public:
  // Only a reference to the wrapped store is kept, so the inner store must outlive this wrapper;
  // each test keeps both alive for its whole body.
  explicit FailingProfileStore(platform::ProfileStore& inner) : inner_(inner) {}
  std::optional<std::string> GetString(const std::string& file, const std::string& section,
                                       const std::string& key) const override {
    return inner_.GetString(file, section, key);
  }
  bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) override {
    // A key in failing_writes returns false before reaching the inner store, so the file keeps its
    // old value for that key.
    return failing_writes.count(key) == 0 && inner_.WriteString(file, section, key, value);
  }
  bool DeleteKey(const std::string& file, const std::string& section, const std::string& key) override {
    // Same short-circuit as WriteString: a listed key is never deleted from the inner store.
    return failing_deletes.count(key) == 0 && inner_.DeleteKey(file, section, key);
  }
  // Keys are matched exactly and are filled in by the test before the UserStore that uses this
  // wrapper acts.
  std::set<std::string> failing_writes;
  std::set<std::string> failing_deletes;

 private:
  platform::ProfileStore& inner_;
};

class UserStoreTest : public testing::Test {
 protected:
  // Every UserStore made by this fixture shares this one ini-backed store rooted at the temporary
  // folder.
  UserStoreTest() : profiles_(platform::MakeIniFileProfileStore(own_.path().string())) {}

  // Builds a fresh UserStore on each call, and successive calls see earlier writes: Own().AddUser
  // called twice gives slots 1 and then 2.
  UserStore Own(int language = kGb) const { return UserStore(*profiles_, own_.path().string(), language); }
  std::string OwnValue(const std::string& key) const {
    // Reads a raw key of the Learn section, bypassing UserStore, and turns an absent key into
    // <missing> so that a deleted entry can be told from an empty one.
    return profiles_->GetString(Own().ProfilePath(), "Learn", key).value_or("<missing>");
  }

  testing_support::TemporaryDirectory own_;
  std::unique_ptr<platform::ProfileStore> profiles_;
};

TEST_F(UserStoreTest, EntriesParseWithMissingFields) {
  // An entry is stored as name,language,number; fields left out of the text parse as 0, and
  // formatting writes all three back joined by commas.
  const UserEntry full = ParseUserEntry("Ann,4000,7");
  EXPECT_EQ(full.name, "Ann");
  EXPECT_EQ(full.language, 4000);
  EXPECT_EQ(full.number, 7);
  const UserEntry bare = ParseUserEntry("Bob");
  EXPECT_EQ(bare.name, "Bob");
  EXPECT_EQ(bare.language, 0);
  EXPECT_EQ(bare.number, 0);
  EXPECT_EQ(ParseUserEntry("Cy,2000").number, 0);
  EXPECT_EQ(FormatUserEntry({"Ann", 4000, 7}), "Ann,4000,7");
}

TEST_F(UserStoreTest, LearningFileNamesAndDefaultUsers) {
  // Each file name pads the user number to four digits, so number 7 gives DBS0007.DBS,
  // SEGM0007.DBS and INK0007.DBS.
  const LearningFiles files = LearningFilesOf(7);
  EXPECT_EQ(files.features, "DBS0007.DBS");
  EXPECT_EQ(files.segments, "SEGM0007.DBS");
  EXPECT_EQ(files.ink, "INK0007.DBS");
  EXPECT_EQ(DefaultUserName(kBig5), "tpen");
  EXPECT_EQ(DefaultUserName(kGb), "cpen");
  // Both kGb and 0 give cpen; only kBig5 gives tpen here.
  EXPECT_EQ(DefaultUserName(0), "cpen");
}

TEST_F(UserStoreTest, NamesThatBreakTheProfileAreRefused) {
  // Each name is copied into a std::string from a literal list; these are empty, carry leading or
  // trailing spaces, commas, brackets, an equals sign or control characters.
  for (const std::string name :
       {"", " Ann", "Ann ", "A,nn", "An]n", "[Ann", "A=b", "Ann\nBob", "Ann\r", "A\tb"}) {
    EXPECT_FALSE(IsValidUserName(name)) << name;
  }
  // Inner spaces and non-ASCII bytes are accepted.
  for (const std::string& name : std::vector<std::string>{"Ann", "Ann Lee", kBig5Upper, "\xD5\xC5\xC8\xFD"})
    EXPECT_TRUE(IsValidUserName(name));
  auto store = Own();
  // AddUser returns 0 for a refusal and otherwise the slot number starting at 1; a refused name
  // also writes no count.
  EXPECT_EQ(store.AddUser("A,nn"), 0);
  EXPECT_EQ(store.UserCount(), 0);
}

TEST_F(UserStoreTest, RemovedSlotIsReusedAndItsFilesAreGone) {
  auto store = Own();
  ASSERT_EQ(store.AddUser("Ann"), 1);
  ASSERT_EQ(store.AddUser("Bob"), 2);
  own_.Write("DBS0001.DBS", "ann");
  own_.Write("SEGM0001.DBS", "ann");
  own_.Write("INK0001.DBS", "ann");
  own_.Write("DBS0002.DBS", "bob");
  // Lookup ignores ASCII case, so ann finds Ann; removal deletes the USER0001 key and the three
  // learning files numbered 0001, and leaves Bob's file alone.
  ASSERT_TRUE(store.RemoveUser("ann"));
  EXPECT_EQ(store.UserCount(), 1);
  EXPECT_EQ(OwnValue("USER0001"), "<missing>");
  EXPECT_FALSE(std::filesystem::exists(own_.path() / "DBS0001.DBS"));
  EXPECT_FALSE(std::filesystem::exists(own_.path() / "SEGM0001.DBS"));
  EXPECT_FALSE(std::filesystem::exists(own_.path() / "INK0001.DBS"));
  EXPECT_EQ(own_.Read("DBS0002.DBS"), "bob");
  // Slot 1 is now the first gap, so Cy takes it with number 1 and the store's language; ListUsers
  // goes in slot order, hence Cy before Bob.
  EXPECT_EQ(store.AddUser("Cy"), 1);
  EXPECT_EQ(OwnValue("USER0001"), "Cy,4000,1");
  EXPECT_THAT(store.ListUsers(), ElementsAre("Cy", "Bob"));
  EXPECT_FALSE(store.RemoveUser("Nobody"));
}

TEST_F(UserStoreTest, AUserWhoseCountCannotBeWrittenLeavesNoEntry) {
  FailingProfileStore failing(*profiles_);
  // With only the count write failing, AddUser reports 0 and no USER0001 key remains, so entry and
  // count stay in step.
  failing.failing_writes = {"UserCount"};
  UserStore store(failing, own_.path().string(), kGb);
  EXPECT_EQ(store.AddUser("Ann"), 0);
  EXPECT_EQ(OwnValue("USER0001"), "<missing>");
  EXPECT_EQ(store.UserCount(), 0);
  EXPECT_TRUE(store.ListUsers().empty());
}

// The entry goes first: a count lowered for an entry that stays would hide
// the last user of the list.
TEST_F(UserStoreTest, ARemovalWhoseEntryCannotBeDeletedChangesNothing) {
  ASSERT_EQ(Own().AddUser("Ann"), 1);
  ASSERT_EQ(Own().AddUser("Bob"), 2);
  own_.Write("DBS0001.DBS", "ann");
  FailingProfileStore failing(*profiles_);
  // Only deleting Ann's entry fails; RemoveUser then keeps the count at 2 and leaves Ann's feature
  // file, so no step after the entry delete runs.
  failing.failing_deletes = {"USER0001"};
  UserStore store(failing, own_.path().string(), kGb);
  EXPECT_FALSE(store.RemoveUser("Ann"));
  EXPECT_EQ(store.UserCount(), 2);
  EXPECT_THAT(store.ListUsers(), ElementsAre("Ann", "Bob"));
  EXPECT_EQ(own_.Read("DBS0001.DBS"), "ann");
}

TEST_F(UserStoreTest, AnEmptyNameFindsTheFreeSlot) {
  auto store = Own();
  ASSERT_EQ(store.AddUser("Ann"), 1);
  ASSERT_EQ(store.AddUser("Bob"), 2);
  ASSERT_EQ(store.AddUser("Cy"), 3);
  ASSERT_TRUE(store.RemoveUser("Bob"));
  // An empty name matches the gap Bob left: slot 2, number 2 and an empty name.
  const auto free = store.FindUser("");
  ASSERT_TRUE(free);
  EXPECT_EQ(free->slot, 2);
  EXPECT_EQ(free->entry.number, 2);
  EXPECT_EQ(free->entry.name, "");
  // FindUser("") succeeds, yet RemoveUser("") removes nothing and the count stays 2.
  EXPECT_FALSE(store.RemoveUser("")) << "no user has an empty name";
  EXPECT_EQ(store.UserCount(), 2);
}

TEST_F(UserStoreTest, RemovingTheCurrentUserMovesCurrentToARemainingUser) {
  auto store = Own();
  store.AddUser("Ann");
  store.AddUser("Bob");
  store.SetCurrentUser("Ann");
  // ANN matches Ann without regard to case; because Ann was current, current moves to Bob, and
  // removing the last user deletes the CurrentUser key instead of leaving a stale name.
  store.RemoveUser("ANN");
  EXPECT_EQ(store.CurrentUser(), "Bob");
  store.RemoveUser("Bob");
  EXPECT_EQ(OwnValue("CurrentUser"), "<missing>");
}

TEST_F(UserStoreTest, UsersOfOtherLanguagesAreSeparate) {
  auto big5 = Own(kBig5);
  auto gb = Own(kGb);
  // Both stores share one profile and one slot numbering: Ann under kBig5 takes slot 1, so Ann
  // under kGb gets slot 2, and neither store lists or finds the other's user.
  ASSERT_EQ(big5.AddUser("Ann"), 1);
  EXPECT_TRUE(gb.ListUsers().empty());
  EXPECT_FALSE(gb.FindUser("Ann"));
  ASSERT_EQ(gb.AddUser("Ann"), 2);
  EXPECT_EQ(gb.FindUser("ann")->entry.number, 2);
  EXPECT_EQ(big5.FindUser("ANN")->entry.number, 1);
  EXPECT_EQ(gb.AddUser("ANN"), 0) << "same name, any case, is one user";
}

TEST_F(UserStoreTest, Big5NamesDifferingInATrailByteAreTwoUsers) {
  auto store = Own(kBig5);
  // The kBig5 store does not fold the trail byte, so both names are added; once the second is
  // removed, renaming the first to it is accepted and keeps number 1.
  ASSERT_EQ(store.AddUser(kBig5Upper), 1);
  ASSERT_EQ(store.AddUser(kBig5Lower), 2);
  EXPECT_EQ(store.FindUser(kBig5Lower)->entry.number, 2);
  EXPECT_EQ(store.FindUser(kBig5Upper)->entry.number, 1);
  ASSERT_TRUE(store.RemoveUser(kBig5Lower));
  EXPECT_THAT(store.ListUsers(), ElementsAre(kBig5Upper));
  EXPECT_TRUE(store.RenameUser(kBig5Upper, kBig5Lower));
  EXPECT_EQ(store.FindUser(kBig5Lower)->entry.number, 1);
}

TEST_F(UserStoreTest, CountAboveTheFilledSlotsIsRepaired) {
  auto store = Own();
  store.AddUser("Ann");
  // Raises the stored count past the one filled slot; ListUsers still returns only Ann and
  // UserCount afterwards reads 1.
  profiles_->WriteString(store.ProfilePath(), "Learn", "UserCount", "5");
  EXPECT_THAT(store.ListUsers(), ElementsAre("Ann"));
  EXPECT_EQ(store.UserCount(), 1);
}

TEST_F(UserStoreTest, ReadOnlyStoreIsNeverWritten) {
  auto writable = Own();
  writable.AddUser("Ann");
  profiles_->WriteString(writable.ProfilePath(), "Learn", "UserCount", "5");
  const std::string before = own_.Read(kProfileName);
  // The trailing true opens the store read-only: it still reads and still hides the stale count of
  // 5, while each mutating call tried here fails or does nothing and the profile keeps its exact
  // bytes.
  UserStore browsed(*profiles_, own_.path().string(), kGb, true);
  EXPECT_THAT(browsed.ListUsers(), ElementsAre("Ann"));
  EXPECT_EQ(browsed.AddUser("Bob"), 0);
  EXPECT_FALSE(browsed.RemoveUser("Ann"));
  EXPECT_FALSE(browsed.RenameUser("Ann", "Bob"));
  browsed.SetCurrentUser("Ann");
  EXPECT_EQ(own_.Read(kProfileName), before);
}

TEST_F(UserStoreTest, FreeSlotIsTheFirstGapElseAfterTheCount) {
  auto store = Own();
  profiles_->WriteString(store.ProfilePath(), "Learn", "UserCount", "2");
  profiles_->WriteString(store.ProfilePath(), "Learn", "USER0001", "Ann,4000,1");
  profiles_->WriteString(store.ProfilePath(), "Learn", "USER0002", "");
  EXPECT_EQ(store.FindFreeSlot(), 2) << "an empty value is a free slot";
  profiles_->WriteString(store.ProfilePath(), "Learn", "USER0002", "Bob,4000,2");
  EXPECT_EQ(store.FindFreeSlot(), 3);
  // The first gap wins over count + 1: with count 2 and slots 1 and 2 filled the answer was 3, and
  // with slots 1 to 3 filled and a count of 9999 it is 4.
  profiles_->WriteString(store.ProfilePath(), "Learn", "UserCount", "9999");
  profiles_->WriteString(store.ProfilePath(), "Learn", "USER0003", "Cy,4000,3");
  EXPECT_EQ(store.FindFreeSlot(), 4);
}

TEST_F(UserStoreTest, RenameKeepsNumberAndFollowsCurrentUser) {
  auto store = Own();
  store.AddUser("Ann");
  store.AddUser("Bob");
  store.SetCurrentUser("ann");
  // A rename is refused when the new name belongs to another user in any case, is the user's own
  // name in another case, is invalid, or when the old name is unknown.
  EXPECT_FALSE(store.RenameUser("Ann", "bob")) << "would make two users named Bob";
  EXPECT_FALSE(store.RenameUser("Ann", "ANN"));
  EXPECT_FALSE(store.RenameUser("Ann", "A,b"));
  EXPECT_FALSE(store.RenameUser("Nobody", "Cy"));
  // cpen, kGb's default name, is accepted as an ordinary name; the entry keeps number 1 and its
  // language, and CurrentUser follows the rename.
  ASSERT_TRUE(store.RenameUser("Ann", "cpen"));
  EXPECT_EQ(OwnValue("USER0001"), "cpen,4000,1");
  EXPECT_EQ(store.CurrentUser(), "cpen");
  EXPECT_THAT(store.ListUsers(), ElementsAre("cpen", "Bob"));
}

TEST_F(UserStoreTest, FolderWithTrailingSeparatorIsNotDoubled) {
  const std::string folder = own_.path().string();
  UserStore plain(*profiles_, folder, kGb);
#ifdef _WIN32
  UserStore trailing(*profiles_, folder + "\\", kGb);
#else
  UserStore trailing(*profiles_, folder + "/", kGb);
#endif
  // ProfilePath joins folder and profile name without doubling a separator the folder already ends
  // with.
  EXPECT_EQ(plain.ProfilePath(), trailing.ProfilePath());
}

class TransferTest : public UserStoreTest {
 protected:
  // A second folder reached through the same profiles_ object, so Own and Other write separate
  // profile files.
  UserStore Other() { return UserStore(*profiles_, other_.path().string(), kGb); }
  testing_support::TemporaryDirectory other_;
};

TEST_F(TransferTest, ExportAddsTheUserThereAndCopiesItsFiles) {
  auto own = Own();
  auto other = Other();
  other.AddUser("Zed");
  own.AddUser("Ann");
  own.AddUser("Bob");
  own_.Write("DBS0002.DBS", "features");
  own_.Write("SEGM0002.DBS", "segments");
  own_.Write("INK0002.DBS", "ink");
  int asked = 0;
  // Bob keeps number 2 in the other folder even though Zed fills slot 1 there, so the 0002 files
  // keep their names; the callback is never asked because the other folder had no Bob.
  EXPECT_EQ(TransferUser(own, other, "bob", [&] { return ++asked, true; }), TransferResult::kCopied);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(other.FindUser("Bob")->entry.number, 2);
  EXPECT_EQ(other_.Read("DBS0002.DBS"), "features");
  EXPECT_EQ(other_.Read("SEGM0002.DBS"), "segments");
  EXPECT_EQ(other_.Read("INK0002.DBS"), "ink");
}

TEST_F(TransferTest, ExistingUserIsOverwrittenOnlyWhenConfirmed) {
  auto own = Own();
  auto other = Other();
  own.AddUser("Ann");
  other.AddUser("Zed");
  other.AddUser("Ann");
  own_.Write("DBS0001.DBS", "new");
  other_.Write("DBS0002.DBS", "old");
  // The callback declines both directions, since each folder already has an Ann, so nothing is
  // copied.
  EXPECT_EQ(TransferUser(other, own, "Ann", [] { return false; }), TransferResult::kCancelled);
  EXPECT_EQ(TransferUser(own, other, "Ann", [] { return false; }), TransferResult::kCancelled);
  EXPECT_EQ(other_.Read("DBS0002.DBS"), "old");
  // The destination's own number for Ann names the files it receives: own's DBS0001.DBS lands on
  // the other folder's DBS0002.DBS.
  EXPECT_EQ(TransferUser(own, other, "Ann", [] { return true; }), TransferResult::kCopied);
  EXPECT_EQ(other_.Read("DBS0002.DBS"), "new");
  // An unknown source user gives kNoSuchUser even when overwriting would be confirmed.
  EXPECT_EQ(TransferUser(own, other, "Nobody", [] { return true; }), TransferResult::kNoSuchUser);
}

TEST_F(TransferTest, ExportToAStoreThatCannotCountTheUserCopiesNothing) {
  auto own = Own();
  own.AddUser("Ann");
  own_.Write("DBS0001.DBS", "features");
  FailingProfileStore failing(*profiles_);
  // The destination cannot write its count, so TransferUser reports kNotAdded, copies no file and
  // leaves no Ann there.
  failing.failing_writes = {"UserCount"};
  UserStore other(failing, other_.path().string(), kGb);
  EXPECT_EQ(TransferUser(own, other, "Ann", [] { return true; }), TransferResult::kNotAdded);
  EXPECT_FALSE(std::filesystem::exists(other_.path() / "DBS0001.DBS"));
  EXPECT_FALSE(other.FindUser("Ann"));
}

// The user's three files go over together or not at all, and a copy that
// fails is no success: the caller tells the user.
TEST_F(TransferTest, FilesThatCannotBeWrittenThereAreAFailureAndChangeNothing) {
  auto own = Own();
  auto other = Other();
  own.AddUser("Ann");
  other.AddUser("Ann");
  own_.Write("DBS0001.DBS", "new features");
  own_.Write("SEGM0001.DBS", "new segments");
  other_.Write("DBS0001.DBS", "old features");
  // Something no file replaces, where the segment lists would go.
  std::filesystem::create_directories(other_.path() / "SEGM0001.DBS" / "held");
  // A directory stands where the segment file would go, so the copy fails as kNotCopied; the
  // feature file already there keeps its old content and no ink file is made.
  EXPECT_EQ(TransferUser(own, other, "Ann", [] { return true; }), TransferResult::kNotCopied);
  EXPECT_EQ(other_.Read("DBS0001.DBS"), "old features");
  EXPECT_FALSE(std::filesystem::exists(other_.path() / "INK0001.DBS"));
}

// A learning file the user does not have yet is skipped, as before.
TEST_F(TransferTest, MissingLearningFilesAreSkipped) {
  auto own = Own();
  auto other = Other();
  own.AddUser("Ann");
  own_.Write("INK0001.DBS", "ink only");
  // Only the ink file exists in the source, so only it is copied and no feature file is created.
  EXPECT_EQ(TransferUser(own, other, "Ann", [] { return true; }), TransferResult::kCopied);
  EXPECT_EQ(other_.Read("INK0001.DBS"), "ink only");
  EXPECT_FALSE(std::filesystem::exists(other_.path() / "DBS0001.DBS"));
}

TEST_F(TransferTest, ImportFromABrowsedStoreLeavesItUntouched) {
  auto own = Own();
  own.AddUser("Ann");
  {
    // The writable store lives only in this block; the read-only store opened later over the same
    // folder sees the users it wrote.
    auto other = Other();
    other.AddUser("Zed");
    other.AddUser("Bob");
  }
  other_.Write("DBS0002.DBS", "bob's");
  const std::string before = other_.Read(kProfileName);
  UserStore browsed(*profiles_, other_.path().string(), kGb, true);
  // Import reads the read-only source and writes to own; Bob keeps number 2 and the source profile
  // keeps its bytes.
  EXPECT_EQ(TransferUser(browsed, own, "Bob", [] { return true; }), TransferResult::kCopied);
  EXPECT_EQ(own.FindUser("Bob")->entry.number, 2);
  EXPECT_EQ(own_.Read("DBS0002.DBS"), "bob's");
  EXPECT_EQ(other_.Read(kProfileName), before);
}

TEST_F(TransferTest, ExportOntoItsOwnFolderKeepsTheFiles) {
  auto own = Own();
  auto same = Own();
  own.AddUser("Ann");
  // Both stores share one folder, so source and destination are the same file; 70000 bytes is
  // larger than every size CopyLearningFilesTest tries.
  const std::string content(70000, 'x');
  own_.Write("DBS0001.DBS", content);
  EXPECT_EQ(TransferUser(own, same, "Ann", [] { return true; }), TransferResult::kCopied);
  EXPECT_EQ(own_.Read("DBS0001.DBS"), content);
}

class CopyLearningFilesTest : public testing::TestWithParam<size_t> {
 protected:
  testing_support::TemporaryDirectory directory_;
};

TEST_P(CopyLearningFilesTest, CopiesEveryByte) {
  std::string content(GetParam(), '\0');
  // Each byte comes from its index, and the i / 251 term shifts the pattern so it does not repeat
  // every 256 bytes, which makes a misplaced chunk show up in the comparison.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 251);
  directory_.Write("DBS0001.DBS", content);
  // The destination starts longer than the small contents, including size 0, so any leftover tail
  // fails the comparison.
  directory_.Write("DBS0002.DBS", "longer old content that must not survive");
  // The first path is the destination and the second the source, as the copy into DBS0002.DBS
  // shows.
  const FileCopy copy[] = {{directory_.File("DBS0002.DBS"), directory_.File("DBS0001.DBS")}};
  ASSERT_TRUE(CopyLearningFiles(copy));
  EXPECT_EQ(directory_.Read("DBS0002.DBS"), content);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CopyLearningFilesTest,
                         testing::Values(0, 1, 31999, 32000, 32001, 63999, 64000, 64001));

TEST(CopyLearningFilesMissingTest, MissingSourceLeavesTheDestination) {
  testing_support::TemporaryDirectory directory;
  directory.Write("DBS0002.DBS", "kept");
  const FileCopy copy[] = {{directory.File("DBS0002.DBS"), directory.File("DBS0001.DBS")}};
  // A missing source counts as success and leaves the destination's content as it was.
  EXPECT_TRUE(CopyLearningFiles(copy));
  EXPECT_EQ(directory.Read("DBS0002.DBS"), "kept");
}

}  // namespace
