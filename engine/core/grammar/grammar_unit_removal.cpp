// Removing an item from a unit: the arcs its phrase put there, found the way
// AddPhrase made them, less those that other items of the unit pass too.
#include <algorithm>
#include <vector>

#include "engine/core/files/messages.h"
#include "engine/core/grammar/grammar_phrase.h"
#include "engine/core/grammar/grammar_unit.h"
#include "engine/core/grammar/grammar_word_token.h"

namespace vok {

namespace {

using Arcs = std::vector<NetworkTransition*>;

// Arcs a removal tries at most while it looks for the item's way: a unit
// whose alternatives share long runs of words could have more ways than are
// worth walking.
constexpr int kRemovalArcBudget = 100000;

// The arcs one token put between its two nodes (AddFlaggedTransition): the
// chain it is walked along (its word; or its word into the repetition node,
// then the empty arc out of it), and the arcs beside the chain (the
// repetition loop, the empty arc of a word that may be left out, the filler
// arc of a word that filler may replace).
struct TokenArcs {
  Arcs chain;
  Arcs beside;
  NetworkNode* from = nullptr;
  NetworkNode* to = nullptr;
};

bool Holds(const Arcs& arcs, const NetworkTransition* t) {
  return std::find(arcs.begin(), arcs.end(), t) != arcs.end();
}

// The first arc out of `from` with the label that is no loop and none of
// `taken`, into `to` when that is given.
NetworkTransition* FirstArc(const NetworkNode* from, const NetworkNode* to, int32_t label,
                            const Arcs& taken) {
  for (NetworkTransition* t = from->first_out; t; t = t->next_out) {
    if (t->label == label && t->target != from && (!to || t->target == to) && !Holds(taken, t)) return t;
  }
  return nullptr;
}

NetworkTransition* Loop(const NetworkNode* node, int32_t label) {
  for (NetworkTransition* t = node->first_out; t; t = t->next_out) {
    if (t->label == label && t->target == node) return t;
  }
  return nullptr;
}

// The token's arcs when its word is the arc `word` (no loop); false when an
// arc that the token's flags ask for is not there (the word then belongs to
// another item, one added without those flags).
bool TokenArcsOf(NetworkTransition* word, const GrammarToken& token, TokenArcs* arcs) {
  NetworkNode* from = word->source;
  *arcs = TokenArcs();
  arcs->from = from;
  arcs->chain = {word};
  arcs->to = word->target;
  if (token.flags & kTokenRepeated) {
    NetworkTransition* loop = Loop(word->target, token.label);
    NetworkTransition* out = loop ? FirstArc(word->target, nullptr, kLabelEmpty, {}) : nullptr;
    if (!out) return false;
    arcs->chain.push_back(out);
    arcs->beside = {loop};
    arcs->to = out->target;
  }
  for (const auto& [flag, label] :
       {std::pair{kTokenOptional, kLabelEmpty}, std::pair{kTokenFillerInstead, kLabelFiller}}) {
    if (!(token.flags & flag)) continue;
    Arcs taken = arcs->chain;
    taken.insert(taken.end(), arcs->beside.begin(), arcs->beside.end());
    NetworkTransition* t = FirstArc(from, arcs->to, label, taken);
    if (!t) return false;
    arcs->beside.push_back(t);
  }
  return true;
}

// The phrase's way from `node` to `end`: depth first, each node's arcs in
// their order, so that the first arc of each word is taken wherever it leads
// on to the end; items that begin alike thus part where they differ. Gives
// up (false) after `budget` arcs tried.
bool FollowPhrase(NetworkNode* node, const GrammarToken* token, const NetworkNode* end,
                  std::vector<TokenArcs>* way, int* budget) {
  if (!token) return node == end;
  for (NetworkTransition* t = node->first_out; t; t = t->next_out) {
    if (t->label != token->label || t->target == node) continue;
    if (--*budget < 0) return false;
    TokenArcs arcs;
    if (!TokenArcsOf(t, *token, &arcs)) continue;
    way->push_back(std::move(arcs));
    if (FollowPhrase(way->back().to, token->next, end, way, budget)) return true;
    way->pop_back();
  }
  return false;
}

// 0, 1 or 2 for "two or more" walks reaching each node from `from` along the
// live arcs (forward), or reaching `from` from each node (backward), leaving
// out `beside`. Walks through a cycle count as many. Loops (filler before and
// after a word, repetitions) are left out: they belong to the node, not to an
// item that passes it; so are the arcs beside an item's words, which are that
// item's.
std::vector<int> WalkCounts(const GrammarUnit& unit, const NetworkNode* from, bool forward,
                            const Arcs& beside) {
  std::vector<int> counts(static_cast<std::size_t>(unit.NodeCount()), 0);
  counts[static_cast<std::size_t>(from->id)] = 1;
  bool moved = true;
  while (moved) {
    moved = false;
    std::vector<int> next(counts.size(), 0);
    next[static_cast<std::size_t>(from->id)] = 1;
    for (int i = 0; i < unit.TransitionCount(); ++i) {
      const UnitTransition* t = unit.Transition(i);
      if (t->label == kDeletedRecord || t->source == t->target || Holds(beside, t)) continue;
      const NetworkNode* a = forward ? t->source : t->target;
      const NetworkNode* b = forward ? t->target : t->source;
      int& sum = next[static_cast<std::size_t>(b->id)];
      sum = std::min(2, sum + counts[static_cast<std::size_t>(a->id)]);
    }
    if (next != counts) {
      counts.swap(next);
      moved = true;
    }
  }
  return counts;
}

// True when nothing but loops leaves or enters the node.
bool OnlyLoops(const UnitNode* node) {
  for (const NetworkTransition* t = node->first_out; t; t = t->next_out) {
    if (t->target != node) return false;
  }
  for (const UnitTransition* t = node->first_in; t; t = t->next_in) {
    if (t->source != node) return false;
  }
  return true;
}

}  // namespace

bool GrammarUnit::RemovePhrase(const GrammarPhrase& phrase) {
  std::vector<TokenArcs> tokens;
  int budget = kRemovalArcBudget;
  if (!phrase.first || !FollowPhrase(start(), phrase.first, end(), &tokens, &budget)) return false;

  Arcs beside;
  for (const TokenArcs& arcs : tokens) beside.insert(beside.end(), arcs.beside.begin(), arcs.beside.end());
  const std::vector<int> before = WalkCounts(*this, start(), true, beside);
  const std::vector<int> after = WalkCounts(*this, end(), false, beside);
  const auto one = [](const std::vector<int>& counts, const NetworkNode* n) {
    return counts[static_cast<std::size_t>(n->id)] == 1;
  };
  std::vector<UnitNode*> touched;
  bool removed = false;
  for (const TokenArcs& arcs : tokens) {
    const bool own = std::all_of(arcs.chain.begin(), arcs.chain.end(), [&](const NetworkTransition* t) {
      return one(before, t->source) && one(after, t->target);
    });
    if (!own) continue;
    for (const Arcs* list : {&arcs.chain, &arcs.beside}) {
      for (NetworkTransition* t : *list) {
        touched.push_back(static_cast<UnitNode*>(t->source));
        touched.push_back(static_cast<UnitNode*>(t->target));
        RemoveTransition(t);
      }
    }
    removed = true;
  }
  if (!removed) {
    LogPrint("Item shares all its arcs with other items; nothing removed\n");
    return false;
  }
  // A node that only loops (filler before and after a word) is left over
  // from the item: its loops go, and so does the node unless it is the
  // unit's start or end.
  for (UnitNode* n : touched) {
    if (n->id == kDeletedRecord || !OnlyLoops(n)) continue;
    while (NetworkTransition* t = n->first_out) RemoveTransition(t);
    if (n != start() && n != end()) n->Clear();
  }
  CompactTransitions();
  CompactNodes();
  return true;
}

}  // namespace vok
