/*
 * Gives a floating frame a button-face background and lets a left press anywhere in its client
 * area drag it. OnLButtonDown takes the rectangle from GetFrameRect, lets TrackDragRect move a
 * focus outline, and on a drop hands the offset to MoveFrameBy. Both are virtual, so a derived
 * frame can report and move a different rectangle.
 */
#include "app/win32/float_frame.h"

#include "app/win32/draw_routines.h"

namespace wrendle::app {

CFloatFrame::CFloatFrame(ProgramContext& context, bool vertical, int size)
    : CRecogFrame(context), vertical_(vertical), size_(size) {}

int CFloatFrame::OnCreate(CREATESTRUCTA*) {
  RECT rect{};
  GetWindowRect(hwnd(), &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // The vertical pair is the measured size for a vertical frame and the swapped one otherwise; for
  // example, a vertical 30x200 window records horizontal 200x30.
  extents_ = vertical_ ? Extents{height, width, width, height} : Extents{width, height, height, width};
  return 0;
}

void CFloatFrame::GetFrameRect(RECT& rect, UINT) { GetWindowRect(hwnd(), &rect); }

void CFloatFrame::MoveFrameBy(int dx, int dy, UINT) {
  RECT rect;
  GetWindowRect(hwnd(), &rect);
  SetWindowPos(hwnd(), nullptr, rect.left + dx, rect.top + dy, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CFloatFrame::OnEraseBkgnd(HDC dc) {
  RECT client;
  GetClientRect(hwnd(), &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  return true;
}

void CFloatFrame::OnLButtonDown(UINT flags, POINT point) {
  RECT rect;
  GetFrameRect(rect, flags);
  const RECT start_rect = rect;
  POINT screen = point;
  ClientToScreen(hwnd(), &screen);
  const DragResult result = TrackDragRect(hwnd(), rect, screen, kDragTimeoutMs);
  // A click or time-out leaves the frame where it was.
  if (result == DragResult::kDropped)
    MoveFrameBy(rect.left - start_rect.left, rect.top - start_rect.top, flags);
}

}  // namespace wrendle::app
