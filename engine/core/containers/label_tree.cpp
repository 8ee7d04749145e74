/*
 * Links, searches and prints label tree nodes, and flattens a parse pool's tree into a token
 * array. Children form a singly linked list through child and sibling, so adding a child in front
 * takes constant time, while adding one at the back walks the list. FillTokens checks the size
 * with SubtreeSize, then Fill writes the tokens in pre-order, each holding its subtree size so
 * that a reader can skip a whole subtree.
 */
#include "engine/core/containers/label_tree.h"

#include <cstdio>

#include "engine/core/files/messages.h"

namespace vok {

void LabelNode::Reset(int16_t new_label) {
  label = new_label;
  value = kNoValue;
  child = sibling = parent = nullptr;
}

void LabelNode::AddChildFront(LabelNode* node) {
  if (!node) return;
  node->sibling = child;
  node->parent = this;
  child = node;
}

void LabelNode::AddChildBack(LabelNode* node) {
  if (!node) return;
  // The sibling link is cleared first, so a node taken from elsewhere does not bring its old
  // siblings onto the end of the list.
  node->sibling = nullptr;
  node->parent = this;
  LabelNode* last = LastChild();
  if (last) {
    last->sibling = node;
  } else {
    child = node;
  }
}

void LabelNode::Dump() const {
  DumpLabel();
  DumpChildren();
}

void LabelNode::DumpLabel() const { std::fprintf(MessageOutput(), "Label: %d\n", label); }

void LabelNode::DumpChildren() const {
  std::fprintf(MessageOutput(), "Children:\n");
  for (const LabelNode* c = child; c; c = c->sibling) c->DumpLabel();
  std::fprintf(MessageOutput(), "End Children\n");
}

void LabelNode::DumpTree() const {
  DumpLabel();
  for (const LabelNode* c = child; c; c = c->sibling) c->DumpTree();
}

void LabelNode::PathToRoot(uint16_t* list, int capacity) const {
  if (!parent || !list || capacity < 1) return;
  // With capacity 4, list[0] can reach 3, filling slots 1 to 3; further labels are skipped, but
  // the walk still climbs to the root.
  if (list[0] + 1 < capacity) {
    ++list[0];
    // Labels go in leaf-first order, so the list reads from this node up toward the root.
    list[list[0]] = static_cast<uint16_t>(label);
  }
  parent->PathToRoot(list, capacity);
}

LabelNode* LabelNode::FindChild(int16_t wanted, bool unset_only) const {
  for (LabelNode* c = child; c; c = c->sibling) {
    if (c->label != wanted) continue;
    if (unset_only && c->value != kNoValue) continue;
    return c;
  }
  return nullptr;
}

LabelNode* LabelNode::LastChild() const {
  LabelNode* c = child;
  while (c && c->sibling) c = c->sibling;
  return c;
}

int LabelNode::ChildCount() const {
  int n = 0;
  for (const LabelNode* c = child; c; c = c->sibling) ++n;
  return n;
}

int ParseNodePool::SubtreeSize(const LabelNode* node) {
  if (!node) return 0;
  int size = 1;
  for (const LabelNode* c = node->child; c; c = c->sibling) size += SubtreeSize(c);
  return size;
}

namespace {

int Fill(const ParseNode* node, CParseToken* tokens, int at, const SymbolTable* words,
         const SymbolTable* units) {
  CParseToken& token = tokens[at];
  token.label = node->label;
  const int children = node->ChildCount();
  token.child_count = static_cast<int16_t>(children > 32767 ? 32767 : children);
  token.subtree_size = ParseNodePool::SubtreeSize(node);
  token.node = node;
  token.words = words;
  token.units = units;
  int next = at + 1;
  for (const LabelNode* c = node->child; c; c = c->sibling) {
    // A child's subtree follows its parent's token contiguously, so the next child starts at the
    // index Fill returns.
    next = Fill(static_cast<const ParseNode*>(c), tokens, next, words, units);
  }
  return next;
}

}  // namespace

int ParseNodePool::FillTokens(CParseToken* tokens, int capacity, const SymbolTable* words,
                              const SymbolTable* units) const {
  const ParseNode* root = GetNode(0);
  if (!root || !tokens) return -1;
  const int size = SubtreeSize(root);
  // One extra slot is needed for the end token reset after the last one written; for example, 5
  // nodes need capacity 6.
  if (size + 1 > capacity) return -1;
  const int written = Fill(root, tokens, 0, words, units);
  tokens[written].Reset();
  return written;
}

}  // namespace vok
