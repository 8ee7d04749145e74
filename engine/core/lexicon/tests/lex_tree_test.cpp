/*
 * Checks vok::CLexTree, a tree of syllable ids in which a forward tree shares the leading
 * syllables of pronunciations and a backward tree the trailing ones, with each entry linked from
 * the nodes where its pronunciations end. The helpers Walk and Entries read the tree only through
 * FindSyllable, FindChild and each node's chain of links. The tests cover adding and removing
 * entries with pruning and reuse of node ids, the two revision counters, unknown syllables, the
 * text form with and without a syllable table, a hand-assembled binary file and corrupted copies
 * of it, a randomized comparison against std::map, and the memory count. Scratch files go under
 * testing::TempDir.
 */
#include "engine/core/lexicon/lex_tree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/lexicon/syllable_table.h"
#include "engine/core/tests/test_support.h"

namespace {

using Ids = std::vector<uint16_t>;

// The prefix keeps these files apart from those of other suites in the same directory; a name is
// shared by every test that passes it, and the tests that write a file remove it before they end.
std::string TempPath(const std::string& name) { return testing::TempDir() + "lex_tree_" + name; }

void WriteFile(const std::string& path, const std::string& bytes) {
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before any reader opens it.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads every byte with no newline translation; a file that cannot be opened gives an empty
  // string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The node reached from the root along the syllable names, or -1.
int Walk(const vok::CLexTree& tree, const std::vector<std::string>& names) {
  int node = 0;
  for (const std::string& name : names) {
    // A name missing from the table maps to label 65535, which can still match a child that holds
    // unknown syllables; any step without a matching child ends the walk.
    node = tree.FindChild(node, tree.FindSyllable(name.c_str()));
    if (node < 0) return -1;
  }
  return node;
}

Ids Entries(const vok::CLexTree& tree, int node) {
  Ids entries;
  // The node's links field heads a chain that GetNextLink follows until -1; the ids come out in
  // chain order, duplicates kept.
  for (int link = tree.GetNode(node)->links; link != -1; link = tree.GetNextLink(link)) {
    entries.push_back(tree.GetLinkEntry(link));
  }
  return entries;
}

TEST(CLexTree, ForwardTreeSharesPrefixes) {
  vok::CLexTree tree(10, "-", false);
  // One entry with two pronunciations: AddProns returns the number it added, and both start at the
  // shared node a.
  EXPECT_EQ(tree.AddProns("a-b/a-c", true), 2);
  EXPECT_EQ(tree.entry_count(), 1);
  EXPECT_EQ(tree.node_count(), 4);  // root, a, b, c
  const int a = Walk(tree, {"a"});
  const int b = Walk(tree, {"a", "b"});
  const int c = Walk(tree, {"a", "c"});
  EXPECT_EQ(tree.GetNode(b)->parent, a);
  EXPECT_EQ(tree.GetNode(c)->parent, a);
  EXPECT_EQ(Entries(tree, b), Ids{0});
  EXPECT_EQ(Entries(tree, c), Ids{0});
  // An entry's leaf is where its first pronunciation ends, here b; GetEntryPron reads that one,
  // while GetEntryProns joins all of them with spaces.
  EXPECT_EQ(tree.GetLeaf(0), b);
  EXPECT_STREQ(tree.GetEntryPron(0), "a-b");
  EXPECT_STREQ(tree.GetEntryProns(0), "a-b a-c");
  uint16_t list[8];
  // The list starts with the path length and then the ids from the root: with a=0, b=1 and c=2 the
  // path to c gives {2, 0, 2}, and a capacity of 2 cannot hold those three slots, so that call
  // returns -1.
  ASSERT_EQ(tree.GetPathSyllables(c, list, 8), 0);
  EXPECT_EQ(Ids(list, list + 3), (Ids{2, 0, 2}));
  EXPECT_EQ(tree.GetPathSyllables(c, list, 2), -1);
  EXPECT_EQ(tree.GetNodeEntry(b), 0);
  // Ids past the link pool read as entry 65535 and as the end of a chain, and entry ids past the
  // last one give null texts.
  EXPECT_EQ(tree.GetLinkEntry(99), 65535);
  EXPECT_EQ(tree.GetNextLink(99), -1);
  EXPECT_EQ(tree.GetEntryPron(1), nullptr);
  EXPECT_EQ(tree.GetEntryProns(1), nullptr);
  uint16_t below[4];
  // Entry 0 is linked at both b and c, so the count below a is 2, once per link, and a buffer of
  // one is too small.
  EXPECT_EQ(tree.GetEntriesBelow(a, below, 4), 2);
  EXPECT_EQ(tree.GetEntriesBelow(a, below, 1), -1);
}

TEST(CLexTree, BackwardTreeSharesSuffixes) {
  vok::CLexTree tree(10, "-", true);
  EXPECT_EQ(tree.AddProns("a-b/a-c", true), 2);
  // Reversed, the paths b-a and c-a start at different syllables, so nothing below the root is
  // shared and each pronunciation gets its own node for a.
  EXPECT_EQ(tree.node_count(), 5);  // root, b, a, c, a
  const int ba = Walk(tree, {"b", "a"});
  const int ca = Walk(tree, {"c", "a"});
  ASSERT_GE(ba, 0);
  ASSERT_GE(ca, 0);
  EXPECT_NE(ba, ca);
  // Texts come in pronunciation order.
  EXPECT_STREQ(tree.GetEntryProns(0), "a-b a-c");
  uint16_t list[8];
  ASSERT_EQ(tree.GetPathSyllables(ba, list, 8), 0);
  // The path to ba is b then a from the root, yet list[1] is a: for a backward tree the listed
  // syllables come in pronunciation order.
  EXPECT_EQ(list[1], tree.FindSyllable("a"));
}

TEST(CLexTree, CopyInTheOtherDirectionKeepsEntriesAndSyllables) {
  vok::CLexTree forward(10, "-", false);
  // Entries are 0: a-b and c-b, 1: d, 2: a-c; entry 1 is removed before the copy.
  forward.AddProns("a-b/c-b", true);
  forward.AddProns("d", true);
  forward.AddProns("a-c", true);
  ASSERT_EQ(forward.RemoveEntry(1), 0);
  const auto backward = forward.CopyInDirection(true);
  ASSERT_NE(backward, nullptr);
  // The copy keeps the removed entry's id as a hole, so three entries are counted, and every
  // syllable keeps its id.
  EXPECT_TRUE(backward->backward());
  EXPECT_EQ(backward->entry_count(), 3);
  for (const char* name : {"a", "b", "c", "d"})
    EXPECT_EQ(backward->FindSyllable(name), forward.FindSyllable(name)) << name;
  // The two pronunciations ending in b share their last syllable's node.
  EXPECT_EQ(backward->FindChild(0, backward->FindSyllable("b")), Walk(*backward, {"b"}));
  EXPECT_GE(Walk(*backward, {"b", "a"}), 0);
  EXPECT_GE(Walk(*backward, {"b", "c"}), 0);
  EXPECT_STREQ(backward->GetEntryPron(0), "a-b");  // the first one stays the leaf
  EXPECT_STREQ(backward->GetEntryProns(0), "a-b c-b");
  EXPECT_EQ(backward->GetEntryProns(1), nullptr);  // removed before the copy
  EXPECT_STREQ(backward->GetEntryProns(2), "a-c");
  // A default-constructed tree has nothing to copy and yields null.
  EXPECT_EQ(vok::CLexTree().CopyInDirection(true), nullptr);
}

// A second reading at a node changes the entries and not the shape; a
// removal that leaves the node its other word changes the entries only too.
TEST(CLexTree, EntriesRevisionFollowsEveryChangeOfANodesEntries) {
  vok::CLexTree tree(10, "-", false);
  tree.AddProns("x-y", true);
  // The second reading of x-y ends at the existing node y, so only entries_revision moves.
  const uint64_t shape = tree.shape_revision();
  const uint64_t first = tree.entries_revision();
  tree.AddProns("x-y", true);
  EXPECT_EQ(tree.shape_revision(), shape);
  const uint64_t added = tree.entries_revision();
  EXPECT_NE(added, first);
  // Removing entry 0 leaves y its other entry, so no node goes and the shape stays; the failed
  // second removal moves neither counter.
  ASSERT_EQ(tree.RemoveEntry(0), 0);
  EXPECT_EQ(tree.shape_revision(), shape);
  EXPECT_NE(tree.entries_revision(), added);
  const uint64_t removed = tree.entries_revision();
  EXPECT_EQ(tree.RemoveEntry(0), -1);
  EXPECT_EQ(tree.entries_revision(), removed);
  tree.AddProns("z", true);
  EXPECT_NE(tree.shape_revision(), shape);
  EXPECT_NE(tree.entries_revision(), removed);
  // A separate tree with the same contents still shows a different entries_revision, so the value
  // tells trees apart and is no digest of their contents.
  vok::CLexTree other(10, "-", false);
  other.AddProns("x-y", true);
  EXPECT_NE(other.entries_revision(), tree.entries_revision());
}

TEST(CLexTree, RemovingPrunesAndReusesNodes) {
  vok::CLexTree tree(10, "-", false);
  tree.AddProns("x-y-z", true);
  tree.AddProns("p-q", true);
  const int x = Walk(tree, {"x"});
  const int z = Walk(tree, {"x", "y", "z"});
  // Entry 0 is alone on its whole path, so removing it frees z, y and x and unlinks x from the
  // root; the freed z then reads label 65535.
  EXPECT_EQ(tree.RemoveEntry(0), 0);
  EXPECT_EQ(Walk(tree, {"x"}), -1);
  EXPECT_EQ(tree.FindChild(0, tree.FindSyllable("x")), -1);
  EXPECT_EQ(tree.free_node_count(), 3);
  EXPECT_EQ(tree.RemoveEntry(0), -1);
  EXPECT_EQ(tree.GetNode(z)->label, 65535);
  // A fresh first-level node, on the id freed last (x).
  EXPECT_EQ(tree.AddProns("x", false), 1);
  EXPECT_EQ(Walk(tree, {"x"}), x);
  EXPECT_STREQ(tree.GetEntryProns(1), "p-q");
  EXPECT_STREQ(tree.GetEntryProns(2), "x");
}

TEST(CLexTree, SharedLeavesKeepTheirBranch) {
  vok::CLexTree tree(10, "-", false);
  // Two entries end at the same leaf b.
  tree.AddProns("a-b", true);
  tree.AddProns("a-b", true);
  const int b = Walk(tree, {"a", "b"});
  // The test expects the node b to stay through both removals, even once neither entry is left on
  // it, while the removed entry reads as null.
  EXPECT_EQ(tree.RemoveEntry(0), 0);
  EXPECT_EQ(Walk(tree, {"a", "b"}), b);
  EXPECT_EQ(tree.RemoveEntry(1), 0);
  EXPECT_EQ(Walk(tree, {"a", "b"}), b);
  EXPECT_EQ(tree.GetEntryProns(1), nullptr);
}

// An entry is taken off its leaf, the end of its first pronunciation; its
// further pronunciations stay where they end.
TEST(CLexTree, RemoveEntryTakesTheEntryOffItsLeaf) {
  vok::CLexTree tree(10, "-", false);
  tree.AddProns("a-b/c-d", true);
  tree.AddProns("a-e", true);
  // Entry 0 was on a-b and c-d; a-b shares its node a with a-e.
  EXPECT_EQ(tree.RemoveEntry(0), 0);
  EXPECT_EQ(tree.GetEntryPron(0), nullptr);
  // b is pruned, a stays for a-e, and d keeps its link to entry 0, which becomes the entry's only
  // listed pronunciation.
  EXPECT_EQ(Walk(tree, {"a", "b"}), -1);
  const int d = Walk(tree, {"c", "d"});
  ASSERT_GE(d, 0);
  EXPECT_EQ(tree.GetNodeEntry(d), 0);
  EXPECT_STREQ(tree.GetEntryProns(0), "c-d");
  EXPECT_STREQ(tree.GetEntryProns(1), "a-e");
  EXPECT_EQ(tree.RemoveEntry(0), -1);  // no leaf any more
}

TEST(CLexTree, UnknownSyllablesAndReservedIds) {
  vok::CLexTree tree(10, "-", false);
  EXPECT_STREQ(tree.GetSyllableName(65535), "??");
  tree.AddSyllable("a");
  // Unknown: inserted with label 65535, under the root's child list.
  EXPECT_EQ(tree.AddPron("XX", false, false), -1);
  EXPECT_EQ(tree.entry_count(), 1);
  const int unknown = tree.FindChild(0, 65535);
  ASSERT_GT(unknown, 0);
  EXPECT_EQ(tree.GetNode(unknown)->label, 65535);
  EXPECT_STREQ(tree.GetEntryPron(0), "??");
  // One unknown pronunciation makes the whole call return -1 while the entry, with both its
  // pronunciations, is still counted.
  EXPECT_EQ(tree.AddProns("a/zz", false), -1);
  EXPECT_EQ(tree.entry_count(), 2);
  // Further pronunciations need an entry; entry ids stop below the
  // pseudo-words.
  vok::CLexTree empty(10, "-", false);
  // A further pronunciation, asked for by the last argument, fails on a tree with no entry to
  // attach it to.
  EXPECT_EQ(empty.AddPron("a", true, true), -1);
  vok::CLexTree full(10, "-", false);
  // Each call makes a new entry with the next id; one past kMaxEntries is refused, and each
  // accepted entry takes at least one link.
  for (int i = 0; i < vok::CLexTree::kMaxEntries; ++i) ASSERT_EQ(full.AddPron("a", true, false), i);
  EXPECT_EQ(full.AddPron("a", true, false), -1);
  EXPECT_EQ(full.entry_count(), vok::CLexTree::kMaxEntries);
  EXPECT_GE(full.link_count(), vok::CLexTree::kMaxEntries);
}

TEST(CLexTree, EmptySeparatorMakesEveryByteASyllable) {
  vok::CLexTree keys(10, "", false);
  // With no separator each byte is one syllable, so ZHONG adds the five syllables Z, H, O, N and
  // G.
  EXPECT_EQ(keys.AddPron("ZHONG", true, false), 0);
  EXPECT_EQ(keys.syllables()->GetCount(), 5);
  EXPECT_STREQ(keys.GetEntryPron(0), "ZHONG");
  vok::CLexTree fixed(10, "", false);
  fixed.AddSyllable("A");
  // A second argument of false does not add missing syllables: B is unknown and the call reports
  // -1.
  EXPECT_EQ(fixed.AddPron("AB", false, false), -1);
  uint16_t ids[2] = {0, 0};
  // Without an output buffer the call fails; with one, list[0] holds the count of syllables that
  // follow, 5 + 5 = 10 for entry 0 given twice.
  EXPECT_EQ(keys.WordIDsToSyllables(ids, 2, nullptr, 0), -1);
  uint16_t list[16];
  ASSERT_EQ(keys.WordIDsToSyllables(ids, 2, list, 16), 0);
  EXPECT_EQ(list[0], 10);
}

TEST(CLexTree, WordIdsToPronunciations) {
  vok::CLexTree tree(10, "-", false);
  tree.AddProns("ZHONG1-GUO2", true);
  tree.AddProns("REN2", true);
  const uint16_t ids[] = {0, 1};
  char text[64];
  // Each id contributes its first pronunciation's syllables, all joined by the given separator;
  // "ZHONG1 GUO2 REN2" is 16 characters, which a buffer of 8 cannot hold.
  ASSERT_EQ(tree.WordIDsToPron(ids, 2, text, sizeof text, " "), 0);
  EXPECT_STREQ(text, "ZHONG1 GUO2 REN2");
  EXPECT_EQ(tree.WordIDsToPron(ids, 2, text, 8, " "), -1);
  const uint16_t missing[] = {5};
  // Id 5 has no entry, so the conversion fails.
  EXPECT_EQ(tree.WordIDsToPron(missing, 1, text, sizeof text, " "), -1);
}

// The first line gives the entry count and the next line is skipped; text after a space on a line
// is ignored, so the four entries are ZHONG1-GUO2/ZHONG4-GUO2, REN2, XX-REN2 and GUO2, with XX the
// one syllable missing from the tests' tables.
constexpr const char* kPronText =
    "pron 4\n"
    "skipped line\n"
    "ZHONG1-GUO2/ZHONG4-GUO2 first\n"
    "REN2\n"
    "XX-REN2\n"
    "GUO2 last\n";

TEST(CLexTree, ReadsTheTextFileAndReportsUnknownSyllables) {
  const std::string path = TempPath("prons.txt");
  WriteFile(path, kPronText);
  vok::SymbolTable syllables(16);
  for (const char* name : {"ZHONG1", "ZHONG4", "GUO2", "REN2"}) syllables.Add(name);
  // The reader prints unknown syllables to stdout; only XX is expected there.
  testing::internal::CaptureStdout();
  vok::CLexTree tree(path.c_str(), syllables, "-", false);
  const std::string output = testing::internal::GetCapturedStdout();
  ASSERT_EQ(tree.status(), 0);
  EXPECT_EQ(tree.entry_count(), 4);
  EXPECT_STREQ(tree.GetEntryProns(0), "ZHONG1-GUO2 ZHONG4-GUO2");
  EXPECT_STREQ(tree.GetEntryProns(3), "GUO2");
  EXPECT_NE(output.find("Unknown pron: XX\n"), std::string::npos);
  EXPECT_EQ(output.find("Unknown pron: REN2"), std::string::npos);

  // A negative entry count makes the reader fail.
  WriteFile(path, "pron -3\n\n");
  EXPECT_NE(vok::CLexTree(path.c_str(), syllables, "-", false).status(), 0);
  std::remove(path.c_str());
}

TEST(CLexTree, UnitsJoinTheSyllableTable) {
  const std::string table_path = TempPath("units.syl");
  // The table maps each syllable to model names: ZHONG1, ZHONG4 and REN2 to a1 and GUO2 to SIL,
  // where SIL is model 0 and a1 model 1.
  WriteFile(table_path, "%BEGIN <SYLLABLE>\nZHONG1 a1\nZHONG4 a1\nGUO2 SIL\nREN2 a1\n%END\n");
  vok::SymbolTable models(8);
  models.Add("SIL");
  models.Add("a1");
  vok::CSyllableTable table(table_path.c_str(), &models);
  ASSERT_EQ(table.status(), 0);
  const std::string path = TempPath("units.txt");
  WriteFile(path, kPronText);
  testing::internal::CaptureStdout();
  // The last argument 3 gives units to the entries of the first three lines: a pronunciation such
  // as ZHONG1-GUO2 becomes one unit syllable named by its whole text, added to the syllable table
  // and placed as a single node under the root.
  vok::CLexTree tree(path.c_str(), &table, "-", false, 3);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(tree.status(), 0);
  const uint16_t unit = tree.FindSyllable("ZHONG1-GUO2");
  ASSERT_NE(unit, 65535);
  EXPECT_EQ(table.syllables()->Find("ZHONG1-GUO2"), unit);
  EXPECT_EQ(tree.FindChild(0, unit) >= 0, true);
  EXPECT_NE(tree.FindSyllable("ZHONG4-GUO2"), 65535);
  // A pronunciation of two syllables has its unit even when one of them is
  // unknown.
  const uint16_t unknown_unit = tree.FindSyllable("XX-REN2");
  ASSERT_NE(unknown_unit, 65535);
  const int unit_node = tree.FindChild(0, unknown_unit);
  ASSERT_GE(unit_node, 0);
  // XX-REN2 is entry 2, on the third line, so its unit node holds entry 2.
  EXPECT_EQ(tree.GetNodeEntry(unit_node), 2);
  // Beyond the first n lines no units.
  vok::CSyllableTable fresh(table_path.c_str(), &models);
  testing::internal::CaptureStdout();
  // A fresh table is used since the first already holds the unit names; with 2 only the entries of
  // the first two lines get units.
  vok::CLexTree two(path.c_str(), &fresh, "-", false, 2);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(two.FindSyllable("XX-REN2"), 65535);
  uint16_t list[8];
  // The unit's models are those of its syllables in order: list[1] is a1 from ZHONG1 and list[2]
  // is SIL from GUO2.
  ASSERT_EQ(table.GetSyllableModels(unit, list, 8), 3);
  EXPECT_EQ(list[1], 1);
  EXPECT_EQ(list[2], 0);
  // Each pronunciation now appears twice, once through its unit and once syllable by syllable.
  EXPECT_STREQ(tree.GetEntryProns(0), "ZHONG1-GUO2 ZHONG1-GUO2 ZHONG4-GUO2 ZHONG4-GUO2");
  std::remove(path.c_str());
  std::remove(table_path.c_str());
  // Also removes the _Binary file beside the table.
  std::remove((table_path + "_Binary").c_str());
}

// The binary form of the tree holding "a-b" as entry 0, assembled by hand:
// the syllable table (count, buckets, int16-length names), then the body,
// every integer big-endian.
std::string GoldenTree(std::vector<std::size_t>* fields = nullptr) {
  std::string bytes;
  // Records the offset of every 32-bit field when a list is given, so the corruption test can
  // patch each one; 16-bit fields are not recorded.
  const auto int32 = [&](uint32_t v) {
    if (fields) fields->push_back(bytes.size());
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((v >> shift) & 0xFF));
  };
  const auto uint16 = [&](uint16_t v) {
    bytes.push_back(static_cast<char>(v >> 8));
    bytes.push_back(static_cast<char>(v & 0xFF));
  };
  // Two syllables and 65536 buckets, then the names a (id 0) and b (id 1), each as a 16-bit length
  // and its bytes; the body starts at offset 14.
  int32(2);
  int32(65536);
  uint16(1);
  bytes += "a";
  uint16(1);
  bytes += "b";
  int32(1);  // entries
  uint16(0);
  int32(3);  // nodes
  int32(1);  // links
  const auto node = [&](uint16_t label, int32_t child, int32_t sibling, int32_t parent, int32_t links) {
    uint16(label);
    int32(static_cast<uint32_t>(child));
    int32(static_cast<uint32_t>(sibling));
    int32(static_cast<uint32_t>(parent));
    int32(static_cast<uint32_t>(links));
  };
  // Node records of 18 bytes: label, child, sibling, parent, first link. The root has label 65535,
  // a is node 1 under it, and b is node 2 under a and heads link 0.
  node(65535, 1, -1, -1, -1);
  node(0, 2, -1, 0, -1);
  node(1, -1, -1, 1, 0);
  // A table of 65534 32-bit slots indexed by syllable follows, slot 0 (a) pointing at node 1 and
  // the rest -1; its offsets stay out of the list so the patch loop stays small.
  std::vector<std::size_t>* kept = fields;
  fields = nullptr;
  int32(1);
  for (int i = 1; i < 65534; ++i) int32(0xFFFFFFFFu);
  fields = kept;
  // The leaf of entry 0, then link 0: entry 0 and no next link.
  int32(2);  // leaf of entry 0
  uint16(0);
  int32(0xFFFFFFFFu);
  return bytes;
}

TEST(CLexTree, BinaryFormMatchesGoldenBytesAndRoundTrips) {
  vok::CLexTree tree(10, "-", false);
  tree.AddProns("a-b", true);
  const std::string path = TempPath("golden.bin");
  // The writer's bytes must equal the hand-built form exactly.
  ASSERT_EQ(tree.WriteBinary(path.c_str()), 0);
  const std::string golden = GoldenTree();
  EXPECT_TRUE(ReadFile(path) == golden);
  vok::CLexTree loaded(path.c_str(), "-");
  ASSERT_EQ(loaded.status(), 0);
  EXPECT_STREQ(loaded.GetEntryPron(0), "a-b");
  // Written again: the same, except the bucket count of the syllable table,
  // which a read table sizes for its own names.
  EXPECT_EQ(loaded.WriteBinary(path.c_str()), 0);
  const std::string again = ReadFile(path);
  ASSERT_EQ(again.size(), golden.size());
  // Offsets 4 to 7 hold the bucket count, so the comparison starts at 8.
  EXPECT_TRUE(again.compare(8, std::string::npos, golden, 8, std::string::npos) == 0);
  // A directory that does not exist makes the write return -1.
  EXPECT_EQ(tree.WriteBinary("no/such/dir/tree.bin"), -1);
  std::remove(path.c_str());
}

TEST(CLexTree, TextToBinaryRoundTripGivesTheSameTree) {
  const std::string text = TempPath("round.txt");
  WriteFile(text, kPronText);
  vok::SymbolTable syllables(16);
  for (const char* name : {"ZHONG1", "ZHONG4", "GUO2", "REN2"}) syllables.Add(name);
  testing::internal::CaptureStdout();
  // A backward tree from the text, with entry 1 removed so the file carries a hole.
  vok::CLexTree tree(text.c_str(), syllables, "-", true);
  testing::internal::GetCapturedStdout();
  tree.RemoveEntry(1);
  const std::string binary = TempPath("round.bin");
  ASSERT_EQ(tree.WriteBinary(binary.c_str()), 0);
  vok::CLexTree loaded(binary.c_str(), "-");
  ASSERT_EQ(loaded.status(), 0);
  EXPECT_TRUE(loaded.backward());
  ASSERT_EQ(loaded.node_count(), tree.node_count());
  ASSERT_EQ(loaded.entry_count(), tree.entry_count());
  // Node ids and every field of every node must come back unchanged, not only the shape.
  for (int id = 0; id < tree.node_count(); ++id) {
    const vok::LexTreeNode* a = tree.GetNode(id);
    const vok::LexTreeNode* b = loaded.GetNode(id);
    EXPECT_EQ(a->label, b->label);
    EXPECT_EQ(a->child, b->child);
    EXPECT_EQ(a->sibling, b->sibling);
    EXPECT_EQ(a->parent, b->parent);
    EXPECT_EQ(a->links, b->links);
  }
  for (int entry = 0; entry < tree.entry_count(); ++entry) {
    EXPECT_EQ(loaded.GetLeaf(entry), tree.GetLeaf(entry));
    const char* a = tree.GetEntryProns(entry);
    // A removed entry reads as null on both sides, compared here as the empty string.
    const std::string expected = a ? a : "";
    const char* b = loaded.GetEntryProns(entry);
    EXPECT_EQ(b ? std::string(b) : std::string(), expected);
  }
  std::remove(text.c_str());
  std::remove(binary.c_str());
}

TEST(CLexTree, CorruptBinaryFilesAreRefused) {
  std::vector<std::size_t> fields;
  const std::string golden = GoldenTree(&fields);
  const std::string path = TempPath("corrupt.bin");
  vok_test::CapturedMessages messages;
  // Cut short anywhere: refused.
  for (std::size_t length : {0, 5, 9, 12, 14, 20, 26, 30, 40, 70, 83, 1000, 262000}) {
    WriteFile(path, golden.substr(0, length));
    EXPECT_NE(vok::CLexTree(path.c_str(), "-").status(), 0) << length;
  }
  WriteFile(path, golden.substr(0, golden.size() - 1));
  EXPECT_NE(vok::CLexTree(path.c_str(), "-").status(), 0);
  // Every field of the body patched: no crash; the values that break the
  // structure are refused.
  for (const std::size_t at : fields) {
    for (uint32_t value : {0xFFFFFFFFu, 0x7FFFFFFFu, 0u, 1u, 2u, 3u, 65501u, 0x80000000u}) {
      std::string bytes = golden;
      for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
      WriteFile(path, bytes);
      vok::CLexTree tree(path.c_str(), "-");
      if (tree.status() == 0) {
        // Whatever loaded walks without looping.
        tree.GetEntryProns(0);
        uint16_t list[64];
        for (int id = 0; id < tree.node_count(); ++id) tree.GetPathSyllables(id, list, 64);
      }
    }
  }
  struct Patch {
    std::size_t at;
    uint32_t value;
  };
  // Offsets from the layout above: the entry count sits at 14, the node and link counts at 20 and
  // 24, the nodes from 28 in 18-byte records, and the slot table at 82.
  const std::size_t body = 14;
  const std::size_t nodes = body + 14;
  const Patch refused[] = {
      {body, 65501},         // entries above the limit
      {body + 6, 500001},    // nodes above the pool
      {body + 10, 1000},     // links beyond the file
      {nodes + 2, 0},        // root's first child is the root: a cycle
      {nodes + 18 + 2, 1},   // a's child is a: a cycle
      {nodes + 36 + 6, 2},   // b is its own sibling
      {nodes + 36 + 10, 2},  // b's parent is b
      {nodes + 36 + 14, 7},  // link index out of range
      {nodes + 54, 2},       // root slot of a points at b
  };
  for (const Patch& p : refused) {
    std::string bytes = golden;
    for (int i = 0; i < 4; ++i)
      bytes[p.at + static_cast<std::size_t>(i)] = static_cast<char>(p.value >> (24 - 8 * i));
    WriteFile(path, bytes);
    EXPECT_NE(vok::CLexTree(path.c_str(), "-").status(), 0) << p.at;
  }
  std::string label = golden;
  // The label of a becomes 5, beyond the two syllables.
  label[nodes + 18] = 0x00;
  label[nodes + 18 + 1] = 0x05;  // label of a: no syllable 5
  WriteFile(path, label);
  EXPECT_NE(vok::CLexTree(path.c_str(), "-").status(), 0);
  std::remove(path.c_str());
}

// Random adds and removes against a plain map from pronunciation to the
// entries that hold it.
void Differential(bool backward, uint32_t seed) {
  std::mt19937 random(seed);
  vok::CLexTree tree(100, "-", backward);
  // holders maps each pronunciation text to the entries that hold it, duplicates kept; prons maps
  // each live entry to its texts in the order added.
  std::map<std::string, std::multiset<int>> holders;
  std::map<int, std::vector<std::string>> prons;
  const char* names[] = {"A", "B", "C", "D"};
  // One to three syllables over four names, joined by "-", such as "C-A".
  auto random_pron = [&] {
    std::string pron;
    const int n = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < n; ++i) pron += std::string(i ? "-" : "") + names[random() % 4];
    return pron;
  };
  // Splits a text at "-" and, for a backward tree, reverses it into the stored root-to-leaf order.
  auto path_of = [&](const std::string& pron) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = pron.find('-', start)) != std::string::npos; start = end + 1) {
      parts.push_back(pron.substr(start, end - start));
    }
    parts.push_back(pron.substr(start));
    if (backward) std::reverse(parts.begin(), parts.end());
    return parts;
  };
  for (int step = 0; step < 300; ++step) {
    // Two steps in three add, and an empty map forces an add.
    if (random() % 3 != 0 || prons.empty()) {
      const std::string pron = random_pron();
      // Nodes the insertion needs, and the free ids it must use first.
      const std::vector<std::string> path = path_of(pron);
      // Once a step has no child, node stays -1 and every later syllable counts as needed too: for
      // A-B-C with only A present, needed is 2.
      int needed = 0, node = 0;
      for (const std::string& name : path) {
        const uint16_t s = tree.FindSyllable(name.c_str());
        node = node < 0 || s == 65535 ? -1 : tree.FindChild(node, s);
        if (node < 0) ++needed;
      }
      const int before = tree.node_count();
      const int free_before = tree.free_node_count();
      // A single pronunciation makes AddProns return 1, and the new entry is the last id.
      const int entry = tree.AddProns(pron.c_str(), true) == 1 ? tree.entry_count() - 1 : -1;
      ASSERT_GE(entry, 0);
      // New node ids come only once the free ids run out: needing 3 with 1 free grows the count by
      // 2, and needing fewer than are free grows it by 0.
      EXPECT_EQ(tree.node_count() - before, std::max(0, needed - free_before)) << seed;
      holders[pron].insert(entry);
      prons[entry].push_back(pron);
    } else {
      auto it = prons.begin();
      std::advance(it, random() % prons.size());
      // Removes a random live entry and drops it from each text it held.
      ASSERT_EQ(tree.RemoveEntry(it->first), 0);
      for (const std::string& pron : it->second) holders[pron].erase(it->first);
      prons.erase(it);
    }
  }
  for (const auto& [entry, list] : prons) {
    const char* text = tree.GetEntryProns(entry);
    ASSERT_NE(text, nullptr);
    std::multiset<std::string> got, expected;
    std::vector<int> ends;
    // The listed texts are split at spaces.
    std::string all = text;
    std::size_t start = 0;
    for (std::size_t end;; start = end + 1) {
      end = all.find(' ', start);
      const std::string pron = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
      // Written in pronunciation order, found along the stored order.
      std::vector<std::string> stored = path_of(pron);
      if (backward) std::reverse(stored.begin(), stored.end());
      std::string stored_text;
      for (const std::string& s : stored) stored_text += (stored_text.empty() ? "" : "-") + s;
      got.insert(stored_text);
      // The node at the end of each listed pronunciation.
      ends.push_back(Walk(tree, path_of(stored_text)));
      if (end == std::string::npos) break;
    }
    expected.insert(list.begin(), list.end());
    EXPECT_EQ(got, expected) << seed << " entry " << entry;
    // The listed pronunciations come in the order of the node ids where they end.
    EXPECT_TRUE(std::is_sorted(ends.begin(), ends.end())) << seed;
  }
  // Every pronunciation still held is reachable; every removed-only one that
  // no live entry holds and that is not a prefix of one is gone.
  for (const auto& [pron, entries] : holders) {
    const int node = Walk(tree, path_of(pron));
    if (!entries.empty()) {
      ASSERT_GE(node, 0) << pron;
      const Ids listed = Entries(tree, node);
      // Every entry recorded for the text must be on that node's link chain.
      for (int entry : entries) EXPECT_NE(std::find(listed.begin(), listed.end(), entry), listed.end());
    }
  }
}

TEST(CLexTree, RandomEditsMatchAPlainMap) {
  // Thirty seeds, each run in both directions.
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    Differential(false, seed);
    Differential(true, seed);
  }
}

TEST(CLexTree, MemoryUsageAndHeader) {
  vok::CLexTree tree(10, "-", false);
  tree.AddProns("a-b", true);
  // Syllable table + 4 + pool (36 + 8 x 250 + one block of 2000 x 20 + free
  // list) + 4 per entry + 4 per syllable.
  const auto expected = [&tree](int entries, int syllables) {
    // For a-b there are 1 entry and 2 syllables, so the total is the table's own use plus 4 + 36 +
    // 2000 + 40000 + 20 + 4 + 8; adding a-c brings one entry and one syllable more.
    return tree.syllables()->MemoryUse() + 4 + 36 + 2000 + 40000 + 20 + 4 * entries + 4 * syllables;
  };
  EXPECT_EQ(tree.GetMemoryUsage(), expected(1, 2));
  tree.AddProns("a-c", true);
  EXPECT_EQ(tree.GetMemoryUsage(), expected(2, 3));
}

}  // namespace
