#include "app/win32/pad_candidate_dlg.h"

namespace wrendle::app {

CPadCandidateDlg::CPadCandidateDlg(RecognitionDriver& driver, const CUserMap& user_map, HWND parent,
                                   int cell_width, int cell_height)
    : CDialog(kTemplateId, parent),
      list_(driver, user_map, kRows, kColumns, 0),
      cell_width_(cell_width),
      cell_height_(cell_height) {}

bool CPadCandidateDlg::OnInitDialog() {
  // Two cells wide and five high, plus the edges; the list then fills the
  // client area less a margin (OnSize).
  const int width = kColumns * cell_width_ + 2 * GetSystemMetrics(SM_CXEDGE);
  const int height = kRows * cell_height_ + 2 * GetSystemMetrics(SM_CYEDGE);
  list_.Create(RECT{kMargin, kMargin, kMargin + 1, kMargin + 1}, hwnd(), kListId);
  SetWindowPos(hwnd(), nullptr, -400, -400, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  return false;
}

void CPadCandidateDlg::OnSize(UINT, int cx, int cy) {
  if (list_.hwnd() == nullptr) return;
  MoveWindow(list_.hwnd(), kMargin, kMargin, cx - 2 * kMargin, cy - 2 * kMargin, TRUE);
}

}  // namespace wrendle::app
