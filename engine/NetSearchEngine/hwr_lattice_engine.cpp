/*
 * Turns handwritten strokes into a syllable lattice in the back-trace table. Strokes are collected
 * in the record's ink through TakeStroke, followed by TrackStep (or SingleCellStep). These feed
 * several segmentation tracks that propose cells, each cell being a span of strokes.
 * FinishUtterance runs once: it closes the tracks, fixes the cell boundaries, adds merged
 * neighbour cells and recognizes every cell. It then writes each candidate's readings as records
 * at frames kSyllableLength apart, one frame per boundary. The same ink also serves whole-ink
 * recognition, gestures and punctuation; StartUtterance must precede each new ink.
 */
#include "engine/NetSearchEngine/hwr_lattice_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/NetSearchEngine/hwr_stroke_file.h"
#include "engine/core/containers/symbol_table.h"
#include "engine/core/files/messages.h"
#include "engine/core/lexicon/lex_tree.h"
#include "engine/core/lexicon/lexicon.h"
#include "engine/core/search/back_trace_table.h"
#include "platform/file_access.h"

namespace vok {
namespace {

// GetPathSyllables fills path[0] with the count and path[1..] with the syllables, hence the extra
// slot.
constexpr int kMaxReadingSyllables = 200;

// The end is cast to unsigned so that a negative end cannot sign-extend over the start; for
// example, start 5 and end 9 give 5 << 32 | 9.
int64_t CellKey(int32_t start, int32_t end) { return int64_t{start} << 32 | static_cast<uint32_t>(end); }

// The table score of a candidate that starts from `base`: its recognizer
// score (placeholders and penalised scores included) turned around and held
// inside the 16-bit range, above the empty score.
int16_t TableScore(int32_t candidate_score, int16_t base) {
  // The addition is done in 64 bits, and the lower clamp keeps a record from ever holding the
  // empty score itself.
  const int64_t score = candidate_score / HWRLatticeEngine::kScoreDivisor + int64_t{base};
  return static_cast<int16_t>(std::clamp<int64_t>(score, kEmptyScore + 1, INT16_MAX));
}

// The syllable of a character code: the code's bytes as the pronunciations
// spell them ("%02x%02x"; a Latin letter, code x 256, as its byte and 0).
int SyllableOfCode(const SymbolTable& syllables, uint16_t code) {
  // For a Latin code such as 0x4100 the second byte is 0, which ends the string, so only the
  // letter is converted.
  const char text[3] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF), '\0'};
  std::string name;
  WordToCodePron(text, &name);
  // Readings treats a negative result as no syllable.
  return syllables.Find(name.c_str());
}

void PrintRule() { LogPrint("----------------------------------------\n"); }

}  // namespace

// Builds the table that maps a character code to its syllables, from every lexicon tree node that
// carries words. Node 0 is skipped, and so are nodes whose path cannot be read.
HwrReadings HwrReadingsOf(const CLexTree& pronunciations, const CLexicon& lexicon) {
  HwrReadings readings;
  std::vector<uint16_t> path(kMaxReadingSyllables + 1);
  std::vector<uint16_t> codes;
  for (int id = 1; id < pronunciations.node_count(); ++id) {
    const LexTreeNode* node = pronunciations.GetNode(id);
    if (!node || node->links == -1) continue;
    if (pronunciations.GetPathSyllables(id, path.data(), static_cast<int>(path.size())) != 0) continue;
    for (int link = node->links; link != -1; link = pronunciations.GetNextLink(link)) {
      const uint16_t entry = pronunciations.GetLinkEntry(link);
      const char* word = entry == CLexTree::kNone ? nullptr : lexicon.WordIDToString(entry);
      if (!word) continue;
      // The word's characters: a double-byte character, or a single byte
      // (a Latin letter or digit, code = byte x 256).
      codes.clear();
      for (const auto* p = reinterpret_cast<const unsigned char*>(word); *p;) {
        // A lead byte followed by the terminator is taken as a single byte rather than reading
        // past the end.
        const bool double_byte = *p >= 0x80 && p[1] != 0;
        // For example, "A" (0x41) becomes 0x4100, and a pair 0xB0 0xA1 becomes 0xB0A1.
        codes.push_back(static_cast<uint16_t>(*p << 8 | (double_byte ? p[1] : 0)));
        p += double_byte ? 2 : 1;
      }
      // A pronunciation of one syllable per character gives each character
      // its syllable as one of its readings.
      if (codes.size() != path[0]) continue;
      for (std::size_t i = 0; i < codes.size(); ++i) {
        if (path[i + 1] == CLexTree::kNone) continue;
        std::vector<uint16_t>& list = readings[codes[i]];
        // Duplicates are dropped, and the first-seen order is kept.
        if (std::find(list.begin(), list.end(), path[i + 1]) == list.end()) list.push_back(path[i + 1]);
      }
    }
  }
  return readings;
}

