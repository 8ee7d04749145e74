/*
 * Checks CUserLexicon against a fixed byte layout, against damaged, missing and unwritable files,
 * against its add and delete limits, and against applying its lists to a CLexicon and a CLexTree.
 * Each UserLexiconTest case works on its own temporary file named after the test, which is removed
 * before and after the case. Fill and Golden pair a known list with the exact bytes Write must
 * produce for it. ApplyTest builds a six-word lexicon and a tree whose entry ids equal the word
 * ids, so tree entries can be checked by word id after ApplyTo.
 */
#include "engine/core/lexicon/user_lexicon.h"

#include "engine/core/lexicon/lex_tree.h"
#include "engine/core/lexicon/lexicon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using vok::CUserLexicon;
using Bytes = std::vector<unsigned char>;

class UserLexiconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Naming the file after the running test keeps cases apart, and removing it first means a
    // leftover from an earlier run cannot pass for this test's output.
    path_ = ::testing::TempDir() + "user_lexicon_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin";
    std::remove(path_.c_str());
  }
  void TearDown() override { std::remove(path_.c_str()); }

  Bytes ReadBytes() const {
    std::ifstream in(path_, std::ios::binary);
    // Reads the whole file as raw bytes; a file that does not open gives an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void WriteBytes(const Bytes& bytes) const {
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Two added words, one deleted word, capacity 4 (16 buckets).
  static void Fill(CUserLexicon* lexicon) {
    ASSERT_EQ(lexicon->AddWord("ab", "a-b", 1000, 20, 3000, 30), 0);
    // "cd" is the second added word, so AddWord returns index 1 for it.
    ASSERT_EQ(lexicon->AddWord("cd", "c", 7, 1, 8, 2), 1);
    ASSERT_EQ(lexicon->DeleteWord("xy"), 0);
  }
  static Bytes Golden() {
    // Layout: the two counts as four little-endian bytes each; each table block opens with its
    // count and 16 as four big-endian bytes, then each name with a two-byte length; each added
    // word then has two four-byte entries and a length-prefixed pronunciation. Class 1000 is
    // stored as 0x03, 0xE8, and score 20 appears twice because AddWord puts the score in both
    // bytes.
    return {2,    0,    0,  0,  1,    0,    0,  0,                                     // A, D little-endian
            0,    0,    0,  2,  0,    0,    0,  16, 0, 2, 'a', 'b', 0,   2, 'c', 'd',  // added words
            0,    0,    0,  1,  0,    0,    0,  16, 0, 2, 'x', 'y',                    // deleted words
            0x03, 0xE8, 20, 20, 0x0B, 0xB8, 30, 30, 0, 3, 'a', '-', 'b', 0, 7,   1,
            1,    0,    8,  2,  2,    0,    1,  'c'};
  }

  std::string path_;
};

TEST_F(UserLexiconTest, WritesGoldenBytesAndReadsThemBack) {
  CUserLexicon lexicon(4);
  Fill(&lexicon);
  // With tag 0 and flag 0 the file must match Golden byte for byte.
  ASSERT_EQ(lexicon.Write(path_.c_str(), 0, 0), 0);
  EXPECT_EQ(ReadBytes(), Golden());

  // A fresh object of the same capacity must get the same words, entries and pronunciations back.
  CUserLexicon read(4);
  ASSERT_EQ(read.Read(path_.c_str(), 0), 0);
  ASSERT_EQ(read.added_count(), 2);
  ASSERT_EQ(read.deleted_count(), 1);
  EXPECT_STREQ(read.added_word(1), "cd");
  EXPECT_STREQ(read.deleted_word(0), "xy");
  EXPECT_EQ(read.core_entry(0).word_class, 1000);
  EXPECT_EQ(read.core_entry(0).in_class, 20);
  EXPECT_EQ(read.page_entry(0).word_class, 3000);
  EXPECT_EQ(read.page_entry(0).unigram, 30);
  EXPECT_STREQ(read.pron(0), "a-b");
  EXPECT_STREQ(read.pron(1), "c");
  EXPECT_EQ(read.HasWord("ab"), 1);
  EXPECT_EQ(read.IsDeleted("xy"), 1);
}

TEST_F(UserLexiconTest, KeyedTablesRoundTrip) {
  CUserLexicon lexicon(4);
  Fill(&lexicon);
  // Written under tag 0x1234 with flag 9; reading back needs the same tag, and a different tag
  // must be refused.
  ASSERT_EQ(lexicon.Write(path_.c_str(), 0x1234, 9), 0);
  CUserLexicon read(4);
  ASSERT_EQ(read.Read(path_.c_str(), 0x1234), 0);
  EXPECT_STREQ(read.added_word(0), "ab");
  EXPECT_STREQ(read.deleted_word(0), "xy");
  CUserLexicon wrong_tag(4);
  EXPECT_LT(wrong_tag.Read(path_.c_str(), 0x4321), 0);
}

