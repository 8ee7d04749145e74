/*
 * Drives handwriting recognition into a strip of candidate cells. RecognizeLine segments a stroke
 * line, recognizes each piece and adds a cell per result or a key per gesture, reporting every
 * step to the event target. cells_ holds at most capacity_ cells; a cell pushed out, or any cell
 * on CommitCells, is sent and then kept in history_. insertion_ and selected_ are equal only after
 * a cell was picked. In send-at-once mode each cell goes out as soon as it is made.
 */
#include "app/core/recognition_driver.h"

#include <algorithm>
#include <array>

#include "app/core/char_codes.h"

namespace wrendle::app {
namespace {

// Candidate array of one recognition call: ten codes, the end zero and one
// more of room.
using CandidateBuffer = std::array<std::uint16_t, 12>;

// Sets the optional at `slot` to `insert` for its own life, then puts back the value it found,
// empty or not. MergeWithPrevious and SplitCell wrap RecognizeLine in it.
class ScopedInsertMode {
 public:
  ScopedInsertMode(std::optional<bool>* slot, bool insert) : slot_(slot), saved_(*slot) { *slot = insert; }
  ~ScopedInsertMode() { *slot_ = saved_; }
  ScopedInsertMode(const ScopedInsertMode&) = delete;
  ScopedInsertMode& operator=(const ScopedInsertMode&) = delete;