HWRLatticeEngine::HWRLatticeEngine(BackTraceTable* table, const SymbolTable* syllables,
                                   const HwrCodeConversion* conversion)
    : LatticeEngine(table),
      record_(std::make_unique<HWRRecognizerRecord>(conversion)),
      syllables_(syllables) {
  cells_.reserve(kCellGrowth);
}

HWRLatticeEngine::~HWRLatticeEngine() = default;

// When a reading table is loaded it alone decides; otherwise the single syllable spelled by the
// code's bytes is used. A code with no readings adds no records in WriteLattice.
std::vector<uint16_t> HWRLatticeEngine::Readings(uint16_t code) const {
  if (!readings_.empty()) {
    const auto found = readings_.find(code);
    return found != readings_.end() ? found->second : std::vector<uint16_t>();
  }
  const int syllable = syllables_ ? SyllableOfCode(*syllables_, code) : -1;
  return syllable < 0 ? std::vector<uint16_t>() : std::vector<uint16_t>{static_cast<uint16_t>(syllable)};
}

HwrGapLimits HWRLatticeEngine::TrackLimits(int t) const {
  const HwrSettings& s = record_->settings;
  // The gap limit grows linearly with the track index; for example, segment_delta 5 and initial 10
  // give track 2 a limit of 5 x 2 + 10 = 20.
  const int32_t gap = int32_t{s.segment_delta} * t + s.initial_segment_delta;
  // A non-zero writing direction applies the growing gap to horizontal neighbours, with the
  // vertical limit fixed; otherwise the roles swap.
  if (s.writing_direction != 0) return HwrGapLimits{gap, kVerticalLimit};
  return HwrGapLimits{kVerticalLimit, gap};
}

int HWRLatticeEngine::StartUtterance() {
  LatticeEngine::StartUtterance();
  record_->ink.Clear();
  for (HwrSegmentTrack& track : tracks_) track.Reset();
  cells_.clear();
  cell_index_.clear();
  boundaries_.clear();
  // Clearing segmented_ lets the next FinishUtterance segment and write again.
  segmented_ = false;
  return 0;
}

int HWRLatticeEngine::TakeStroke(const InkPoint* points, int count) {
  return record_->ink.AddStroke(points, count) ? 0 : -1;
}

int HWRLatticeEngine::TrackStep(int stroke_length) {
  const HwrInk& ink = record_->ink;
  const int strokes = ink.stroke_count();
  // The length must match the last stroke taken, which ties this call to the preceding TakeStroke;
  // an empty ink fails.
  if (strokes == 0 || stroke_length != ink.stroke_length(strokes - 1)) return -1;
  // Each track catches up from its own count, so that strokes joined by the
  // single-cell step keep their places in every track.
  int result = 0;
  for (int t = 0; t < kTracks; ++t) {
    for (int s = tracks_[t].strokes_taken(); s < strokes; ++s) {
      // The allowance grows with the track index by integer arithmetic: tracks 0, 1, 2, 3 get 0,
      // 3, 6, 10.
      if (!tracks_[t].TakeStroke(ink.StrokeBox(s), TrackLimits(t), t * 10 / 3, this)) result = -1;
    }
  }
  return result;
}

int HWRLatticeEngine::SingleCellStep(int stroke_length) {
  const HwrInk& ink = record_->ink;
  const int strokes = ink.stroke_count();
  if (strokes == 0 || stroke_length != ink.stroke_length(strokes - 1)) return -1;
  // Only track 0 joins here; the other tracks catch up from their own counts at the next
  // TrackStep.
  for (int s = tracks_[0].strokes_taken(); s < strokes; ++s) tracks_[0].JoinSingle(ink.StrokeBox(s));
  return 0;
}

