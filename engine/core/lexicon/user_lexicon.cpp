/*
 * Keeps the user's change list: added words in one symbol table, deleted words in another, and
 * three vectors (core entries, page entries, pronunciations) indexed by each word's position in
 * the added table, which DeleteWord keeps aligned by shifting. The file holds the two counts as
 * little-endian 32-bit values, the added then the deleted table (each only when its count is above
 * 0), then for each added word two four-byte model entries and its pronunciation string. Read
 * builds complete new state before swapping it in, and Write commits its replacement file only
 * after every part is written. ApplyTo removes deletions from a lexicon and tree before adding the
 * added words.
 */
#include "engine/core/lexicon/user_lexicon.h"

#include <cstring>
#include <utility>

#include "engine/core/files/byte_order.h"
#include "engine/core/files/file_io.h"
#include "engine/core/lexicon/lex_tree.h"
#include "engine/core/lexicon/lexicon.h"
#include "platform/file_access.h"

namespace vok {

namespace {

// On a short read it returns -1 and leaves *value as it was.
int ReadLittleEndian32(std::FILE* stream, int32_t* value) {
  unsigned char bytes[4];
  if (std::fread(bytes, 1, 4, stream) != 4) return -1;
  *value = static_cast<int32_t>(LoadLittleEndian32(bytes));
  return 0;
}

int WriteLittleEndian32(std::FILE* stream, int32_t value) {
  unsigned char bytes[4];
  StoreLittleEndian32(bytes, static_cast<uint32_t>(value));
  return std::fwrite(bytes, 1, 4, stream) == 4 ? 0 : -1;
}

// Worked: bytes 03 E8 14 1E give word_class 1000 (big-endian), in_class 20, unigram 30.
int ReadEntry(std::FILE* stream, CUserLexicon::ModelEntry* entry) {
  unsigned char bytes[4];
  if (std::fread(bytes, 1, 4, stream) != 4) return -1;
  entry->word_class = LoadBigEndian16(bytes);
  entry->in_class = bytes[2];
  entry->unigram = bytes[3];
  return 0;
}

int WriteEntry(std::FILE* stream, const CUserLexicon::ModelEntry& entry) {
  unsigned char bytes[4];
  StoreBigEndian16(bytes, entry.word_class);
  bytes[2] = entry.in_class;
  bytes[3] = entry.unigram;
  return std::fwrite(bytes, 1, 4, stream) == 4 ? 0 : -1;
}

}  // namespace

// A negative capacity becomes 0. Every vector gets one default slot per capacity, so indices 0 to
// capacity - 1 stay valid whatever the counts.
CUserLexicon::CUserLexicon(int capacity)
    : capacity_(capacity > 0 ? capacity : 0),
      added_(std::make_unique<SymbolTable>(capacity_)),
      deleted_(std::make_unique<SymbolTable>(capacity_)),
      core_(static_cast<std::size_t>(capacity_)),
      page_(static_cast<std::size_t>(capacity_)),
      prons_(static_cast<std::size_t>(capacity_)) {}

int CUserLexicon::AddWord(const char* word, const char* pron, uint16_t core_class, uint8_t core_score,
                          uint16_t page_class, uint8_t page_score) {
  // Checked before the word is looked up, so a full list refuses even a word it already holds.
  if (added_->GetCount() >= capacity_) return -1;
  // The pronunciation must be shorter than the slot, leaving room for its NUL: 49 characters pass,
  // 50 fail.
  if (!word || !pron || std::strlen(pron) >= static_cast<std::size_t>(kPronSlotBytes)) return -1;
  // For a word already present the tests show its existing index comes back, so the entries below
  // overwrite the old ones.
  const int index = added_->Add(word);
  if (index < 0) return -1;
  const auto i = static_cast<std::size_t>(index);
  // The single score fills both in_class and unigram.
  core_[i] = ModelEntry{core_class, core_score, core_score};
  page_[i] = ModelEntry{page_class, page_score, page_score};
  prons_[i] = pron;
  return index;
}

int CUserLexicon::DeleteWord(const char* word) {
  if (!word) return -1;
  // The deletion is recorded first: a word already in the table is not added twice, and a full
  // table returns -1 before the added words are touched.
  if (deleted_->Find(word) < 0 && (deleted_->GetCount() >= capacity_ || deleted_->Add(word) < 0)) return -1;
  const int index = added_->Find(word);
  if (index >= 0) {
    added_->Remove(word);
    const int count = added_->GetCount();
    // After Remove the count is one less and later names have moved down. Example: w0, w1, w2 with
    // w1 deleted gives index 1 and count 2, so slot 2 moves to 1. Reading slot count is in range
    // because the old count was at most capacity.
    for (int i = index; i < count; ++i) {
      core_[static_cast<std::size_t>(i)] = core_[static_cast<std::size_t>(i) + 1];
      page_[static_cast<std::size_t>(i)] = page_[static_cast<std::size_t>(i) + 1];
      prons_[static_cast<std::size_t>(i)] = std::move(prons_[static_cast<std::size_t>(i) + 1]);
    }
    // The freed last slot goes back to defaults, so a later read of it sees 65535 and an empty
    // pronunciation.
    core_[static_cast<std::size_t>(count)] = ModelEntry{};
    page_[static_cast<std::size_t>(count)] = ModelEntry{};
    prons_[static_cast<std::size_t>(count)].clear();
  }
  return 0;
}

int CUserLexicon::Read(const char* path, uint16_t tag) {
  std::FILE* stream = FileOpen(path, "rb");
  if (!stream) return -1;
  const int result = ReadFrom(stream, tag);
  // The stream is closed whatever ReadFrom returned.
  FileClose(stream);
  return result;
}

int CUserLexicon::ReadFrom(std::FILE* stream, uint16_t tag) {
  int32_t added_count = 0;
  int32_t deleted_count = 0;
  if (ReadLittleEndian32(stream, &added_count) != 0 || ReadLittleEndian32(stream, &deleted_count) != 0)
    return -1;
  // Counts are checked before any table is read; a negative count comes from a top byte of 0x80 or
  // more.
  if (added_count < 0 || added_count > capacity_ || deleted_count < 0 || deleted_count > capacity_) return -1;
  // Read into new tables, so a failure leaves the user's list as it was (a
  // half-read list would later be written over the user's file).
  auto added = std::make_unique<SymbolTable>(capacity_);
  auto deleted = std::make_unique<SymbolTable>(capacity_);
  // A table block exists only when its count is above 0, matching Write, so an eight-byte file of
  // zero counts reads as an empty list.
  if (added_count > 0) {
    const int result = added->Read(stream, tag);
    if (result < 0) return result;
    // The count in the header must equal the number of names the table actually holds.
    if (added->GetCount() != added_count) return -1;
  }
  if (deleted_count > 0) {
    const int result = deleted->Read(stream, tag);
    if (result < 0) return result;
    if (deleted->GetCount() != deleted_count) return -1;
  }
  std::vector<ModelEntry> core(static_cast<std::size_t>(capacity_));
  std::vector<ModelEntry> page(static_cast<std::size_t>(capacity_));
  std::vector<std::string> prons(static_cast<std::size_t>(capacity_));
  char pron[kPronSlotBytes];
  for (std::size_t i = 0; i < static_cast<std::size_t>(added_count); ++i) {
    if (ReadEntry(stream, &core[i]) != 0 || ReadEntry(stream, &page[i]) != 0) return -1;
    // A stored pronunciation that does not fit kPronSlotBytes, such as one of 50 bytes, makes the
    // whole read fail.
    if (FileReadString(stream, pron, kPronSlotBytes) == kBadStringField) return -1;
    prons[i] = pron;
  }
  // Reached only after everything has read; the old tables pass to the locals and are freed when
  // they go out of scope.
  std::swap(added_, added);
  std::swap(deleted_, deleted);
  core_ = std::move(core);
  page_ = std::move(page);
  prons_ = std::move(prons);
  return 0;
}

int CUserLexicon::Write(const char* path, uint16_t tag, uint8_t flag) const {
  // Every early return below skips Commit, so the old file at path stays as it was.
  platform::ReplacingFile file(path ? path : "");
  std::FILE* stream = file.stream();
  if (!stream) return -1;
  const int added_count = added_->GetCount();
  const int deleted_count = deleted_->GetCount();
  if (WriteLittleEndian32(stream, added_count) != 0 || WriteLittleEndian32(stream, deleted_count) != 0)
    return -1;
  if (added_count > 0 && added_->Write(stream, tag, flag) < 0) return -1;
  // The deleted table is always written with flag 0, whatever flag the caller passed.
  if (deleted_count > 0 && deleted_->Write(stream, tag, 0) < 0) return -1;
  for (std::size_t i = 0; i < static_cast<std::size_t>(added_count); ++i) {
    if (WriteEntry(stream, core_[i]) != 0 || WriteEntry(stream, page_[i]) != 0 ||
        FileWriteString(stream, prons_[i].c_str()) != 0) {
      return -1;
    }
  }
  return file.Commit() ? 0 : -1;
}

int CUserLexicon::ApplyTo(CLexicon* lexicon, CLexTree* tree) {
  // Both return values are ignored. A word in both lists that the lexicon holds is removed first
  // and then added back by AddWordsTo.
  ApplyDeletions(lexicon, tree);
  AddWordsTo(lexicon, tree);
  return 0;
}

int CUserLexicon::ApplyDeletions(CLexicon* lexicon, CLexTree* tree) {
  if (!lexicon) return 0;
  int removed = 0;
  // Forgetting a deletion moves the later ones down: walk a copy.
  std::vector<std::string> words;
  for (int i = 0; i < deleted_->GetCount(); ++i)
    if (const char* w = deleted_->GetName(i)) words.emplace_back(w);
  for (const std::string& word : words) {
    const int id = lexicon->RemoveWord(word.c_str());
    // A negative id means the lexicon does not hold the word, so the deletion is dropped from the
    // deleted table.
    if (id < 0) {
      deleted_->Remove(word.c_str());
      continue;
    }
    if (tree) tree->RemoveEntry(id);
    ++removed;
  }
  return removed;
}

int CUserLexicon::AddWordsTo(CLexicon* lexicon, CLexTree* tree) const {
  if (!lexicon) return 0;
  for (int i = 0; i < added_->GetCount(); ++i) {
    const char* word = added_->GetName(i);
    if (!word) continue;
    const auto k = static_cast<std::size_t>(i);
    const int added = lexicon->AddWord(word, core_[k].word_class, core_[k].in_class, page_[k].word_class,
                                       page_[k].in_class);
    // Only a result of 1 places the pronunciation, so a word the lexicon already held ("ka" in the
    // tests) gets no second tree entry. The entry goes under the word's lexicon id, not the tree's
    // next free entry.
    if (added == 1 && tree) tree->AddPronsAt(lexicon->StringToWordID(word), prons_[k].c_str(), false);
  }
  return 0;
}

}  // namespace vok