 private:
  std::optional<bool>* slot_;
  std::optional<bool> saved_;
};

}  // namespace

RecognitionDriver::RecognitionDriver(RecognitionDispatcher& dispatcher, const CUserMap& user_map,
                                     const Settings& settings, TapPassThrough* taps)
    : dispatcher_(dispatcher), user_map_(user_map), settings_(settings), taps_(taps) {}

std::intptr_t RecognitionDriver::Raise(int code, std::intptr_t a, std::intptr_t b) {
  RecogEventTarget* target = EventTarget();
  return target != nullptr ? target->OnRecogEvent(code, a, b) : 0;
}

std::uint16_t RecognitionDriver::Shaped(std::uint16_t code) const {
  return settings_.full_shape ? ToFullWidth(code, settings_.full_width_table) : code;
}

const CCandidateItem* RecognitionDriver::Cell(int i) const {
  // -1 stands for the selected cell, so with selected_ at -1 the result is null.
  if (i == -1) i = selected_;
  if (i < 0 || i >= cell_count()) return nullptr;
  return cells_[static_cast<size_t>(i)].get();
}

const CCandidateItem* RecognitionDriver::HistoryCell(int i) const {
  if (i < 0 || i >= history_count()) return nullptr;
  return history_[static_cast<size_t>(i)].get();
}

void RecognitionDriver::ToHistory(CellPtr cell) {
  // The oldest cells are dropped until the count is back within capacity_; with capacity 0 the
  // cell just added is destroyed at once.
  history_.push_back(std::move(cell));
  while (history_count() > capacity_) history_.erase(history_.begin());
}

// ---------------------------------------------------------------- events

std::intptr_t RecognitionDriver::HandleBaseEvent(int code, std::intptr_t a, std::intptr_t, SendResultPoster& self) {
  switch (code) {
    case kEventSendCell: {
      const CCandidateItem* cell = CellFromArg(a);
      if (cell == nullptr) return 0;
      self.PostSendResult(cell->code(), static_cast<WindowHandle>(Raise(kEventGetTarget)));
      return 0;
    }
    case kEventSendKey:
      self.PostSendResult(static_cast<std::uint16_t>(a), static_cast<WindowHandle>(Raise(kEventGetTarget)));
      return 0;
    case kEventSendAtOnce:
      // a is the cell count that BeginLine passes, so by this default only a line recognized as
      // exactly one cell is sent at once.
      return a == 1 ? 1 : 0;
    case kEventLineBegins:
      BeginLine(static_cast<int>(a));
      return 0;
    case kEventLearnCell:
      LearnCell(CellFromArg(a));
      return 0;
    default:
      return 0;
  }
}

void RecognitionDriver::BeginLine(int n) {
  // At the end of the strip, SelectCell(-1) leaves selected_ one before insertion_, so the strip
  // is committed before the new line. A cell picked with SelectCell(i) makes both equal to i, and
  // the line then rewrites at that cell without a commit.
  if (selected_ != insertion_) {
    CommitCells();
    send_at_once_ = Raise(kEventSendAtOnce, n) != 0;
  } else if (!send_at_once_) {
    replace_sent_ = false;
  } else if (!cells_.empty()) {
    // The selected cell of a line sent at once is rewritten: it was sent
    // already, so the next new cell first erases it in the target.
    cells_.erase(cells_.begin());
    replace_sent_ = true;
    send_at_once_ = Raise(kEventSendAtOnce, n) != 0;
  } else {
    replace_sent_ = false;
  }
}

void RecognitionDriver::LearnCell(CCandidateItem* cell) {
  // Only a cell whose code was corrected, and which still has its strokes, is learned. Clearing
  // the flag keeps it from being learned twice.
  if (cell == nullptr || !cell->corrected() || !cell->has_strokes()) return;
  cell->set_corrected(false);
  CandidateBuffer ignored{};
  // The strokes are recognized again with the byte-swapped chosen code as the third argument,
  // where RecognizeLine passes 0. The candidates are thrown away.
  dispatcher_.Recognize(cell->strokes().data(), ignored.data(), SwapBytes(cell->code()));
}

// ---------------------------------------------------------- recognition

void RecognitionDriver::RecognizeStrokes(std::span<const StrokeEntry> strokes, bool no_segment) {
  RecognizeLine(strokes, !no_segment, !no_segment);
}

void RecognitionDriver::RecognizeLine(std::span<const StrokeEntry> strokes, bool segment, bool pass_taps) {
  const auto line = StrokeListView::Parse(strokes);
  if (!line) return;
  if (sign_and_draw_) {
    Raise(kEventInk, 0, reinterpret_cast<std::intptr_t>(strokes.data()));
    return;
  }
  int n = 1;
  std::array<std::int32_t, kMaxCellsPerLine> ends{};
  // With capacity 0 the line is never segmented and is recognized as one cell.
  if (segment && capacity_ > 0) {
    n = dispatcher_.Segment(strokes.data(), ends.data(), kMaxCellsPerLine);
    // A count of 0 abandons the line before any event is raised; a count above kMaxCellsPerLine is
    // cut down to it.
    if (n == 0) return;
    n = std::clamp(n, 0, kMaxCellsPerLine);  // -1 goes on with no cells
  }
  Raise(kEventLineStarts);
  Raise(kEventLineBegins, n);

  // One cell is the line as received.
  const std::vector<StrokeBuffer> cells =
      n > 1 ? SliceLine(*line, std::span<const std::int32_t>(ends.data(), static_cast<size_t>(n)))
            : std::vector<StrokeBuffer>{
                  StrokeBuffer(strokes.begin(), strokes.begin() + static_cast<std::ptrdiff_t>(line->entry_count()))};

  bool productive = false;
  for (int k = 0; k < n; ++k) {
    const StrokeBuffer& cell = cells[static_cast<size_t>(k)];
    CandidateBuffer candidates{};
    const int result = dispatcher_.Recognize(cell.data(), candidates.data(), 0);
    // 1 to kMaxCandidates is a candidate count and a gesture number gives a key. A result above
    // the gestures ends send-at-once, and 0 or less adds nothing.
    if (result >= 1 && result <= kMaxCandidates) {
      AddRecognizedCell(result, candidates.data(), cell);
      productive = true;
    } else if (result >= kGestureFirst && result <= kGestureEscape) {
      productive = AddGesture(result) || productive;
    } else if (result > kGestureEscape) {
      send_at_once_ = false;
    }
  }

  Raise(kEventLineDone);
  SelectCell(-1);
  Raise(kEventRefresh);

  // A line that made no cell, and no key other than Enter or Space, is passed on as a tap at its
  // tap point, if it has one.
  if (!productive && pass_taps && taps_ != nullptr) {
    if (const auto point = TapPoint(*line)) taps_->PassTap(*point);
  }
}

void RecognitionDriver::AddRecognizedCell(int result, std::uint16_t* candidates, const StrokeBuffer& strokes) {
  // Candidates are rewritten in place, so the cell keeps the shaped codes, and the first candidate
  // becomes the cell's code. Example: 0x2041 becomes 0x41, and then its full-width form when full
  // shape is on.
  for (int j = 0; j < result; ++j) {
    std::uint16_t& c = candidates[j];
    if ((c >> 8) & 0x80) continue;  // a double-byte character
    if (user_map_.Contains(SwapBytes(c))) {
      send_at_once_ = false;
    } else if ((c >> 8) == 0x20) {
      // A single-byte character from the engine: 0x2000 plus the byte.
      c = Shaped(static_cast<std::uint16_t>(c & 0xFF));
    }
  }
  AddCell(candidates[0], std::span<const std::uint16_t>(candidates, static_cast<size_t>(result)), strokes);
}

// Returns whether the gesture makes the line productive: every key except
// Enter and Space does.
bool RecognitionDriver::AddGesture(int gesture) {
  replace_sent_ = false;
  const auto key = GestureKey(gesture);
  if (!key) {
    send_at_once_ = false;  // 15: no key
    return false;
  }
  SendKeyCode(*key);
  return *key != kKeyEnter && *key != kKeySpace;
}

// ------------------------------------------------------------ keys

void RecognitionDriver::SendKeyCode(std::uint16_t key) {
  // A key travels as a line of its own, wrapped in the same events as a recognized one-cell line.
  Raise(kEventLineStarts);
  Raise(kEventLineBegins, 1);
  AddCell(key, {}, {});
  Raise(kEventLineDone);
  Raise(kEventRefresh);
}

void RecognitionDriver::SendKeyCodeAfterSelection(std::uint16_t key) {
  if (selected_ == insertion_) SelectCell(insertion_ + 1);
  SendKeyCode(key);
}

void RecognitionDriver::SendKeyCodeAtSelection(std::uint16_t key) {
  if (cells_.empty()) return;
  if (selected_ != insertion_) insertion_ = std::max(selected_, 0);
  SendKeyCode(key);
}

// ------------------------------------------------------------- cells

void RecognitionDriver::AddCell(std::uint16_t code, std::span<const std::uint16_t> candidates,
                                std::span<const StrokeEntry> strokes) {
  // On an empty strip, Backspace and Delete go straight to the target. Otherwise Backspace removes
  // the cell before the insertion point, and Delete removes the one at it, if there is one.
  if (code == kKeyBackspace || code == kKeyDelete) {
    if (cells_.empty()) {
      Raise(kEventSendKey, code);
    } else {
      RemoveCell(insertion_, code == kKeyBackspace);
    }
    replace_sent_ = false;
    return;
  }
  code = Shaped(code);
  insertion_ = std::clamp(insertion_, 0, cell_count());
  const bool insert = InsertMode();
  CCandidateItem* cell = nullptr;
  // In overwrite mode the cell at the insertion point is refilled. At the end of the strip, or in
  // insert mode, a new cell is inserted.
  if (insertion_ < cell_count() && !insert) {
    cell = cells_[static_cast<size_t>(insertion_)].get();  // reused: Fill clears its flags
  } else {
    auto fresh = std::make_unique<CCandidateItem>();
    cell = fresh.get();
    cells_.insert(cells_.begin() + insertion_, std::move(fresh));
  }
  cell->Fill(code, candidates, strokes);
  Raise(kEventCellSelected, CellArg(cell));
  Raise(kEventCellChanged, CellArg(cell));

  if (replace_sent_) {
    Raise(kEventSendKey, kKeyBackspace);
    replace_sent_ = false;
  }

  // Example: capacity 3, three cells, insertion 3. The new cell makes four and the first one
  // leaves; insertion stays 3 because the shift already moved the new cell back, and selected_
  // becomes 2.
  if (cell_count() > capacity_) {
    // The first cell leaves the strip and is sent before the history takes
    // it: with capacity 0 the history deletes it at once.
    CellPtr first = std::move(cells_.front());
    cells_.erase(cells_.begin());
    Raise(kEventSendCell, CellArg(first.get()));
    ToHistory(std::move(first));
    insertion_ = std::min(insertion_, cell_count());
    Raise(kEventCellsChanged, 0, insertion_);
  } else if (!send_at_once_) {
    Raise(kEventCellsChanged, insertion_, insert ? cell_count() - insertion_ : 1);
    ++insertion_;
    Raise(kEventPositionMoved, insertion_, 0);
  } else if (IsKeyCode(code)) {
    Raise(kEventSendKey, code);
    RemoveCell(0, false);
    return;
  } else {
    Raise(kEventSendCell, CellArg(cells_.front().get()));
    Raise(kEventCellsChanged, 0, 1);
    ++insertion_;
    Raise(kEventPositionMoved, insertion_, 0);
  }
  selected_ = insertion_ - 1;
}

void RecognitionDriver::SelectCell(int i) {
  const CCandidateItem* cell = nullptr;
  // A valid index picks that cell and puts the insertion point on it. Any other index, -1
  // included, selects the last cell with the insertion point after it, or the empty cell on an
  // empty strip.
  if (i >= 0 && i < cell_count()) {
    insertion_ = i;
    cell = cells_[static_cast<size_t>(i)].get();
  } else {
    i = cell_count() - 1;
    cell = i >= 0 ? cells_[static_cast<size_t>(i)].get() : &empty_cell_;
    insertion_ = cell_count();
  }
  selected_ = i;
  Raise(kEventCellSelected, CellArg(cell));
  Raise(kEventCellChanged, CellArg(cell));
  Raise(kEventPositionMoved, insertion_, 0);
}

void RecognitionDriver::ChooseCandidate(std::uint16_t code) {
  if (selected_ < 0 || selected_ >= cell_count()) return;
  code = Shaped(code);
  // The character already sent is erased with Backspace, and the new choice is sent after it.
  if (send_at_once_) Raise(kEventSendKey, kKeyBackspace);
  CCandidateItem* cell = cells_[static_cast<size_t>(selected_)].get();
  cell->set_code(code);
  cell->set_corrected(true);
  Raise(kEventCellChanged, CellArg(cell));
  if (send_at_once_) Raise(kEventSendCell, CellArg(cell));
  Raise(kEventCellsChanged, selected_, 1);
  Raise(kEventRefresh);
}

void RecognitionDriver::ChooseCandidateByIndex(int i) {
  if (selected_ >= 0 && selected_ < cell_count()) {
    CCandidateItem* cell = cells_[static_cast<size_t>(selected_)].get();
    if (i >= 0 && i < static_cast<int>(cell->candidates().size())) {
      ChooseCandidate(cell->candidates()[static_cast<size_t>(i)]);
      // The recognizer's first choice taken again corrects nothing.
      if (i == 0) cell->set_corrected(false);
    }
  }
  Raise(kEventRefresh);
}

void RecognitionDriver::RemoveCell(int i, bool backwards) {
  // Backwards removes the cell before i, as Backspace does; at 0 there is none, so cell 0 itself
  // goes. Example: five cells, insertion 3: cell 2 goes, SelectCell(2) picks the former cell 3,
  // and three cells from 2 are reported.
  if (i == 0) backwards = false;
  if (backwards) --i;
  if (i < 0 || i >= cell_count()) return;
  const int old_count = cell_count();
  cells_.erase(cells_.begin() + i);
  SelectCell(backwards ? insertion_ - 1 : insertion_);
  Raise(kEventCellsChanged, insertion_, old_count - insertion_);
}

void RecognitionDriver::MoveCell(int to, int from) {
  if (from == -1) from = selected_;
  if (from < 0 || from >= cell_count() || to < 0 || to > cell_count() || to == from) return;
  CellPtr cell = std::move(cells_[static_cast<size_t>(from)]);
  cells_.erase(cells_.begin() + from);
  // to is a gap position counted before the removal, so moving right it shifts one down. Example:
  // from 1 to 4 in five cells, the cell lands at index 3 and cells 1 to 3 are reported.
  if (to > from) {
    cells_.insert(cells_.begin() + (to - 1), std::move(cell));
    Raise(kEventCellsChanged, from, to - from);
  } else {
    cells_.insert(cells_.begin() + to, std::move(cell));
    Raise(kEventCellsChanged, to, from - to);
  }
  SelectCell(to);
  Raise(kEventRefresh);
}

void RecognitionDriver::MergeWithPrevious(int i) {
  if (i <= 0 || i >= cell_count()) return;
  const CCandidateItem& later = *cells_[static_cast<size_t>(i)];
  if (!later.has_strokes()) return;
  const StrokeBuffer joined = JoinStrokeLists(cells_[static_cast<size_t>(i - 1)]->strokes(), later.strokes());
  // With backwards set, RemoveCell drops the earlier cell i-1. The later cell moves to i-1 and is
  // overwritten by the joined result.
  RemoveCell(i, true);
  // The joined cell takes the place of the remaining one, whatever the
  // insert mode: inserting would keep the old cell beside the merged one.
  if (insertion_ != i - 1) SelectCell(i - 1);
  ScopedInsertMode overwrite(&insert_override_, false);
  RecognizeLine(joined, false, false);
}

void RecognitionDriver::SplitCell(int i) {
  if (i < 0 || i >= cell_count()) return;
  const CCandidateItem& cell = *cells_[static_cast<size_t>(i)];
  if (!cell.has_strokes()) return;
  StrokeBuffer copy;
  try {
    // A copy is needed because removing the cell below destroys its strokes; without memory, the
    // split is dropped.
    copy = cell.strokes();
  } catch (const std::bad_alloc&) {
    return;
  }
  const int saved_cut = dispatcher_.GetCutSetting();
  std::array<std::int32_t, kMaxCellsPerLine> ends{};
  int n = dispatcher_.Segment(copy.data(), ends.data(), kMaxCellsPerLine);
  // With fewer than two pieces, segmentation is tried once more with cut setting 1. The saved
  // setting is put back afterwards either way.
  if (n < 2) {
    dispatcher_.CutSetting(1);
    n = dispatcher_.Segment(copy.data(), ends.data(), kMaxCellsPerLine);
  }
  if (n >= 2) {
    if (insertion_ != i) SelectCell(i);
    // A cell inside the strip is removed and its pieces inserted in its
    // place; the last cell is overwritten by the first piece and the others
    // appended. Either way the split cell is not kept beside its pieces.
    const bool last = i == cell_count() - 1;
    if (!last) RemoveCell(insertion_, false);
    ScopedInsertMode mode(&insert_override_, !last);
    RecognizeLine(copy, true, false);
  }
  dispatcher_.CutSetting(saved_cut);
}

void RecognitionDriver::CommitCells() {
  const int committed = cell_count();
  // The history is replaced only when there is something to commit, so committing an empty strip
  // keeps it.
  if (committed > 0) history_.clear();
  while (!cells_.empty()) {
    CellPtr cell = std::move(cells_.front());
    cells_.erase(cells_.begin());
    if (settings_.auto_learn) Raise(kEventLearnCell, CellArg(cell.get()));
    if (!send_at_once_) Raise(kEventSendCell, CellArg(cell.get()));
    ToHistory(std::move(cell));
  }
  send_at_once_ = false;
  if (committed > 0) {
    insertion_ = 0;
    selected_ = -1;
    Raise(kEventCellsChanged, 0, committed);
    Raise(kEventPositionMoved, 0, 0);
  }
}

void RecognitionDriver::RestoreHistory() {
  if (history_.empty()) return;
  for (CellPtr& cell : history_) cells_.push_back(std::move(cell));
  history_.clear();
  const int n = cell_count();
  insertion_ = n;
  selected_ = n - 1;
  Raise(kEventCellSelected, CellArg(cells_.back().get()));
  Raise(kEventCellsChanged, 0, n);
  Raise(kEventPositionMoved, n, 0);
}

void RecognitionDriver::SetCapacity(int n) {
  history_.clear();
  cells_.clear();
  // A negative capacity counts as 0: every cell is then sent out as soon as it is added and
  // dropped at once.
  capacity_ = std::max(n, 0);
  insertion_ = 0;
  selected_ = -1;
}

}  // namespace wrendle::app