const HwrCell* HWRLatticeEngine::FindCell(int32_t start, int32_t end) const {
  const auto found = cell_index_.find(CellKey(start, end));
  // The pointer refers into cells_ and holds only until the next AddCell reallocates the vector.
  return found == cell_index_.end() ? nullptr : &cells_[static_cast<std::size_t>(found->second)];
}

bool HWRLatticeEngine::AddCell(const HwrCell& cell) {
  // Capacity grows by kCellGrowth at a time.
  if (cells_.size() == cells_.capacity()) cells_.reserve(cells_.capacity() + kCellGrowth);
  // emplace keeps an existing entry for the same span; both callers check FindCell first, so each
  // span has one cell.
  cell_index_.emplace(CellKey(cell.start, cell.end), static_cast<int>(cells_.size()));
  cells_.push_back(cell);
  return true;
}

void HWRLatticeEngine::RecognizeCell(HwrCell* cell) {
  const HwrInk& ink = record_->ink;
  cell->points = cell->end - cell->start;
  // A cell is penalised when it has too many strokes, too many points or too few points.
  cell->penalty =
      cell->strokes > kPenaltyStrokes || cell->points > kPenaltyPoints || cell->points < kMinCellPoints;
  const int found = cell_recognizer_.Recognize(*record_, ink.points() + cell->start, cell->strokes,
                                               ink.stroke_lengths() + cell->first_stroke, candidates_);
  const int kept = std::min(found, HwrCell::kMaxCandidates);
  // A best candidate whose stroke difference lies below kPenaltyStrokeDifference penalises the
  // cell as well.
  if (kept > 0 && candidates_[0].stroke_difference < kPenaltyStrokeDifference) cell->penalty = true;
  for (int i = 0; i < kept; ++i) {
    // Penalised scores are multiplied in 64 bits and capped from above at INT32_MAX.
    const int64_t score = int64_t{candidates_[i].score} * (cell->penalty ? kPenaltyFactor : 1);
    cell->codes[i] = candidates_[i].code;
    cell->scores[i] = static_cast<int32_t>(std::min<int64_t>(score, INT32_MAX));
  }
  cell->candidate_count = kept;
  // A cell without candidates keeps one placeholder, so its span still reaches the lattice.
  if (kept == 0) {
    cell->candidate_count = 1;
    cell->codes[0] = kPlaceholderCode;
    cell->scores[0] = kPlaceholderScore;
  }
}

bool HWRLatticeEngine::EmitCell(const HwrStrokeSpan& span) {
  const HwrInk& ink = record_->ink;
  HwrCell cell;
  cell.first_stroke = span.first_stroke;
  cell.strokes = span.strokes;
  cell.box = span.box;
  cell.start = ink.stroke_start(span.first_stroke);
  // Cells are point ranges: the end is the first point of the stroke after the span.
  cell.end = ink.stroke_start(span.first_stroke + span.strokes);
  // A span already held counts as success without being recognized again.
  if (FindCell(cell.start, cell.end)) return true;
  RecognizeCell(&cell);
  return AddCell(cell);
}

void HWRLatticeEngine::MergeNeighbours() {
  // Walks every run of three consecutive boundaries; the k + 2 form avoids an unsigned underflow
  // when there are fewer than three.
  for (std::size_t k = 0; k + 2 < boundaries_.size(); ++k) {
    const int32_t b0 = boundaries_[k], b1 = boundaries_[k + 1], b2 = boundaries_[k + 2];
    const HwrCell* left = FindCell(b0, b1);
    const HwrCell* right = FindCell(b1, b2);
    // A merge needs both halves as cells and no cell yet covering both.
    if (!left || !right || FindCell(b0, b2)) continue;
    if (left->strokes + right->strokes >= kMergeStrokes || b2 - b0 >= kMergePoints) continue;
    // Boxes are near when they meet, or when their gap is below the longer side of either box.
    const bool near =
        BoxRelation(left->box, right->box) == HwrBoxRelation::kMeet ||
        BoxGap(left->box, right->box) < std::max(left->box.longest_side(), right->box.longest_side());
    if (!near) continue;
    HwrCell merged;
    merged.first_stroke = left->first_stroke;
    merged.strokes = left->strokes + right->strokes;
    merged.box = left->box;
    merged.box.Widen(right->box);
    merged.start = b0;
    merged.end = b2;
    // Merging must not stretch the shape: left ratio 10 (square) and right ratio 20 give limit 20,
    // so the merged box must stay under 2:1. A zero side in either box gives limit 0, and no merge
    // is made.
    const int32_t limit = 2 * std::min(AspectRatio(left->box), AspectRatio(right->box));
    if (AspectRatio(merged.box) >= limit) continue;
    RecognizeCell(&merged);
    AddCell(merged);
  }
}

