/*
 * Opens a tablet context for one window and reads a pressure stroke from its packet queue while
 * drawing it. Open stores the button bit, press mark, pressure range and cursor that ScalePressure
 * and TipDown read later. Close, the destructor and a second Open release the context. PollTablet
 * discards queued packets and waits for a first packet with the tip down. It then appends client
 * points to the buffer and draws pressure lines until the stroke ends. Every context shares one
 * library instance, which is built on first use.
 */
#include "app/win32/tablet_context.h"

#include "app/framework/gdi.h"
#include "app/win32/draw_routines.h"
#include "hook/core/pressure.h"
#include "platform/win32/wintab_library.h"

namespace wrendle::app {
namespace {

using platform::win32::wintab::Packet;
using platform::win32::wintab::WintabLibrary;

constexpr DWORD kFirstPacketMs = 100;
constexpr DWORD kQuietPenMs = 200;
// More than any tablet queue holds: flushing asks for this many.
constexpr int kFlushPackets = 4096;

// Function-local static: built on the first call, shared by every context, and freed only by
// UnloadTabletLibrary.
WintabLibrary& Library() {
  static WintabLibrary library;
  return library;
}

void DrawFirstDot(HDC dc, POINT at, std::int32_t pressure, int width, std::int32_t dot_factor) {
  const jebhook::DotBox box =
      jebhook::DotAround(at.x, at.y, jebhook::DotSize(jebhook::MakeDotPen(width, dot_factor), pressure));
  framework::CSelectObject null_pen(dc, GetStockObject(NULL_PEN));
  if (box.ellipse) {
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
  } else {
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
  }
}

}  // namespace

// Closing first means a second Open never leaves the earlier context open; the cursor_ kept from
// before is passed in and replaced by the one the library picked.
HANDLE CTabletContext::Open(HWND window) {
  Close();
  if (window == nullptr) return nullptr;
  const platform::win32::wintab::PenContext pen =
      platform::win32::wintab::OpenPenContext(Library(), window, kContextName, cursor_);
  if (pen.context == nullptr) return nullptr;
  // Without a cursor that reports pressure every press takes the mouse.
  if (!pen.pressure_cursor) {
    // A context that opened but cannot report pressure is closed again, so the fields stay as
    // Close left them.
    Library().Close(pen.context);
    return nullptr;
  }
  window_ = window;
  context_ = pen.context;
  cursor_ = pen.cursor;
  button_bit_ = pen.button_bit;
  press_mark_ = pen.press_mark;
  pressure_range_ = pen.pressure_range;
  return context_;
}

void CTabletContext::Close() {
  if (context_ != nullptr) Library().Close(context_);
  context_ = nullptr;
  window_ = nullptr;
}

bool CTabletContext::Enable(bool enable) {
  return context_ != nullptr && Library().Enable(context_, enable ? TRUE : FALSE) != FALSE;
}

bool CTabletContext::Overlap(bool to_top) {
  return context_ != nullptr && Library().Overlap(context_, to_top ? TRUE : FALSE) != FALSE;
}

std::int32_t CTabletContext::ScalePressure(const Packet& packet) const {
  return jebhook::PacketPressure(packet.buttons, button_bit_,
                                 static_cast<std::int32_t>(packet.normal_pressure), press_mark_,
                                 pressure_range_);
}

bool CTabletContext::TipDown(const Packet& packet) const {
  // A bit outside 0 to 31 would make the shift undefined, so it reads as tip up; with button_bit_
  // 0, buttons 0x1 is down.
  return button_bit_ >= 0 && button_bit_ < 32 && (packet.buttons & (1u << button_bit_)) != 0;
}

bool CTabletContext::WaitForPacket(Packet& packet, DWORD limit_ms) {
  const DWORD start = GetTickCount();
  while (Library().PacketsGet(context_, 1, &packet) != 1) {
    // The unsigned tick difference stays correct when GetTickCount wraps around.
    if (GetTickCount() - start > limit_ms) return false;
    Sleep(1);
  }
  return true;
}

bool CTabletContext::PollTablet(CInkPointBuffer& buffer, POINT press) {
  if (context_ == nullptr) return false;
  // A null packet array with a count above any queue's size discards what is queued, so the stroke
  // starts after the press.
  Library().PacketsGet(context_, kFlushPackets, nullptr);
  Packet packet{};
  if (!WaitForPacket(packet, kFirstPacketMs) || !TipDown(packet)) return false;

  framework::CClientDC dc(window_);
  framework::CPen pen(CreatePen(PS_SOLID, 1, colour_));
  framework::CBrush brush(CreateSolidBrush(colour_));
  framework::CSelectObject selected_pen(dc.get(), pen.get());
  framework::CSelectObject selected_brush(dc.get(), brush.get());
  SetBkMode(dc.get(), TRANSPARENT);
  dot_factor_ = dot_mode_ ? 20 : 0;

  // A full buffer keeps nothing, but the stroke is still the pen's.
  std::int32_t pressure = ScalePressure(packet);
  // The first dot is drawn only when the buffer took both the new stroke and its first point.
  if (buffer.BeginStroke() && buffer.AddPoint(press.x, press.y)) {
    DrawFirstDot(dc.get(), press, pressure, width_, dot_factor_);
  }
  PressureInk ink{press, pressure};
  last_ = press;

  DWORD last_packet = GetTickCount();
  while (GetCapture() == window_) {
    if (Library().PacketsGet(context_, 1, &packet) != 1) {
      if (GetTickCount() - last_packet > kQuietPenMs) break;
      Sleep(1);
      continue;
    }
    POINT point{packet.x, packet.y};
    ScreenToClient(window_, &point);
    // A repeated client point is skipped; last_ moves only when the buffer took the point, so a
    // refused point is tried again from the same start.
    if (point.x != last_.x || point.y != last_.y) {
      pressure = ScalePressure(packet);
      if (buffer.AddPoint(point.x, point.y)) {
        DrawPressureLine(dc.get(), ink, point.x, point.y, pressure, width_, dot_factor_);
        last_ = point;
      }
    }
    // A tip-up packet still adds its point before the loop ends.
    if (!TipDown(packet)) break;
    last_packet = GetTickCount();
  }
  buffer.EndStroke();
  return true;
}

void UnloadTabletLibrary() { Library().Unload(); }

}  // namespace wrendle::app
