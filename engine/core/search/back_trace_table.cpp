/*
 * Keeps search records in a block pool, grouped by frame. AddRecord appends to the current frame,
 * and EndFrame closes it and stores the pool count in start_, so the records of each frame fill
 * one contiguous range of ids. Forward tables count frames upwards and backward tables downwards;
 * FrameExtent turns a frame into its id range in either direction. The read side finds the best
 * records, follows back pointers, and builds per-frame sorted lists that are cached and consumed
 * by Expand's depth-first path enumeration into an NBestList. Reset starts a new utterance by
 * emptying the pool and every cache.
 */
#include "engine/core/search/back_trace_table.h"

#include <algorithm>
#include <climits>

namespace vok {

namespace {

// The difference is clamped rather than wrapped: a score of -30000 against a best of 5000 gives
// -35000, which is held as -32768.
int16_t Relative(int score, int best) { return static_cast<int16_t>(std::max(score - best, INT16_MIN)); }

void SortDescending(std::vector<SortedRecord>* list) {
  // A stable sort keeps pool order among equal scores.
  std::stable_sort(list->begin(), list->end(),
                   [](const SortedRecord& a, const SortedRecord& b) { return a.score > b.score; });
}

}  // namespace

BackTraceTable::BackTraceTable(int block_size, int max_branching, int32_t flag)
    : max_branching_(max_branching),
      flag_(flag),
      pool_(std::make_unique<ObjectMemMgr<BackTraceRecord>>(block_size, kRecordBytes)) {
  Reset(0);
}

BackTraceTable::~BackTraceTable() = default;

// Shrinking releases the cached lists' memory. Only frame 0 starts with a best of 0, and a start
// frame of 2500 is clamped to 2000.
void BackTraceTable::Reset(int start_frame) {
  for (int f = 0; f < kFrames; ++f) {
    sorted_[f].clear();
    sorted_[f].shrink_to_fit();
    sorted_built_[f] = false;
    best_[f] = kEmptyScore;
  }
  std::fill(std::begin(start_), std::end(start_), 0);
  best_[0] = 0;
  frames_completed_ = 0;
  current_frame_ = std::clamp(start_frame, 0, kMaxFrame);
  final_record_ = -1;
  final_score_ = 0;
  pool_->Clear();
}

int BackTraceTable::AddRecord(uint16_t label, int16_t score, int32_t back) {
  BackTraceRecord* record = nullptr;
  const int id = pool_->New(&record);
  if (id < 0) return -1;
  record->frame = static_cast<uint16_t>(current_frame_);
  record->label = label;
  record->score = score;
  record->back = back;
  // The best score per frame is the base for the relative scores of SortedList and FrameList.
  if (score > best_[current_frame_]) best_[current_frame_] = score;
  return id;
}

// Forward, frame f holds ids [start_[f], start_[f+1]); backward, it holds ids [start_[f+1],
// start_[f]), so closing a frame sets its own start before moving down. For the start frame of a
// backward table, the lower bound is start_[f+1], which Reset left at 0.
int BackTraceTable::EndFrame() {
  if (backward_) {
    if (current_frame_ <= 0) return -1;
    start_[current_frame_] = pool_->count();
    --current_frame_;
  } else {
    if (current_frame_ >= kMaxFrame) return -1;
    ++current_frame_;
    start_[current_frame_] = pool_->count();
  }
  ++frames_completed_;
  return 0;
}

// Frames not yet reached in the direction of travel have no records. The current frame is still
// open, so it ends at the pool count.
bool BackTraceTable::FrameExtent(int f, int* first, int* last) const {
  if (f < 0 || f > kMaxFrame) return false;
  if (backward_) {
    if (f < current_frame_) return false;
    *first = start_[f + 1];
    *last = f == current_frame_ ? pool_->count() : start_[f];
  } else {
    if (f > current_frame_) return false;
    *first = start_[f];
    *last = f == current_frame_ ? pool_->count() : start_[f + 1];
  }
  return *first < *last;
}

int BackTraceTable::BestRecordInFrame(int f) const {
  int first, last;
  // Frame 0 is excluded. Because the comparison is strict, the first of equal scores wins, and a
  // record at kEmptyScore never beats the starting value.
  if (f < 1 || !FrameExtent(f, &first, &last)) return -1;
  int best = -1;
  int best_score = kEmptyScore;
  for (int id = first; id < last; ++id) {
    const BackTraceRecord* r = pool_->Get(id);
    if (r->score > best_score) {
      best_score = r->score;
      best = id;
    }
  }
  return best;
}

int BackTraceTable::BestFinalRecord() const {
  for (int f = frames_completed_ - 1; f >= 1; --f) {
    const int record = BestRecordInFrame(f);
    if (record >= 0) return record;
  }
  return -1;
}

// Record ids are gathered latest first in chain, and the chain stops at a record whose back
// pointer is 0; that record is included. INT32_MIN is refused because its negation overflows.
// Example: record 7 with back 4, and record 4 with back 0, give labels [label of 4, label of 7]
// and a return of 2.
int BackTraceTable::TraceBack(int record, uint16_t* labels, int capacity) const {
  int chain[kMaxLabels];
  int n = 0;
  int id = record;
  for (;;) {
    const BackTraceRecord* r = pool_->Get(id);
    if (!r || n == kMaxLabels || n == capacity) return -1;
    if (std::find(chain, chain + n, id) != chain + n) return -1;
    chain[n++] = id;
    if (r->back == 0) break;
    if (r->back == INT32_MIN) return -1;
    id = r->back < 0 ? -r->back : r->back;
  }
  for (int i = 0; i < n; ++i) labels[i] = pool_->Get(chain[n - 1 - i])->label;
  return n;
}

// A frame's list is built once and reused until FreeSortedList or Reset. Either of these clears
// the vector and so invalidates the returned pointer.
const SortedRecord* BackTraceTable::SortedList(int f, int* count) {
  *count = 0;
  if (f < 0 || f > kMaxFrame) return nullptr;
  if (!sorted_built_[f]) {
    int first, last;
    if (FrameExtent(f, &first, &last)) {
      for (int id = first; id < last; ++id) {
        const BackTraceRecord* r = pool_->Get(id);
        if (r->label == kNoWord) continue;
        // Only the low 16 bits of back are kept, since lattice searches store a frame number
        // there.
        sorted_[f].push_back({r->label, Relative(r->score, best_[f]), static_cast<uint16_t>(r->back)});
      }
      SortDescending(&sorted_[f]);
    }
    sorted_built_[f] = true;
  }
  *count = static_cast<int>(sorted_[f].size());
  return sorted_[f].empty() ? nullptr : sorted_[f].data();
}

void BackTraceTable::FreeSortedList(int f) {
  if (f < 0 || f > kMaxFrame) return;
  sorted_[f].clear();
  sorted_[f].shrink_to_fit();
  sorted_built_[f] = false;
}

std::vector<SortedRecord> BackTraceTable::FrameList(int f) const {
  std::vector<SortedRecord> list;
  int first, last;
  if (!FrameExtent(f, &first, &last)) return list;
  list.reserve(static_cast<std::size_t>(last - first));
  for (int id = first; id < last; ++id) {
    const BackTraceRecord* r = pool_->Get(id);
    list.push_back({r->label, Relative(r->score, best_[f]), static_cast<uint16_t>(r->back)});
  }
  SortDescending(&list);
  return list;
}

// Records whose chains fail TraceBack are skipped; Sort runs once at the end.
int BackTraceTable::ListFinal(NBestList* nbest) const {
  const BackTraceRecord* final_record = pool_->Get(final_record_);
  if (!final_record) return -1;
  int first, last;
  if (FrameExtent(final_record->frame, &first, &last)) {
    uint16_t labels[kMaxLabels];
    for (int id = first; id < last; ++id) {
      const int n = TraceBack(id, labels, kMaxLabels);
      if (n >= 0) nbest->Insert(pool_->Get(id)->score, labels, n);
    }
  }
  nbest->Sort();
  return 0;
}

int BackTraceTable::EnumeratePaths(NBestList* nbest) {
  const BackTraceRecord* final_record = pool_->Get(final_record_);
  if (!final_record) return -1;
  uint16_t path[kMaxLabels];
  Expand(final_record->frame, 0, path, 0, nbest);
  // Forward paths are collected from the end back toward the start, so reversing them puts the
  // earliest word first.
  if (!backward_) nbest->ReverseAll();
  return 0;
}

// Every relative score is at most 0 because best_ is the frame's maximum, so a path's score never
// rises as it grows. Returning -1 after pruning makes the caller break, since its later siblings
// score no higher. Reaching the start frame stores the path. The depth limit drops a path without
// storing it, and max_branching_ counts the entries that are skipped as well.
int BackTraceTable::Expand(int frame, int32_t score, uint16_t* path, int depth, NBestList* nbest) {
  if (score < nbest->AdmissionScore()) return -1;
  const int start = StartFrame();
  if (frame == start) {
    nbest->Insert(score, path, depth);
    return 0;
  }
  if (depth >= kMaxLabels) return 0;
  int count = 0;
  const SortedRecord* list = SortedList(frame, &count);
  int expanded = 0;
  for (int i = 0; i < count && i < max_branching_; ++i) {
    const int back = list[i].back;
    // Only frames between this one and the start: anything else would loop
    // or leave the utterance.
    const bool toward_start = backward_ ? (back > frame && back <= start) : (back < frame && back >= start);
    if (!toward_start) continue;
    path[depth] = list[i].label;
    if (Expand(back, score + list[i].score, path, depth + 1, nbest) < 0) break;
    ++expanded;
  }
  return expanded;
}

int64_t BackTraceTable::MemoryUse() const { return pool_->MemoryUse() + kFrameArrayBytes; }

}  // namespace vok