int HWRLatticeEngine::SegmentationStep() {
  const HwrInk& ink = record_->ink;
  // Ink with too few points or too small a diagonal is not segmented, and no lattice is written.
  if (ink.point_count() < kMinSegmentPoints ||
      IntegerDistance(ink.box().width(), ink.box().height()) < kMinSegmentDiagonal) {
    return -1;
  }
  int result = 0;
  for (int t = 0; t < kTracks; ++t) {
    // Closing each track flushes its last open cells into cells_.
    if (!tracks_[t].Close(TrackLimits(t), t * 10 / 3, this)) result = -1;
  }
  boundaries_.clear();
  if (cells_.empty()) return -1;
  // The boundaries are the first cell's start and every cell's end, sorted and without duplicates.
  // Merged cells use existing boundaries only, so they add none.
  boundaries_.push_back(cells_.front().start);
  for (const HwrCell& cell : cells_) boundaries_.push_back(cell.end);
  std::sort(boundaries_.begin(), boundaries_.end());
  boundaries_.erase(std::unique(boundaries_.begin(), boundaries_.end()), boundaries_.end());
  // The last boundary's frame must be one that the table can still close.
  if (static_cast<int>(boundaries_.size() - 1) * kSyllableLength >= BackTraceTable::kMaxFrame) {
    ErrorSet("HWRLatticeEngine::SegmentationStep", -1, "errTooManyCells");
    return -1;
  }
  MergeNeighbours();
  return result;
}

int HWRLatticeEngine::WriteLattice() {
  if (!table_) return -1;
  std::vector<std::vector<int>> ending(boundaries_.size());
  for (std::size_t c = 0; c < cells_.size(); ++c) {
    const auto end = std::lower_bound(boundaries_.begin(), boundaries_.end(), cells_[c].end);
    const auto start = std::lower_bound(boundaries_.begin(), boundaries_.end(), cells_[c].start);
    // A cell whose start is not a boundary gets no frame and is left out.
    if (end == boundaries_.end() || start == boundaries_.end() || *start != cells_[c].start) continue;
    ending[static_cast<std::size_t>(end - boundaries_.begin())].push_back(static_cast<int>(c));
  }
  for (std::size_t k = 1; k < boundaries_.size(); ++k) {
    // Boundary k maps to frame k x kSyllableLength, and boundary 0 maps to frame 0.
    const int frame = static_cast<int>(k) * kSyllableLength;
    // The table is advanced to the boundary's frame before records end there; any failure aborts
    // the write.
    while (table_->current_frame() < frame) {
      if (AdvanceFrame() < 0) return -1;
    }
    for (const int c : ending[k]) {
      const HwrCell& cell = cells_[static_cast<std::size_t>(c)];
      const int start_frame =
          static_cast<int>(std::lower_bound(boundaries_.begin(), boundaries_.end(), cell.start) -
                           boundaries_.begin()) *
          kSyllableLength;
      // The record continues from the best path ending at the cell's start frame.
      const int16_t base = table_->best_score(start_frame);
      for (int i = 0; i < cell.candidate_count; ++i) {
        for (const uint16_t syllable : Readings(cell.codes[i])) {
          if (table_->AddRecord(syllable, TableScore(cell.scores[i], base), start_frame) < 0) return -1;
        }
      }
    }
  }
  // This final advance closes the frame of the last boundary.
  return AdvanceFrame();
}

int HWRLatticeEngine::FinishUtterance() {
  int result = -1;
  // Only the first call segments and writes; a repeated call returns -1, while the base finish
  // still runs every time.
  if (!segmented_) {
    segmented_ = true;
    result = SegmentationStep();
    if (result == 0) result = WriteLattice();
  }
  LatticeEngine::FinishUtterance();
  return result;
}

