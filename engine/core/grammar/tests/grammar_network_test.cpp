/*
 * Exercises one grammar unit's network: its node and transition pools, paths added, found and
 * removed, transitions removed, nodes merged, pools compacted, units copied, node records written
 * and read back, and dumps. The closing tests check the search network's node and transition
 * records. The Arcs helper is the shared check. It walks every outgoing list, confirms that each
 * transition is in its target's incoming list and that ids match pool places, and returns the arcs
 * as comparable strings. Tests keep pool pointers across changes to the unit and read them
 * afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/core/containers/symbol_table.h"
#include "engine/core/files/messages.h"
#include "engine/core/grammar/grammar_unit.h"
#include "engine/core/grammar/net_node.h"
#include "engine/core/tests/test_support.h"

namespace {

using vok::GrammarUnit;
using vok::UnitNode;
using vok::UnitTransition;

// Every live transition as "source-label-target", read from the outgoing
// lists; also checks that each one stands in its target's incoming list and
// that the records' ids and labels agree with their places.
std::multiset<std::string> Arcs(const GrammarUnit& unit) {
  // A multiset, so two equal arcs, as two paths with the same labels give, are both kept.
  std::multiset<std::string> arcs;
  int listed = 0;
  for (int i = 0; i < unit.NodeCount(); ++i) {
    const UnitNode* node = unit.Node(i);
    // Deleted nodes keep their slot with id -1 until compaction, so they are skipped; every other
    // node's id must equal its index.
    if (node->id == vok::kDeletedRecord) continue;
    EXPECT_EQ(node->id, i);
    for (const vok::NetworkTransition* t = node->first_out; t; t = t->next_out) {
      EXPECT_EQ(t->source, node);
      bool incoming = false;
      // Each transition must be found by pointer in its target's incoming list, which only unit
      // nodes keep, hence the cast.
      for (const UnitTransition* in = static_cast<UnitNode*>(t->target)->first_in; in; in = in->next_in) {
        incoming = incoming || in == t;
      }
      EXPECT_TRUE(incoming) << "arc missing from its target's incoming list";
      arcs.insert(std::to_string(node->id) + "-" + std::to_string(t->label) + "-" +
                  std::to_string(t->target->id));
      ++listed;
    }
  }
  int live = 0;
  // Live records in the pool are compared with what the lists hold. This catches a live transition
  // linked nowhere, or one listed twice.
  for (int i = 0; i < unit.TransitionCount(); ++i) live += unit.TransitionAt(i)->label != vok::kDeletedRecord;
  EXPECT_EQ(listed, live);
  return arcs;
}

// A fresh unit has start node 0, end node 1 and no transitions; indexes out of range give null.
TEST(GrammarUnitTest, NewUnitHasStartAndEndNode) {
  GrammarUnit unit("TOP", nullptr);
  EXPECT_STREQ(unit.name(), "TOP");
  EXPECT_EQ(unit.NodeCount(), 2);
  EXPECT_EQ(unit.TransitionCount(), 0);
  EXPECT_EQ(unit.start(), unit.NodeAt(0));
  EXPECT_EQ(unit.end(), unit.NodeAt(1));
  EXPECT_EQ(unit.NodeAt(2), nullptr);
  EXPECT_EQ(unit.NodeAt(-1), nullptr);
  EXPECT_EQ(unit.TransitionAt(0), nullptr);
}

// 51 characters fit; a longer name is refused and the old name stays.
TEST(GrammarUnitTest, NamesLongerThan51CharactersAreCut) {
  GrammarUnit unit(nullptr);
  EXPECT_STREQ(unit.name(), "");
  const std::string fits(51, 'n');
  EXPECT_TRUE(unit.SetName(fits.c_str()));
  EXPECT_EQ(std::string(unit.name()), fits);
  EXPECT_FALSE(unit.SetName((fits + "x").c_str()));
  EXPECT_EQ(std::string(unit.name()), fits);
}

TEST(GrammarUnitTest, PathsAreFoundAndRemoved) {
  GrammarUnit unit(nullptr);
  const int32_t abc[] = {10, 11, 12};
  const int32_t ad[] = {10, 13};
  ASSERT_NE(unit.AddPath(abc, 3, unit.start_node(), unit.end_node()), nullptr);
  ASSERT_NE(unit.AddPath(ad, 2, unit.start_node(), unit.end_node()), nullptr);
  // AddPath shares no prefix. The second path makes its own arc labelled 10 from the start, to new
  // node 4, beside the first path's nodes 2 and 3.
  EXPECT_EQ(Arcs(unit), (std::multiset<std::string>{"0-10-2", "2-11-3", "3-12-1", "0-10-4", "4-13-1"}));
  EXPECT_EQ(unit.FindPath(abc, 3), unit.end_node());
  // The first transition labelled 10 leads into a-b-c, so a-d is not found.
  EXPECT_EQ(unit.FindPath(ad, 2), nullptr);
  EXPECT_EQ(unit.FindPath(abc, 0), unit.start_node());

  // RemovePath follows the same first-match walk as FindPath, so it finds nothing and all 5
  // transitions stay.
  EXPECT_FALSE(unit.RemovePath(ad, 2));
  EXPECT_EQ(unit.TransitionCount(), 5);
  EXPECT_TRUE(unit.RemovePath(abc, 3));
  // Removing a-b-c takes its three arcs, and afterwards the first arc labelled 10 is the one into
  // a-d.
  EXPECT_EQ(Arcs(unit), (std::multiset<std::string>{"0-10-4", "4-13-1"}));
  EXPECT_EQ(unit.FindPath(ad, 2), unit.end_node());
}

TEST(GrammarUnitTest, RemovedTransitionIsUnlinkedAndMarked) {
  GrammarUnit unit(nullptr);
  UnitTransition* a = unit.AddTransition(unit.start_node(), unit.end_node(), 5, 3);
  UnitTransition* b = unit.AddTransition(unit.start_node(), unit.end_node(), 6, 0);
  // Removal unlinks a from the source's outgoing list and from the target's incoming list, so b
  // becomes the head of both.
  unit.RemoveTransition(a);
  EXPECT_EQ(a->label, vok::kDeletedRecord);
  EXPECT_EQ(a->source, nullptr);
  EXPECT_EQ(a->target, nullptr);
  EXPECT_EQ(a->weight, 0);
  EXPECT_EQ(unit.start_node()->first_out, b);
  EXPECT_EQ(unit.end_node()->first_in, b);
  unit.RemoveTransition(a);  // twice is harmless
  EXPECT_EQ(Arcs(unit), (std::multiset<std::string>{"0-6-1"}));
}

TEST(GrammarUnitTest, MergeMovesBothListsOntoTheOtherNode) {
  GrammarUnit unit(nullptr);
  auto* x = static_cast<UnitNode*>(unit.NewNode());
  auto* y = static_cast<UnitNode*>(unit.NewNode());
  unit.AddTransition(unit.start_node(), x, 1, 0);
  unit.AddTransition(x, unit.end_node(), 2, 0);
  unit.AddTransition(unit.start_node(), y, 3, 0);
  unit.AddTransition(y, unit.end_node(), 4, 0);
  // y's incoming arcs are re-targeted and its outgoing arcs moved, so all of them now meet x (id
  // 2), and y is left deleted with empty lists.
  unit.MergeNode(y, x);
  EXPECT_EQ(y->id, vok::kDeletedRecord);
  EXPECT_EQ(y->first_out, nullptr);
  EXPECT_EQ(y->first_in, nullptr);
  EXPECT_EQ(Arcs(unit), (std::multiset<std::string>{"0-1-2", "0-3-2", "2-2-1", "2-4-1"}));
  // Merging a node into itself must leave the node and its four arcs in place.
  unit.MergeNode(x, x);
  EXPECT_EQ(x->id, 2);
  EXPECT_EQ(Arcs(unit).size(), 4U);
}

TEST(GrammarUnitTest, CompactionRenumbersDenselyAndKeepsTheLinks) {
  GrammarUnit unit(nullptr);
  std::vector<UnitNode*> nodes;
  for (int i = 0; i < 4; ++i) nodes.push_back(static_cast<UnitNode*>(unit.NewNode()));  // ids 2..5
  std::vector<UnitTransition*> arcs;
  arcs.push_back(unit.AddTransition(unit.start_node(), nodes[0], 100, 0));  // 0
  arcs.push_back(unit.AddTransition(nodes[0], nodes[1], 101, 0));           // 1
  arcs.push_back(unit.AddTransition(nodes[1], nodes[3], 102, 7));           // 2
  arcs.push_back(unit.AddTransition(nodes[0], nodes[2], 103, 0));           // 3
  arcs.push_back(unit.AddTransition(nodes[2], nodes[3], 104, 0));           // 4
  arcs.push_back(unit.AddTransition(nodes[3], unit.end_node(), 105, 0));    // 5
  unit.RemoveTransition(arcs[1]);
  unit.RemoveTransition(arcs[3]);
  unit.MergeNode(nodes[1], nodes[0]);  // node 3 goes, its arc 102 now leaves node 2
  // Removing arcs 1 and 3 leaves 100, 102, 104 and 105. Merging node 3 into node 2 sends 102 from
  // 2 to 5 and deletes node 3. Compaction keeps live records in order, so 102 and its weight 7
  // move to index 1, and nodes 0, 1, 2, 4, 5 become 0 to 4.
  unit.CompactTransitions();
  unit.CompactNodes();

  EXPECT_EQ(unit.NodeCount(), 5);
  EXPECT_EQ(unit.TransitionCount(), 4);
  std::vector<int32_t> labels;
  for (int i = 0; i < unit.TransitionCount(); ++i) labels.push_back(unit.TransitionAt(i)->label);
  EXPECT_EQ(labels, (std::vector<int32_t>{100, 102, 104, 105}));
  EXPECT_EQ(unit.Transition(1)->weight, 7);
  // Old nodes 4 and 5 are now 3 and 4.
  EXPECT_EQ(Arcs(unit), (std::multiset<std::string>{"0-100-2", "2-102-4", "3-104-4", "4-105-1"}));
  // New records take the next indexes.
  EXPECT_EQ(unit.NewNode()->id, 5);
  // Node 5 is the one just made; the new transition takes index 4, after the compacted ones.
  unit.AddTransition(unit.Node(5), unit.end_node(), 106, 0);
  EXPECT_EQ(unit.TransitionAt(4)->label, 106);
  EXPECT_EQ(Arcs(unit).size(), 5U);
}

TEST(GrammarUnitTest, CopyHasTheSameNodesAndTransitions) {
  GrammarUnit unit("CITY", nullptr);
  const int32_t path[] = {1, 2, 3};
  unit.AddPath(path, 3, unit.start_node(), unit.end_node());
  // A self-loop with a negative weight and a removed transition are included, so the copy must
  // reproduce both; the removed slot counts in TransitionCount.
  unit.AddTransition(unit.Node(2), unit.Node(2), vok::kLabelFiller, -5);
  UnitTransition* gone = unit.AddTransition(unit.start_node(), unit.end_node(), 9, 0);
  unit.RemoveTransition(gone);

  GrammarUnit copy(unit);
  EXPECT_STREQ(copy.name(), "CITY");
  EXPECT_EQ(copy.NodeCount(), unit.NodeCount());
  EXPECT_EQ(copy.TransitionCount(), unit.TransitionCount());
  EXPECT_EQ(Arcs(copy), Arcs(unit));
  for (int i = 0; i < unit.TransitionCount(); ++i) {
    EXPECT_EQ(copy.TransitionAt(i)->label, unit.TransitionAt(i)->label);
    EXPECT_EQ(copy.TransitionAt(i)->weight, unit.TransitionAt(i)->weight);
  }
  EXPECT_EQ(copy.start(), copy.NodeAt(0));
  // The copy has its own nodes, not pointers into the original.
  EXPECT_NE(copy.start(), unit.start());
}

std::string StreamBytes(std::FILE* stream) {
  // Leaves the stream at its end, so a later write appends.
  std::rewind(stream);
  std::string bytes;
  for (int c; (c = std::fgetc(stream)) != EOF;) bytes.push_back(static_cast<char>(c));
  return bytes;
}

// Every node's record written, then read into a unit with as many nodes,
// gives the same transitions, incoming lists included.
TEST(GrammarUnitTest, NodeRecordsWrittenAndReadBack) {
  GrammarUnit unit("CITY", nullptr);
  const int32_t path[] = {1, 2, 3};
  unit.AddPath(path, 3, unit.start_node(), unit.end_node());
  unit.AddTransition(unit.Node(2), unit.Node(2), vok::kLabelFiller, -5);
  unit.AddTransition(unit.start_node(), unit.end_node(), vok::NonterminalLabel(4), 300);
  std::FILE* stream = vok_test::ScratchStream();
  ASSERT_NE(stream, nullptr);
  // Each node's record holds only its outgoing transitions, so writing every node covers every arc
  // once.
  for (int i = 0; i < unit.NodeCount(); ++i) ASSERT_EQ(unit.Node(i)->Write(stream), 0) << i;
  GrammarUnit read("CITY", nullptr);
  while (read.NodeCount() < unit.NodeCount()) ASSERT_NE(read.NewNode(), nullptr);
  std::rewind(stream);
  // Reading needs every target node to exist already, which is why the unit was grown to the same
  // node count first. Records are read in the order they were written.
  for (int i = 0; i < read.NodeCount(); ++i) ASSERT_EQ(read.Node(i)->Read(stream, &read), 0) << i;
  // Comparing through Arcs also shows that reading rebuilt the incoming lists.
  EXPECT_EQ(Arcs(read), Arcs(unit));
  EXPECT_EQ(read.TransitionCount(), unit.TransitionCount());
  std::fclose(stream);
}

// Node 0 with one transition {label 5, weight -28, 0 -> 1}, big-endian.
TEST(GrammarUnitTest, NodeRecordBytes) {
  // 22 bytes: the id and the count take 8, the transition 14; weight -28 is 0xFFE4 in two's
  // complement.
  const std::string record = {0, 0, 0, 0, 0, 0, 0, 1,  // id 0, one transition
                              0, 0, 0, 5, '\xFF', '\xE4', 0, 0, 0, 0, 0, 0, 0, 1};
  GrammarUnit unit("U", nullptr);
  unit.AddTransition(unit.start_node(), unit.end_node(), 5, -28);
  std::FILE* stream = vok_test::ScratchStream();
  ASSERT_EQ(unit.start_node()->Write(stream), 0);
  EXPECT_EQ(StreamBytes(stream), record);

  // A record read into another node, or whose transition starts elsewhere or
  // ends outside the network, is refused.
  struct Case {
    const char* name;
    int node;
    std::size_t at;
    char value;
  } refused[] = {{"another node's record", 1, 0, 0}, {"source elsewhere", 0, 17, 1}, {"end outside", 0, 21, 9}};
  for (const Case& c : refused) {
    std::string bytes = record;
    bytes[c.at] = c.value;
    std::FILE* in = vok_test::ScratchStream();
    std::fwrite(bytes.data(), 1, bytes.size(), in);
    std::rewind(in);
    GrammarUnit target("U", nullptr);
    EXPECT_EQ(target.Node(c.node)->Read(in, &target), -1) << c.name;
    std::fclose(in);
  }
  std::fclose(stream);
}

TEST(GrammarUnitTest, ClearLeavesANewStartAndEnd) {
  GrammarUnit unit(nullptr);
  const int32_t path[] = {1, 2};
  unit.AddPath(path, 2, unit.start_node(), unit.end_node());
  ASSERT_TRUE(unit.Clear());
  EXPECT_EQ(unit.NodeCount(), 2);
  EXPECT_EQ(unit.TransitionCount(), 0);
  EXPECT_EQ(unit.start_node()->first_out, nullptr);
  EXPECT_EQ(unit.end_node()->first_in, nullptr);
  EXPECT_EQ(unit.start()->id, 0);
  EXPECT_EQ(unit.end()->id, 1);
}

TEST(GrammarUnitTest, ExhaustedPoolsFailCleanly) {
  GrammarUnit unit(nullptr, 1);  // one block: 30 nodes, 100 transitions
  // Start and end already take two slots of the block.
  int made = 2;
  while (unit.NewNode()) ++made;
  EXPECT_EQ(made, vok::kUnitNodeBlock);
  EXPECT_EQ(unit.NodeCount(), vok::kUnitNodeBlock);
  const int32_t path[] = {1, 2};
  // The path needs one new node and none is left, so it fails. The 100 transitions that follow all
  // fit, which shows the failed path used no transition slot.
  EXPECT_EQ(unit.AddPath(path, 2, unit.start_node(), unit.end_node()), nullptr);
  for (int i = 0; i < vok::kUnitTransitionBlock; ++i) {
    ASSERT_NE(unit.AddTransition(unit.start_node(), unit.end_node(), i, 0), nullptr);
  }
  // The 101st transition finds the block full.
  EXPECT_EQ(unit.AddTransition(unit.start_node(), unit.end_node(), 1, 0), nullptr);
  EXPECT_EQ(Arcs(unit).size(), static_cast<std::size_t>(vok::kUnitTransitionBlock));
}

TEST(GrammarUnitTest, DumpsNameEveryKindOfLabel) {
  vok::SymbolTable words(16);
  words.Add("hello");
  vok::SymbolTable units(16);
  units.Add("TOP");
  GrammarUnit unit(nullptr);
  unit.AddTransition(unit.start_node(), unit.end_node(), 0, -28);
  unit.AddTransition(unit.start_node(), unit.end_node(), vok::NonterminalLabel(0), 0);
  unit.AddTransition(unit.start_node(), unit.end_node(), vok::kLabelEmpty, 0);
  unit.AddTransition(unit.start_node(), unit.end_node(), vok::kLabelFiller, 0);
  unit.AddTransition(unit.start_node(), unit.end_node(), 7, 0);
  unit.AddTransition(unit.start_node(), unit.end_node(), vok::NonterminalLabel(3), 0);
  vok_test::CapturedLogStream log;
  unit.Dump(&words, &units);
  EXPECT_EQ(log.Text(),
            "Node: 0\n"
            "Transition: hello (0 -> 1, prob = -28)\n"
            "Transition: TOP (0 -> 1, prob = 0)\n"
            "Transition: <> (0 -> 1, prob = 0)\n"
            "Transition: <*> (0 -> 1, prob = 0)\n"
            "Transition: ?? (0 -> 1, prob = 0)\n"
            "Transition: ?? (0 -> 1, prob = 0)\n"
            "-----------------\n"
            "Node: 1\n"
            "-----------------\n");
}

TEST(GrammarUnitTest, LinkDumpListsNextAndPrevious) {
  GrammarUnit unit(nullptr);
  auto* middle = static_cast<UnitNode*>(unit.NewNode());
  unit.AddTransition(unit.start_node(), middle, vok::kLabelEmpty, 0);
  unit.AddTransition(middle, unit.end_node(), vok::kLabelFiller, 2);
  vok_test::CapturedLogStream log;
  // Null tables still name the empty and filler labels. The counts come first, then the outgoing
  // transitions, then the incoming ones.
  middle->DumpLinks(nullptr, nullptr);
  EXPECT_EQ(log.Text(),
            "# Next: 1\n# Prev: 1\nNext:\n"
            "Transition: <*> (2 -> 1, prob = 2)\n"
            "Previous:\n"
            "Transition: <> (0 -> 2, prob = 0)\n"
            "------------------\n");
}

TEST(NetNodeTest, ResetClearsScoreAndBackTrace) {
  vok::NetNode node;
  node.score = 12;
  node.back_trace = 4;
  // Reset sets the id and returns score and back_trace to fixed values, whatever they held before.
  node.Reset(3);
  EXPECT_EQ(node.id, 3);
  EXPECT_EQ(node.score, -27768);
  EXPECT_EQ(node.back_trace, -1);
  // Record sizes differ by kind: 20 for the search node and 16 for a unit node, against 8 for the
  // base.
  EXPECT_EQ(node.Size(), 20);
  EXPECT_EQ(vok::UnitNode().Size(), 16);
}

TEST(NetNodeTest, FlagSkipsTransitionsWithAnItemLabel) {
  vok::NetNode from;
  vok::NetNode to;
  from.Reset(0);
  to.Reset(1);
  vok::NetTransition item;
  vok::NetTransition plain;
  item.Reset(42);
  item.item = 0x10005;
  plain.Reset(42);
  item.source = plain.source = &from;
  item.target = plain.target = &to;
  from.AddOutgoingBack(&item);
  from.AddOutgoingBack(&plain);
  // With flag false, the first label match is returned although it carries an item; with flag
  // true, that transition is passed over.
  EXPECT_EQ(from.FindOutgoing(42, false), &item);
  EXPECT_EQ(from.FindOutgoing(42, true), &plain);
  EXPECT_EQ(from.FindOutgoing(43, false), nullptr);

  vok::SymbolTable models(64);
  // 43 names, so that label 42 is named "m42".
  for (int i = 0; i <= 42; ++i) models.Add(("m" + std::to_string(i)).c_str());
  vok::NetTransition empty;
  empty.Reset(vok::kNetEmptyModel);
  empty.source = &from;
  empty.target = &to;
  empty.weight = -3;
  vok_test::CapturedLogStream log;
  item.Dump(&models, nullptr);
  plain.Dump(nullptr, nullptr);
  empty.Dump(&models, nullptr);
  // A transition with an item prints its Word field. The plain one, with weight 0 and no item,
  // prints neither Word nor Prob. The empty model prints as "<>" with its weight.
  EXPECT_EQ(log.Text(),
            "Transition: m42 (0 -> 1) Word = 5\n"
            "Transition: ?? (0 -> 1)\n"
            "Transition: <> (0 -> 1) Prob = -3\n");
}

}  // namespace
