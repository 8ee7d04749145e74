/*
 * Reads and writes a node's outgoing transitions and keeps the outgoing list, which is singly
 * linked through next_out. A node record is its id, its outgoing count, then one record per
 * transition: label, weight, source id and target id. Read expects the network to hold every node
 * already: it checks the stored id against its own and looks targets up by index. It makes the
 * transitions through the network's NewTransition and Connect, so a subclass's own linking runs.
 * The list helpers walk pointers to links, so the head and inner entries are handled alike.
 */
#include "engine/core/grammar/network_node.h"

#include "engine/core/containers/symbol_table.h"
#include "engine/core/files/file_io.h"
#include "engine/core/files/messages.h"
#include "engine/core/grammar/grammar_network.h"

namespace vok {

int NetworkNode::Read(std::FILE* stream, GrammarNetwork* network) {
  int32_t stored_id = 0;
  int32_t outgoing = 0;
  if (!network || FileReadInt32(stream, &stored_id) != 0 || FileReadInt32(stream, &outgoing) != 0) return -1;
  // Nodes must be read into nodes with the ids they were written with.
  if (stored_id != id || outgoing < 0) return -1;
  // The count is checked against the file before anything is made.
  const long long left = FileRemainingBytes(stream);
  // A negative remaining size means it is unknown and the check is skipped; otherwise an outgoing
  // count larger than the records the file can still hold fails before any transition is made.
  if (left >= 0 && left / NetworkTransition::kRecordBytes < outgoing) return -1;
  for (int32_t k = 0; k < outgoing; ++k) {
    int32_t label = 0;
    int16_t weight = 0;
    int32_t source = 0;
    int32_t target = 0;
    if (FileReadInt32(stream, &label) != 0 || FileReadInt16(stream, &weight) != 0 ||
        FileReadInt32(stream, &source) != 0 || FileReadInt32(stream, &target) != 0) {
      return -1;
    }
    // The target must already exist, so all nodes are made before any node is read.
    NetworkNode* to = network->NodeAt(target);
    if (source != id || !to) return -1;
    NetworkTransition* transition = network->NewTransition(label);
    if (!transition) return -1;
    // The network's Connect is used so that overrides also run, such as GrammarUnit linking the
    // incoming list.
    network->Connect(this, to, transition, weight);
  }
  return 0;
}

int NetworkNode::Write(std::FILE* stream) const {
  int32_t outgoing = 0;
  // The list is counted first because the count is written before the records; loops are counted
  // too.
  for (const NetworkTransition* t = first_out; t; t = t->next_out) ++outgoing;
  if (FileWriteInt32(stream, id) != 0 || FileWriteInt32(stream, outgoing) != 0) return -1;
  for (const NetworkTransition* t = first_out; t; t = t->next_out) {
    if (t->Write(stream) != 0) return -1;
  }
  return 0;
}

int NetworkTransition::Write(std::FILE* stream) const {
  const int32_t from = source ? source->id : -1;
  const int32_t to = target ? target->id : -1;
  return FileWriteInt32(stream, label) == 0 && FileWriteInt16(stream, weight) == 0 &&
                 FileWriteInt32(stream, from) == 0 && FileWriteInt32(stream, to) == 0
             ? 0
             : -1;
}

// Appends each outgoing transition, in order, to other's list and then marks this node deleted;
// merging into itself or into null does nothing.
void NetworkNode::MergeInto(NetworkNode* other) {
  if (other == this || !other) return;
  for (NetworkTransition* t = first_out; t;) {
    // next_out is saved first because AddOutgoingBack overwrites it.
    NetworkTransition* next = t->next_out;
    t->source = other;
    other->AddOutgoingBack(t);
    t = next;
  }
  first_out = nullptr;
  Clear();
}

void NetworkNode::Reset(int32_t new_id) {
  id = new_id;
  first_out = nullptr;
}

void NetworkNode::Clear() {
  // The node is only marked deleted; its transitions are not freed here.
  id = kDeletedRecord;
  first_out = nullptr;
}

NetworkTransition* NetworkNode::FindOutgoing(int32_t label, bool) const {
  for (NetworkTransition* t = first_out; t; t = t->next_out) {
    if (t->label == label) return t;
  }
  return nullptr;
}

void NetworkNode::AddOutgoingFront(NetworkTransition* transition) {
  // Constant time, but the list ends up in reverse order of insertion.
  transition->next_out = first_out;
  first_out = transition;
}

void NetworkNode::AddOutgoingBack(NetworkTransition* transition) {
  transition->next_out = nullptr;
  // Walks the whole list to keep insertion order, so the cost grows with the list length.
  NetworkTransition** link = &first_out;
  while (*link) link = &(*link)->next_out;
  *link = transition;
}

bool NetworkNode::UnlinkOutgoing(NetworkTransition* transition) {
  for (NetworkTransition** link = &first_out; *link; link = &(*link)->next_out) {
    if (*link == transition) {
      *link = transition->next_out;
      transition->next_out = nullptr;
      return true;
    }
  }
  return false;
}

bool NetworkNode::ReplaceOutgoing(NetworkTransition* transition, NetworkTransition* replacement) {
  for (NetworkTransition** link = &first_out; *link; link = &(*link)->next_out) {
    if (*link == transition) {
      // The replacement takes the old transition's place, and the old one is detached.
      replacement->next_out = transition->next_out;
      *link = replacement;
      transition->next_out = nullptr;
      return true;
    }
  }
  return false;
}

void NetworkNode::DumpHeader() const { LogPrint("Node: %d\n", id); }

void NetworkNode::DumpNode(const SymbolTable* words, const SymbolTable* units) const {
  DumpHeader();
  DumpOutgoing(words, units);
}

void NetworkNode::DumpOutgoing(const SymbolTable* words, const SymbolTable* units) const {
  for (const NetworkTransition* t = first_out; t; t = t->next_out) t->Dump(words, units);
}

void NetworkTransition::Reset(int32_t new_label) {
  label = new_label;
  source = nullptr;
  target = nullptr;
  next_out = nullptr;
  weight = 0;
}

void NetworkTransition::CopyFrom(const NetworkTransition& other) {
  label = other.label;
  weight = other.weight;
}

void NetworkTransition::Clear() { Reset(kDeletedRecord); }

void NetworkTransition::Dump(const SymbolTable* words, const SymbolTable* units) const {
  LogPrint("Transition: %s (%d -> %d, prob = %d)\n", GrammarLabelName(label, words, units),
           source ? source->id : -1, target ? target->id : -1, weight);
}

const char* GrammarLabelName(int32_t label, const SymbolTable* words, const SymbolTable* units) {
  const char* name = nullptr;
  if (label == kLabelEmpty) return "<>";
  if (label == kLabelFiller) return "<*>";
  if (IsNonterminal(label)) {
    if (units) name = units->GetName(NonterminalIndex(label));
  } else if (words && label >= 0) {
    name = words->GetName(label);
  }
  return name ? name : "??";
}

}  // namespace vok