// Recognizes the whole ink as one cell and returns at most `room` candidates with their raw
// scores, no cell penalty applied.
int HWRLatticeEngine::RecognizeSingleCell(uint16_t* codes, int32_t* scores, int room) {
  const HwrInk& ink = record_->ink;
  if (ink.stroke_count() == 0 || room < 1) return 0;
  const int found = cell_recognizer_.Recognize(*record_, ink.points(), ink.stroke_count(),
                                               ink.stroke_lengths(), candidates_);
  const int n = std::min(found, room);
  for (int i = 0; i < n; ++i) {
    codes[i] = candidates_[i].code;
    scores[i] = candidates_[i].score;
  }
  return n;
}

int HWRLatticeEngine::ProcessStrokeFile(const char* path) {
  const auto bytes = platform::ReadWholeFile(path ? path : "");
  // An unreadable file gives 0 and leaves the engine untouched; a malformed file gives -1. A
  // stroke failure marks -1, but the remaining strokes are still fed.
  if (!bytes) return 0;
  HwrStrokeFileContent content;
  if (ParseStrokeFile(bytes->data(), bytes->size(), HwrInk::kMaxPoints, &content) < 0) return -1;
  StartUtterance();
  int result = 1;
  const InkPoint* points = content.points.data();
  for (const int length : content.lengths) {
    if (TakeStroke(points, length) < 0 || TrackStep(length) < 0) result = -1;
    points += length;
  }
  FinishUtterance();
  return result;
}

// The smallest open-cell count among tracks that have taken strokes; 0 when none has.
int HWRLatticeEngine::FewestCells() const {
  int fewest = 0;
  for (const HwrSegmentTrack& track : tracks_) {
    if (track.strokes_taken() == 0) continue;
    if (fewest == 0 || track.open_count() < fewest) fewest = track.open_count();
  }
  return fewest;
}

bool HWRLatticeEngine::TemplateTestApplies(int32_t flag) const {
  const int strokes = record_->ink.stroke_count();
  // A template test runs only when its range flag is set, the ink has 1..kMaxGestureStrokes
  // strokes, and some track holds at most one cell.
  return (record_->settings.range & flag) && strokes >= 1 && strokes <= kMaxGestureStrokes &&
         FewestCells() <= 1;
}

int HWRLatticeEngine::RecognizeGesture(std::string* name, int64_t* score) const {
  const CHWRGestureModel* gesture = record_->gesture();
  if (!gesture || !TemplateTestApplies(kHwrRangeGesture)) return 0;
  const HwrInk& ink = record_->ink;
  std::string found;
  int64_t found_score = 0;
  if (!gesture->Match(ink.points(), ink.stroke_count(), ink.stroke_lengths(), &found, &found_score)) return 0;
  const CHWRGestureModel* anti = record_->anti_gesture();
  int64_t anti_score = 0;
  // The gesture is rejected when the anti-gesture also matches and the gesture's score is above
  // the anti-gesture's.
  if (anti && anti->Match(ink.points(), ink.stroke_count(), ink.stroke_lengths(), nullptr, &anti_score) &&
      found_score > anti_score) {
    return 0;
  }
  if (name) *name = found;
  if (score) *score = found_score;
  return 1;
}

int HWRLatticeEngine::RecognizePunctuation(std::string* name, int64_t* score) const {
  const CHWRGestureModel* punctuation = record_->punctuation();
  if (!punctuation || !TemplateTestApplies(kHwrRangePunctuation)) return 0;
  const HwrInk& ink = record_->ink;
  return punctuation->Match(ink.points(), ink.stroke_count(), ink.stroke_lengths(), name, score);
}

int64_t HWRLatticeEngine::GetMemoryUsage() const {
  // Counts the object, the ink's capacity and the capacity of the cell and boundary vectors.
  return static_cast<int64_t>(sizeof(*this)) + record_->ink.capacity_bytes() +
         static_cast<int64_t>(cells_.capacity() * sizeof(HwrCell)) +
         static_cast<int64_t>(boundaries_.capacity() * sizeof(int32_t));
}

void HWRLatticeEngine::PrintHeader() const {
  LogPrint("\nHWRLatticeEngine Header\n");
  PrintRule();
  LogPrint("%-12s    %d\n", "# Syllables:", syllables_ ? syllables_->GetCount() : 0);
  LogPrint("%-12s    %d\n", "Syllable length", kSyllableLength);
  LogPrint("%-12s    %d\n", "Memory usage:", static_cast<int>(GetMemoryUsage()));
  PrintRule();
}

}  // namespace vok