TEST_F(UserLexiconTest, EmptyListIsEightBytes) {
  CUserLexicon lexicon(4);
  ASSERT_EQ(lexicon.Write(path_.c_str(), 0, 0), 0);
  // No words gives only the two zero counts, because neither table block is written when its count
  // is 0.
  EXPECT_EQ(ReadBytes(), (Bytes{0, 0, 0, 0, 0, 0, 0, 0}));
  CUserLexicon read(4);
  EXPECT_EQ(read.Read(path_.c_str(), 0), 0);
  EXPECT_EQ(read.added_count(), 0);
}

TEST_F(UserLexiconTest, CorruptFilesAreRefusedAndKeepWhatWasHeld) {
  const Bytes golden = Golden();
  // Each case copies Golden and changes one byte, so it differs from a good file in a single
  // place.
  auto with = [&](std::size_t at, unsigned char value) {
    Bytes b = golden;
    b.at(at) = value;
    return b;
  };
  // Worked positions: byte 3 is the top byte of the little-endian added count, so 0x80 makes it
  // negative; byte 0 set to 5 exceeds capacity 4, and set to 1 disagrees with the two names in the
  // table; 30 bytes end inside the deleted table (8 header bytes plus 16 of added table); byte
  // golden.size() - 2 is the low length byte of "c", so 9 asks for more bytes than remain.
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"half the counts", Bytes(golden.begin(), golden.begin() + 6)},
      {"negative added count", with(3, 0x80)},
      {"added count above capacity", with(0, 5)},
      {"deleted count above capacity", with(4, 5)},
      {"added count unlike its table", with(0, 1)},
      {"deleted count unlike its table", with(4, 2)},
      {"truncated in the records", Bytes(golden.begin(), golden.end() - 3)},
      {"truncated in the tables", Bytes(golden.begin(), golden.begin() + 30)},
      {"pronunciation longer than its field", with(golden.size() - 2, 9)},
  };
  // Replaces the last pronunciation (length 0, 1 and 'c') with one that claims and holds 50 bytes,
  // leaving no room for the terminating NUL in a 50-byte slot.
  Bytes long_pron(golden.begin(), golden.end() - 3);
  long_pron.insert(long_pron.end(), {0, 50});
  long_pron.insert(long_pron.end(), 50, 'p');

  CUserLexicon lexicon(4);
  // The word held before every bad read; each refused Read must leave it, its pronunciation and
  // the empty deleted table in place.
  ASSERT_EQ(lexicon.AddWord("kept", "k", 1, 2, 3, 4), 0);
  for (const Case& c : cases) {
    WriteBytes(c.bytes);
    EXPECT_LT(lexicon.Read(path_.c_str(), 0), 0) << c.name;
    ASSERT_EQ(lexicon.added_count(), 1) << c.name;
    EXPECT_STREQ(lexicon.added_word(0), "kept") << c.name;
    EXPECT_EQ(lexicon.deleted_count(), 0) << c.name;
  }
  WriteBytes(long_pron);
  EXPECT_LT(lexicon.Read(path_.c_str(), 0), 0) << "pronunciation of 50 bytes";
  // A file that does not open gives exactly -1.
  EXPECT_EQ(lexicon.Read((path_ + ".missing").c_str(), 0), -1);
  EXPECT_STREQ(lexicon.pron(0), "k");
}

TEST_F(UserLexiconTest, FailedWriteKeepsTheOldFile) {
  CUserLexicon lexicon(4);
  Fill(&lexicon);
  ASSERT_EQ(lexicon.Write(path_.c_str(), 0, 0), 0);
  // The new file cannot be made where a directory stands in its way.
  const std::string blocked = path_ + ".new";
  ASSERT_TRUE(std::filesystem::create_directories(blocked));
  CUserLexicon other(4);
  // other holds no words, so a write that went through would leave eight zero bytes instead of
  // Golden.
  EXPECT_EQ(other.Write(path_.c_str(), 0, 0), -1);
  std::filesystem::remove(blocked);
  EXPECT_EQ(ReadBytes(), Golden());
}

