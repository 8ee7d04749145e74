/*
 * Builds and edits a grammar. Named units sit in slots whose index is the unit name's id in
 * `unit_names_`, and their arcs carry word ids from `words_`, nonterminal labels or the filler
 * label. The public constructor reads a file, binary when the file starts with the magic and text
 * otherwise, or makes one empty top unit in slot 0, then merges other grammars. Each edit goes
 * through MakeLabel or FindLabel to turn a token text into an arc label, and each edit sets
 * `changed_`, which GetNetwork uses to rebuild the expanded network. `unit_count_` is one past the
 * highest slot ever stored, so slots below it may still be empty.
 */
#include "engine/core/grammar/grammar.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/containers/symbol_table.h"
#include "engine/core/files/file_io.h"
#include "engine/core/files/messages.h"
#include "engine/core/grammar/grammar_owner.h"
#include "engine/core/grammar/grammar_word_token.h"

namespace vok {

// A non-positive `block_limit` falls back to kUnitPoolBlocksWithoutGrammar.
CGrammar::CGrammar(int block_limit, GrammarOwner* owner)
    : block_limit_(block_limit > 0 ? block_limit : kUnitPoolBlocksWithoutGrammar),
      words_(std::make_unique<SymbolTable>(kWordTableSize)),
      unit_names_(std::make_unique<SymbolTable>(kUnitNameTableSize)),
      owner_(owner),
      tokens_(kPhraseBlock, 12, true),
      phrases_(kPhraseBlock, 8, true) {
  // Without an owner `lexicon_` stays null, and Expand then skips splitting words into lexicon
  // words.
  if (owner_) lexicon_ = owner_->LexiconWords();
}

// `ok_` turns false only when a file exists and is refused; a missing file gives an empty grammar
// that still reports ok.
CGrammar::CGrammar(const char* name_or_path, int block_limit, GrammarOwner* owner, CGrammar* const* others)
    : CGrammar(block_limit, owner) {
  const char* name = name_or_path ? name_or_path : "";
  if (FileExists(name)) {
    ok_ = ReadFile(name);
    // A refused read may already have entered names or units; MakeEmpty clears them before it
    // makes the empty top unit.
    if (!ok_) MakeEmpty(name);
  } else {
    MakeEmpty(name);
  }
  // Merging stops at the first null entry; a null list merges nothing.
  for (CGrammar* const* other = others; other && *other; ++other) AddGrammar(**other);
}

CGrammar::CGrammar(NameOnly, const char* name, int block_limit, GrammarOwner* owner)
    : CGrammar(block_limit, owner) {
  MakeEmpty(name ? name : "");
}

CGrammar::~CGrammar() = default;

// Everything is reset, so the name entered next gets id 0 and its unit goes to slot 0. A name of
// 60 bytes is kept as its first 51.
void CGrammar::MakeEmpty(const char* name) {
  for (auto& slot : units_) slot.reset();
  expanded_.reset();
  words_->Clear();
  unit_names_->Clear();
  unit_count_ = 0;
  std::string kept(name ? name : "");
  if (kept.size() > static_cast<std::size_t>(kMaxUnitNameLength)) kept.resize(kMaxUnitNameLength);
  unit_names_->AddNew(kept.c_str());
  StoreUnit(0, std::make_unique<GrammarUnit>(kept.c_str(), this, block_limit_));
}

bool CGrammar::ReadFile(const char* path) {
  char magic[kBinaryMagicLength] = {};
  std::FILE* stream = FileOpen(path, "rb");
  if (!stream) return false;
  const std::size_t got = FileRead(stream, magic, sizeof magic, RM_EOFBAD);
  // The stream is closed before dispatching, and each reader opens the path again. A file shorter
  // than the magic is read as text.
  FileClose(stream);
  if (got == sizeof magic && std::memcmp(magic, kBinaryMagic, sizeof magic) == 0) return ReadBinary(path);
  return ReadText(path);
}

const GrammarUnit* CGrammar::unit(int index) const {
  return index >= 0 && index < unit_count_ ? units_[index].get() : nullptr;
}

// Bounded by the name table rather than `unit_count_`, so a name entered before its unit exists
// still returns its text.
const char* CGrammar::GetUnitName(int index) const {
  if (index < 0 || index >= unit_names_->GetCount()) return nullptr;
  const char* name = unit_names_->GetName(index);
  return name ? name : "";
}

void CGrammar::AttachSegmenter(const SymbolTable* words, int max_length) {
  segmenter_words_ = words;
  segmenter_max_length_ = max_length;
}

// A unit missing its start or end node is refused and destroyed here. `unit_count_` only grows.
bool CGrammar::StoreUnit(int index, std::unique_ptr<GrammarUnit> unit) {
  if (index < 0 || index >= kUnitSlots || !unit || !unit->start() || !unit->end()) return false;
  units_[index] = std::move(unit);
  if (index >= unit_count_) unit_count_ = index + 1;
  return true;
}

// A known name beyond the slot range gives -1. A new name is entered only while fewer than
// kUnitSlots names exist, so its id stays a valid slot.
int CGrammar::UnitIndexForName(const char* name) {
  const int found = unit_names_->Find(name);
  if (found >= 0) return found < kUnitSlots ? found : -1;
  if (std::strlen(name) > static_cast<std::size_t>(kMaxUnitNameLength)) {
    LogPrint("Unit name too long: %.51s...\n", name);
    return -1;
  }
  if (unit_names_->GetCount() >= kUnitSlots) {
    LogPrint("No room for unit %s!\n", name);
    return -1;
  }
  return unit_names_->Add(name);
}

// The unit is made on first use; if storing it fails, the name stays entered anyway.
GrammarUnit* CGrammar::UnitForName(const char* name) {
  const int index = UnitIndexForName(name);
  if (index < 0) return nullptr;
  if (!units_[index] && !StoreUnit(index, std::make_unique<GrammarUnit>(name, this, block_limit_))) {
    return nullptr;
  }
  return units_[index].get();
}

// Read-only counterpart of MakeLabel. A text in angle brackets that names no existing unit fails
// and is never looked up as a word, so "<x>" without a unit x gives false.
bool CGrammar::FindLabel(const char* text, int32_t* label) const {
  if (!text || !label) return false;
  const std::size_t length = std::strlen(text);
  if (std::strcmp(text, "<*>") == 0) {
    *label = kLabelFiller;
    return true;
  }
  if (length >= 2 && text[0] == '<' && text[length - 1] == '>') {
    const int index = unit_names_->Find(text);
    if (index < 0 || index >= kUnitSlots || !units_[index]) return false;
    *label = NonterminalLabel(index);
    return true;
  }
  const int id = words_->Find(text);
  if (id < 0) return false;
  *label = id;
  return true;
}

void CGrammar::ForgetNamesFrom(int word_count, int unit_count) {
  // Names are dropped from the end of their tables only, so that no other
  // id moves; a name an arc still carries stops the dropping.
  std::vector<bool> carried(static_cast<std::size_t>(std::max(words_->GetCount(), 0)), false);
  // First pass marks which word ids and which unit slots some arc of any unit still carries.
  std::vector<bool> referred(kUnitSlots, false);
  for (int u = 0; u < unit_count_; ++u) {
    const GrammarUnit* unit = units_[u].get();
    for (int i = 0; unit && i < unit->TransitionCount(); ++i) {
      const int32_t label = unit->Transition(i)->label;
      if (IsNonterminal(label) && NonterminalIndex(label) < kUnitSlots) {
        referred[static_cast<std::size_t>(NonterminalIndex(label))] = true;
      } else if (label >= 0 && static_cast<std::size_t>(label) < carried.size()) {
        carried[static_cast<std::size_t>(label)] = true;
      }
    }
  }
  // Drops words from the end only while they are uncarried. With ids 0..9, `word_count` 7 and word
  // 8 carried, only 9 goes, and 7 stays even if unused.
  for (int id = words_->GetCount() - 1;
       id >= std::max(word_count, 0) && !carried[static_cast<std::size_t>(id)]; --id) {
    const std::string name = words_->GetName(id) ? words_->GetName(id) : "";
    words_->Remove(name.c_str());
  }
  // The floor of 1 keeps the top unit's name. A unit that another unit refers to, or that holds
  // arcs, stops the dropping.
  for (int index = unit_names_->GetCount() - 1; index >= std::max(unit_count, 1) && index < kUnitSlots;
       --index) {
    if (referred[static_cast<std::size_t>(index)] || (units_[index] && units_[index]->TransitionCount() > 0))
      break;
    const std::string name = unit_names_->GetName(index) ? unit_names_->GetName(index) : "";
    unit_names_->Remove(name.c_str());
    units_[index].reset();
  }
  while (unit_count_ > 0 && !units_[unit_count_ - 1]) --unit_count_;
  // Set even when nothing was dropped.
  changed_ = true;
}

// Expects a non-null text. Unlike FindLabel, it enters what is missing: a bracketed name makes its
// unit, and a word of 1 to kBodyTokenMaxLength bytes is added to the table. An empty text fails
// without a log line.
bool CGrammar::MakeLabel(const char* text, int32_t* label) {
  const std::size_t length = std::strlen(text);
  if (std::strcmp(text, "<*>") == 0) {
    *label = kLabelFiller;
    return true;
  }
  if (length >= 2 && text[0] == '<' && text[length - 1] == '>') {
    const int index = UnitIndexForName(text);
    if (index < 0 || !UnitForName(text)) return false;
    *label = NonterminalLabel(index);
    return true;
  }
  if (length == 0 || length > static_cast<std::size_t>(kBodyTokenMaxLength)) {
    if (length) LogPrint("Token too long: %.40s...\n", text);
    return false;
  }
  const int id = words_->Add(text);
  if (id < 0) return false;
  *label = id;
  return true;
}

// The pool id is kept in the phrase so that FreePhrase can return it.
GrammarPhrase* CGrammar::NewPhrase() {
  GrammarPhrase* phrase = nullptr;
  const int id = phrases_.New(&phrase);
  if (id < 0 || !phrase) return nullptr;
  *phrase = GrammarPhrase();
  phrase->id = id;
  return phrase;
}

void CGrammar::FreePhrase(GrammarPhrase* phrase) {
  if (!phrase) return;
  // `next` is read before the token goes back to its pool.
  for (GrammarToken* token = phrase->first; token;) {
    GrammarToken* next = token->next;
    tokens_.Delete(token->id);
    token = next;
  }
  const int id = phrase->id;
  *phrase = GrammarPhrase();
  phrases_.Delete(id);
}

// Appending walks to the tail, so building an n-token phrase costs O(n²) steps.
int CGrammar::AppendToPhrase(GrammarPhrase* phrase, const char* text, int32_t flags) {
  if (!phrase || !text) return -1;
  int32_t label = 0;
  if (!MakeLabel(text, &label)) return -1;
  GrammarToken* token = nullptr;
  const int id = tokens_.New(&token);
  if (id < 0 || !token) return -1;
  *token = GrammarToken{label, nullptr, flags, id};
  GrammarToken** tail = &phrase->first;
  while (*tail) tail = &(*tail)->next;
  *tail = token;
  ++phrase->count;
  // MakeLabel may already have entered a new word or unit, even though no unit holds the phrase
  // yet.
  changed_ = true;
  return 0;
}

// A one-token phrase lives on the stack. Its token id is -1 because it never came from the pool.
// The text may name a word, the filler or a unit.
int CGrammar::AddItem(const char* text, int32_t flags) {
  GrammarUnit* top = units_[0].get();
  if (!top) return -1;
  if (!text) return -2;
  int32_t label = 0;
  if (!MakeLabel(text, &label)) return -2;
  GrammarToken token{label, nullptr, flags, -1};
  const GrammarPhrase phrase{1, &token, -1};
  // Set before AddPhrase, so it also holds when the add fails.
  changed_ = true;
  return top->AddPhrase(phrase) ? 0 : -1;
}

int CGrammar::AddPhraseToUnit(const char* unit_name, const GrammarPhrase* phrase) {
  if (!unit_name || !phrase) return -1;
  GrammarUnit* unit = UnitForName(unit_name);
  if (!unit) return -1;
  changed_ = true;
  return unit->AddPhrase(*phrase) ? 0 : -1;
}

int CGrammar::RemoveItem(const char* text) {
  GrammarUnit* top = units_[0].get();
  if (!top) return -1;
  if (!text || !*text) return -2;
  // A text the grammar holds on no arc names no item of it: nothing to
  // remove, and nothing is added to its tables.
  GrammarToken token{0, nullptr, 0, -1};
  if (!FindLabel(text, &token.label)) return 0;
  // The result is 0 whether or not an arc was removed; only an actual removal marks the grammar
  // changed.
  if (top->RemovePhrase(GrammarPhrase{1, &token, -1})) changed_ = true;
  return 0;
}

int CGrammar::RemovePhraseFromUnit(const char* unit_name, const GrammarPhrase* phrase) {
  if (!unit_name || !phrase) return -1;
  // A unit that does not exist holds no item; none is made for the removal.
  const int index = unit_names_->Find(unit_name);
  if (index < 0 || index >= kUnitSlots || !units_[index]) return 0;
  if (units_[index]->RemovePhrase(*phrase)) changed_ = true;
  return 0;
}

// Unlike RemovePhraseFromUnit, an unknown unit is an error here.
int CGrammar::ClearUnit(const char* unit_name) {
  if (!unit_name) return -1;
  const int index = unit_names_->Find(unit_name);
  if (index < 0 || index >= kUnitSlots || !units_[index]) return -1;
  units_[index]->Clear();
  changed_ = true;
  return 0;
}

// Only labels in [0, count) are words; nonterminal and negative labels are left alone.
void CGrammar::RemoveUnusedSymbols() {
  const int word_count = words_->GetCount();
  std::vector<bool> used(static_cast<std::size_t>(word_count), false);
  bool any = false;
  for (int u = 0; u < unit_count_; ++u) {
    const GrammarUnit* unit = units_[u].get();
    if (!unit) continue;
    for (int i = 0; i < unit->TransitionCount(); ++i) {
      const int32_t label = unit->Transition(i)->label;
      if (label >= 0 && label < word_count) {
        used[static_cast<std::size_t>(label)] = true;
        any = true;
      }
    }
  }
  // When no arc carries any word, the table is kept whole, even if it holds words.
  if (!any) return;
  // Kept words get new ids in their old order. From a, b, c with only a and c carried, a stays 0
  // and c becomes 1, and arcs labelled 2 are relabelled 1.
  auto rebuilt = std::make_unique<SymbolTable>(kWordTableSize);
  std::vector<int32_t> relabel(static_cast<std::size_t>(word_count), -1);
  for (int id = 0; id < word_count; ++id) {
    if (!used[static_cast<std::size_t>(id)]) continue;
    const char* name = words_->GetName(id);
    relabel[static_cast<std::size_t>(id)] = rebuilt->AddNew(name ? name : "");
  }
  for (int u = 0; u < unit_count_; ++u) {
    GrammarUnit* unit = units_[u].get();
    if (!unit) continue;
    for (int i = 0; i < unit->TransitionCount(); ++i) {
      UnitTransition* t = unit->Transition(i);
      if (t->label >= 0 && t->label < word_count) t->label = relabel[static_cast<std::size_t>(t->label)];
    }
  }
  words_ = std::move(rebuilt);
  changed_ = true;
}

// `list[0]` counts the stored indexes. Capacity 4 holds that count and at most 3 indexes, while
// `total` goes on counting past what fits. A unit without items is counted once itself, plus once
// for every arc that reaches it from a unit with items, so indexes can repeat.
int CGrammar::FindEmptyUnits(int32_t* list, int capacity) const {
  int total = 0;
  if (list && capacity > 0) list[0] = 0;
  auto note = [&](int index) {
    ++total;
    if (list && list[0] + 1 < capacity) list[++list[0]] = index;
  };
  for (int u = 0; u < unit_count_; ++u) {
    const GrammarUnit* unit = units_[u].get();
    if (!unit) continue;
    if (unit->TransitionCount() == 0) {
      note(u);
      continue;
    }
    for (int i = 0; i < unit->TransitionCount(); ++i) {
      const int32_t label = unit->Transition(i)->label;
      if (!IsNonterminal(label)) continue;
      const int index = NonterminalIndex(label);
      // A nonterminal pointing past `unit_count_` or at an empty slot subtracts 1 from the total
      // instead of being listed.
      if (index >= unit_count_ || !units_[index]) {
        LogPrint("Found bad non terminal!\n");
        total += kFindEmptyBadUnit;
      } else if (units_[index]->TransitionCount() == 0) {
        note(index);
      }
    }
  }
  return total;
}

// Three passes: the other's words are added, then its unit names, then its units are copied into
// this grammar's slots with their labels mapped by text. Finally the other's top unit becomes an
// item of this top unit.
int CGrammar::AddGrammar(const CGrammar& other) {
  int result = 0;
  for (int id = 0; id < other.words_->GetCount(); ++id) {
    const char* name = other.words_->GetName(id);
    if (name && words_->Add(name) < 0) result = -1;
  }
  int added = 0;
  for (int id = 0; id < other.unit_names_->GetCount(); ++id) {
    const char* name = other.unit_names_->GetName(id);
    if (!name) continue;
    // A name already present is skipped, and its unit is not copied later if its slot is filled.
    if (unit_names_->Find(name) >= 0) continue;
    if (UnitIndexForName(name) < 0) {
      result = -1;
      continue;
    }
    ++added;
  }
  // Logged whenever any of the other's names was already present or could not be entered.
  if (added < other.unit_names_->GetCount()) LogPrint("\nName space overlap!\n");
  // Units first, so that the reference to the other's top unit finds it.
  for (int u = 0; u < other.unit_count_; ++u) {
    const GrammarUnit* from = other.units_[u].get();
    const char* name = other.unit_names_->GetName(u);
    if (!from || !name) continue;
    const int index = unit_names_->Find(name);
    // When the slot already holds a unit, that unit stays, and the other's unit of the same name
    // is not merged.
    if (index < 0 || index >= kUnitSlots || units_[index]) continue;
    auto copy = std::make_unique<GrammarUnit>(*from, this, block_limit_);
    // The copy is refused when it did not fit in the unit pools.
    if (!copy->complete()) {
      result = -1;
      continue;
    }
    for (int i = 0; i < copy->TransitionCount(); ++i) {
      UnitTransition* t = copy->Transition(i);
      int32_t mapped = t->label;
      // Nonterminals are mapped through the unit name; a name with no slot here drops the arc and
      // makes the result -1. The empty and filler labels keep their value.
      if (IsNonterminal(t->label)) {
        const char* unit_name = other.unit_names_->GetName(NonterminalIndex(t->label));
        const int index_here = unit_name ? unit_names_->Find(unit_name) : -1;
        mapped = index_here >= 0 && index_here < kUnitSlots ? NonterminalLabel(index_here) : kDeletedRecord;
      } else if (t->label >= 0 && t->label < other.words_->GetCount()) {
        const char* word = other.words_->GetName(t->label);
        mapped = word ? words_->Find(word) : kDeletedRecord;
      }
      if (mapped == kDeletedRecord) {
        copy->RemoveTransition(t);
        result = -1;
      } else {
        t->label = mapped;
      }
    }
    // Compaction runs only after every arc has been mapped.
    copy->CompactTransitions();
    StoreUnit(index, std::move(copy));
  }
  // The other's top unit becomes an item here. Only a name in angle brackets becomes a nonterminal
  // arc to the copied unit.
  const char* top_name = other.GetUnitName(0);
  if (top_name && *top_name && AddItem(top_name, 0) != 0) result = -1;
  changed_ = true;
  return result;
}

}  // namespace vok
