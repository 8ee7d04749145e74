// What the stroke intake asks of the main frame: the pad's and the wait
// button's windows, the cursor and the screen, the fetched-strokes message to
// itself, replies to the hook library, and recognition of the strokes.
#include "app/program/wrendle_frame.h"

#include "app/core/recog_events.h"

namespace wrendle::app {

bool CWrendleFrame::PadVisible() { return pad_ && IsWindowVisible(pad_->hwnd()); }

bool CWrendleFrame::WaitButtonVisible() { return IsWindowVisible(wait_button_.hwnd()) != FALSE; }

platform::WindowHandle CWrendleFrame::WaitButtonWindow() {
  return reinterpret_cast<platform::WindowHandle>(wait_button_.hwnd());
}

void CWrendleFrame::ShowWaitButton(Point at) {
  SetWindowPos(wait_button_.hwnd(), HWND_TOPMOST, at.x, at.y, 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  SetCapture(wait_button_.hwnd());
  SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));
}

void CWrendleFrame::HideWaitButton() {
  if (GetCapture() == wait_button_.hwnd()) ReleaseCapture();
  ShowWindow(wait_button_.hwnd(), SW_HIDE);
}

Point CWrendleFrame::CursorPosition() {
  POINT cursor = {0, 0};
  GetCursorPos(&cursor);
  return {cursor.x, cursor.y};
}

Size CWrendleFrame::FullScreenSize() {
  return {GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN)};
}

bool CWrendleFrame::PostFetched(std::uint32_t sequence) {
  return PostMessage(kPenNotify, StrokeIntake::kFetched, static_cast<LPARAM>(sequence));
}

void CWrendleFrame::Reply() { ReplyMessage(0); }

void CWrendleFrame::Request(int code) { driver().Raise(kEventRequest, code, 0); }

void CWrendleFrame::Recognize(std::span<const StrokeEntry> strokes) {
  driver().RecognizeStrokes(strokes, false);
}

}  // namespace wrendle::app
