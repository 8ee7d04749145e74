/*
 * Appends each character to a per-utterance buffer, where it opens one frame, and looks up every
 * suffix within the last twenty characters in the lexicon; when new-word finders are set, it also
 * looks them up in a second dictionary. Whenever a frame gets an entry, the finders are asked for
 * spans that end there, and spans that are not lexicon words enter as class words. ProcessText
 * wraps the characters in StartUtterance and FinishUtterance, and FinishUtterance adds the closing
 * frame.
 */
#include "engine/SyllableLatticeEngine/word_lattice_engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/containers/string_map.h"
#include "engine/core/files/resources.h"
#include "engine/core/lexicon/lexicon.h"
#include "engine/core/search/back_trace_table.h"

namespace vok {

namespace {

struct ClassToken {
  const char* text;
  uint16_t word;
};

// Tokens that AddClassWord enters as a single fixed class word instead of four.
constexpr ClassToken kClassTokens[] = {
    {"<UNK>", WordLatticeEngine::kUnknownWord}, {"<PERSON>", WordLatticeEngine::kPersonWord},
    {"<PLACE>", WordLatticeEngine::kPlaceWord}, {"<ORGANIZATION>", WordLatticeEngine::kOrganizationWord},
    {"<IDIOM>", WordLatticeEngine::kIdiomWord}, {"<DATE>", WordLatticeEngine::kDateWord},
    {"<TIME>", WordLatticeEngine::kTimeWord},
};

// A decimal word id below 65535, or -1.
int ParseWordId(const char* text) {
  // Null or empty text gives no id.
  if (!text || !*text) return -1;
  char* end = nullptr;
  const long id = std::strtol(text, &end, 10);
  // Rejects trailing characters and out-of-range values: "77" gives 77, while "7x", "-3" and
  // "65535" give -1.
  if (*end != '\0' || id < 0 || id >= 65535) return -1;
  return static_cast<int>(id);
}

}  // namespace

WordLatticeEngine::WordLatticeEngine(BackTraceTable* table, const CLexicon* lexicon)
    : LatticeEngine(table), lexicon_(lexicon) {}

int WordLatticeEngine::StartUtterance() {
  // Clearing the buffer gives each utterance its own frame 0 for word starts and a full 512
  // characters.
  length_ = 0;
  buffer_[0] = '\0';
  return LatticeEngine::StartUtterance();
}

int WordLatticeEngine::FinishUtterance() {
  // Adds the frame after the last character, so three characters make four frames.
  AdvanceFrame();
  return LatticeEngine::FinishUtterance();
}

int WordLatticeEngine::ReadOptions(const Resources& resources) {
  int value = 0;
  if (resources.GetInt("Search", "MinNewWordTransProb", &value) == 0) {
    // Clamped into int16_t, so 40000 is stored as 32767; a missing key leaves the current floor
    // unchanged.
    min_new_word_trans_prob_ = static_cast<int16_t>(std::clamp(value, -32768, 32767));
  }
  return 0;
}

int WordLatticeEngine::ProcessString(const char* text) {
  const int result = ProcessText(text);
  if (!finders_.empty() && table_) {
    // Frees the per-frame sorted lists for frames 0 to the lesser of frames() and the table's last
    // frame.
    for (int f = 0; f <= std::min(frames(), BackTraceTable::kMaxFrame); ++f) table_->FreeSortedList(f);
  }
  return result;
}

int WordLatticeEngine::ProcessText(const char* text) {
  StartUtterance();
  int result = 0;
  // Null text is treated as empty; the first refused character stops the loop, but FinishUtterance
  // still runs.
  for (const char* p = text ? text : ""; *p; ++p) {
    if (ProcessChar(static_cast<uint8_t>(*p)) < 0) {
      result = -1;
      break;
    }
  }
  FinishUtterance();
  return result;
}

int WordLatticeEngine::ProcessChar(uint8_t character) {
  current_ = character;
  return ProcessInput();
}

int WordLatticeEngine::AppendCurrent() {
  // Checked before AdvanceFrame, so a refused character opens no frame.
  if (length_ >= kMaxCharacters) return -1;
  if (AdvanceFrame() < 0) return -1;
  buffer_[length_++] = static_cast<char>(current_);
  // Keeps the buffer terminated, so buffer_ + s is the suffix from s to the current character.
  buffer_[length_] = '\0';
  return 0;
}

int WordLatticeEngine::AddEntry(uint16_t word, int16_t score, int start) {
  // Gives 1 per record added, and 0 without a table or when AddRecord fails, so callers can sum
  // the results.
  return table_ && table_->AddRecord(word, score, start) >= 0 ? 1 : 0;
}

int WordLatticeEngine::ProcessInput() {
  if (AppendCurrent() < 0) return -1;
  if (!lexicon_) return 0;
  const int n = length_;
  int entries = 0;
  // For n = 25, s runs from 5 to 24, so a word spans at most 20 characters and always ends at the
  // current character.
  for (int s = std::max(n - kLookBack, 0); s < n; ++s) {
    const char* substring = buffer_ + s;
    const uint16_t word = lexicon_->StringToWordID(substring);
    if (word != CLexicon::kNoWord) entries += AddEntry(word, kLexiconScore, s);
    // The second dictionary is read only while finders are set.
    if (second_dictionary_ && !finders_.empty()) {
      for (const StringMap::ValueLink* link = second_dictionary_->Lookup(substring); link;
           link = link->next) {
        const int id = ParseWordId(link->record->value);
        if (id >= 0) entries += AddEntry(static_cast<uint16_t>(id), kDictionaryScore, s);
      }
    }
  }
  // New words are searched only after frames that got an entry; lexicon_ is non-null here, which
  // AddNewWords relies on.
  if (!finders_.empty() && entries > 0) AddNewWords();
  return 0;
}

int WordLatticeEngine::AddNewWords() {
  const int end = length_;
  int entries = 0;
  std::vector<NewWordSpan> spans;
  for (NewWordSpanFinder* finder : finders_) {
    spans.clear();
    finder->FindSpans(end, table_, &spans);
    for (const NewWordSpan& span : spans) {
      // A span must start inside the text and before the current end.
      if (span.start < 0 || span.start >= end) continue;
      const std::string text(buffer_ + span.start, buffer_ + end);
      // Text that is already a lexicon word is left out.
      if (lexicon_->StringToWordID(text.c_str()) != CLexicon::kNoWord) continue;
      // The span's score is raised to the configured floor.
      entries += AddClassWord(text.c_str(), span.start, std::max(min_new_word_trans_prob_, span.score));
    }
  }
  return entries;
}

int WordLatticeEngine::AddClassWord(const char* text, int start, int16_t score) {
  if (lexicon_) {
    const uint16_t word = lexicon_->StringToWordID(text);
    if (word != CLexicon::kNoWord) return AddEntry(word, score, start);
  }
  // Without a lexicon match, a class token comes next; any other text enters as each class word
  // from kUnknownWord to kOrganizationWord.
  for (const ClassToken& token : kClassTokens) {
    if (std::strcmp(text, token.text) == 0) return AddEntry(token.word, score, start);
  }
  int entries = 0;
  for (uint16_t word = kUnknownWord; word <= kOrganizationWord; ++word)
    entries += AddEntry(word, score, start);
  return entries;
}

int64_t WordLatticeEngine::GetMemoryUsage() const { return kMemoryUsage; }

void WordLatticeEngine::PrintHeaderTo(std::FILE* stream) const {
  if (!stream) return;
  static const char kRule[] = "-------------------------------------------------\n";
  std::fprintf(stream, "\nLattice engine header\n%s", kRule);
  // The label is left-aligned in 35 columns, followed by two spaces and the figure.
  std::fprintf(stream, "%-35s  %d\n", "Memory usage:", static_cast<int>(GetMemoryUsage()));
  std::fprintf(stream, "%s", kRule);
}

}  // namespace vok
