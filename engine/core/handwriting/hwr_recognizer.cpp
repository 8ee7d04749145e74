/*
 * Implements the Chinese and Latin handwriting recognizers on top of the models read by hwr_model.
 * Recognize copies the ink into the held buffers, binds the tables of the loaded model and then
 * calls Classify, which can also be called again later on the same held ink. Classify joins the
 * strokes and runs a first pass that sums block costs per class. It then rescores the best classes
 * with the character table and bigrams (Chinese only), sorts a shortlist by first radical so
 * RadicalScorer can reuse columns, and aligns the shortlist against print and/or cursive radical
 * models. Each subclass supplies its own LoadBytes, BindModelTables, FirstPass, Classify and code
 * mapping.
 */
#include "engine/core/handwriting/hwr_recognizer.h"

#include <algorithm>

#include "engine/core/handwriting/hwr_character_features.h"
#include "engine/core/handwriting/hwr_code_mapping.h"
#include "platform/file_access.h"

namespace vok {
namespace {

// Narrows the 64-bit candidate sums into the 32-bit candidate fields, saturating instead of
// wrapping.
int32_t ClampToInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Heap order for FirstPass: the front of the heap is the highest score, and among equal scores the
// higher class index, so that entry is the one replaced first.
bool WorseEntry(const HwrFirstPassEntry& a, const HwrFirstPassEntry& b) {
  return a.score != b.score ? a.score < b.score : a.class_index < b.class_index;
}

bool EarlierCandidate(const HwrCandidate& a, const HwrCandidate& b) { return a.order_key < b.order_key; }

}  // namespace

// Base --------------------------------------------------------------------

bool CHWRRecognizer::Load(const char* path) {
  // On a failed read LoadBytes(nullptr, 0) still runs, so the subclass drops any model it held and
  // bound_ is cleared.
  const auto bytes = platform::ReadWholeFile(path);
  if (!bytes) {
    LoadBytes(nullptr, 0);
    return false;
  }
  return LoadBytes(bytes->data(), bytes->size());
}

int CHWRRecognizer::Recognize(const InkPoint* points, int stroke_count, const int* point_counts,
                              HwrCandidate* candidates, int room) {
  if (stroke_count < 1 || stroke_count > kHwrMaxStrokes || room < 1) return 0;
  int total = 0;
  for (int s = 0; s < stroke_count; ++s) {
    // Written as a subtraction from the limit so the running total is checked without overflowing;
    // a zero-point stroke rejects the whole ink.
    if (point_counts[s] < 1 || point_counts[s] > kHwrMaxTotalPoints - total) return 0;
    total += point_counts[s];
  }
  // Recognize considers every class; a caller that wants a subset calls Classify directly with its
  // own mask.
  std::fill(mask_.begin(), mask_.end(), 1);
  const int n = std::min(kHwrFirstPassCandidates, classes_ - 1);
  // The ink is kept after the call, so TotalPoints, JoinHeldInk and the Latin features read these
  // copies rather than the caller's arrays.
  std::copy(point_counts, point_counts + stroke_count, point_counts_);
  std::copy(points, points + total, points_);
  stroke_count_ = stroke_count;
  if (!BindModelTables()) return 0;
  return Classify(parameter_, mask_.data(), n, 0, candidates, room);
}

int CHWRRecognizer::TotalPoints() const {
  int total = 0;
  for (int s = 0; s < stroke_count_; ++s) total += point_counts_[s];
  return total;
}

int CHWRRecognizer::JoinHeldInk(InkPoint* trace) const {
  if (stroke_count_ < 1) return -1;
  return JoinStrokes(points_, point_counts_, stroke_count_, trace);
}

void CHWRRecognizer::MakeShortlist(HwrFirstPassEntry* list, int count,
                                   const RadicalDictionaryRecord* dictionary) {
  // Only dictionary model 0 is used for the sort key, even though ScoreShortlist scores every
  // model of the record.
  for (int i = 0; i < count; ++i) {
    const RadicalDictionaryRecord& record = dictionary[list[i].class_index];
    list[i].first_radical = record.radicals[0];
    list[i].states = record.states[0];
  }
  // Grouping entries by first radical lets RadicalScorer reuse its kept columns between
  // neighbouring chains. The sort discards score order, so ScoreShortlist re-sorts its output by
  // order_key.
  std::stable_sort(list, list + count, [](const HwrFirstPassEntry& a, const HwrFirstPassEntry& b) {
    return a.first_radical != b.first_radical ? a.first_radical < b.first_radical : a.states < b.states;
  });
}

int CHWRRecognizer::ScoreShortlist(const HwrFirstPassEntry* shortlist, int count,
                                   const std::vector<RadicalModel>& models,
                                   const RadicalDictionaryRecord* dictionary, const uint8_t* step_codes,
                                   int steps, HwrCandidate* out) {
  // Reset forgets the kept columns, which belong to the previous step codes or radical set.
  scorer_.Reset(step_codes, steps);
  const int64_t points = TotalPoints();
  int found = 0;
  for (int i = 0; i < count; ++i) {
    const HwrFirstPassEntry& entry = shortlist[i];
    const RadicalDictionaryRecord& record = dictionary[entry.class_index];
    int64_t best = kNoRadicalScore;
    for (int m = 0; m < record.model_count; ++m) {
      const int64_t s =
          scorer_.Score(models, &record.radicals[record.FirstRadicalSlot(m)], record.radical_counts[m]);
      best = std::min(best, s);
    }
    // Drops chains with no alignment (kNoRadicalScore) as well as totals that are not positive or
    // do not fit below 0x7FFFFFFF.
    if (best < 1 || best >= 0x7FFFFFFF) continue;
    const int code = IndexToCode(entry.class_index);
    if (code < 0) continue;
    // The order key scales the alignment total from steps to points and adds base scaled to points
    // over 60. For example, best 5000, 200 points, 100 steps and base 600 give 10000 + 2000 =
    // 12000. The difference is positive when the record has more strokes than were written.
    out[found++] = {static_cast<uint16_t>(code),
                    ClampToInt32(best * points / steps + int64_t{entry.base} * points / 60),
                    ClampToInt32(int64_t{entry.score} + best), record.strokes - stroke_count_};
  }
  std::stable_sort(out, out + found, EarlierCandidate);
  return found;
}

// Chinese -----------------------------------------------------------------

bool CHWRCharRecognizer::LoadBytes(const uint8_t* data, std::size_t size) {
  model_ = data ? ReadHwrCharacterModel(data, size, triple_) : nullptr;
  // Clearing bound_ makes the next BindModelTables copy the tables of this model instead of the
  // previous one.
  bound_ = false;
  return model_ != nullptr;
}

bool CHWRCharRecognizer::BindModelTables() {
  // Returns true even without a model, so the callers' own model_ checks decide the result.
  if (!model_ || bound_) return true;
  character_table_ = model_->character_table;
  // Parameter 2 makes Classify score both print and cursive models.
  parameter_ = 2;
  bound_ = true;
  return true;
}

int CHWRCharRecognizer::FirstPass(const InkPoint* trace, int points, HwrFirstPassEntry* list, int n,
                                  const uint8_t*) {
  // n + 1 entries are listed, so n must leave at least one class outside the seed.
  if (!model_ || n < 0 || n >= classes_) return -1;
  HwrCharacterFeatures features;
  TrajectoryFeatures(trace, points, &features);
  InkPoint smoothed[kMaxInkPoints];
  SmoothBy5(trace, points, smoothed);
  int32_t histogram[kHistogramCounters];
  TraceHistogram(smoothed, points, histogram);
  ImageFeatures(histogram, &features);
  uint8_t codes[kHwrBlocks];
  QuantiseCharacterFeatures(features, model_->ft_code_book.data(), model_->image_code_book.data(), codes);

  const uint8_t* rows[kHwrBlocks];
  const uint8_t* pdfs[kHwrBlocks];
  for (int b = 0; b < kHwrBlocks; ++b) {
    // Each block's code selects one 256-entry row; term(b, k) is then that row at class k's pdf
    // byte, the cost of class k in block b. Lower totals are better.
    rows[b] = model_->blocks[b].rows.data() + codes[b] * kHwrPdfs;
    pdfs[b] = model_->blocks[b].class_pdfs.data();
  }
  const auto term = [&](int b, int k) { return int32_t{rows[b][pdfs[b][k]]}; };
  const int size = n + 1;
  // The first n + 1 classes seed the heap unconditionally.
  for (int k = 0; k < size; ++k) {
    int32_t score = 0;
    for (int b = 0; b < kHwrBlocks; ++b) score += term(b, k);
    list[k] = {score, k, 0, 0, 0};
  }
  std::make_heap(list, list + size, WorseEntry);
  int32_t worst = list[0].score;
  for (int k = size; k < classes_; ++k) {
    int32_t score = 0;
    int b = 0;
    // Partial sums are checked against growing fractions of the current worst score: a quarter
    // after 6 blocks, half after 12, five eighths after 17, and the whole score after 33. With
    // worst 800 the limits are 200, 400, 500 and 800. A class failing a stage is dropped without
    // summing the rest.
    for (; b < 6; ++b) score += term(b, k);
    if (score >= worst >> 2) continue;
    for (; b < 12; ++b) score += term(b, k);
    if (score >= worst >> 1) continue;
    for (; b < 17; ++b) score += term(b, k);
    if (score >= (5 * worst) >> 3) continue;
    for (; b < kHwrBlocks; ++b) score += term(b, k);
    if (score >= worst) continue;
    // Replaces the worst entry and restores the heap; ties with the worst are not taken, so the
    // earlier class stays.
    std::pop_heap(list, list + size, WorseEntry);
    list[size - 1] = {score, k, 0, 0, 0};
    std::push_heap(list, list + size, WorseEntry);
    worst = list[0].score;
  }
  // The list comes back in heap order, not sorted; Classify sorts it.
  return size;
}

int CHWRCharRecognizer::Classify(int parameter, const uint8_t* mask, int n, uint16_t previous,
                                 HwrCandidate* candidates, int room) {
  // A caller may classify the held ink without Recognize: the tables of the
  // model loaded since are bound first.
  if (!model_ || room < 1 || !BindModelTables()) return 0;
  n = std::min({n, kHwrFirstPassCandidates, classes_ - 1});
  if (n < 1) return 0;
  InkPoint trace[kMaxInkPoints];
  const int points = JoinHeldInk(trace);
  if (points < 0) return 0;
  HwrFirstPassEntry list[kHwrFirstPassCandidates + 1];
  const int listed = FirstPass(trace, points, list, n, mask);
  if (listed < 0) return 0;

  const int previous_index = previous ? CodeToIndex(previous) : -1;
  for (int i = 0; i < listed; ++i) {
    HwrFirstPassEntry& entry = list[i];
    // The character table adds 20 per unit to every score. Without a previous character, base
    // keeps 3 times the first-pass score for ScoreShortlist's order key; with one, base is 0.
    const int32_t u = character_table_[entry.class_index];
    if (!previous) {
      entry.base = 3 * entry.score;
      entry.score = 3 * entry.score + 20 * u;
      continue;
    }
    entry.base = 0;
    // 1275 is 5 × 255, the largest score a stored bigram can give; it applies when the previous
    // code is unknown or the pair is absent. For example, a first-pass score of 700 with u = 10
    // and no bigram gives 3 × (700 + 1275) + 200 = 6125.
    int32_t bigram = 1275;
    if (previous_index >= 0) {
      // Keys combine previous index and class index, so they can only be matched by this exact
      // formula. The search relies on bigram_keys being ascending.
      const int64_t key = int64_t{previous_index} * 100000 + entry.class_index;
      const auto& keys = model_->bigram_keys;
      const auto found = std::lower_bound(keys.begin(), keys.end(), key,
                                          [](int32_t stored, int64_t wanted) { return stored < wanted; });
      if (found != keys.end() && *found == key) bigram = 5 * model_->bigram_scores[found - keys.begin()];
    }
    entry.score = 3 * (entry.score + bigram) + 20 * u;
  }
  std::stable_sort(list, list + listed,
                   [](const HwrFirstPassEntry& a, const HwrFirstPassEntry& b) { return a.score < b.score; });

  const int steps = ObservationTrace(trace, points);
  if (steps < 0) return 0;
  // Only the best 3n/8 entries are aligned; for n = 100 that is 37.
  const int shortlisted = std::min(listed, 3 * n / 8);
  MakeShortlist(list, shortlisted, model_->dictionary.data());

  HwrCandidate print[kHwrFirstPassCandidates];
  HwrCandidate cursive[kHwrFirstPassCandidates];
  int print_count = 0;
  int cursive_count = 0;
  uint8_t step_codes[kMaxObservationSteps];
  if (parameter == 1 || parameter == 2) {
    // Both passes share step_codes; the print results are computed before the cursive codes
    // overwrite it.
    StepCodes(trace, steps, model_->print_vectors.data(), step_codes);
    print_count = ScoreShortlist(list, shortlisted, model_->print_models, model_->dictionary.data(),
                                 step_codes, steps, print);
  }
  if (parameter == 0 || parameter == 2) {
    StepCodes(trace, steps, model_->cursive_vectors.data(), step_codes);
    cursive_count = ScoreShortlist(list, shortlisted, model_->cursive_models, model_->dictionary.data(),
                                   step_codes, steps, cursive);
  }
  const bool cursive_wins = CursiveListWins(print, print_count, cursive, cursive_count);
  const HwrCandidate* winner = cursive_wins ? cursive : print;
  // Returns the whole winning list up to room, already ordered by order_key.
  const int count = std::min(cursive_wins ? cursive_count : print_count, room);
  std::copy(winner, winner + count, candidates);
  return count;
}

int CHWRSCRecognizer::CodeToIndexLevel1(uint16_t code) const { return ScLevel1Index(code); }
int CHWRSCRecognizer::IndexToCodeLevel1(int index) const { return ScLevel1Code(index); }
int CHWRSCRecognizer::CodeToIndexLevel2(uint16_t code) const { return ScLevel2Index(code); }
int CHWRSCRecognizer::IndexToCodeLevel2(int index) const { return ScLevel2Code(index); }
int CHWRSCRecognizer::CodeToIndex(uint16_t code) const {
  const int index = ScIndex(code);
  // An index past the loaded model's class count is reported as -1, as for an unmapped code.
  return index < classes_ ? index : -1;
}
int CHWRSCRecognizer::IndexToCode(int index) const { return index < classes_ ? ScCode(index) : -1; }

int CHWRTCRecognizer::CodeToIndexLevel1(uint16_t code) const { return TcLevel1Index(code); }
int CHWRTCRecognizer::IndexToCodeLevel1(int index) const { return TcLevel1Code(index); }
int CHWRTCRecognizer::CodeToIndexLevel2(uint16_t code) const { return TcLevel2Index(code); }
int CHWRTCRecognizer::IndexToCodeLevel2(int index) const { return TcLevel2Code(index); }
int CHWRTCRecognizer::CodeToIndex(uint16_t code) const {
  const int index = TcIndex(code);
  return index < classes_ ? index : -1;
}
int CHWRTCRecognizer::IndexToCode(int index) const { return index < classes_ ? TcCode(index) : -1; }

// Latin -------------------------------------------------------------------

bool CHWRRomRecognizer::LoadBytes(const uint8_t* data, std::size_t size) {
  model_ = data ? ReadHwrLatinModel(data, size) : nullptr;
  bound_ = false;
  return model_ != nullptr;
}

bool CHWRRomRecognizer::BindModelTables() {
  if (!model_ || bound_) return true;
  // Parameter 1 is the only one the Latin Classify accepts: print models only.
  parameter_ = 1;
  bound_ = true;
  return true;
}

int CHWRRomRecognizer::CodeToIndex(uint16_t code) const { return LatinIndex(code); }
int CHWRRomRecognizer::IndexToCode(int index) const { return LatinCode(index); }

int CHWRRomRecognizer::Recognize(const InkPoint* points, int stroke_count, const int* point_counts,
                                 HwrCandidate* candidates, int room) {
  const int count = CHWRRecognizer::Recognize(points, stroke_count, point_counts, candidates, room);
  // Moves each Latin code into the high byte, for example 0x41 becomes 0x4100.
  for (int i = 0; i < count; ++i) candidates[i].code = static_cast<uint16_t>(candidates[i].code << 8);
  return count;
}

int CHWRRomRecognizer::FirstPass(const InkPoint* trace, int points, HwrFirstPassEntry* list, int n,
                                 const uint8_t* mask) {
  if (!model_ || n < 0 || n >= classes_) return -1;
  HwrCharacterFeatures features;
  // Unlike the Chinese pass, the features also read the held strokes, not only the joined trace.
  LatinCharacterFeatures(trace, points, points_, point_counts_, stroke_count_, &features);
  uint8_t codes[kHwrBlocks];
  QuantiseCharacterFeatures(features, model_->ft_code_book.data(), model_->image_code_book.data(), codes);

  const int size = n + 1;
  int listed = 0;
  for (int k = 0; k < classes_; ++k) {
    if (!mask[k]) continue;
    int32_t score = 0;
    for (int b = 0; b < kHwrFtLocations; ++b)
      score += model_->ft_tables[(b * kHwrCodes + codes[b]) * classes_ + k];
    for (int b = 0; b < kHwrImageBlocks; ++b) {
      score += model_->image_tables[(b * kHwrCodes + codes[kHwrFtLocations + b]) * classes_ + k];
    }
    // The fifth field repeats the score here, where the Chinese first pass leaves it 0.
    const HwrFirstPassEntry entry{score, k, 0, 0, score};
    // The list is kept sorted ascending. Until it holds n + 1 entries, a new score goes after any
    // equal ones; after that, InsertLatinFirstPassEntry keeps the size fixed.
    if (listed < size) {
      const auto by_score = [](int32_t s, const HwrFirstPassEntry& e) { return s < e.score; };
      HwrFirstPassEntry* at = std::upper_bound(list, list + listed, score, by_score);
      std::copy_backward(at, list + listed, list + listed + 1);
      *at = entry;
      ++listed;
    } else {
      InsertLatinFirstPassEntry(list, size, entry);
    }
  }
  // Can be fewer than n + 1 when the mask excludes classes.
  return listed;
}

void InsertLatinFirstPassEntry(HwrFirstPassEntry* list, int size, const HwrFirstPassEntry& entry) {
  // A score not below the current last entry cannot enter the full list.
  if (size < 1 || entry.score >= list[size - 1].score) return;
  int lo = 0;
  int hi = size - 1;
  int at = -1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    if (list[mid].score == entry.score) {
      // On an exact match the entry goes right after that match, which need not be after every
      // equal score.
      at = mid + 1;
      break;
    }
    if (list[mid].score < entry.score) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  // Example: scores 10, 20, 30, 40 and entry 25 end with lo = 2, giving 10, 20, 25, 30; the old
  // last entry falls off.
  if (at < 0) at = lo;
  std::copy_backward(list + at, list + size - 1, list + size);
  list[at] = entry;
}

int CHWRRomRecognizer::Classify(int parameter, const uint8_t* mask, int n, uint16_t, HwrCandidate* candidates,
                                int room) {
  // The previous character is ignored, and no bigram or character-table rescoring takes place.
  if (!model_ || parameter != 1 || room < 1) return 0;
  n = std::min(n, classes_ - 1);
  if (n < 1) return 0;
  InkPoint trace[kMaxInkPoints];
  const int points = JoinHeldInk(trace);
  if (points < 0) return 0;
  HwrFirstPassEntry list[kLatinClasses];
  const int listed = FirstPass(trace, points, list, n, mask);
  if (listed < 0) return 0;
  const int steps = ObservationTrace(trace, points);
  if (steps < 0) return 0;
  const int shortlisted = std::min(listed, 3 * n / 8);
  MakeShortlist(list, shortlisted, model_->dictionary.data());
  uint8_t step_codes[kMaxObservationSteps];
  StepCodes(trace, steps, model_->print_vectors.data(), step_codes);
  HwrCandidate found[kLatinClasses];
  const int count =
      FilterLatinCandidates(found, ScoreShortlist(list, shortlisted, model_->print_models,
                                                  model_->dictionary.data(), step_codes, steps, found));
  const int copied = std::min(count, room);
  std::copy(found, found + copied, candidates);
  return copied;
}

bool CursiveListWins(const HwrCandidate* print, int print_count, const HwrCandidate* cursive,
                     int cursive_count) {
  // Both lists are sorted by order_key, so element 0 is each list's best; cursive also wins a tie.
  // With both lists empty, print's count of 0 is returned.
  return cursive_count > 0 && (print_count == 0 || cursive[0].order_key <= print[0].order_key);
}

int FilterLatinCandidates(HwrCandidate* candidates, int count) {
  if (count <= 0) return 0;
  int kept = 1;
  // Keeps the best candidate and those after it whose order key is within 1000 of it, at most 10.
  while (kept < count && kept < 10 && candidates[kept].order_key - int64_t{candidates[0].order_key} < 1000)
    ++kept;
  int32_t keys[10];
  for (int i = 0; i < kept; ++i) keys[i] = candidates[i].order_key;
  // The kept candidates are reordered by the absolute stroke difference. On equal absolute values,
  // the record with more strokes than were written comes first.
  std::stable_sort(candidates, candidates + kept, [](const HwrCandidate& a, const HwrCandidate& b) {
    const int32_t da = a.stroke_difference < 0 ? -a.stroke_difference : a.stroke_difference;
    const int32_t db = b.stroke_difference < 0 ? -b.stroke_difference : b.stroke_difference;
    return da != db ? da < db : a.stroke_difference > b.stroke_difference;
  });
  // The original keys are written back by position, so keys stay ascending while candidates move.
  // For example, keys 100 and 400 with differences 2 and 0 swap the candidates: the 0-difference
  // one now carries key 100.
  for (int i = 0; i < kept; ++i) candidates[i].order_key = keys[i];
  return kept;
}

}  // namespace vok
