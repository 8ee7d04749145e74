/*
 * Sorts the mouse-hook messages of a pen capture. Moves and left releases extend or end the open
 * stroke, and presses may start a capture and put the pen down. Any other mouse message only
 * records its time. Each step copies what it needs from the shared block under BlockLock and lets
 * go of the lock before it calls into other windows, draws ink or delivers notices. After such a
 * call it locks again and checks that the capture is still on before writing. When the pressure
 * mode is above zero, strokes go to the tablet path and not to PenDown.
 */
#include "hook/win32/mouse_path.h"

#include <optional>

#include "hook/core/capture.h"
#include "hook/core/capture_decision.h"
#include "hook/core/owner_table.h"
#include "hook/win32/handle_value.h"
#include "hook/win32/ink.h"
#include "hook/win32/module_state.h"
#include "hook/win32/notices_win32.h"
#include "hook/win32/pause_timer_win32.h"
#include "hook/win32/tablet.h"

namespace jebhook::win32 {
namespace {

HWND TopLevel(HWND window) { return window ? GetAncestor(window, GA_ROOT) : nullptr; }

Point32 ToPoint(POINT p) { return {p.x, p.y}; }

class SystemPointer final : public PointerProbe {
 public:
  std::uint32_t NowMs() override { return GetTickCount(); }
  Point32 Cursor() override {
    POINT p{};
    GetCursorPos(&p);
    return ToPoint(p);
  }
  bool LeftButtonDown() override {
    // GetAsyncKeyState reads the physical buttons, so when the buttons are swapped, the logical
    // left button that produced the press is the physical right one.
    const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    // The high bit is set while the button is held down at the time of the call.
    return (GetAsyncKeyState(button) & 0x8000) != 0;
  }
  void Pause() override { Sleep(1); }
};

// A window of the owner holding the mouse capture would keep the press from
// reaching us; it is told to cancel its mode, without waiting for it.
void CancelOwnerMouseCapture(const OwnerSlot& slot, HWND owner_top, POINT point) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  // Nothing is done when the owner's thread cannot be queried or no window of that thread holds
  // the mouse capture.
  if (!GetGUIThreadInfo(slot.thread_id, &info) || info.hwndCapture == nullptr) return;
  RECT owner_rect{};
  // Only a capture held inside the owner's own top-level window is cancelled, and only when the
  // press lands outside that window's rectangle. A press inside it would reach the owner anyway.
  if (TopLevel(info.hwndCapture) != owner_top ||
      (GetWindowRect(owner_top, &owner_rect) && PtInRect(&owner_rect, point))) {
    return;
  }
  SendNotifyMessageA(info.hwndCapture, WM_CANCELMODE, 0, 0);
}

// The capture test for a press at `point`, with a copy of the active owner's
// slot; runs with the mutex released (mode 1 takes up to the hold window).
bool PressMayCapture(const OwnerSlot& slot, POINT point) {
  // Both windows are found before the lock is taken, because WindowFromPoint may send WM_NCHITTEST
  // to the window under the point.
  HWND under = WindowFromPoint(point);
  HWND top = TopLevel(under);
  HWND owner_top = TopLevel(ToWindow(slot.window));
  bool menu_open = false;
  {
    BlockLock block;
    if (!block) return false;
    block->window_under_pen = ToValue(top);
    menu_open = block->menu_open != 0;
  }
  char class_name[64] = {};
  if (under != nullptr) GetClassNameA(under, class_name, sizeof class_name);
  RECT work{};
  // When the work area cannot be read, the press counts as inside it, so this check never refuses
  // on its own.
  const bool have_work = SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) != FALSE;
  const PressFacts facts{
      .mouse_mode = slot.mouse_mode,
      .menu_open = menu_open,
      .excluded_class = IsExcludedClass(class_name),
      .over_owner_window = top != nullptr && top == owner_top,
      .inside_work_area = !have_work || PtInRect(&work, point),
  };
  // There are three outcomes: refuse, capture at once, or run the hold test. A refused press
  // leaves the owner's capture alone. The other two cancel it first, so the press that follows can
  // reach the hook.
  const PressVerdict verdict = JudgePress(facts);
  if (verdict == PressVerdict::kRefuse) return false;
  CancelOwnerMouseCapture(slot, owner_top, point);
  if (verdict == PressVerdict::kCapture) return true;
  // The pen cursor is shown during the hold test. It stays when the test passes and is swapped
  // back for the previous cursor when the test fails.
  HCURSOR previous = ShowPenCursor();
  SystemPointer pointer;
  const bool pass = RunHoldTest(pointer, slot.speed_threshold, slot.hold_window_ms);
  if (!pass) SetCursor(previous);
  return pass;
}