TEST_F(UserLexiconTest, AddWordLimits) {
  CUserLexicon lexicon(2);
  // 49 characters plus the NUL fill kPronSlotBytes exactly.
  EXPECT_EQ(lexicon.AddWord("a", std::string(49, 'p').c_str(), 1, 1, 1, 1), 0);
  EXPECT_EQ(lexicon.AddWord("b", std::string(50, 'p').c_str(), 1, 1, 1, 1), -1);  // does not fit its slot
  // The refused add must not leave "b" behind in the added table.
  EXPECT_EQ(lexicon.HasWord("b"), 0);
  EXPECT_EQ(lexicon.AddWord("a", "q", 2, 5, 2, 5), 0);  // found: entries replaced
  EXPECT_EQ(lexicon.core_entry(0).word_class, 2);
  EXPECT_STREQ(lexicon.pron(0), "q");
  EXPECT_EQ(lexicon.AddWord("b", "b", 1, 1, 1, 1), 1);
  EXPECT_EQ(lexicon.AddWord("c", "c", 1, 1, 1, 1), -1);  // full
  EXPECT_EQ(lexicon.AddWord("a", "z", 9, 9, 9, 9), -1);  // full, even for a word already present
  // The refused add left the pronunciation set by the second add of "a".
  EXPECT_STREQ(lexicon.pron(0), "q");
}

// A list read from a file of one added and one deleted word keeps the room
// it was made with: the words added after it are kept, not refused.
TEST_F(UserLexiconTest, AListReadFromAFileKeepsItsCapacity) {
  {
    CUserLexicon lexicon(50);
    ASSERT_EQ(lexicon.AddWord("w0", "a", 1, 1, 1, 1), 0);
    ASSERT_EQ(lexicon.DeleteWord("d0"), 0);
    ASSERT_EQ(lexicon.Write(path_.c_str(), 0, 0), 0);
  }
  // Read builds its tables with this object's capacity of 50, not with the two words the file
  // held, so the loop can add 49 more of each kind.
  CUserLexicon lexicon(50);
  ASSERT_EQ(lexicon.Read(path_.c_str(), 0), 0);
  for (int i = 1; i < 50; ++i) {
    const std::string word = "w" + std::to_string(i);
    const std::string deleted = "d" + std::to_string(i);
    // w0 came from the file at index 0, so each new word i lands at index i.
    ASSERT_EQ(lexicon.AddWord(word.c_str(), "a", 1, 1, 1, 1), i) << word;
    ASSERT_EQ(lexicon.DeleteWord(deleted.c_str()), 0) << deleted;
  }
  EXPECT_EQ(lexicon.added_count(), 50);
  EXPECT_EQ(lexicon.deleted_count(), 50);
  EXPECT_EQ(lexicon.AddWord("one too many", "a", 1, 1, 1, 1), -1);
}

TEST_F(UserLexiconTest, DeleteWordRenumbersLaterWords) {
  CUserLexicon lexicon(4);
  lexicon.AddWord("w0", "p0", 10, 0, 20, 0);
  lexicon.AddWord("w1", "p1", 11, 1, 21, 1);
  lexicon.AddWord("w2", "p2", 12, 2, 22, 2);
  // w1 sits at index 1; deleting it moves w2 and its entries down to index 1 and clears slot 2.
  ASSERT_EQ(lexicon.DeleteWord("w1"), 0);
  ASSERT_EQ(lexicon.added_count(), 2);
  EXPECT_STREQ(lexicon.added_word(1), "w2");
  EXPECT_EQ(lexicon.core_entry(1).word_class, 12);
  EXPECT_EQ(lexicon.page_entry(1).word_class, 22);
  EXPECT_STREQ(lexicon.pron(1), "p2");
  EXPECT_EQ(lexicon.core_entry(2).word_class, 65535);  // cleared
  EXPECT_STREQ(lexicon.pron(2), "");
  EXPECT_EQ(lexicon.IsDeleted("w1"), 1);
  EXPECT_EQ(lexicon.HasWord("w1"), 0);
  // A word added again stays deleted as well.
  EXPECT_EQ(lexicon.AddWord("w1", "p1", 11, 1, 21, 1), 2);
  EXPECT_EQ(lexicon.IsDeleted("w1"), 1);
}

TEST_F(UserLexiconTest, DeleteWordReportsAFullDeletedTable) {
  CUserLexicon lexicon(2);
  lexicon.AddWord("keep", "k", 1, 1, 1, 1);
  // With capacity 2, d1 and d2 fill the deleted table.
  EXPECT_EQ(lexicon.DeleteWord("d1"), 0);
  EXPECT_EQ(lexicon.DeleteWord("d2"), 0);
  EXPECT_EQ(lexicon.DeleteWord("d1"), 0);  // already there
  // "keep" is new to a full deleted table, so DeleteWord fails before removing it from the added
  // words.
  EXPECT_EQ(lexicon.DeleteWord("keep"), -1);
  EXPECT_EQ(lexicon.HasWord("keep"), 1);  // nothing changed
  EXPECT_EQ(lexicon.IsDeleted("keep"), 0);
}

}  // namespace

