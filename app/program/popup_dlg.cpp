/*
 * Gives every pane the same window behaviour: creation that hands the foreground back, cursor 147
 * over the client area, a drawn frame for a background, dragging by the client area, and placement
 * through the host. Exit only asks the host to hide the pane; once the window is gone,
 * PostNcDestroy deletes the object and the destructor raises the flag a creator set.
 */
#include "app/program/popup_dlg.h"

#include "app/framework/gdi.h"
#include "app/win32/draw_routines.h"
#include "app/win32/resource_module.h"

namespace wrendle::app {

CPopupDlg::CPopupDlg(PaneHost& host, int pane_index)
    : CDialog(kTemplateId, nullptr), host_(host), pane_index_(pane_index) {}

CPopupDlg::~CPopupDlg() {
  if (deleted_ != nullptr) *deleted_ = true;
}

bool CPopupDlg::Create() {
  HWND const foreground = GetForegroundWindow();
  const bool created = CDialog::Create();
  // Creating can pull the foreground to the dialog, so the window that had it gets it back;
  // nothing is done when there was none.
  if (foreground != nullptr && GetForegroundWindow() != foreground) SetForegroundWindow(foreground);
  return created;
}

POINT CPopupDlg::Position() const {
  RECT rect{};
  GetWindowRect(hwnd(), &rect);
  return {rect.left, rect.top};
}

void CPopupDlg::MoveTo(int x, int y) {
  SetWindowPos(hwnd(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CPopupDlg::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // Only the dialog's own client area gets cursor 147; over controls or the frame, or if the
  // cursor fails to load, default handling runs.
  if (message == WM_SETCURSOR && reinterpret_cast<HWND>(wparam) == hwnd() && LOWORD(lparam) == HTCLIENT) {
    if (HCURSOR cursor = LoadCursorA(ResourceModule(), MAKEINTRESOURCEA(kCursorId))) {
      SetCursor(cursor);
      return TRUE;
    }
  }
  return CDialog::WindowProc(message, wparam, lparam);
}

bool CPopupDlg::OnEraseBkgnd(HDC dc) {
  DrawClientFrame(dc, hwnd(), 1);
  return true;
}

void CPopupDlg::OnLButtonDown(UINT, POINT point) {
  RECT rect{};
  GetWindowRect(hwnd(), &rect);
  ClientToScreen(hwnd(), &point);
  // TrackDragRect moves rect with the mouse from the pressed screen point; only a drop moves the
  // window, so any other result leaves the pane in place.
  const DragResult result = TrackDragRect(hwnd(), rect, point, kDragTimeoutMs);
  if (result == DragResult::kDropped) MoveTo(rect.left, rect.top);
}

void CPopupDlg::OnOK() { host_.HidePane(pane_index_); }

void CPopupDlg::PostNcDestroy() { delete this; }

void CPopupDlg::PlaceAtStoredPosition(int width, int height, bool topmost) {
  // This is stored before PanePlace so that the default Room() already reports the size being
  // placed.
  placed_size_ = {width, height};
  const Point at = host_.PanePlace(pane_index_, Room());
  SetWindowPos(hwnd(), topmost ? HWND_TOPMOST : nullptr, at.x, at.y, width, height,
               SWP_NOACTIVATE | SWP_SHOWWINDOW | (topmost ? 0 : SWP_NOZORDER));
}

TEXTMETRICA CPopupDlg::TextMetrics() const {
  TEXTMETRICA metrics{};
  HDC dc = GetDC(hwnd());
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(hwnd(), WM_GETFONT, 0, 0)));
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(hwnd(), dc);
  return metrics;
}

int CPopupDlg::DisplayLanguage() { return host_.settings().display_language; }
int CPopupDlg::RecognizerLanguage() { return host_.settings().recognizer_language; }

}  // namespace wrendle::app
