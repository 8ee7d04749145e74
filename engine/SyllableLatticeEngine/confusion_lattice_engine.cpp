/*
 * Turns the byte buffer into lattice entries each time a byte is appended. For every character
 * start s, the substring buffer[s, n) is offered as a lexicon word, unchanged and in each form
 * made by swapping even-length pieces for their confusion-map values. A set of every leading part
 * of every lexicon word prunes the recursion. That set and the longest key are rebuilt only when
 * the lexicon's entry count or the map's key count changes. Offer tags each word with start_, so
 * ProcessInput sets start_ before every Replace or ReplaceWhole call.
 */
#include "engine/SyllableLatticeEngine/confusion_lattice_engine.h"

#include <algorithm>
#include <vector>

#include "engine/core/containers/string_map.h"
#include "engine/core/language_model/log_score.h"
#include "engine/core/lexicon/lexicon.h"
#include "engine/core/search/back_trace_table.h"

namespace vok {

namespace {

// Which positions of the text begin a character (a byte of 0x80 or more leads
// a two-byte character); the entry at the length tells whether the text ends
// on a whole character.
std::vector<bool> CharacterStarts(const char* text, int length) {
  // One slot more than the length, so that index length can hold the ends-whole flag.
  std::vector<bool> starts(static_cast<std::size_t>(length) + 1, false);
  int pos = 0;
  while (pos < length) {
    starts[static_cast<std::size_t>(pos)] = true;
    pos += static_cast<uint8_t>(text[pos]) >= 0x80 ? 2 : 1;
  }
  // pos passes length only when the last byte leads a two-byte character. For 3 bytes whose first
  // is 0x80 or more, the starts are 0 and 2, pos ends at 4, and entry 3 is false.
  starts[static_cast<std::size_t>(length)] = pos == length;
  return starts;
}

}  // namespace

ConfusionLatticeEngine::ConfusionLatticeEngine(BackTraceTable* table, const CLexicon* lexicon,
                                               const char* confusion_file)
    : WordLatticeEngine(table, lexicon),
      map_(confusion_file ? std::make_unique<StringMap>(confusion_file, kMapCapacity)
                          : std::make_unique<StringMap>(kMapCapacity)) {}

ConfusionLatticeEngine::~ConfusionLatticeEngine() = default;

// Ids without a string are skipped. A word of n bytes adds n prefixes, the whole word among them,
// so MayGrow also holds for a complete word. Storing the entry count lets ProcessInput rebuild
// only when that count differs.
void ConfusionLatticeEngine::RebuildPrefixes() {
  prefixes_.clear();
  longest_word_ = 0;
  const int entries = lexicon_->entry_count();
  for (int id = 0; id < entries; ++id) {
    const char* word = lexicon_->WordIDToString(id);
    if (!word) continue;
    const std::string text(word);
    longest_word_ = std::max(longest_word_, static_cast<int>(text.size()));
    for (std::size_t n = 1; n <= text.size(); ++n) prefixes_.insert(text.substr(0, n));
  }
  prefix_entries_ = entries;
}

bool ConfusionLatticeEngine::MayGrow(const std::string& prefix) const { return prefixes_.count(prefix) != 0; }

// Texts that are not lexicon words are dropped. A word made by several rules is entered once per
// rule, each time with that rule's score.
void ConfusionLatticeEngine::Offer(const std::string& text, int score) {
  const uint16_t word = lexicon_->StringToWordID(text.c_str());
  if (word != CLexicon::kNoWord) AddEntry(word, Saturate16(score), start_);
}

// Only strings that lead to a lexicon word are built: a value must follow a
// leading part of a word, a key is at most as long as the longest key, and an
// offered text at most as long as the longest word. The entries are those of
// the unpruned rules.
void ConfusionLatticeEngine::Replace(int from, int end, const std::string& prefix, int score) {
  // The first block replaces the whole piece, when it can be a key. The loop then splits at even
  // offsets k, so head and tail are both nonempty and cut at two-byte units.
  const int length = end - from;
  const int prefix_length = static_cast<int>(prefix.size());
  if (length <= longest_key_) {
    const std::string whole(buffer_ + from, buffer_ + end);
    for (const StringMap::ValueLink* v = map_->Lookup(whole.c_str()); v; v = v->next) {
      Offer(prefix + v->record->value, score + v->record->count);
    }
  }
  for (int k = 2; k < length; k += 2) {
    const bool head_may_be_key = k <= longest_key_;
    const bool tail_may_be_key = length - k <= longest_key_;
    if (!head_may_be_key && !tail_may_be_key) {
      // Skip to the first offset whose tail may be a key.
      k = std::max(k, ((length - longest_key_) / 2) * 2 - 2);
      continue;
    }
    const std::string head(buffer_ + from, buffer_ + from + k);
    const StringMap::ValueLink* head_values = head_may_be_key ? map_->Lookup(head.c_str()) : nullptr;
    const StringMap::ValueLink* tail_values = nullptr;
    if (tail_may_be_key) tail_values = map_->Lookup(std::string(buffer_ + from + k, buffer_ + end).c_str());
    for (const StringMap::ValueLink* v = head_values; v; v = v->next) {
      const std::string grown = prefix + v->record->value;
      // Head replaced and tail kept raw: the result's length is grown.size() plus the tail's
      // length, and it must not exceed the longest word.
      if (static_cast<int>(grown.size()) + length - k <= longest_word_ && MayGrow(grown)) {
        Offer(grown + std::string(buffer_ + from + k, buffer_ + end), score + v->record->count);
      }
    }
    // Head kept raw and tail replaced; prefix plus raw head must still lead to a word.
    if (tail_values && prefix_length + k <= longest_word_ && MayGrow(prefix + head)) {
      for (const StringMap::ValueLink* v = tail_values; v; v = v->next) {
        Offer(prefix + head + v->record->value, score + v->record->count);
      }
    }
    // Replacing head and tail both goes through recursion on the rest, so tails split into further
    // pieces are reached.
    if (!head_values || !tail_values) continue;
    for (const StringMap::ValueLink* v = head_values; v; v = v->next) {
      const std::string grown = prefix + v->record->value;
      if (MayGrow(grown)) Replace(from + k, end, grown, score + v->record->count);
    }
  }
}

// Every byte must be covered by keys, so no raw part is ever offered. The head of each split must
// itself be a key.
void ConfusionLatticeEngine::ReplaceWhole(int from, int end, const std::string& prefix, int score) {
  const int length = end - from;
  if (length <= longest_key_) {
    const std::string whole(buffer_ + from, buffer_ + end);
    for (const StringMap::ValueLink* v = map_->Lookup(whole.c_str()); v; v = v->next) {
      Offer(prefix + v->record->value, score + v->record->count);
    }
  }
  for (int k = 2; k < length && k <= longest_key_; k += 2) {
    const std::string head(buffer_ + from, buffer_ + from + k);
    for (const StringMap::ValueLink* v = map_->Lookup(head.c_str()); v; v = v->next) {
      const std::string grown = prefix + v->record->value;
      if (MayGrow(grown)) ReplaceWhole(from + k, end, grown, score + v->record->count);
    }
  }
}

int ConfusionLatticeEngine::ProcessInput() {
  // The -1 of AppendCurrent passes through. Without a lexicon, the byte is stored but no entries
  // are made.
  if (AppendCurrent() < 0) return -1;
  if (!lexicon_) return 0;
  if (prefix_entries_ != lexicon_->entry_count()) RebuildPrefixes();
  // Walks every key of the map once, and only when the key count has changed.
  if (key_count_ != map_->key_count()) {
    longest_key_ = 0;
    map_->ForEachKey(
        [this](const StringMap::KeyEntry* key) { longest_key_ = std::max(longest_key_, key->key_length); });
    key_count_ = map_->key_count();
  }
  const int n = length_;
  const std::vector<bool> starts = CharacterStarts(buffer_, n);
  // A frame inside a character ends no word that a path could use.
  if (!starts[static_cast<std::size_t>(n)]) return 0;
  for (int s = 0; s < n; ++s) {
    if (!starts[static_cast<std::size_t>(s)]) continue;
    start_ = s;
    if (values_only_) {
      ReplaceWhole(s, n, std::string(), 0);
    } else {
      // The unchanged substring enters with score 0, when it is not longer than the longest word.
      if (n - s <= longest_word_) Offer(std::string(buffer_ + s, buffer_ + n), 0);
      Replace(s, n, std::string(), 0);
    }
  }
  return 0;
}

// The map's own use plus a fixed amount for the engine.
int64_t ConfusionLatticeEngine::GetMemoryUsage() const { return map_->MemoryUse() + kMemoryUsage; }

// Nothing is written for a null stream. Both sizes are printed as int.
void ConfusionLatticeEngine::PrintHeaderTo(std::FILE* stream) const {
  if (!stream) return;
  static const char kRule[] = "-------------------------------------------------\n";
  std::fprintf(stream, "\nLattice engine header\n%s", kRule);
  std::fprintf(stream, "%-35s  %d\n", "Confusion memory:", static_cast<int>(map_->MemoryUse()));
  std::fprintf(stream, "%-35s  %d\n", "Total memory:", static_cast<int>(GetMemoryUsage()));
  std::fprintf(stream, "%s", kRule);
}

}  // namespace vok
