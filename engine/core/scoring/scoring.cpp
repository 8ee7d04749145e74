/*
 * Measures recognition errors by aligning a reference sentence with a hypothesis word by word.
 * Both are split into word lists with a "#" at index 0 and ignored words left out; an
 * edit-distance table with a step per cell is filled, then traced back from the last cell to count
 * substitutions, insertions and deletions. Each successful sentence adds to running totals, and an
 * attached confusion table is fed every aligned pair; Reset clears all of it. SegmentWords is
 * separate: it splits a text greedily into the longest entries of a symbol table and writes their
 * ids.
 */
#include "engine/core/scoring/scoring.h"

#include <algorithm>
#include <cstring>

#include "engine/core/containers/string_map.h"
#include "engine/core/containers/symbol_table.h"
#include "engine/core/files/messages.h"
#include "engine/core/files/text.h"

namespace vok {
namespace {

constexpr const char* kPlace = "Scoring::CompareSentences";

// Only ASCII capitals are changed; other bytes, including those of multi-byte characters, pass
// through unchanged.
std::string Lower(std::string word) {
  for (char& c : word) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return word;
}

// -1 for zero words, which makes PrintStats print nothing.
float Percent(int errors, int words) {
  if (words == 0) return -1.0f;
  return static_cast<float>(errors) * 100.0f / static_cast<float>(words);
}

void PrintStats(const char* title, int insertions, int deletions, int substitutions, int words) {
  // Worked: 1 insertion, 0 deletions and 2 substitutions over 12 words give 25.0.
  const float percent = Percent(insertions + deletions + substitutions, words);
  if (percent < 0) return;
  // "%3.1f" with '.' whatever the host's locale.
  std::string number = FormatFixed(percent, 1);
  while (number.size() < 3) number.insert(number.begin(), ' ');
  LogPrint("%s: %d ins %d del %d sub %d wds (%s%%)\n", title, insertions, deletions, substitutions, words,
           number.c_str());
}

}  // namespace

void Scoring::Reset() {
  insertions_ = deletions_ = substitutions_ = words_ = 0;
  total_insertions_ = total_deletions_ = total_substitutions_ = total_words_ = 0;
  correct_sentences_ = sentences_ = 0;
  ignored_.clear();
  // Only the pointer is dropped; the table it pointed to is not touched.
  confusion_ = nullptr;
  last_cost_ = 0;
}

bool Scoring::SplitSentence(const char* text, bool case_sensitive, std::vector<std::string>* words) const {
  // The "#" at index 0 makes words 1 to n line up with rows and columns 1 to n of the alignment
  // table.
  words->assign(1, "#");
  if (!text) return true;
  const std::vector<std::string> tokens = SplitTokens(text);
  int taken = 0;
  for (const std::string& token : tokens) {
    // Tokens beyond kMaxSplitWords are dropped; ignored tokens count toward that limit, because
    // taken grows before the check.
    if (taken == kMaxSplitWords) break;
    std::string word = case_sensitive ? token : Lower(token);
    ++taken;
    // The first token is never checked against the ignored list.
    if (taken > 1) {
      bool ignored = false;
      for (const std::string& w : ignored_) {
        // Without case sensitivity the ignored word is lowered too, so "UH" in the list also hides
        // "uh".
        if ((case_sensitive ? w : Lower(w)) == word) ignored = true;
      }
      if (ignored) continue;
    }
    words->push_back(std::move(word));
  }
  // False when more than kMaxAlignedWords words were kept; the list is still filled.
  return static_cast<int>(words->size()) - 1 <= kMaxAlignedWords;
}

int Scoring::CompareSentences(const char* reference, const char* hypothesis, bool case_sensitive) {
  std::vector<std::string> ref;
  std::vector<std::string> hyp;
  // Per-sentence counts are cleared first, so they read zero after an error here.
  insertions_ = deletions_ = substitutions_ = words_ = 0;
  if (!SplitSentence(reference, case_sensitive, &ref) || !SplitSentence(hypothesis, case_sensitive, &hyp)) {
    return ErrorSet(kPlace, -1, "errSentenceTooLong");
  }
  const int n = static_cast<int>(ref.size()) - 1;
  const int m = static_cast<int>(hyp.size()) - 1;
  // An empty reference is refused without touching the totals.
  if (n == 0) return ErrorSet(kPlace, -1, "errGetRefWordsFailed");
  // An empty hypothesis still counts: every reference word is a deletion, in this sentence and in
  // the totals, even though an error is returned. Example: 3 reference words give a cost of 3 *
  // kDeletionCost.
  if (m == 0) {
    deletions_ = words_ = n;
    total_deletions_ += n;
    total_words_ += n;
    ++sentences_;
    last_cost_ = n * kDeletionCost;
    return ErrorSet(kPlace, -1, "errGetHypWordsFailed");
  }

  const int columns = m + 1;
  // The (n + 1) x (m + 1) table is stored row by row; with n = 2 and m = 3 there are 4 columns and
  // at(1, 2) is 6. Costs are kept as uint16_t.
  std::vector<uint16_t> cost(static_cast<std::size_t>((n + 1) * columns));
  std::vector<uint16_t> step(cost.size());
  const auto at = [columns](int i, int j) { return static_cast<std::size_t>(i * columns + j); };
  cost[at(0, 0)] = 0;
  step[at(0, 0)] = kMatch;
  // The first row can only be reached by insertions and the first column only by deletions.
  for (int j = 1; j <= m; ++j) {
    cost[at(0, j)] = static_cast<uint16_t>(cost[at(0, j - 1)] + kInsertionCost);
    step[at(0, j)] = kInsertion;
  }
  for (int i = 1; i <= n; ++i) {
    cost[at(i, 0)] = static_cast<uint16_t>(cost[at(i - 1, 0)] + kDeletionCost);
    step[at(i, 0)] = kDeletion;
  }
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= m; ++j) {
      int c;
      uint16_t s;
      if (ref[static_cast<std::size_t>(i)] == hyp[static_cast<std::size_t>(j)]) {
        c = cost[at(i - 1, j - 1)];
        s = kMatch;
      } else {
        c = cost[at(i - 1, j - 1)] + kSubstitutionCost;
        s = kSubstitution;
      }
      // Only a strictly lower cost replaces the choice, so on equal cost match or substitution
      // wins over insertion, and insertion over deletion.
      if (c > cost[at(i, j - 1)] + kInsertionCost) {
        c = cost[at(i, j - 1)] + kInsertionCost;
        s = kInsertion;
      }
      if (c > cost[at(i - 1, j)] + kDeletionCost) {
        c = cost[at(i - 1, j)] + kDeletionCost;
        s = kDeletion;
      }
      cost[at(i, j)] = static_cast<uint16_t>(c);
      step[at(i, j)] = s;
    }
  }

  int i = n;
  int j = m;
  // Walks the step table back from (n, m) to (0, 0); the checks stop a step that would leave the
  // table.
  while (i > 0 || j > 0) {
    if (i < 0 || j < 0) return ErrorSet(kPlace, -1, "errBacktraceFailed");
    const std::string& r = ref[static_cast<std::size_t>(i)];
    const std::string& h = hyp[static_cast<std::size_t>(j)];
    switch (step[at(i, j)]) {
      case kMatch:
      case kSubstitution:
        if (i == 0 || j == 0) return ErrorSet(kPlace, -1, "errBacktraceFailed");
        if (step[at(i, j)] == kSubstitution) ++substitutions_;
        // Matches are counted in the confusion table as well as substitutions, as a reference word
        // against a hypothesis word.
        if (confusion_) confusion_->Count(r.c_str(), h.c_str());
        --i;
        --j;
        break;
      case kInsertion:
        if (j == 0) return ErrorSet(kPlace, -1, "errBacktraceFailed");
        ++insertions_;
        if (confusion_) confusion_->Count(h.c_str(), "<INS>");
        --j;
        break;
      case kDeletion:
        if (i == 0) return ErrorSet(kPlace, -1, "errBacktraceFailed");
        ++deletions_;
        if (confusion_) confusion_->Count(r.c_str(), "<DEL>");
        --i;
        break;
      default:
        return ErrorSet(kPlace, -1, "errBacktraceFailed");
    }
  }

  // Totals change only after a full backtrace; a failed backtrace leaves them unchanged but may
  // leave partial per-sentence counts.
  words_ = n;
  total_insertions_ += insertions_;
  total_deletions_ += deletions_;
  total_substitutions_ += substitutions_;
  total_words_ += n;
  ++sentences_;
  last_cost_ = cost[at(n, m)];
  if (last_cost_ == 0) ++correct_sentences_;
  return 0;
}