namespace {

// A lexicon "<S>" 0, "</S>" 1, "<UNK>" 2, "ka" 3, "kb" 4, "kc" 5 over an
// empty-table core model, with its tree (entry ids = word ids).
class ApplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "apply_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string text = dir_ + ".txt";
    // The lexicon is loaded from this text, and the text file is removed once status() shows the
    // load worked.
    std::ofstream(text) << "n 6\nc 0\nx <S> 0 1\nx </S> 0 1\nx <UNK> 0 1\nx ka 0 1\nx kb 0 1\nx kc 0 1\n";
    lexicon_ = std::make_unique<vok::CLexicon>(nullptr, text.c_str(), nullptr, nullptr);
    ASSERT_EQ(lexicon_->status(), 0);
    std::remove(text.c_str());
    // Added in word-id order so the six entries get ids 0 to 5, matching the word ids.
    for (const char* pron : {"s", "e", "u", "k-a", "k-b", "k-c"}) ASSERT_GE(tree_.AddProns(pron, true), 1);
    // Syllables n, w and x are there so the new word's "n-w" and "n-x" pronunciations can be
    // placed.
    for (const char* syllable : {"n", "w", "x"}) ASSERT_GE(tree_.AddSyllable(syllable), 0);
  }
  // The word ids whose entries lie under the pronunciation's node.
  std::vector<int> EntriesOf(const char* pron) {
    // Worked: "k-a" looks up "k" (at 0, end 1), then "a" (at 2, end 3); at becomes 4 and the loop
    // stops. Any syllable or child not found gives an empty list.
    int node = 0;
    std::string rest = pron;
    for (std::size_t at = 0; at <= rest.size();) {
      const std::size_t end = std::min(rest.find('-', at), rest.size());
      node = tree_.FindChild(node, tree_.FindSyllable(rest.substr(at, end - at).c_str()));
      if (node < 0) return {};
      at = end + 1;
    }
    std::vector<int> ids;
    // Walks the links of the final node; entries reading 65535 are left out of the result.
    for (int link = tree_.GetNode(node)->links; link != -1; link = tree_.GetNextLink(link))
      if (tree_.GetLinkEntry(link) != 65535) ids.push_back(tree_.GetLinkEntry(link));
    return ids;
  }

  std::string dir_;
  std::unique_ptr<vok::CLexicon> lexicon_;
  vok::CLexTree tree_{20, "-", false};
};

TEST_F(ApplyTest, DeletionsAndAdditionsKeepTreeIdsEqualToWordIds) {
  CUserLexicon user(8);
  user.DeleteWord("kb");
  user.DeleteWord("never");  // not in the lexicon: forgotten
  // "new" is not yet a word; the test expects its id under both "n-w" and "n-x".
  ASSERT_EQ(user.AddWord("new", "n-w/n-x", 1, 20, 2, 30), 0);
  ASSERT_EQ(user.AddWord("ka", "k-a", 1, 20, 2, 30), 1);  // already a word: boosted only
  // The tree's next entry (8) is not the lexicon's next id (6): the new
  // word's pronunciation must still go under its word id.
  ASSERT_EQ(tree_.AddProns("z", true), 1);
  ASSERT_EQ(tree_.AddProns("z", true), 1);
  EXPECT_EQ(user.ApplyTo(lexicon_.get(), &tree_), 0);
  EXPECT_EQ(lexicon_->StringToWordID("kb"), 65535);
  EXPECT_EQ(EntriesOf("k-b"), std::vector<int>{});
  EXPECT_EQ(user.deleted_count(), 1);
  EXPECT_STREQ(user.deleted_word(0), "kb");
  const int id = lexicon_->StringToWordID("new");
  // The lexicon gives "new" id 6 even though kb's id 4 was removed.
  EXPECT_EQ(id, 6);
  EXPECT_EQ(EntriesOf("n-w"), std::vector<int>{6});
  EXPECT_EQ(EntriesOf("n-x"), std::vector<int>{6});
  EXPECT_EQ(EntriesOf("k-a"), std::vector<int>{3});  // not added twice
  EXPECT_EQ(EntriesOf("k-c"), std::vector<int>{5});
  // Applying again changes nothing in the tree.
  EXPECT_EQ(user.ApplyDeletions(lexicon_.get(), &tree_), 0);
}

}  // namespace
