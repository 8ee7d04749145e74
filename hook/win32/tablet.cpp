/*
 * Draws a pen stroke from a Wintab tablet. InitialWintab opens this library's context for a window
 * and records the device's tip button, press mark and pressure range in the shared block. After a
 * press, TabletTipIsDown confirms that the tip is down, and RunTabletStroke then reads the packets
 * itself until the tip lifts, the pen falls quiet or the capture ends. It paints dots whose size
 * follows the pressure and appends each point to the shared stroke buffer. Shared tablet fields
 * are copied into a TabletPen under the lock and used with the lock released. g_wintab and
 * g_previous_pressure belong to each process.
 */
#include "hook/win32/tablet.h"

#include <algorithm>
#include <cstdlib>

#include "hook/core/capture.h"
#include "hook/core/owner_table.h"
#include "hook/core/pressure.h"
#include "hook/core/stroke_buffer.h"
#include "hook/win32/handle_value.h"
#include "hook/win32/ink.h"
#include "hook/win32/module_state.h"
#include "hook/win32/pause_timer_win32.h"
#include "platform/win32/gdi_objects.h"
#include "platform/win32/wintab_library.h"

namespace jebhook::win32 {
namespace {

using namespace platform::win32::wintab;
using platform::win32::GdiObject;
using platform::win32::SelectedObject;
using platform::win32::WindowDc;

constexpr char kContextName[] = "JebHooK_32";
// This is how long TabletTipIsDown keeps reading queued packets while looking for one with the tip
// button down.
constexpr DWORD kTipCheckMs = 100;
// This is both the wait for a stroke's first packet and the silence after which an unfinished
// stroke ends.
constexpr DWORD kQuietPenMs = 200;
// More than any tablet queue holds: flushing asks for this many.
constexpr int kFlushPackets = 4096;

// Each process that loads the library has its own loaded Wintab entries. Context handles still
// come from the shared block.
WintabLibrary g_wintab;

// The pressure the last segment drawn in this process ended with: a
// stroke's first segment runs on from it.
std::int32_t g_previous_pressure = 0;

// What a stroke needs of the tablet state, copied under the mutex.
struct TabletPen {
  // This field stays null until InitialWintab has opened a context, and the stroke and the tip
  // check give up while it is null.
  Hctx context = nullptr;
  std::int32_t button_bit = 0;
  std::int32_t press_mark = 0;
  std::int32_t range = 0;
  std::int32_t width = 0;
  std::int32_t dot_factor = 0;
  COLORREF colour = 0;
};

TabletPen ReadPen(const TabletState& tablet) {
  TabletPen pen;
  pen.context = FromValue<Hctx>(tablet.context);
  pen.button_bit = tablet.button_bit;
  pen.press_mark = tablet.press_mark;
  pen.range = tablet.pressure_range;
  pen.width = tablet.pen_width;
  pen.dot_factor = tablet.dot_factor;
  pen.colour = tablet.pen_colour;
  return pen;
}

bool TipDown(const Packet& packet, const TabletPen& pen) {
  // A tip bit outside 0..31 counts as never down, so the shift never runs past the width of the
  // button mask.
  return pen.button_bit >= 0 && pen.button_bit < 32 && (packet.buttons & (1u << pen.button_bit)) != 0;
}

std::int32_t PressureOf(const Packet& packet, const TabletPen& pen) {
  return PacketPressure(packet.buttons, pen.button_bit, static_cast<std::int32_t>(packet.normal_pressure),
                        pen.press_mark, pen.range);
}

void DrawDot(HDC dc, Point32 at, std::int32_t size) {
  const DotBox box = DotAround(at.x, at.y, size);
  // DotAround decides the shape. With the solid brush selected, either shape is filled in the pen
  // colour.
  if (box.ellipse) {
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
  } else {
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
  }
}

struct SegmentDots {
  HDC dc;
  Point32 from;
  std::int32_t length;  // along the longer axis
  bool x_major;
  std::int32_t from_pressure;
  std::int32_t to_pressure;
  DotPen dots;
};

void CALLBACK DrawSegmentStep(int x, int y, LPARAM data) {
  const auto& segment = *reinterpret_cast<const SegmentDots*>(data);
  // Progress along the segment is measured on its longer axis. For example, from (10,10) to
  // (20,14) the x axis leads with length 10, and the step at x = 15 passes offset 5 of 10 to
  // InterpolatePressure.
  const std::int32_t offset = segment.x_major ? std::abs(x - segment.from.x) : std::abs(y - segment.from.y);
  const std::int32_t pressure =
      InterpolatePressure(segment.from_pressure, segment.to_pressure, offset, segment.length);
  DrawDot(segment.dc, {x, y}, DotSize(segment.dots, pressure));
}

void DrawPressureSegment(HDC dc, Point32 from, Point32 to, std::int32_t from_pressure,
                         std::int32_t to_pressure, const DotPen& dots) {
  // With the null pen, the dots get no outline and only the brush fill is painted.
  SelectedObject null_pen(dc, GetStockObject(NULL_PEN));
  const std::int32_t dx = std::abs(to.x - from.x);
  const std::int32_t dy = std::abs(to.y - from.y);
  // Ties between dx and dy go to the x axis. Equal end points never get here, because the packet
  // loop skips repeated points.
  SegmentDots segment{dc, from, std::max(dx, dy), dx >= dy, from_pressure, to_pressure, dots};
  // LineDDA calls DrawSegmentStep once for each point of the line and leaves out the end point,
  // where the next segment starts.
  LineDDA(from.x, from.y, to.x, to.y, DrawSegmentStep, reinterpret_cast<LPARAM>(&segment));
}

// The system cursor follows the pen only while the option is on.
void SetSystemCursorOption(Hctx context, bool on) {
  LogContextA record{};
  // When the record cannot be read, nothing is written back. Otherwise, only the kCxoSystem bit of
  // the options changes.
  if (!g_wintab.GetA(context, &record)) return;
  record.lcOptions = on ? (record.lcOptions | kCxoSystem) : (record.lcOptions & ~kCxoSystem);
  g_wintab.SetA(context, &record);
}

bool WaitForPacket(Hctx context, Packet& packet, DWORD limit_ms) {
  const DWORD start = GetTickCount();
  while (g_wintab.PacketsGet(context, 1, &packet) != 1) {
    // Unsigned tick subtraction keeps the elapsed time right across a wrap of GetTickCount.
    if (GetTickCount() - start > limit_ms) return false;
    Sleep(1);
  }
  return true;
}

// Appends a point to the capture's open stroke; false when the capture went
// off meanwhile.
bool RecordPoint(Point32 point, bool first) {
  BlockLock block;
  // A false return tells the packet loop to stop, because the capture went off while this thread
  // was drawing.
  if (!block || !block->capture_on) return false;
  StrokeWriter writer(WriteBuffer(*block.get()));
  if (first) writer.BeginStroke();
  writer.Append(point.x, point.y);
  block->last_point = point;
  // The first point only opens the stroke. Later points also become the tablet's last drawn and
  // last seen point.
  if (!first) {
    block->tablet.last_drawn = point;
    block->tablet_last = point;
  }
  return true;
}

void CloseOpenStroke() {
  BlockLock block;
  if (block) StrokeWriter(WriteBuffer(*block.get())).CloseStroke();
}

// The packets of one stroke, drawn as dots whose size follows the pressure.
void RunPacketLoop(const TabletPen& pen, Point32 start) {
  // Packets queued before the press are discarded, so the stroke starts from fresh ones.
  g_wintab.PacketsGet(pen.context, kFlushPackets, nullptr);
  Packet packet{};
  // When no packet arrives within 200 ms, or the first one has the tip up, no stroke is drawn or
  // recorded at all.
  if (!WaitForPacket(pen.context, packet, kQuietPenMs) || !TipDown(packet, pen)) return;

  WindowDc dc(nullptr);
  if (!dc) return;
  GdiObject<HPEN> solid_pen(CreatePen(PS_SOLID, 1, pen.colour));
  GdiObject<HBRUSH> brush(CreateSolidBrush(pen.colour));
  SelectedObject selected_pen(dc.get(), solid_pen.get());
  SelectedObject selected_brush(dc.get(), brush.get());
  SetBkMode(dc.get(), TRANSPARENT);

  const DotPen dots = MakeDotPen(pen.width, pen.dot_factor);
  // The press point gets one dot sized by the first packet's pressure, and that point opens the
  // stroke.
  DrawDot(dc.get(), start, DotSize(dots, PressureOf(packet, pen)));
  if (!RecordPoint(start, true)) return;

  Point32 drawn = start;
  DWORD last_packet = GetTickCount();
  for (;;) {
    // The loop ends on a 200 ms gap between packets, on a packet with the tip up, or when
    // RecordPoint reports the capture gone. In that last case it returns without closing the
    // stroke here.
    if (g_wintab.PacketsGet(pen.context, 1, &packet) != 1) {
      if (GetTickCount() - last_packet > kQuietPenMs) break;
      Sleep(1);
      continue;
    }
    // The system cursor option is off during the stroke, so the cursor is moved to each packet's
    // point by hand.
    SetCursorPos(packet.x, packet.y);
    const Point32 point{packet.x, packet.y};
    if (!(point == drawn)) {
      const std::int32_t now_pressure = PressureOf(packet, pen);
      DrawPressureSegment(dc.get(), drawn, point, g_previous_pressure, now_pressure, dots);
      g_previous_pressure = now_pressure;
      drawn = point;
      if (!RecordPoint(point, false)) return;
    }
    // A tip-up packet still has its point drawn and recorded before the loop ends.
    if (!TipDown(packet, pen)) break;
    last_packet = GetTickCount();
  }
  CloseOpenStroke();
}

}  // namespace

HANDLE InitialWintab(HWND window) {
  if (window == nullptr) return nullptr;
  Hctx previous = nullptr;
  std::int32_t cursor = 0;
  {
    BlockLock block;
    if (!block) return nullptr;
    // The context field is cleared under the lock before the old context is closed. The close
    // itself happens with the lock released, and no other process can pick up the handle in
    // between.
    previous = FromValue<Hctx>(block->tablet.context);
    cursor = block->tablet.cursor;
    block->tablet.context = 0;
  }
  // A second initialisation replaces the first context.
  if (previous != nullptr) g_wintab.Close(previous);

  {
    BlockLock block;
    if (!block) return nullptr;
    // The window is stored before the open, so it is already in the block while OpenPenContext
    // runs.
    block->tablet.window = ToValue(window);
  }
  const PenContext opened = OpenPenContext(g_wintab, window, kContextName, cursor);
  if (opened.context == nullptr) return nullptr;

  BlockLock block;
  // When the block cannot be locked after the open, the caller still gets the context, but it is
  // not recorded as the tablet's.
  if (!block) return opened.context;
  TabletState& tablet = block->tablet;
  tablet.context = ToValue(opened.context);
  tablet.cursor = opened.cursor;
  tablet.button_bit = opened.button_bit;
  tablet.press_mark = opened.press_mark;
  tablet.pressure_range = opened.pressure_range;
  return opened.context;
}

bool TabletTipIsDown() {
  TabletPen pen;
  {
    BlockLock block;
    if (!block) return false;
    pen = ReadPen(block->tablet);
  }
  if (pen.context == nullptr) return false;
  Packet packet{};
  // When no packet is queued at the first read, the tip counts as up without waiting.
  if (g_wintab.PacketsGet(pen.context, 1, &packet) != 1) return false;
  const DWORD start = GetTickCount();
  for (;;) {
    if (TipDown(packet, pen)) return true;
    if (GetTickCount() - start > kTipCheckMs) return false;
    // Each queued packet is consumed. When none is waiting, the last packet is tested again after
    // a 1 ms sleep, until the 100 ms limit.
    if (g_wintab.PacketsGet(pen.context, 1, &packet) != 1) Sleep(1);
  }
}

bool RunTabletStroke(Point32 press) {
  TabletPen pen;
  {
    BlockLock block;
    // The stroke starts only while a capture is on. Otherwise the press is not taken.
    if (!block || !block->capture_on) return false;
    SharedBlock& shared = *block.get();
    StopPauseTimerHere(shared);
    shared.pen_down = 1;
    shared.last_point = press;
    TabletState& tablet = shared.tablet;
    tablet.last_drawn = press;
    // Dot mode sets the dot factor to 20, and plain mode sets it to 0.
    tablet.dot_factor = tablet.dot_mode ? 20 : 0;
    // Without an active slot, the width and colour from the tablet record's previous stroke stay.
    if (const OwnerSlot* slot = ActiveSlot(shared)) {
      tablet.pen_width = slot->pen_width;
      tablet.pen_colour = slot->pen_colour;
    }
    pen = ReadPen(tablet);
  }
  ShowPenCursor();
  // The option is turned off for the whole stroke and back on afterwards, whatever way the packet
  // loop ended.
  SetSystemCursorOption(pen.context, false);
  RunPacketLoop(pen, press);
  SetSystemCursorOption(pen.context, true);
  {
    BlockLock block;
    if (!block) return true;
    SharedBlock& shared = *block.get();
    // The stroke is closed and the pause timer armed only while the capture is still on. pen_down
    // is cleared either way.
    if (shared.capture_on) {
      StrokeWriter(WriteBuffer(shared)).CloseStroke();
      const OwnerSlot* slot = ActiveSlot(shared);
      ArmPauseTimer(shared, slot ? slot->pause_delay_ms : 0);
    }
    shared.pen_down = 0;
  }
  return true;
}

HANDLE TakeTabletContextOfLastProcess(SharedBlock& block) {
  // The field is cleared even when Wintab is not loaded in this process, and the caller then gets
  // null.
  const Hctx context = g_wintab.Loaded() ? FromValue<Hctx>(block.tablet.context) : nullptr;
  block.tablet.context = 0;
  return context;
}

void CloseTabletContext(HANDLE context) {
  if (context != nullptr) g_wintab.Close(context);
}

void UnloadTablet() { g_wintab.Unload(); }

}  // namespace jebhook::win32
