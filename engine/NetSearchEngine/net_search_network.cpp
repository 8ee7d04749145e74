// Building the command search network: grammar networks, lexicon paths,
// items, filler, out-of-grammar and silence loops.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/NetSearchEngine/net_search_engine.h"
#include "engine/core/files/messages.h"
#include "engine/core/grammar/grammar_unit.h"
#include "engine/core/language_model/log_score.h"
#include "engine/core/lexicon/lex_tree.h"

namespace vok {

namespace {

// Count-first lists of syllables and of their models.
constexpr int kMaxPathSyllables = 64;
// Arrays for these lists are declared one longer than these limits, because element 0 holds the
// count and the entries follow it.
constexpr int kMaxPathModels = 256;

// A null or empty name is never a filler, and only the last character counts: "KAI1" qualifies and
// "DA3" does not.
bool IsFillerSyllable(const char* name) {
  const std::size_t length = name ? std::strlen(name) : 0;
  return length > 0 && name[length - 1] == '1';
}

}  // namespace

// Takes a pool transition for the model, stores the label in its item field and links it from
// `from` to `to` with the weight. It returns null when the pool is exhausted, and then nothing is
// linked.
NetTransition* NetSearchEngine::AddTransition(NetNode* from, NetNode* to, int32_t model, int32_t label,
                                              int16_t weight) {
  auto* transition = static_cast<NetTransition*>(NewTransition(model));
  if (!transition) return nullptr;
  transition->item = label;
  Connect(from, to, transition, weight);
  return transition;
}

// For the list {3, a, b, c} it makes two new nodes N1 and N2, then links from→N1 (a), N1→N2 (b)
// and N2→to (c). Only that last transition carries the label and weight; the inner ones get
// kNetNoItem and weight 0.
NetTransition* NetSearchEngine::AddModelPath(NetNode* from, NetNode* to, const uint16_t* models,
                                             int32_t label, int16_t weight) {
  const int count = models[0];
  // `models[0]` is unsigned, so this only catches an empty list, which makes nothing.
  if (count <= 0) return nullptr;
  std::vector<NetTransition*> made;
  made.reserve(static_cast<std::size_t>(count));
  NetNode* source = from;
  for (int i = 0; i < count; ++i) {
    const bool last = i == count - 1;
    // Only the last step lands on `to`. When `from` equals `to`, the path forms a loop through its
    // new nodes, and a one-model loop is a single self-transition.
    NetNode* target = last ? to : static_cast<NetNode*>(NewNode());
    NetTransition* transition =
        target ? AddTransition(source, target, models[i + 1], last ? label : kNetNoItem, last ? weight : 0)
               : nullptr;
    if (!transition) {
      // Unlinks every transition this call made, so a failed path leaves no partial route between
      // `from` and `to`. The loop only touches transitions.
      for (NetTransition* t : made) RemoveTransition(t);
      return nullptr;
    }
    made.push_back(transition);
    source = target;
  }
  // The labelled last transition is returned; FindItem later looks for it by its label.
  return made.back();
}

// Returns false when the acoustic side is incomplete, when the syllable table fails the
// conversion, or when the converted list is empty.
bool NetSearchEngine::SyllablesToModels(const uint16_t* syllables, uint16_t* models, int capacity) const {
  if (!acoustic_.complete() || acoustic_.syllables->SyllablesToModels(syllables, models, capacity) != 0) {
    return false;
  }
  // A syllable table spelled over another model set would name models the
  // database cannot score.
  for (int i = 1; i <= models[0]; ++i) {
    // Rejects a model index at or above the database's HMM count, for example 40 when the database
    // has 40 models.
    if (models[i] >= model_count_) return false;
  }
  return models[0] > 0;
}

// Tree syllable ids are turned into the syllable table's ids by name, and the rest of the work
// goes through SyllablesToModels. One syllable the table lacks fails the whole word.
bool NetSearchEngine::TreeSyllablesToModels(const CLexTree& tree, const uint16_t* syllables, uint16_t* models,
                                            int capacity) const {
  if (!acoustic_.complete()) return false;
  const SymbolTable* names = acoustic_.syllables->syllables();
  uint16_t mapped[kMaxPathSyllables + 1];
  // More than 64 syllables would overrun `mapped`, so such a list fails here.
  if (syllables[0] > kMaxPathSyllables || !names) return false;
  mapped[0] = syllables[0];
  for (int i = 1; i <= syllables[0]; ++i) {
    const char* name = tree.GetSyllableName(syllables[i]);
    const int id = name ? names->Find(name) : -1;
    if (id < 0) return false;
    mapped[i] = static_cast<uint16_t>(id);
  }
  return SyllablesToModels(mapped, models, capacity);
}

// Multiplies by the grammar weight, truncates toward zero and passes the result through
// Saturate16; a non-finite product gives 0. For example, -7 × 1.5 = -10.5 becomes -10.
int16_t NetSearchEngine::ScaledWeight(int16_t weight) const {
  const double scaled = static_cast<double>(weight) * settings_.grammar_weight();
  if (!std::isfinite(scaled)) return 0;
  return Saturate16(static_cast<int64_t>(std::trunc(scaled)));
}

// Adds one self-loop path per filler syllable, labelled kLabelFiller with weight 0. A syllable
// that cannot be spelled in models is skipped. Only pool exhaustion returns -1, and loops added
// before that point stay.
int NetSearchEngine::AddFillerLoopsAt(NetNode* node) {
  if (!acoustic_.complete() || !node) return -1;
  const SymbolTable* names = acoustic_.syllables->syllables();
  const int count = acoustic_.syllables->syllable_count();
  for (int s = 0; s < count; ++s) {
    if (!IsFillerSyllable(names->GetName(s))) continue;
    const uint16_t syllable[2] = {1, static_cast<uint16_t>(s)};
    uint16_t models[kMaxPathModels + 1];
    // The capacity is the full array length here. AddItemPron passes one less, which leaves room
    // for the silence model it appends.
    if (!SyllablesToModels(syllable, models, kMaxPathModels + 1)) continue;
    if (!AddModelPath(node, node, models, kLabelFiller, 0)) return -1;
  }
  return 0;
}

// The start node's loops come first. If they fail, the end node gets none; if the end node fails,
// the start node's loops remain.
int NetSearchEngine::AddFillerLoops() {
  if (!start()) return -1;
  if (AddFillerLoopsAt(start_node()) != 0) return -1;
  return AddFillerLoopsAt(end_node());
}

// The entry transition carries the weight, and the exit carries 65530. GetConfidence recognizes
// that label at the head of the best path and reports 0.
int NetSearchEngine::AddRejectionPath(NetNode* from, NetNode* to, int16_t weight) {
  if (!start()) return -1;
  if (!from) from = start_node();
  if (!to) to = end_node();
  auto* rejection = static_cast<NetNode*>(NewNode());
  if (!rejection) return -1;
  NetTransition* into = AddTransition(from, rejection, kNetEmptyModel, kNetNoItem, weight);
  if (!into) return -1;
  NetTransition* out = AddTransition(rejection, to, kNetEmptyModel, kLabelRejection, 0);
  // Without an exit, the entry transition is unlinked again so that no path leads into R.
  if (!out) {
    RemoveTransition(into);
    return -1;
  }
  return AddFillerLoopsAt(rejection);
}

int NetSearchEngine::AddSilenceLoops(int n) {
  if (!start() || !acoustic_.database) return -1;
  const int silence = acoustic_.database->get_HMMIndex(kSilenceModel);
  // kNetEmptyModel marks a transition that consumes no frame, so an index at or above it could not
  // be used as a model.
  if (silence < 0 || silence >= kNetEmptyModel) {
    WarningMessage("NetSearchEngine::AddSilenceLoops: no model \"%s\", no silence loops", kSilenceModel);
    return -1;
  }
  // For n of 0 or below, or above the node count, every node is covered. For n = 1 only the start
  // node is, as BuildLexiconNetwork uses it. For n = the grammar's node count,
  // CopyGrammarNetwork's inner path nodes are left out.
  const int count = n <= 0 || n > node_count_ ? node_count_ : n;
  for (int i = 0; i < count; ++i) {
    NetNode* node = Node(i);
    if (node->id == kDeletedRecord) continue;
    // A failure part way leaves loops on the nodes already handled.
    if (!AddTransition(node, node, silence, kLabelSilence, 0)) return -1;
  }
  return 0;
}

// For id 7 the last transition is labelled 65543. With `with_silence` set, the silence model is
// appended after the models of the pronunciation.
int NetSearchEngine::AddItemPron(const char* text, int id, int with_silence) {
  if (!start() || !acoustic_.complete() || !text || id < 0 || id > kMaxItemId) return -1;
  uint16_t syllables[kMaxPathSyllables + 1];
  if (acoustic_.syllables->PronToSyllables(text, syllables, kMaxPathSyllables + 1) != 0) return -1;
  uint16_t models[kMaxPathModels + 1];
  if (!SyllablesToModels(syllables, models, kMaxPathModels)) return -1;
  if (with_silence) {
    const int silence = acoustic_.database->get_HMMIndex(kSilenceModel);
    if (silence < 0 || silence >= kNetEmptyModel) {
      WarningMessage("NetSearchEngine::AddItemPron: no model \"%s\"", kSilenceModel);
      return -1;
    }
    // Bumps the count first, then writes the silence model at the new last slot.
    models[++models[0]] = static_cast<uint16_t>(silence);
  }
  return AddModelPath(start_node(), end_node(), models, kItemLabelBase + id, 0) ? 0 : -1;
}

// Scans every live transition for the label id + 0x10000 and returns the first match in pool
// order. An item that RemoveItem has relabelled is no longer found, so it cannot be enabled,
// disabled or removed again.
NetTransition* NetSearchEngine::FindItem(int id) const {
  if (id < 0 || id > kMaxItemId) return nullptr;
  for (int i = 0; i < transition_count_; ++i) {
    NetTransition* t = Transition(i);
    if (t->label != kDeletedRecord && t->item == kItemLabelBase + id) return t;
  }
  return nullptr;
}

int NetSearchEngine::RemoveItem(int id) {
  NetTransition* item = FindItem(id);
  if (!item) return -1;
  // The path stays: speech that matches it best reaches the end node without
  // an item, and so gives no result.
  item->item = kNetNoItem;
  return 0;
}

// Points the labelled transition at the end node, whatever target it had before.
int NetSearchEngine::EnableItem(int id) {
  NetTransition* item = FindItem(id);
  if (!item) return -1;
  item->target = end();
  return 0;
}

// With a null target, the item's last transition leads nowhere, so its path cannot reach the end
// node.
int NetSearchEngine::DisableItem(int id) {
  NetTransition* item = FindItem(id);
  if (!item) return -1;
  item->target = nullptr;
  return 0;
}

// Returns 1 when the arc is dropped with a warning: a label outside the word range, a word with no
// leaf or an empty pronunciation, or an unknown syllable. It returns -1 only when a pool is
// exhausted, and 0 when the path was made.
int NetSearchEngine::AddWordPath(NetNode* from, NetNode* to, int32_t word, int16_t weight,
                                 const CLexTree& tree) {
  if (word < 0 || word > kMaxItemId) {
    WarningMessage("NetSearchEngine::BuildNetwork: label %d is no word, arc dropped", static_cast<int>(word));
    return 1;
  }
  const int leaf = tree.GetLeaf(word);
  uint16_t syllables[kMaxPathSyllables + 1];
  uint16_t models[kMaxPathModels + 1];
  if (leaf < 0 || tree.GetPathSyllables(leaf, syllables, kMaxPathSyllables + 1) < 0 || syllables[0] == 0) {
    WarningMessage("NetSearchEngine::BuildNetwork: word %d has no pronunciation, arc dropped",
                   static_cast<int>(word));
    return 1;
  }
  if (!TreeSyllablesToModels(tree, syllables, models, kMaxPathModels + 1)) {
    WarningMessage("NetSearchEngine::BuildNetwork: word %d has unknown syllables, arc dropped",
                   static_cast<int>(word));
    return 1;
  }
  return AddModelPath(from, to, models, kItemLabelBase + word, weight) ? 0 : -1;
}

// The network is cleared first, so both a failed copy and incomplete acoustics leave only the
// start and end node.
int NetSearchEngine::BuildNetwork(const GrammarUnit& network, const CLexTree& tree) {
  if (ClearNetwork() != 0 || !acoustic_.complete()) return -1;
  if (CopyGrammarNetwork(network, tree) == 0) return 0;
  // Part of a network would decode the grammar's paths that were made and
  // drop the rest unseen: the engine is left with its start and end node.
  ClearNetwork();
  return -1;
}

// Grammar node i becomes engine node i. Each live arc whose target is in range becomes a rejection
// path (filler label), an empty transition (empty label) or a word path (any other label). Silence
// loops then go on the grammar's nodes.
int NetSearchEngine::CopyGrammarNetwork(const GrammarUnit& network, const CLexTree& tree) {
  SetName(network.name());
  const int nodes = network.NodeCount();
  // All grammar nodes are made before any path node, so the indices line up; inner path nodes get
  // indices at or above `nodes`.
  while (node_count_ < nodes) {
    if (!NewNode()) return -1;
  }
  int words = 0;
  for (int i = 0; i < nodes; ++i) {
    const NetworkNode* node = network.NodeAt(i);
    if (!node || node->id == kDeletedRecord) continue;
    for (const NetworkTransition* arc = node->first_out; arc; arc = arc->next_out) {
      // Arcs that are deleted, have no target, or point outside the grammar's nodes are skipped
      // without a message.
      if (arc->label == kDeletedRecord || !arc->target || arc->target->id < 0 || arc->target->id >= nodes)
        continue;
      NetNode* from = Node(i);
      NetNode* to = Node(arc->target->id);
      const int16_t weight = ScaledWeight(arc->weight);
      int result = 0;
      if (arc->label == kLabelFiller) {
        result = AddRejectionPath(from, to, weight);
      } else if (arc->label == kLabelEmpty) {
        result = AddTransition(from, to, kNetEmptyModel, kNetNoItem, weight) ? 0 : -1;
      } else {
        result = AddWordPath(from, to, arc->label, weight, tree);
        if (result == 0) ++words;
      }
      // Dropped arcs (result 1) let the copy go on; only -1 stops it.
      if (result < 0) {
        ErrorMessage("NetSearchEngine::BuildNetwork: out of network memory");
        return -1;
      }
    }
  }
  // Empty and filler arcs alone do not count, so a grammar of only those fails.
  if (words == 0) {
    ErrorMessage("NetSearchEngine::BuildNetwork: network \"%s\" has no word path", name());
    return -1;
  }
  // The result is not checked: without "SIL" the network is kept, just without silence loops.
  AddSilenceLoops(nodes);
  return 0;
}

// Each tree node with links gets one start-to-end path per linked entry, labelled with the entry
// itself and no 0x10000 offset. The node is spelled once, and that spelling is reused for all of
// its entries.
int NetSearchEngine::BuildLexiconNetwork(const CLexTree& tree) {
  if (!acoustic_.complete()) return -1;
  uint16_t syllables[kMaxPathSyllables + 1];
  uint16_t models[kMaxPathModels + 1];
  for (int n = 1; n < tree.node_count(); ++n) {
    const LexTreeNode* node = tree.GetNode(n);
    if (!node || node->links < 0) continue;
    bool spelled = false;
    for (int link = node->links; link >= 0; link = tree.GetNextLink(link)) {
      const int entry = tree.GetLinkEntry(link);
      // Entries 0 to 2 and out-of-range entries get no path.
      if (entry <= 2 || entry >= tree.entry_count()) continue;
      if (!spelled) {
        spelled = tree.GetPathSyllables(n, syllables, kMaxPathSyllables + 1) >= 0 &&
                  TreeSyllablesToModels(tree, syllables, models, kMaxPathModels + 1);
        // When the node cannot be spelled, the node's remaining entries are skipped as well.
        if (!spelled) break;
      }
      if (!AddModelPath(start_node(), end_node(), models, entry, 0)) return -1;
    }
  }
  // Only the start node gets a silence loop, and a missing "SIL" is not treated as an error.
  AddSilenceLoops(1);
  return 0;
}

}  // namespace vok