bool IsPressOnWaitingWindow(HWND waiting, const MOUSEHOOKSTRUCT& info) {
  // The press belongs to the waiting window only when it is aimed at that window or one of its
  // descendants and its screen point lies in the window's rectangle.
  if (waiting == nullptr || !IsWindow(waiting)) return false;
  if (info.hwnd != waiting && !IsChild(waiting, info.hwnd)) return false;
  RECT rect{};
  return GetWindowRect(waiting, &rect) && PtInRect(&rect, info.pt);
}

bool MoveOrRelease(UINT message, const MOUSEHOOKSTRUCT& info) {
  std::optional<Segment> segment;
  int width = 0;
  COLORREF colour = 0;
  {
    BlockLock block;
    // Without a capture, or while the tablet path draws, the message is not taken. Otherwise it is
    // always taken, even when no segment results.
    if (!block || !block->capture_on) return false;
    if (block->pressure_mode > 0) return false;  // the tablet path lets them pass
    const OwnerSlot* slot = ActiveSlot(*block.get());
    // When no owner slot is active, the ink is drawn 1 pixel wide in colour 0, and the pause timer
    // is armed with a delay of 0.
    width = slot ? slot->pen_width : 1;
    colour = slot ? slot->pen_colour : 0;
    const Point32 point = ToPoint(info.pt);
    if (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE) {
      segment = PenMove(*block.get(), point);
    } else {
      const PenUpResult up = PenUp(*block.get(), point);
      segment = up.segment;
      if (up.starts_pause_timer) ArmPauseTimer(*block.get(), slot ? slot->pause_delay_ms : 0);
    }
  }
  // The line is drawn after the lock is released, from the segment copied out under it.
  if (segment) DrawInkLine(*segment, width, colour);
  return true;
}

bool Press(const MOUSEHOOKSTRUCT& info) {
  Notices notices;
  bool capture_on = false;
  bool tablet = false;
  std::optional<OwnerSlot> slot;
  {
    BlockLock block;
    if (!block) return false;
    if (block->waiting) {
      // A press on the window waiting for a result passes through untouched. A press anywhere else
      // first sends the active owner kPnRecognize with 2, then goes on as an ordinary press.
      if (IsPressOnWaitingWindow(ToWindow(block->waiting_window), info)) return false;
      NotifyActiveOwner(*block.get(), kPnRecognize, 2, notices);
    }
    capture_on = block->capture_on != 0;
    tablet = block->pressure_mode > 0;
    if (const OwnerSlot* active = ActiveSlot(*block.get())) slot = *active;
  }
  Deliver(notices);

  if (!capture_on) {
    if (!slot || !IsCaptureHitTest(static_cast<std::int32_t>(info.wHitTestCode))) return false;
    if (!PressMayCapture(*slot, info.pt)) return false;
    // On a tablet, a mouse press counts only when the pen tip is reported down as well.
    if (tablet && !TabletTipIsDown()) return false;
    Notices started;
    {
      BlockLock block;
      if (!block) return false;
      // The capture is checked again because the lock was released during the capture test. Only
      // the press that finds it still off begins it, and that press passes BeginCapture's result
      // along with the start notice.
      if (!block->capture_on)
        NotifyActiveOwner(*block.get(), kPnCaptureStart, BeginCapture(*block.get()), started);
    }
    // Sent before the first point is added.
    Deliver(started);
  }
  // The tablet path reads the whole stroke before it returns.
  if (tablet) return RunTabletStroke(ToPoint(info.pt));
  // Outside the lock: finding the window may send it WM_NCHITTEST.
  HWND under = TopLevel(WindowFromPoint(info.pt));
  {
    BlockLock block;
    // The capture may have gone off while the lock was released. In that case the press is not
    // taken and no point is added.
    if (!block || !block->capture_on) return false;
    block->window_under_pen = ToValue(under);
    // The pause timer is stopped before PenDown, so it cannot end the capture while the new stroke
    // is drawn.
    StopPauseTimerHere(*block.get());
    PenDown(*block.get(), ToPoint(info.pt));
  }
  ShowPenCursor();
  return true;
}

}  // namespace

bool HandleMouseMessage(UINT message, const MOUSEHOOKSTRUCT& info) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
      return MoveOrRelease(message, info);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      return Press(info);
    // Messages such as the right button or the wheel only record their message time. They are
    // taken exactly while a capture is on.
    default: {
      BlockLock block;
      if (!block) return false;
      block->last_other_mouse_time = static_cast<std::uint32_t>(GetMessageTime());
      return block->capture_on != 0;
    }
  }
}

}  // namespace jebhook::win32
