/*
 * Owner-painted push and toggle buttons built on the system Button class, plus a bitmap variant
 * with hover and a tooltip bubble. CJebButton keeps its own state bits, paints the whole face
 * itself, and turns presses into WM_COMMAND with BN_CLICKED to the parent. A toggle flips on the
 * press; a push button captures the mouse and notifies on a release inside. Bitmap buttons share
 * file-wide state: one hovering button, a quiet time after a click, and one thread keyboard hook
 * kept while any of them lives. Hovering holds the mouse capture so the button sees the mouse
 * leave.
 */
#include "app/win32/jeb_button.h"

#include <memory>

#include "app/framework/scopes.h"
#include "app/win32/bubble.h"
#include "app/win32/resource_module.h"

namespace wrendle::app {
namespace {

// A plain button follows one press at a time, program-wide.
bool g_pressed_tracking = false;

// Bitmap buttons: how many live, which one holds the hover, until when a
// hover after a click is ignored, and the thread's keyboard hook that ends
// the hover on any key.
int g_bitmap_buttons = 0;
// At most one hover at a time; cleared by EndHover, by capture loss and by the destructor, so it
// does not point at a destroyed button.
CJebBitmapButton* g_hover = nullptr;
// Compared against GetTickCount in OnMouseMove as a signed difference; g_click_quiet says whether
// the time is set.
DWORD g_click_quiet_until = 0;
bool g_click_quiet = false;
// Installed by the first bitmap button's constructor and reset by the last one's destructor.
std::unique_ptr<framework::ThreadHookScope> g_keyboard_hook;
// The button whose hover a key ended: it hovers again only once the mouse
// has left it (the move that the system sends when the capture goes does
// not count).
CJebBitmapButton* g_key_ended = nullptr;

// Any key event while a button hovers ends that hover and marks the button, so the next move over
// it does not restart the hover; the key still goes on down the hook chain.
LRESULT CALLBACK KeyboardHook(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION && CJebBitmapButton::hover_button() != nullptr) {
    g_key_ended = CJebBitmapButton::hover_button();
    CJebBitmapButton::EndAnyHover();
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

// WS_DISABLED is taken off the real window and kept in state_, so the window still gets mouse
// input and only the drawn look and the press handlers treat it as disabled.
bool CJebButton::Create(const char* text, DWORD style, const RECT& rect, HWND parent, UINT id) {
  if ((style & WS_DISABLED) != 0) {
    style &= ~static_cast<DWORD>(WS_DISABLED);
    state_ |= kDisabled;
  }
  return CreateEx(0, "Button", text != nullptr ? text : "", style | WS_CHILD, rect, parent,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

// The whole low word of the style must equal BS_CHECKBOX, so any other button style or extra style
// bit in that word makes it a push button.
bool CJebButton::is_toggle() const {
  return hwnd() != nullptr && LOWORD(GetWindowLongPtrA(hwnd(), GWL_STYLE)) == BS_CHECKBOX;
}

// Repaints only on a real change, and without erasing, because PaintFace covers the whole client
// area.
void CJebButton::SetState(std::uint8_t state) {
  if (state == state_) return;
  state_ = state;
  if (hwnd() != nullptr) InvalidateRect(hwnd(), nullptr, FALSE);
}

void CJebButton::SetEnabledLook(bool enabled) {
  SetState(enabled ? static_cast<std::uint8_t>(state_ & ~kDisabled)
                   : static_cast<std::uint8_t>(state_ | kDisabled));
}

// Ignored on push buttons, whose kPressed bit only shows a held press.
void CJebButton::SetTicked(bool ticked) {
  if (!is_toggle()) return;
  SetState(ticked ? static_cast<std::uint8_t>(state_ | kPressed)
                  : static_cast<std::uint8_t>(state_ & ~kPressed));
}

bool CJebButton::Inside(POINT point) const {
  RECT client;
  GetClientRect(hwnd(), &client);
  return PtInRect(&client, point) != FALSE;
}

void CJebButton::Notify() {
  // Sent synchronously to the parent, with the control id and handle as a standard button click.
  const int id = GetDlgCtrlID(hwnd());
  ::SendMessageA(GetParent(hwnd()), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd()));
}

// A toggle flips and notifies on the press itself, without capture; a push button starts tracking
// and notifies only on release. g_pressed_tracking keeps bitmap buttons from starting a hover
// meanwhile.
void CJebButton::OnLButtonDown(UINT, POINT point) {
  if ((state_ & kDisabled) != 0 || !Inside(point)) return;
  if (is_toggle()) {
    SetState(static_cast<std::uint8_t>(state_ ^ kPressed));
    Notify();
    return;
  }
  tracking_ = true;
  g_pressed_tracking = true;
  SetCapture(hwnd());
  SetState(static_cast<std::uint8_t>(state_ | kPressed));
}

void CJebButton::OnMouseMove(UINT, POINT point) {
  if (!tracking_) return;
  // While tracking, the face looks pressed only while the pointer is over the button.
  SetState(Inside(point) ? static_cast<std::uint8_t>(state_ | kPressed)
                         : static_cast<std::uint8_t>(state_ & ~kPressed));
}

// The press look is cleared first, then the parent is notified only when the pointer is still
// inside, so dragging off the button cancels the click.
void CJebButton::OnLButtonUp(UINT, POINT point) {
  if (!tracking_) return;
  tracking_ = false;
  g_pressed_tracking = false;
  if (GetCapture() == hwnd()) ReleaseCapture();
  SetState(static_cast<std::uint8_t>(state_ & ~kPressed));
  if (Inside(point)) Notify();
}

// Losing the capture to another window ends the press without a click.
void CJebButton::OnCaptureChanged(HWND gaining) {
  if (tracking_ && gaining != hwnd()) {
    tracking_ = false;
    g_pressed_tracking = false;
    SetState(static_cast<std::uint8_t>(state_ & ~kPressed));
  }
}

LRESULT CJebButton::OnSetText(const char*) {
  // The system button paints itself on a new text; the face is ours.
  const LRESULT result = Default();
  InvalidateRect(hwnd(), nullptr, FALSE);
  return result;
}

LRESULT CJebButton::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // Messages that would make the system button draw its own look only trigger a repaint of ours;
  // right-button messages are dropped.
  switch (message) {
    // The system button would draw its own look for these.
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case BM_SETSTATE:
    case BM_SETCHECK:
    case WM_UPDATEUISTATE:
      InvalidateRect(hwnd(), nullptr, FALSE);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return 0;
    default:
      return CWnd::WindowProc(message, wparam, lparam);
  }
}

void CJebButton::OnPaint() {
  framework::CPaintDC dc(hwnd());
  RECT client;
  GetClientRect(hwnd(), &client);
  PaintFace(dc.get(), client);
}

// A one-pixel window-frame border, then the face: highlight colour for a ticked toggle, button
// face otherwise. Sunken shows one shadow line on the top and left and shifts the text by one
// pixel; raised shows two-pixel highlight at top-left and shadow at bottom-right. Text beyond 127
// characters is cut off, and disabled text uses the shadow colour.
void CJebButton::PaintFace(HDC dc, const RECT& client) {
  FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
  RECT face{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
  const bool pressed = (state_ & kPressed) != 0;
  const bool ticked_toggle = pressed && is_toggle();
  FillRect(dc, &face, GetSysColorBrush(ticked_toggle ? COLOR_BTNHIGHLIGHT : COLOR_BTNFACE));
  const auto line = [dc](int x0, int y0, int x1, int y1, int colour_index) {
    framework::CPen pen(CreatePen(PS_SOLID, 1, GetSysColor(colour_index)));
    framework::CSelectObject selected(dc, pen.get());
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
  };
  // Pressed, or a ticked toggle: both are drawn in.
  const bool sunk = pressed;
  if (sunk) {
    line(face.left, face.bottom - 1, face.left, face.top, COLOR_BTNSHADOW);
    line(face.left, face.top, face.right, face.top, COLOR_BTNSHADOW);
  } else {
    for (int i = 0; i < 2; ++i) {
      line(face.left + i, face.bottom - 1 - i, face.left + i, face.top + i, COLOR_BTNHIGHLIGHT);
      line(face.left + i, face.top + i, face.right - i, face.top + i, COLOR_BTNHIGHLIGHT);
      // The right and bottom lines sit one pixel in because the face rectangle's right and bottom
      // edges are exclusive.
      line(face.right - 1 - i, face.top + i, face.right - 1 - i, face.bottom - i, COLOR_BTNSHADOW);
      line(face.left + i, face.bottom - 1 - i, face.right - i, face.bottom - 1 - i, COLOR_BTNSHADOW);
    }
  }
  char text[128] = {};
  GetWindowTextA(hwnd(), text, sizeof text);
  RECT place = face;
  if (sunk) OffsetRect(&place, 1, 1);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor((state_ & kDisabled) != 0 ? COLOR_BTNSHADOW : COLOR_BTNTEXT));
  framework::CSelectObject font(dc, GetStockObject(DEFAULT_GUI_FONT));
  DrawTextA(dc, text, -1, &place, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// ---------------------------------------------------------------- bitmaps

CJebBitmapButton::CJebBitmapButton(bool tooltip) : tooltip_(tooltip) {
  // The count rises for every button; only the first one installs the hook.
  if (g_bitmap_buttons++ == 0) {
    g_keyboard_hook = std::make_unique<framework::ThreadHookScope>(WH_KEYBOARD, &KeyboardHook);
  }
}

CJebBitmapButton::~CJebBitmapButton() {
  // Clears the shared pointers so a destroyed button is never the hover or the key-ended one.
  if (g_hover == this) g_hover = nullptr;
  if (g_key_ended == this) g_key_ended = nullptr;
  if (--g_bitmap_buttons == 0) g_keyboard_hook.reset();
}

int CJebBitmapButton::live_count() { return g_bitmap_buttons; }
CJebBitmapButton* CJebBitmapButton::hover_button() { return g_hover; }
bool CJebBitmapButton::hovering() const { return g_hover == this; }

void CJebBitmapButton::EndAnyHover() {
  if (g_hover != nullptr) g_hover->EndHover();
}

// Loads up to three bitmaps from the resource module, with id 0 meaning none, and sizes the window
// to the normal one. Returns false without resizing when the normal bitmap is missing, though the
// other two are still kept.
bool CJebBitmapButton::SetBitmaps(UINT normal_id, UINT pressed_id, UINT third_id) {
  const HINSTANCE module = ResourceModule();
  const auto load = [module](UINT id) {
    return framework::CBitmap(id != 0 ? LoadBitmapA(module, MAKEINTRESOURCEA(id)) : nullptr);
  };
  normal_ = load(normal_id);
  pressed_ = load(pressed_id);
  third_ = load(third_id);
  CBubble::Shared().Create();
  if (!normal_) return false;
  BITMAP info{};
  GetObjectA(normal_.get(), sizeof info, &info);
  if (hwnd() != nullptr) {
    SetWindowPos(hwnd(), nullptr, 0, 0, info.bmWidth, info.bmHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return true;
}

// Replaces the normal picture until set back to null; the pressed and third bitmaps still win in
// their states.
void CJebBitmapButton::ShowPicture(HBITMAP picture) {
  shown_ = picture;
  if (hwnd() != nullptr) InvalidateRect(hwnd(), nullptr, FALSE);
}

// The pressed bitmap wins while pressed, the third while disabled, else the shown or normal one;
// with none of them the drawn face is used. The picture is copied at the client origin, unscaled.
void CJebBitmapButton::PaintFace(HDC dc, const RECT& client) {
  HBITMAP picture = shown_ != nullptr ? shown_ : normal_.get();
  if ((state() & kPressed) != 0 && pressed_) {
    picture = pressed_.get();
  } else if ((state() & kDisabled) != 0 && third_) {
    picture = third_.get();
  }
  if (picture == nullptr) {
    CJebButton::PaintFace(dc, client);
    return;
  }
  framework::CMemoryDC memory(dc);
  framework::CSelectObject selected(memory.get(), picture);
  BitBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
}

// The capture lets moves outside the button still arrive so the hover can end; the bubble appears
// at the mouse point only for non-empty text.
void CJebBitmapButton::StartHover(POINT point) {
  g_hover = this;
  SetCapture(hwnd());
  if (tooltip_) {
    char text[128] = {};
    GetWindowTextA(hwnd(), text, sizeof text);
    ClientToScreen(hwnd(), &point);
    if (text[0] != 0) CBubble::Shared().Show(point.x, point.y, text);
  }
}

void CJebBitmapButton::EndHover() {
  if (g_hover != this) return;
  g_hover = nullptr;
  CBubble::Shared().Hide();
  // The capture stays during a tracked press, since that press still needs its release.
  if (GetCapture() == hwnd() && !tracking()) ReleaseCapture();
}

void CJebBitmapButton::OnMouseMove(UINT flags, POINT point) {
  if (tracking()) {
    CJebButton::OnMouseMove(flags, point);
    return;
  }
  // No hover starts while any plain press is tracked, nor during the quiet time after a click.
  if (g_pressed_tracking) return;
  // The signed difference survives tick-count wraparound: with until 5 after a wrap and now
  // 0xFFFFFFF0, it is negative, so still quiet.
  if (g_click_quiet && static_cast<LONG>(GetTickCount() - g_click_quiet_until) < 0) return;
  g_click_quiet = false;
  if (!hovering()) {
    if (!Inside(point)) {
      if (g_key_ended == this) g_key_ended = nullptr;
      return;
    }
    // A button whose hover a key ended waits until a move outside clears g_key_ended.
    if (g_key_ended != this) StartHover(point);
    return;
  }
  if (Inside(point)) return;
  POINT screen = point;
  ClientToScreen(hwnd(), &screen);
  HWND under = WindowFromPoint(screen);
  // Moving onto the bubble only hides it; the hover and the capture stay.
  if (under != nullptr && under == CBubble::Shared().hwnd()) {
    CBubble::Shared().Hide();
    return;
  }
  EndHover();
  // Another bitmap button takes the hover over at once.
  auto* other = dynamic_cast<CJebBitmapButton*>(CWnd::FromHandle(under));
  if (other != nullptr && other != this) {
    POINT there = screen;
    ScreenToClient(other->hwnd(), &there);
    other->StartHover(there);
  }
}

void CJebBitmapButton::OnLButtonDown(UINT flags, POINT point) {
  // The hover ends before the press so its capture is released and the press takes a fresh one.
  EndHover();
  CJebButton::OnLButtonDown(flags, point);
}

void CJebBitmapButton::OnLButtonUp(UINT flags, POINT point) {
  // The quiet time starts before the base release, which may notify the parent.
  g_click_quiet = true;
  g_click_quiet_until = GetTickCount() + kClickQuietMs;
  CJebButton::OnLButtonUp(flags, point);
}

void CJebBitmapButton::OnCancelMode() {
  EndHover();
  CJebButton::OnCancelMode();
}

void CJebBitmapButton::OnCaptureChanged(HWND gaining) {
  // The capture is already gone here, so the hover is dropped without ReleaseCapture.
  if (hovering() && gaining != hwnd()) {
    g_hover = nullptr;
    CBubble::Shared().Hide();
  }
  CJebButton::OnCaptureChanged(gaining);
}

void CJebBitmapButton::OnDestroy() {
  if (g_hover == this) EndHover();
  CJebButton::OnDestroy();
}

}  // namespace wrendle::app
