// The main frame's popup panes: showing and closing them, their stored state
// and places, moving them with the frame, and what the panes ask of the frame
// through the pane host (text and key codes for the target, events, the
// start-up user).
#include "app/program/wrendle_frame.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "app/core/pad_commands.h"
#include "app/core/pane_place.h"
#include "app/core/settings.h"

namespace wrendle::app {

// An index whose pane is not open is ignored.
void CWrendleFrame::RefreshPane(int index, std::uint16_t key) {
  if (panes_[static_cast<std::size_t>(index)]) panes_[static_cast<std::size_t>(index)]->Refresh(key);
}

// Returns 1 when the pane is open after a show, or was open and is now closed by a hide. Returns 0
// for an index out of range, a pane the factory does not provide, a failed create, or a hide of a
// pane that was not open.
int CWrendleFrame::ShowPane(int index, bool show) {
  if (index < 0 || index >= kPaneCount) return 0;
  auto& slot = panes_[static_cast<std::size_t>(index)];
  // A pane that is not built yet keeps its stored flag and place.
  if (!pane_factory_.Provides(index)) return 0;
  if (show) {
    // Showing a pane that is already open neither rebuilds nor moves it.
    if (slot) return 1;
    slot = pane_factory_.Create(index, static_cast<PaneHost&>(*this));
    if (!slot) return 0;
    // The phrase and homophone panes start from the code currently selected.
    if (index == kPanePhrases || index == kPaneHomophones) slot->Refresh(SelectedCode());
    return 1;
  }
  // Stored before the reset, while the pane's window rectangle can still be read. A pane that is
  // not open stores its closed flag.
  StorePaneState(index);
  if (!slot) return 0;
  slot.reset();
  return 1;
}

FramePane* CWrendleFrame::IsPaneOpen(int index) const {
  if (index < 0 || index >= kPaneCount) return nullptr;
  return panes_[static_cast<std::size_t>(index)].get();
}

// A closed pane stores the flag false and the place (0, 0).
void CWrendleFrame::StorePaneState(int index) {
  if (!pane_factory_.Provides(index)) return;
  const FramePane* pane = IsPaneOpen(index);
  RECT rect = {0, 0, 0, 0};
  if (pane != nullptr) GetWindowRect(pane->hwnd(), &rect);
  app::StorePaneState(context_.settings, index, pane != nullptr, {rect.left, rect.top});
}

// Moves an open pane to its stored place, shifted off the taken rectangles. Its size and z-order
// are kept.
void CWrendleFrame::MovePaneToLayout(int index) {
  const FramePane* pane = IsPaneOpen(index);
  if (pane == nullptr) return;
  const Point at = PanePlace(index, pane->Room());
  SetWindowPos(pane->hwnd(), nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Point CWrendleFrame::GetPanePosition(int index) const { return PanePosition(context_.settings, index); }

std::vector<Rect> CWrendleFrame::TakenRects(int pane_index) const {
  std::vector<Rect> taken;
  // Layout 0 reserves the frame's saved rectangle. Any other layout reserves the pad's window, but
  // only while the pad has one.
  if (context_.settings.layout == 0) {
    taken.push_back({saved_.left, saved_.top, saved_.right, saved_.bottom});
  } else if (pad_ && pad_->hwnd() != nullptr) {
    RECT pad{};
    GetWindowRect(pad_->hwnd(), &pad);
    // The right edge is stretched to the screen width. For example, a pad from 900 to 1100 on a
    // 1280-pixel screen takes 900 to 1280. A pad that already reaches past the screen keeps its
    // own edge.
    taken.push_back(
        {pad.left, pad.top, std::max<std::int32_t>(pad.right, GetSystemMetrics(SM_CXSCREEN)), pad.bottom});
  }
  for (int index = 0; index < kPaneCount; ++index) {
    const FramePane* pane = IsPaneOpen(index);
    if (index == pane_index || pane == nullptr) continue;
    RECT at{};
    GetWindowRect(pane->hwnd(), &at);
    const SIZE room = pane->Room();
    // Uses Room() rather than the window's current size, so space for the pane's largest size is
    // kept.
    taken.push_back({at.left, at.top, at.left + room.cx, at.top + room.cy});
  }
  return taken;
}

// Starts from the stored top-left with the given room as its size. FreePanePlace then moves it
// clear of the taken rectangles within the primary screen.
Point CWrendleFrame::PanePlace(int index, SIZE room) const {
  const Point stored = GetPanePosition(index);
  const std::vector<Rect> taken = TakenRects(index);
  return FreePanePlace({stored.x, stored.y, stored.x + room.cx, stored.y + room.cy}, taken,
                       {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
}

// Grows the caller's rectangle to cover every open pane window; its starting value is the base of
// the union.
void CWrendleFrame::UnionPaneRects(RECT& rect) const {
  for (const auto& pane : panes_) {
    if (!pane) continue;
    RECT pane_rect;
    GetWindowRect(pane->hwnd(), &pane_rect);
    UnionRect(&rect, &rect, &pane_rect);
  }
}

// Shifts every open pane by the same delta, then redraws it and its children so no stale paint is
// left after the move.
void CWrendleFrame::MovePanesBy(int dx, int dy) {
  for (const auto& pane : panes_) {
    if (!pane) continue;
    RECT rect;
    GetWindowRect(pane->hwnd(), &rect);
    SetWindowPos(pane->hwnd(), nullptr, rect.left + dx, rect.top + dy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RedrawWindow(pane->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
}

// A null text becomes an empty view, and the length is passed on unchanged.
void CWrendleFrame::InsertText(const char* text, int length) {
  InsertText(std::string_view(text != nullptr ? text : ""), length);
}

void CWrendleFrame::SendKeyCodeAtSelection(std::uint16_t code) { driver().SendKeyCodeAtSelection(code); }

void CWrendleFrame::SendKeyCodeAfterSelection(std::uint16_t code) {
  driver().SendKeyCodeAfterSelection(code);
}

// The flag is cleared before the key code is sent.
void CWrendleFrame::PadSendKeyCode(std::uint16_t code, bool clear_replace_sent) {
  if (clear_replace_sent) driver().clear_replace_sent();
  driver().SendKeyCode(code);
}

void CWrendleFrame::HidePane(int index) {
  // Asked from a handler of the pane itself (its Exit or close button): the
  // pane and its buttons go once that handler has returned.
  const FramePane* pane = IsPaneOpen(index);
  // Nothing is posted when the pane is not open.
  if (pane != nullptr)
    PostMessage(kClosePane, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(pane->hwnd()));
}

// Asks an existing pad for its layout with an empty strip, shown as 0; with no pad it does
// nothing.
void CWrendleFrame::LayoutPadForEmptyStrip() {
  if (pad_) pad_->LayoutFor(0);
}

void CWrendleFrame::RaiseEvent(int code, int a, std::intptr_t b) { driver().Raise(code, a, b); }

// The user selection is called with false at start-up.
std::string CWrendleFrame::SelectUserAtStartup() { return services_.SelectUser(false); }

}  // namespace wrendle::app
