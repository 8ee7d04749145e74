/*
 * Builds and edits one grammar unit as a network whose nodes and transitions live in two pools
 * owned by the unit. Every constructor, and Clear, first makes the start and end nodes, so on an
 * empty pool they are the first two nodes. New records come only from NewNode and NewTransition,
 * which keep node_count_ and transition_count_ equal to the pool counts, and are linked only
 * through Connect. Connect threads each transition into both its source's outgoing list and its
 * target's incoming list, so removing or moving a transition must undo both. AddPhrase lays a
 * phrase down token by token through AddFlaggedTransition and rolls itself back when a pool runs
 * out.
 */
#include "engine/core/grammar/grammar_unit.h"

#include "engine/core/grammar/grammar_phrase.h"
#include "engine/core/grammar/grammar_word_token.h"

namespace vok {

GrammarUnit::GrammarUnit(CGrammar* grammar, int max_blocks)
    : grammar_(grammar),
      nodes_(kUnitNodeBlock, 16, false, max_blocks),
      transitions_(kUnitTransitionBlock, 24, false, max_blocks) {
  // The result of MakeStartAndEnd is not kept; a pool too small for two nodes leaves start() or
  // end() null, which the copying constructor checks.
  MakeStartAndEnd();
}

GrammarUnit::GrammarUnit(const char* name, CGrammar* grammar, int max_blocks)
    : GrammarUnit(grammar, max_blocks) {
  SetName(name);
}

GrammarUnit::GrammarUnit(const GrammarUnit& unit) : GrammarUnit(unit, unit.grammar_, unit.max_blocks()) {}

GrammarUnit::GrammarUnit(const GrammarUnit& unit, CGrammar* grammar, int max_blocks)
    : GrammarUnit(unit.name(), grammar, max_blocks) {
  complete_ = false;
  // The delegated constructor already made start and end, so this only tops up to the source's
  // node count; ids equal indexes, so source node i becomes node i here.
  while (node_count_ < unit.node_count_) {
    if (!NewNode()) return;
  }
  for (int i = 0; i < unit.node_count_; ++i) {
    // Deleted slots are kept and cleared rather than skipped, so later node ids still match the
    // source's.
    if (unit.Node(i)->id == kDeletedRecord) Node(i)->Clear();
  }
  for (int i = 0; i < unit.transition_count_; ++i) {
    const UnitTransition* from = unit.Transition(i);
    // A record is made even for a deleted source transition, which gets the deleted label and
    // stays unconnected, so transition indexes match as well.
    NetworkTransition* to = NewTransition(from->label);
    if (!to) return;
    if (from->label == kDeletedRecord) continue;
    Connect(Node(from->source->id), Node(from->target->id), to, from->weight);
  }
  // Reached only when no pool ran out; every early return leaves complete_ false.
  complete_ = start() && end();
}

bool GrammarUnit::MakeStartAndEnd() {
  NetworkNode* start = NewNode();
  NetworkNode* end = NewNode();
  // Both setters run even when an allocation failed, so a failure leaves a null start or end
  // instead of a stale one.
  set_start(start);
  set_end(end);
  return start && end;
}

void GrammarUnit::Connect(NetworkNode* source, NetworkNode* target, NetworkTransition* transition,
                          int16_t weight) {
  GrammarNetwork::Connect(source, target, transition, weight);
  // The incoming list lets RemoveTransition and RelinkMovedTransition find the transition from its
  // target.
  static_cast<UnitNode*>(target)->AddIncomingBack(static_cast<UnitTransition*>(transition));
}

NetworkNode* GrammarUnit::NewNode() {
  UnitNode* node = nullptr;
  // New gives the record's index, or a negative value when the pool's block limit is reached;
  // Reset then makes the node's id equal that index.
  const int id = nodes_.New(&node);
  if (id < 0) return nullptr;
  node->Reset(id);
  node_count_ = nodes_.count();
  return node;
}

NetworkTransition* GrammarUnit::NewTransition(int32_t label) {
  UnitTransition* transition = nullptr;
  if (transitions_.New(&transition) < 0) return nullptr;
  transition->Reset(label);
  transition_count_ = transitions_.count();
  return transition;
}

NetworkNode* GrammarUnit::NodeAt(int index) const {
  return index >= 0 && index < node_count_ ? nodes_.Get(index) : nullptr;
}

NetworkTransition* GrammarUnit::TransitionAt(int index) const {
  return index >= 0 && index < transition_count_ ? transitions_.Get(index) : nullptr;
}

void GrammarUnit::SetNodeCount(int count) {
  // The pool hands out ids densely; dropping the tail means handing it out anew.
  if (nodes_.count() > count) {
    nodes_.Clear();
    for (int i = 0; i < count; ++i) nodes_.New(nullptr);
  }
  node_count_ = count;
}

void GrammarUnit::SetTransitionCount(int count) {
  if (transitions_.count() > count) {
    transitions_.Clear();
    for (int i = 0; i < count; ++i) transitions_.New(nullptr);
  }
  transition_count_ = count;
}

void GrammarUnit::RemoveTransition(NetworkTransition* transition) {
  // Null and already removed transitions are ignored, so a transition passed twice is removed
  // once.
  if (!transition || transition->label == kDeletedRecord) return;
  if (transition->target) {
    // The target's incoming list is unlinked first, while the transition still names its target.
    static_cast<UnitNode*>(transition->target)->UnlinkIncoming(static_cast<UnitTransition*>(transition));
  }
  GrammarNetwork::RemoveTransition(transition);
}

bool GrammarUnit::Clear() {
  nodes_.Clear();
  transitions_.Clear();
  node_count_ = 0;
  transition_count_ = 0;
  // A cleared unit still has its start and end nodes; false when they cannot be made.
  return MakeStartAndEnd();
}

void GrammarUnit::RelinkMovedTransition(NetworkTransition* transition, NetworkTransition* moved) {
  GrammarNetwork::RelinkMovedTransition(transition, moved);
  // When compaction moves a transition record, the base call fixes outgoing links; the target's
  // incoming list must point at the moved record too.
  if (transition->target) {
    static_cast<UnitNode*>(transition->target)
        ->ReplaceIncoming(static_cast<UnitTransition*>(transition), static_cast<UnitTransition*>(moved));
  }
}

UnitTransition* GrammarUnit::AddTransition(UnitNode* source, UnitNode* target, int32_t label,
                                           int16_t weight) {
  NetworkTransition* transition = NewTransition(label);
  if (!transition) return nullptr;
  Connect(source, target, transition, weight);
  return static_cast<UnitTransition*>(transition);
}

// For labels {a, b, c}: source -a-> n1 -b-> n2 -c-> target, with two new nodes; a count of 0 gives
// null and changes nothing.
UnitTransition* GrammarUnit::AddPath(const int32_t* labels, int count, UnitNode* source, UnitNode* target) {
  UnitTransition* last = nullptr;
  UnitNode* from = source;
  for (int i = 0; i < count; ++i) {
    UnitNode* to = target;
    if (i + 1 < count) {
      to = static_cast<UnitNode*>(NewNode());
      if (!to) return nullptr;
    }
    last = AddTransition(from, to, labels[i], 0);
    if (!last) return nullptr;
    from = to;
  }
  return last;
}

namespace {

// Keeps a node shared by two filler-around tokens to a single filler loop.
bool HasSelfLoop(const NetworkNode* node, int32_t label) {
  for (const NetworkTransition* t = node->first_out; t; t = t->next_out) {
    if (t->label == label && t->target == node) return true;
  }
  return false;
}

}  // namespace

UnitTransition* GrammarUnit::AddFlaggedTransition(UnitNode* source, UnitNode* target, int32_t label,
                                                  int16_t weight, int32_t flags) {
  UnitTransition* labelled = nullptr;
  if (flags & kTokenRepeated) {
    // For "city+": source -city-> L with the weight, L -city-> L, and L -empty-> target, so the
    // weight counts only on the first pass.
    auto* loop = static_cast<UnitNode*>(NewNode());
    if (!loop) return nullptr;
    labelled = AddTransition(source, loop, label, weight);
    if (!labelled || !AddTransition(loop, loop, label, 0) || !AddTransition(loop, target, kLabelEmpty, 0)) {
      return nullptr;
    }
  } else {
    labelled = AddTransition(source, target, label, weight);
    if (!labelled) return nullptr;
  }
  // The empty and filler arcs run straight from source to target, beside the word or the
  // repetition chain.
  if ((flags & kTokenOptional) && !AddTransition(source, target, kLabelEmpty, 0)) return nullptr;
  if ((flags & kTokenFillerInstead) && !AddTransition(source, target, kLabelFiller, 0)) return nullptr;
  if (flags & kTokenFillerAround) {
    for (UnitNode* node : {source, target}) {
      if (!HasSelfLoop(node, kLabelFiller) && !AddTransition(node, node, kLabelFiller, 0)) return nullptr;
    }
  }
  // The returned arc is always the first one, the one carrying the label and weight.
  return labelled;
}

bool GrammarUnit::AddPhrase(const GrammarPhrase& phrase) {
  if (phrase.count <= 0 || !phrase.first) return false;
  // The counts are taken first because the pools hand out records in order, so everything this
  // phrase adds lies past them.
  const int nodes = node_count_;
  const int transitions = transition_count_;
  UnitNode* from = start_node();
  for (const GrammarToken* token = phrase.first; token; token = token->next) {
    UnitNode* to = end_node();
    // Only the last token ends at the end node; each earlier token gets a new node. Three tokens
    // give start -> n1 -> n2 -> end.
    if (token->next) to = static_cast<UnitNode*>(NewNode());
    if (!to || !AddFlaggedTransition(from, to, token->label, 0, token->flags)) {
      // The pools hand out records in order: what this phrase made is last.
      for (int i = transitions; i < transition_count_; ++i) RemoveTransition(Transition(i));
      for (int i = nodes; i < node_count_; ++i) Node(i)->Clear();
      // Transitions are removed before their nodes are cleared; the cleared records are then
      // squeezed out of both pools.
      CompactTransitions();
      CompactNodes();
      return false;
    }
    from = to;
  }
  return true;
}

UnitNode* GrammarUnit::FindPath(const int32_t* labels, int count) const {
  NetworkNode* node = start();
  // FindOutgoing takes the first arc with the label, which can be a loop; a count of 0 returns the
  // start node.
  for (int i = 0; i < count && node; ++i) {
    NetworkTransition* t = node->FindOutgoing(labels[i], false);
    node = t ? t->target : nullptr;
  }
  return static_cast<UnitNode*>(node);
}

bool GrammarUnit::RemovePath(const int32_t* labels, int count) {
  // The path is checked first, so the second walk never meets a missing arc and a failure removes
  // nothing.
  if (!FindPath(labels, count)) return false;
  NetworkNode* node = start();
  for (int i = 0; i < count; ++i) {
    NetworkTransition* t = node->FindOutgoing(labels[i], false);
    // The target is read before the transition is removed.
    node = t->target;
    RemoveTransition(t);
  }
  return true;
}

}  // namespace vok
