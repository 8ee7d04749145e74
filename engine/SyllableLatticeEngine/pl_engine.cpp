/*
 * Turns typed keys into a syllable lattice with a frame-synchronous search over a tree of key
 * sequences. The constructor builds the tree from the keyboard map's keys. It records which
 * syllables each node completes, then gathers for each node the syllables of its subtree for
 * short-hand typing. ProcessKey maps a byte to a tree symbol, and ProcessInput runs one step:
 * start a root theory if allowed, advance every theory by the key, open a frame, enter the
 * syllables of the nodes reached, and write them to the back-trace table relative to the step's
 * best. Theories and entries live in pools that StartUtterance empties; the separator key takes
 * its own path through ProcessSeparator.
 */
#include "engine/SyllableLatticeEngine/pl_engine.h"

#include <algorithm>
#include <string>

#include "engine/core/containers/string_map.h"
#include "engine/core/containers/symbol_table.h"
#include "engine/core/files/messages.h"
#include "engine/core/language_model/log_score.h"
#include "engine/core/lexicon/lex_tree.h"
#include "engine/core/search/back_trace_table.h"
#include "engine/core/search/hypothesis.h"

namespace vok {

namespace {

// Record sizes of the 32-bit product, for the memory figure.
constexpr int kTheoryBytes = 8;
constexpr int kEntryBytes = 6;
// A list of the product: a pointer array's record and 4 bytes a slot.
int64_t ListMemory(const std::vector<int>& list) { return 20 + 4 * static_cast<int64_t>(list.capacity()); }

// Node 0 is the key tree's root; a theory there has read no key of its sequence yet.
constexpr int32_t kRoot = 0;

}  // namespace

CPLEngine::CPLEngine(const SymbolTable* syllables, const StringMap* keyboard, BackTraceTable* table,
                     int16_t frame_penalty, int16_t entry_penalty)
    : LatticeEngine(table),
      syllables_(syllables),
      keyboard_(keyboard),
      key_symbols_(std::make_unique<SymbolTable>(kKeySymbols)),
      frame_penalty_(frame_penalty),
      entry_penalty_(entry_penalty),
      theories_(kTheoryBlock, kTheoryBytes, true),
      entries_(kEntryBlock, kEntryBytes) {
  current_.reserve(kTheoryListRoom);
  next_.reserve(kTheoryListRoom);
  // CollectBelow reads node_syllables_ by node id, which BuildKeyTree leaves sized to every node
  // of the tree.
  BuildKeyTree();
  CollectBelow();
  const int syllable_count = syllables_ ? syllables_->GetCount() : 0;
  // Both vectors are indexed by syllable id, so EnterSyllables finds a syllable entered earlier by
  // the same theory without searching. They are empty when there are no syllable names.
  entered_stamp_.assign(static_cast<std::size_t>(syllable_count), 0);
  entered_at_.assign(static_cast<std::size_t>(syllable_count), 0);
}

CPLEngine::~CPLEngine() = default;

// Duplicates are dropped, and names the syllable table does not know are ignored. For example,
// keys that name syllable 7 themselves and map to values naming 7 and 12 give {7, 12}.
std::vector<uint16_t> CPLEngine::SyllablesOf(int entry) const {
  std::vector<uint16_t> found;
  const char* keys = key_symbols_->GetName(entry);
  if (!keys || !syllables_) return found;
  const auto add = [&](const char* name) {
    const int id = syllables_->Find(name);
    if (id >= 0 && std::find(found.begin(), found.end(), id) == found.end())
      found.push_back(static_cast<uint16_t>(id));
  };
  // A key sequence that is itself a syllable name, then what the map lists.
  add(keys);
  if (keyboard_) {
    for (const StringMap::ValueLink* v = keyboard_->Lookup(keys); v; v = v->next) add(v->record->value);
  }
  return found;
}

void CPLEngine::BuildKeyTree() {
  std::vector<std::string> sequences;
  if (keyboard_) {
    // Key texts containing the separator or the end key are left out, because those bytes are
    // reserved.
    keyboard_->ForEachKey([&](const StringMap::KeyEntry* key) {
      const std::string text(key->key, static_cast<std::size_t>(key->key_length));
      // The separator and the end key are no part of a key sequence.
      if (!text.empty() && text.find_first_of("\t\n") == std::string::npos) sequences.push_back(text);
    });
  }
  key_tree_ = std::make_unique<CLexTree>(static_cast<int>(sequences.size()), "", false);
  node_syllables_.clear();
  for (const std::string& text : sequences) {
    const int symbol = key_symbols_->Add(text.c_str());
    // The loop relies on symbol n being tree entry n. It stops at the first sequence that breaks
    // this, or whose AddPron result differs, which leaves every later sequence out.
    if (symbol < 0 || symbol != key_tree_->entry_count()) break;  // the table is full
    if (key_tree_->AddPron(text.c_str(), true, false) != symbol) break;
    const int leaf = key_tree_->GetLeaf(symbol);
    // A sequence without a leaf gets no syllables but stays a tree entry.
    if (leaf < 0) continue;
    if (node_syllables_.size() <= static_cast<std::size_t>(leaf))
      node_syllables_.resize(static_cast<std::size_t>(leaf) + 1);
    for (uint16_t s : SyllablesOf(symbol)) {
      std::vector<uint16_t>& at = node_syllables_[static_cast<std::size_t>(leaf)];
      if (std::find(at.begin(), at.end(), s) == at.end()) at.push_back(s);
    }
  }
  // The separator and end key become tree syllables of their own so that key_ids_ can give them
  // ids.
  separator_id_ = key_tree_->AddSyllable(std::string(1, kSeparatorKey).c_str());
  end_id_ = key_tree_->AddSyllable(std::string(1, kEndKey).c_str());
  // Each byte is looked up as a one-character syllable. Bytes the tree lacks map to -1, which
  // ProcessKey answers with kUnknownKey.
  for (int b = 0; b < 256; ++b) {
    const uint16_t id = key_tree_->FindSyllable(std::string(1, static_cast<char>(b)).c_str());
    key_ids_[b] = id == CLexTree::kNone ? -1 : id;
  }
  // Byte 0 is the end key here as well, matching ProcessKey's own conversion of 0.
  key_ids_[0] = end_id_;
  // Sized to every node, inner nodes included, so lookups by any node id stay in range.
  node_syllables_.resize(static_cast<std::size_t>(key_tree_->node_count()));
}

void CPLEngine::CollectBelow() {
  const int nodes = key_tree_->node_count();
  below_syllables_.assign(static_cast<std::size_t>(nodes), {});
  // Children have higher ids than their parents in a tree that only grew, so
  // one pass from the last node up gathers every subtree.
  for (int node = nodes - 1; node > kRoot; --node) {
    // A node's own syllables join what its children already pushed up, since children are visited
    // first.
    std::vector<uint16_t>& below = below_syllables_[static_cast<std::size_t>(node)];
    for (uint16_t s : node_syllables_[static_cast<std::size_t>(node)]) {
      if (std::find(below.begin(), below.end(), s) == below.end()) below.push_back(s);
    }
    const LexTreeNode* record = key_tree_->GetNode(node);
    // Nothing is pushed into the root, because EnterSyllables skips root theories.
    if (record && record->parent > kRoot) {
      std::vector<uint16_t>& up = below_syllables_[static_cast<std::size_t>(record->parent)];
      for (uint16_t s : below) {
        if (std::find(up.begin(), up.end(), s) == up.end()) up.push_back(s);
      }
    }
  }
}

int CPLEngine::NewTheory(int32_t node, int start, int32_t score) {
  Theory* theory = nullptr;
  const int id = theories_.New(&theory);
  if (id < 0 || !theory) return -1;
  theory->node = node;
  // start fits 16 bits because frames stop at kMaxKeys.
  theory->start = static_cast<int16_t>(start);
  theory->score = score;
  return id;
}

void CPLEngine::ReleaseTheories(std::vector<int>* theories) {
  for (int id : *theories) theories_.Delete(id);
  theories->clear();
}

int CPLEngine::StartUtterance() {
  LatticeEngine::StartUtterance();
  theories_.Clear();
  entries_.Clear();
  current_.clear();
  next_.clear();
  // best_ 0 is above kEmptyScore, so the first key starts a root theory.
  best_ = 0;
  complete_count_ = short_hand_count_ = 0;
  current_key_ = -1;
  finished_ = false;
  return 0;
}

int CPLEngine::FinishUtterance() {
  // A second finish changes nothing, and ProcessKey answers kEndOfKeys until the next start.
  if (finished_) return 0;
  finished_ = true;
  AdvanceFrame();
  const int result = LatticeEngine::FinishUtterance();
  // The table's final score is the last key step's best score, whatever
  // record the base takes as final.
  if (table_) table_->set_final_score(best_);
  return result;
}

int CPLEngine::ProcessKey(uint8_t key) {
  if (finished_) return kEndOfKeys;
  if (key == 0) key = kEndKey;
  // Lowercase letters are upper-cased, so 'a' and 'A' are the same key.
  if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
  const int32_t id = key_ids_[key];
  if (id < 0) return kUnknownKey;
  // The end key and any key once kMaxKeys frames exist both answer kEndOfKeys and leave
  // current_key_ unchanged.
  if (id == end_id_ || frames() >= kMaxKeys) return kEndOfKeys;
  current_key_ = id;
  return ProcessInput();
}

int CPLEngine::ProcessString(const char* keys) {
  for (const char* p = keys ? keys : ""; *p; ++p) {
    // Only a negative result stops the loop; kUnknownKey is 1, so unknown keys are skipped and
    // later ones are still processed.
    if (ProcessKey(static_cast<uint8_t>(*p)) < 0) break;
  }
  return FinishUtterance();
}

void CPLEngine::StartTheory() {
  const int frame = frames();
  for (int id : current_) {
    const Theory* theory = theories_.Get(id);
    // At most one root theory per frame. Its score is best_, which WriteEntries has reset to 0.
    if (theory->node == kRoot && theory->start == frame) return;
  }
  const int id = NewTheory(kRoot, frame, best_);
  if (id >= 0) current_.push_back(id);
}

void CPLEngine::Advance() {
  next_.clear();
  for (int id : current_) {
    const Theory* theory = theories_.Get(id);
    // A theory whose node has no child for the key dies. A survivor moves to the child and keeps
    // its start and score.
    const int child = key_tree_->FindChild(theory->node, static_cast<int>(current_key_));
    const int next = child >= 0 ? NewTheory(child, theory->start, theory->score) : -1;
    if (next >= 0) next_.push_back(next);
  }
  // The old theories return to the pool. After the swap, next_ is the emptied old list, ready for
  // the next step.
  ReleaseTheories(&current_);
  std::swap(current_, next_);
}

int CPLEngine::EnterSyllables(Mode mode, int32_t extra) {
  int made = 0;
  for (std::size_t i = 0; i < current_.size(); ++i) {
    const Theory* theory = theories_.Get(current_[i]);
    // The root stands for no key: it completes nothing and abbreviates
    // nothing.
    if (theory->node == kRoot) continue;
    const auto& syllables = mode == Mode::kComplete
                                ? node_syllables_[static_cast<std::size_t>(theory->node)]
                                : below_syllables_[static_cast<std::size_t>(theory->node)];
    // One stamp per theory of the step, shared by both modes: a syllable is
    // entered once per start.
    const uint32_t stamp = stamp_ + static_cast<uint32_t>(i) + 1;
    // The extra is frame_penalty_ for short-hand entries when complete ones exist, and 0
    // otherwise.
    const int32_t score = theory->score + entry_penalty_ + extra;
    for (uint16_t s : syllables) {
      // The same syllable was already entered from this theory in this step, for instance by
      // complete mode before short-hand. Only the better score is kept and no second entry is
      // made.
      if (entered_stamp_[s] == stamp) {
        Entry* earlier = entries_.Get(entered_at_[s]);
        earlier->score = std::max(earlier->score, score);
        continue;
      }
      Entry* entry = nullptr;
      const int id = entries_.New(&entry);
      if (id < 0 || !entry) {
        // Stops at the first pool failure; the entries already made are kept and counted.
        ErrorSet("CPLEngine::ProcessInput", -1, "errTooManySyllableEntries");
        return made;
      }
      *entry = Entry{s, theory->start, score};
      entered_stamp_[s] = stamp;
      entered_at_[s] = id;
      ++made;
    }
  }
  return made;
}

void CPLEngine::WriteEntries() {
  // The stamp moves beyond every stamp used in this step (current_.size() + 1), so later steps
  // never match old marks.
  stamp_ += static_cast<uint32_t>(current_.size()) + 1;
  const int count = entries_.count();
  if (count == 0) {
    // With no entries, best_ becomes kEmptyScore, and the next ProcessInput starts no root theory.
    best_ = kEmptyScore;
    return;
  }
  int32_t best = entries_.Get(0)->score;
  for (int i = 1; i < count; ++i) best = std::max(best, entries_.Get(i)->score);
  // Scores stay relative to the step's best: the table needs only each
  // frame's relative scores, and absolute ones would run out of 16 bits after
  // some 140 syllables.
  for (int i = 0; i < count; ++i) {
    const Entry* entry = entries_.Get(i);
    // Each record holds its difference from the best, saturated to 16 bits. For example, scores
    // -400 and -600 are written as 0 and -200.
    if (table_) table_->AddRecord(entry->syllable, Saturate16(int64_t{entry->score} - best), entry->start);
  }
  // Theories are rebased by the same best, so they stay comparable with the next step's entries.
  for (int id : current_) theories_.Get(id)->score -= best;
  best_ = 0;
  entries_.Clear();
}

int CPLEngine::ProcessInput() {
  // A separator advances no theory; it only closes the open sequences.
  if (current_key_ == separator_id_) return ProcessSeparator();
  // A new sequence may start only where the previous step entered some syllable.
  if (best_ > kEmptyScore) StartTheory();
  Advance();
  // A frame the table cannot open ends the keys.
  if (AdvanceFrame() < 0) return kEndOfKeys;
  best_ = kEmptyScore;
  complete_count_ = EnterSyllables(Mode::kComplete, 0);
  // Short-hand entries carry frame_penalty_ only when complete entries exist at this key.
  short_hand_count_ =
      short_hand_ ? EnterSyllables(Mode::kShortHand, complete_count_ != 0 ? frame_penalty_ : 0) : 0;
  WriteEntries();
  return kKeyTaken;
}

int CPLEngine::ProcessSeparator() {
  // Nothing typed since the last boundary (or since the start): there is
  // nothing to separate, and a frame without entries would cut the lattice.
  const bool typed = std::any_of(current_.begin(), current_.end(),
                                 [this](int id) { return theories_.Get(id)->node != kRoot; });
  if (!typed) return kKeyTaken;
  if (AdvanceFrame() < 0) return kEndOfKeys;
  best_ = kEmptyScore;
  complete_count_ = EnterSyllables(Mode::kComplete, 0);
  // At a separator, short-hand is used only when nothing completes there.
  short_hand_count_ = complete_count_ == 0 && short_hand_ ? EnterSyllables(Mode::kShortHand, 0) : 0;
  WriteEntries();
  // Every theory ends at the boundary, so no key sequence continues across a separator.
  ReleaseTheories(&current_);
  // A root theory then starts at the new frame if the boundary entered anything.
  if (best_ > kEmptyScore) StartTheory();
  return kKeyTaken;
}

int64_t CPLEngine::GetMemoryUsage() const {
  // Lists count by capacity, so reserved room is included: at the initial room of 20, a list adds
  // 20 + 4 × 20 = 100 bytes.
  return key_tree_->GetMemoryUsage() + key_symbols_->MemoryUse() + (keyboard_ ? keyboard_->MemoryUse() : 0) +
         theories_.PoolMemoryUse() + ListMemory(current_) + ListMemory(next_) + kExtraMemory;
}

void CPLEngine::PrintHeader() const {
  LogPrint("\nCPLEngine header\n");
  LogPrint("---------------------------\n");
  LogPrint("%-12s    %d\n", "# Nodes:", key_tree_->node_count());
  LogPrint("%-12s    %d\n", "# Symbols:", key_symbols_->GetCount());
  LogPrint("%-12s    %d\n", "Frame penalty", frame_penalty_);
  LogPrint("%-12s    %d\n", "Memory usage:", static_cast<int>(GetMemoryUsage()));
  LogPrint("--------------------------\n");
}

}  // namespace vok
