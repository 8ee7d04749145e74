/*
 * Exercises labelled tree nodes and the pools that hand them out. LabelNode links a parent to its
 * first child and each child to its next sibling, and NodePool allocates nodes by index. AddPath
 * and AddChain hang their nodes under the pool's node 0. Paths are uint16_t arrays whose first
 * element is the label count, so {2, 1, 2} means label 1, then label 2. The tests check child
 * order, shared prefixes, dumps, copies, a pool running out, and how ParseNodePool flattens a tree
 * into tokens in pre-order.
 */
#include "engine/core/containers/label_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/containers/symbol_table.h"
#include "engine/core/tests/test_support.h"

namespace {

using vok::LabelNode;
using vok::NodePool;

// Follows the first-child pointer and then the sibling pointers, so the vector shows the order in
// which a parent keeps its children.
std::vector<int> ChildLabels(const LabelNode* node) {
  std::vector<int> labels;
  for (const LabelNode* c = node->child; c; c = c->sibling) labels.push_back(c->label);
  return labels;
}

TEST(LabelNodeTest, ResetAndChildren) {
  LabelNode parent;
  // Reset sets the label and sets value to kNoValue, so a node has no value until a test gives it
  // one.
  parent.Reset(5);
  EXPECT_EQ(parent.label, 5);
  EXPECT_EQ(parent.value, LabelNode::kNoValue);
  LabelNode a, b, c;
  a.Reset(1);
  b.Reset(2);
  c.Reset(3);
  parent.AddChildBack(&a);
  parent.AddChildFront(&b);
  parent.AddChildBack(&c);
  // AddChildFront put b ahead of a, and each AddChildBack appended, giving 2, 1, 3.
  EXPECT_EQ(ChildLabels(&parent), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(a.parent, &parent);
  EXPECT_EQ(parent.ChildCount(), 3);
  EXPECT_EQ(parent.LastChild(), &c);
  a.value = 4;
  LabelNode a2;
  a2.Reset(1);
  parent.AddChildBack(&a2);
  // Two children now carry label 1. With false, FindChild returns a, the earlier one; with true,
  // it returns a2, the one added later. An absent label gives null.
  EXPECT_EQ(parent.FindChild(1, false), &a);
  EXPECT_EQ(parent.FindChild(1, true), &a2);
  EXPECT_EQ(parent.FindChild(9, false), nullptr);
  EXPECT_EQ(parent.Size(), 20);
}

TEST(NodePoolTest, PathsShareTheirPrefix) {
  NodePool pool(10);
  const uint16_t p12[] = {2, 1, 2};
  const uint16_t p13[] = {2, 1, 3};
  // The same path added twice still yields two distinct leaves; only the labels before the last
  // one are shared.
  LabelNode* leaf7 = pool.AddPath(p12, 7);
  LabelNode* leaf8 = pool.AddPath(p12, 8);
  LabelNode* leaf9 = pool.AddPath(p13, 9);
  ASSERT_NE(leaf7, nullptr);
  ASSERT_NE(leaf8, nullptr);
  ASSERT_NE(leaf9, nullptr);
  LabelNode* root = pool.GetNode(0);
  ASSERT_EQ(root->ChildCount(), 1);  // one node for label 1
  LabelNode* one = root->child;
  EXPECT_EQ(one->label, 1);
  EXPECT_EQ(ChildLabels(one), (std::vector<int>{3, 2, 2}));  // new children go in front
  EXPECT_EQ(leaf7->value, 7);
  EXPECT_EQ(leaf8->value, 8);
  EXPECT_NE(leaf7, leaf8);
  EXPECT_EQ(leaf9->parent, one);
  EXPECT_EQ(pool.path_count(), 3);
  // Five nodes: the root, the shared node for label 1, and three separate leaves.
  EXPECT_EQ(pool.GetCount(), 5);
  const uint16_t empty[] = {0};
  // A count of 0 means no labels, so nothing is entered.
  EXPECT_EQ(pool.AddPath(empty, 1), nullptr);
}

TEST(NodePoolTest, PathToRootSkipsTheRoot) {
  NodePool pool(10);
  const uint16_t path[] = {2, 11, 22};
  LabelNode* leaf = pool.AddPath(path, 1);
  uint16_t list[8] = {0};
  // PathToRoot writes the label count into list[0], then the labels from the leaf upward, leaving
  // out the root: 2, 22, 11.
  leaf->PathToRoot(list, 8);
  EXPECT_EQ(list[0], 2);
  EXPECT_EQ(list[1], 22);
  EXPECT_EQ(list[2], 11);
  uint16_t small[2] = {0};
  // The size limit includes the count slot, so a list of 2 holds one label and records a count of
  // 1.
  leaf->PathToRoot(small, 2);
  EXPECT_EQ(small[0], 1);
  EXPECT_EQ(small[1], 22);
}

TEST(NodePoolTest, DumpTreeInPreOrder) {
  NodePool pool(10);
  LabelNode* root = pool.NewNode();
  root->label = 0;
  // AddChild puts each new child at the front, so 2 ends up before 1. DumpTree prints a node, then
  // each child's subtree in list order.
  LabelNode* a = pool.AddChild(root, 1);
  pool.AddChild(a, 3);
  pool.AddChild(root, 2);  // in front of 1
  vok_test::CapturedMessages messages;
  root->DumpTree();
  EXPECT_EQ(messages.Output(), "Label: 0\nLabel: 2\nLabel: 1\nLabel: 3\n");
}

TEST(NodePoolTest, DumpShowsLabelAndChildren) {
  NodePool pool(4);
  LabelNode* root = pool.NewNode();
  root->label = 9;
  pool.AddChild(root, 4);
  vok_test::CapturedMessages messages;
  // Dump prints only one level: the node's label and its direct children between the Children
  // markers.
  root->Dump();
  EXPECT_EQ(messages.Output(), "Label: 9\nChildren:\nLabel: 4\nEnd Children\n");
}

TEST(NodePoolTest, ChainHasNoParentLinks) {
  NodePool pool(10);
  const uint16_t labels[] = {3, 5, 6, 7};
  // The first element, 3, is the count, so the chain is 5, 6, 7 under node 0. The links run
  // downward through child pointers only, and the last node receives the value.
  LabelNode* last = pool.AddChain(labels, 42);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->value, 42);
  EXPECT_EQ(last->parent, nullptr);
  LabelNode* root = pool.GetNode(0);
  ASSERT_NE(root->child, nullptr);
  EXPECT_EQ(root->child->label, 5);
  EXPECT_EQ(root->child->child->child, last);
  EXPECT_EQ(pool.path_count(), 1);
}

TEST(NodePoolTest, CopyTreeKeepsOrder) {
  NodePool pool(4);
  const uint16_t a[] = {2, 1, 2};
  const uint16_t b[] = {2, 1, 3};
  pool.AddPath(a, 7);
  pool.AddPath(b, 8);
  // CopyTree adds copies of the four existing nodes to the same pool, which gives the count of 8;
  // the copied root has no parent.
  LabelNode* copy = pool.CopyTree(pool.GetNode(0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parent, nullptr);
  ASSERT_EQ(copy->ChildCount(), 1);
  EXPECT_EQ(ChildLabels(copy->child), ChildLabels(pool.GetNode(0)->child));
  // Label 1's first child is the later path's leaf, because new children go in front, and the copy
  // keeps that order.
  EXPECT_EQ(copy->child->child->value, 8);
  EXPECT_EQ(pool.GetCount(), 8);
}

TEST(NodePoolTest, ExhaustionReturnsMinusOne) {
  vok::NodePoolT<LabelNode> pool(2);  // 250 blocks of 2 nodes
  // All 500 requests succeed. The next one fails with null and sets index to -1, and the record's
  // New and any AddPath that needs a node fail in the same way.
  for (int i = 0; i < 500; ++i) ASSERT_NE(pool.NewNode(), nullptr) << i;
  int index = 0;
  EXPECT_EQ(pool.NewNode(&index), nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(pool.GetRecord()->New(nullptr), -1);
  const uint16_t path[] = {1, 4};
  EXPECT_EQ(pool.AddPath(path, 1), nullptr);
  // Releasing index 7 makes that slot the one handed out by the next NewNode.
  pool.ReleaseNode(7);
  EXPECT_NE(pool.NewNode(&index), nullptr);
  EXPECT_EQ(index, 7);
  EXPECT_EQ(pool.GetNode(500), nullptr);
  EXPECT_EQ(pool.GetNode(-1), nullptr);
}

TEST(ParseNodePoolTest, FillTokensInPreOrder) {
  vok::ParseNodePool pool;
  vok::CParseToken tokens[8];
  // An empty pool has no root to flatten, so FillTokens returns -1.
  EXPECT_EQ(pool.FillTokens(tokens, 8, nullptr, nullptr), -1);
  vok::ParseNode* root = pool.NewNode();
  root->label = 0;
  vok::ParseNode* unit = pool.AddChild(root, 1);
  pool.AddChild(unit, 20);
  pool.AddChild(unit, 21);  // in front
  pool.AddChild(root, 30);  // in front of the unit
  // SubtreeSize counts the node and all its descendants: root, 30, the unit and the unit's two
  // children.
  EXPECT_EQ(vok::ParseNodePool::SubtreeSize(root), 5);
  vok::SymbolTable words(4);
  // FillTokens writes one token per node in pre-order, each with its child count, subtree size and
  // the given symbol table, and returns the node count.
  ASSERT_EQ(pool.FillTokens(tokens, 8, &words, nullptr), 5);
  const int labels[] = {0, 30, 1, 21, 20};
  const int children[] = {2, 0, 2, 0, 0};
  const int sizes[] = {5, 1, 3, 1, 1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(tokens[i].label, labels[i]) << i;
    EXPECT_EQ(tokens[i].child_count, children[i]) << i;
    EXPECT_EQ(tokens[i].subtree_size, sizes[i]) << i;
    EXPECT_EQ(tokens[i].words, &words);
  }
  // A token with label -1 follows the last node, so the array needs one slot more than the tree
  // has nodes.
  EXPECT_EQ(tokens[5].label, -1);
  EXPECT_EQ(pool.FillTokens(tokens, 5, nullptr, nullptr), -1);  // no room for the end token
  // After Reset the pool holds no nodes, and flattening fails just as it does for a fresh pool.
  pool.Reset();
  EXPECT_EQ(pool.GetCount(), 0);
  EXPECT_EQ(pool.FillTokens(tokens, 8, nullptr, nullptr), -1);
}

}  // namespace
