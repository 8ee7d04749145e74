/*
 * Converts Chinese text between Simplified (GB2312) and Traditional (Big5). The constructor reads
 * file names from the resource store. When the binary lexicon exists, it builds a back end and a
 * character-sequence system over it; it then fills both conversion directions from a character map
 * file and adds term confusions from a second file. ConvertText collects convertible double-byte
 * characters into runs. FlushSegment decodes each run through the character-sequence system and
 * falls back to each character's first alternative. MapText and MapChar only look up char_map_,
 * which LoadCharMap fills in reverse.
 */
#include "engine/SyllableLatticeEngine/pc_system.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/SyllableLatticeEngine/confusion_lattice_engine.h"
#include "engine/SyllableLatticeEngine/file_name_option.h"
#include "engine/SyllableLatticeEngine/lm_backend_engine.h"
#include "engine/SyllableLatticeEngine/sc_system.h"
#include "engine/core/containers/string_map.h"
#include "engine/core/files/file_io.h"
#include "engine/core/files/messages.h"
#include "engine/core/files/resources.h"
#include "engine/core/files/text.h"
#include "engine/core/lexicon/lexicon.h"

namespace vok {

namespace {

// A file name of the section, or the empty text.
std::string FileName(const Resources& resources, const char* section, const char* key) {
  // An absent result becomes the empty string, and every caller treats that as "no file
  // configured".
  return ReadFileName(resources, section, key, CPCSystem::kFileNameBytes).value_or(std::string());
}

// The line without trailing blanks and tabs (the line end is already gone).
void TrimRight(std::string* line) {
  while (!line->empty() && (line->back() == ' ' || line->back() == '\t')) line->pop_back();
}

// Every byte pair begins with a lead byte: the line is whole double-byte
// characters.
bool IsDoubleByteText(const std::string& text) {
  // An odd length cannot be whole two-byte characters. The empty text passes (0 is even), so an
  // empty line counts as read but adds nothing.
  if (text.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    // Only the first byte of each pair is tested, so a pair whose second byte is below 0x80 still
    // passes; Big5 has such trailing bytes.
    if (static_cast<unsigned char>(text[i]) < 0x80) return false;
  }
  return true;
}

// Counts of a loader's refusals, reported once at the end.
struct LoadReport {
  int malformed = 0;
  int refused_words = 0;
  int refused_entries = 0;
  // Zero counts print nothing, so a file with no refusals produces no message.
  void Print(const char* loader, const char* path) const {
    if (malformed > 0) WarningMessage("%s: %d malformed lines of %s skipped", loader, malformed, path);
    if (refused_words > 0)
      WarningMessage("%s: the lexicon refused %d words of %s", loader, refused_words, path);
    if (refused_entries > 0)
      WarningMessage("%s: full maps refused %d entries of %s", loader, refused_entries, path);
  }
};

// Each line of the file (its end removed) through `take`; the refusals are
// reported once at the end. The number of lines, or -1 when the file cannot
// be opened.
int ReadMapLines(const char* path, const char* loader,
                 const std::function<void(std::string* line, LoadReport* report)>& take) {
  // A null path gives -1, the same as a file that cannot be opened.
  std::FILE* stream = path ? std::fopen(path, "rb") : nullptr;
  if (!stream) return -1;
  LoadReport report;
  int lines = 0;
  std::string line;
  // The loop ends on a negative FileReadLine result. Every line counts toward the returned total,
  // including blank and malformed ones.
  while (FileReadLine(stream, &line) >= 0) {
    ++lines;
    take(&line, &report);
  }
  std::fclose(stream);
  // Reported once per file, after the close, and tagged with the loader's name so the two maps'
  // warnings can be told apart.
  report.Print(loader, path);
  return lines;
}

// Terms are keyed by their whole Simplified text, with the length taken by strlen, so a Term's
// simplified pointer must be non-null and zero-terminated.
HashKey TermKey(const CPCSystem::Term* term) {
  return {term->simplified, static_cast<int>(std::strlen(term->simplified))};
}

}  // namespace

CPCSystem::CPCSystem(const Resources& resources) {
  const std::string lexicon = FileName(resources, "LMBackend", "BinaryLexiconFile");
  // Without the binary lexicon, back_end_ and sc_system_ stay null. ConvertText then returns -1
  // for double-byte text, and LoadTermMap adds nothing, but the Traditional-to-Simplified map
  // still loads.
  if (!lexicon.empty() && FileExists(lexicon.c_str())) {
    back_end_ = std::make_unique<CLMBackendEngine>(resources);
    // The system gets the raw back end pointer. back_end_ is declared before sc_system_, so
    // sc_system_ is destroyed first and never outlives it.
    sc_system_ = std::make_unique<CSCSystem>(resources, back_end_.get());
    // The Simplified text is GB2312, the lexicon Big5: only the alternatives
    // make words.
    sc_system_->confusion_engine()->set_values_only(true);
  }
  // Created before any loading, because LoadCharMap writes into it for every alternative.
  char_map_ = std::make_unique<StringMap>(kCharMapCapacity);
  term_table_ = std::make_unique<HashTable<Term>>(kTermTableSize, TermKey);
  const std::string char_map = FileName(resources, "CPCSystem", "GBToBig5MapFile");
  // Existence is not checked here: a missing file only makes ReadMapLines return -1.
  if (!char_map.empty()) LoadCharMap(char_map.c_str());
  const std::string term_map = FileName(resources, "CPCSystem", "GBToBig5TermMapFile");
  // Loaded second, after every character alternative has been added as a word and a confusion.
  if (!term_map.empty() && FileExists(term_map.c_str())) LoadTermMap(term_map.c_str());
}

CPCSystem::~CPCSystem() = default;

bool CPCSystem::AddWordIfNew(const char* word, int core_class) {
  // Returns true both when the word already exists and when AddWord gives a non-negative result.
  // It returns false without a lexicon or on refusal, which the loaders count as refused_words.
  // kNewWordScore is passed for both score arguments.
  CLexicon* lexicon = back_end_ ? back_end_->lexicon() : nullptr;
  if (!lexicon) return false;
  if (lexicon->StringToWordID(word) != CLexicon::kNoWord) return true;
  return lexicon->AddWord(word, core_class, kNewWordScore, kNewWordPageClass, kNewWordScore) >= 0;
}

int CPCSystem::TermCoreClass() const {
  // kNewWordCoreClass is used both when there is no back end and when the back end reports no
  // unknown class.
  const int unknown = back_end_ ? back_end_->GetCoreUnknownClass() : CLMBackendEngine::kNoClass;
  return unknown == CLMBackendEngine::kNoClass ? kNewWordCoreClass : unknown;
}

int CPCSystem::LoadCharMap(const char* path) {
  return ReadMapLines(path, "CPCSystem::LoadCharMap", [this](std::string* line, LoadReport* report) {
    TrimRight(line);
    // After trimming, a line longer than kMapLineBytes, of odd length, or with a pair whose first
    // byte is below 0x80 counts as malformed and adds nothing. For example, a 5-byte line is
    // refused whole.
    if (line->size() > static_cast<std::size_t>(kMapLineBytes) || !IsDoubleByteText(*line)) {
      ++report->malformed;
      return;
    }
    // The first pair is the Simplified key and every later pair is one alternative. A 6-byte line
    // gives the key from bytes 0–1 and alternatives from bytes 2–3 and 4–5. A 2-byte line has a
    // key but adds nothing.
    const std::string simplified = line->substr(0, 2);
    for (std::size_t i = 2; i < line->size(); i += 2) {
      const std::string alternative = line->substr(i, 2);
      // The alternative becomes a word and a confusion only when there is a character-sequence
      // system; the reverse map below is filled either way.
      if (sc_system_) {
        if (!AddWordIfNew(alternative.c_str(), kNewWordCoreClass)) ++report->refused_words;
        // A non-zero AddConfusion result counts as a refused entry. Character confusions use score
        // 0, while terms use kTermConfusionScore.
        if (sc_system_->AddConfusion(simplified.c_str(), alternative.c_str(), kCharacterConfusionScore) != 0)
          ++report->refused_entries;
      }
      // This is the reverse direction: the alternative maps back to its Simplified key. A
      // Traditional character that appears under several keys gets several values, and MapChar
      // takes the first one Lookup returns.
      if (!char_map_->Add(alternative.c_str(), simplified.c_str(), 0)) ++report->refused_entries;
    }
  });
}

int CPCSystem::LoadTermMap(const char* path) {
  return ReadMapLines(path, "CPCSystem::LoadTermMap", [this](std::string* line, LoadReport* report) {
    // Blank lines have no tokens and are skipped without counting as malformed.
    const std::vector<std::string> tokens = SplitTokens(*line);
    if (tokens.empty()) return;
    // Only the first two tokens are used and any extra tokens are ignored. Both must be whole
    // double-byte characters, and the raw line must fit kTermLineBytes.
    if (line->size() > static_cast<std::size_t>(kTermLineBytes) || tokens.size() < 2 ||
        !IsDoubleByteText(tokens[0]) || !IsDoubleByteText(tokens[1])) {
      ++report->malformed;
      return;
    }
    // Without a back end, well-formed terms are dropped without any count, though the line still
    // adds to the returned total.
    if (!sc_system_) return;
    // Terms enter under the core model's unknown-word class when one exists, unlike characters,
    // which always use kNewWordCoreClass.
    if (!AddWordIfNew(tokens[1].c_str(), TermCoreClass())) ++report->refused_words;
    if (sc_system_->AddConfusion(tokens[0].c_str(), tokens[1].c_str(), kTermConfusionScore) != 0)
      ++report->refused_entries;
  });
}

int CPCSystem::ConvertChar(const char* character, char out[3]) const {
  out[0] = '\0';
  // Only the first two bytes of `character` are used, so a pointer into longer text is accepted.
  if (!character || !sc_system_ || std::strlen(character) < 2) return -1;
  // The zero-terminated two-byte key makes the lookup see this character alone and not the text
  // after it.
  const char key[3] = {character[0], character[1], '\0'};
  const StringMap::ValueLink* first = sc_system_->confusion_engine()->confusion_map()->Lookup(key);
  // Only the key's first value is examined. If it is not exactly two bytes, the result is -1 even
  // when a later value is.
  if (!first || std::strlen(first->record->value) != 2) return -1;
  std::memcpy(out, first->record->value, 3);
  return 0;
}

int CPCSystem::MapChar(const char* character, char out[3]) const {
  // out is preset to kUnmapped so every failure leaves that marker. MapText appends it without
  // checking the result.
  std::memcpy(out, kUnmapped, 3);
  if (!character || std::strlen(character) < 2) return -1;
  const char key[3] = {character[0], character[1], '\0'};
  const StringMap::ValueLink* first = char_map_->Lookup(key);
  if (!first || std::strlen(first->record->value) != 2) return -1;
  std::memcpy(out, first->record->value, 3);
  return 0;
}

int CPCSystem::MapText(const char* text, std::string* output) const {
  if (!text || !output) return -1;
  const std::size_t length = std::strlen(text);
  for (std::size_t pos = 0; pos < length;) {
    // CharacterLength decides the width. A width of 1 is copied as is, and any other width is
    // taken as two bytes.
    if (CharacterLength(text, pos, length) == 1) {
      output->push_back(text[pos++]);
      continue;
    }
    char simplified[3];
    // The result is not checked: an unmapped character writes 0xFE 0xFE, so each double-byte input
    // yields exactly two output bytes.
    MapChar(text + pos, simplified);
    output->append(simplified, 2);
    pos += 2;
  }
  return 0;
}

void CPCSystem::ConvertCharacters(const std::string& segment, std::string* output) const {
  // Steps through the run in pairs; characters with no alternative are dropped.
  for (std::size_t i = 0; i + 1 < segment.size(); i += 2) {
    char traditional[3];
    if (ConvertChar(segment.c_str() + i, traditional) == 0) output->append(traditional, 2);
  }
}

void CPCSystem::FlushSegment(std::string* segment, std::string* output) {
  if (segment->empty()) return;
  // Room for four bytes per character of a full run, plus the terminator.
  char best[4 * kSegmentCharacters + 1];
  // The decoded text is used only when Decode returns 0, GetBestText returns 0 and the text is
  // non-empty; otherwise the fallback below runs.
  if (sc_system_->Decode(segment->c_str()) == 0 && sc_system_->GetBestText(best, sizeof best, "") == 0 &&
      std::strlen(best) > 0) {
    output->append(best);
  } else {
    // No reading covers the run (a word the full lexicon refused): each
    // character's first alternative, so that nothing is lost.
    ConvertCharacters(*segment, output);
  }
  // Cleared on both paths, so the next run starts empty.
  segment->clear();
}

int CPCSystem::ConvertText(const char* text, std::string* output) {
  if (!text || !output) return -1;
  const std::size_t length = std::strlen(text);
  int result = 0;
  std::string segment;
  for (std::size_t pos = 0; pos < length;) {
    // A single byte ends the pending run. The run is decoded first so the output keeps the order
    // of the text.
    if (CharacterLength(text, pos, length) == 1) {
      if (sc_system_) FlushSegment(&segment, output);
      output->push_back(text[pos++]);
      continue;
    }
    const char character[3] = {text[pos], text[pos + 1], '\0'};
    // Each double-byte character is consumed as two bytes whether or not it converts.
    pos += 2;
    char traditional[3];
    if (!sc_system_) {
      // Nothing converts without a back end: the caller learns that the
      // Chinese text was lost.
      result = -1;
    } else if (std::strcmp(character, kUnmapped) != 0 && ConvertChar(character, traditional) == 0) {
      // A character equal to kUnmapped, or one with no alternative, is dropped without ending the
      // run, so the decoder sees its neighbours as adjacent.
      segment.append(character, 2);
      // A run reaching kSegmentCharacters (400 bytes at 200 characters) is decoded at once and a
      // new run begins, so a word across that point is decoded as two parts.
      if (segment.size() >= 2 * static_cast<std::size_t>(kSegmentCharacters)) FlushSegment(&segment, output);
    }
  }
  // Decodes the run left pending at the end of the text.
  if (sc_system_) FlushSegment(&segment, output);
  return result;
}

}  // namespace vok