void Scoring::GetSentenceStats(int* substitutions, int* insertions, int* deletions, int* words,
                               float* percent) const {
  if (substitutions) *substitutions = substitutions_;
  if (insertions) *insertions = insertions_;
  if (deletions) *deletions = deletions_;
  if (words) *words = words_;
  if (percent) *percent = Percent(insertions_ + deletions_ + substitutions_, words_);
}

void Scoring::GetTotalStats(int* substitutions, int* insertions, int* deletions, int* words,
                            float* percent) const {
  if (substitutions) *substitutions = total_substitutions_;
  if (insertions) *insertions = total_insertions_;
  if (deletions) *deletions = total_deletions_;
  if (words) *words = total_words_;
  if (percent) *percent = Percent(total_insertions_ + total_deletions_ + total_substitutions_, total_words_);
}

void Scoring::PrintSentenceStats() const {
  PrintStats("ERRORS", insertions_, deletions_, substitutions_, words_);
}

void Scoring::PrintTotalStats() const {
  PrintStats("TOTALS", total_insertions_, total_deletions_, total_substitutions_, total_words_);
}

int SegmentWords(const SymbolTable& words, int max_length, const char* text, uint16_t* ids, int capacity) {
  // ids[0] receives the count and ids[1] onward the word ids, so capacity includes slot 0; with
  // capacity 0 or no ids nothing is written.
  if (!ids || capacity < 1) return 0;
  ids[0] = 0;
  if (!text) return 0;
  const std::size_t full = std::strlen(text);
  // The text is first cut to the prefix CharacterPrefix gives for 255.
  const std::size_t length = CharacterPrefix(text, full, 255);
  // Character boundaries of the text, scanned from its start.
  std::vector<bool> boundary(length + 1, false);
  // Marking where each character starts keeps candidates from ending inside a multi-byte
  // character.
  for (std::size_t p = 0; p < length; p += static_cast<std::size_t>(CharacterLength(text, p, length))) {
    boundary[p] = true;
  }
  boundary[length] = true;

  int count = 0;
  std::string candidate;
  std::size_t p = 0;
  while (p < length) {
    bool found = false;
    const std::size_t longest =
        std::min(static_cast<std::size_t>(max_length > 0 ? max_length : 0), length - p);
    // Longest candidate first, down to two bytes. Example: max_length 4, table {"ab"}, text "abx":
    // at p = 0 "abx" is not found and "ab" is; at p = 2 only one byte remains, so no lookup runs
    // and 'x' is skipped with no id.
    for (std::size_t l = longest; l >= 2; --l) {
      if (!boundary[p + l]) continue;
      candidate.assign(text + p, l);
      const int id = words.Find(candidate.c_str());
      if (id < 0) continue;
      // Once ids is full, matches still move p forward but are not stored, so ids[0] is the number
      // actually written.
      if (count + 1 < capacity) ids[++count] = static_cast<uint16_t>(id);
      p += l;
      found = true;
      break;
    }
    if (!found) p += static_cast<std::size_t>(CharacterLength(text, p, length));
  }
  ids[0] = static_cast<uint16_t>(count);
  return 0;
}

}  // namespace vok
