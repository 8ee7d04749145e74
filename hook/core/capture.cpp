/*
 * Runs one stroke capture inside the shared block. BeginCapture clears the write buffer and turns
 * capture_on on. PenDown, PenMove and PenUp then append points to the buffer that write_buffer
 * selects, tracking last_point and pen_down as they go. EndCapture finishes the list and reports
 * the ink's bounds, grown by the pen width. Every pen call does nothing while capture_on is clear,
 * so calls outside a Begin/End pair leave the buffer alone. A buffer index in the block that is
 * out of range selects buffer 0.
 */
#include "hook/core/capture.h"

namespace jebhook {
namespace {

// An index outside 0..kStrokeBufferCount-1 maps to buffer 0, so a bad value in the shared block
// never indexes past the array.
int BufferIndex(std::int32_t index) { return index >= 0 && index < kStrokeBufferCount ? index : 0; }

bool SamePoint(Point32 a, Point32 b) { return a.x == b.x && a.y == b.y; }

}  // namespace

StrokeBuffer& WriteBuffer(SharedBlock& block) { return block.buffers[BufferIndex(block.write_buffer)]; }

const StrokeBuffer& ReadBuffer(const SharedBlock& block) {
  return block.buffers[BufferIndex(block.read_buffer)];
}

std::int32_t BeginCapture(SharedBlock& block) {
  StrokeWriter(WriteBuffer(block)).Clear();
  block.capture_on = 1;
  block.pen_down = 0;
  // The add is done in unsigned arithmetic, so INT32_MAX wraps to INT32_MIN instead of overflowing
  // a signed int.
  block.capture_counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(block.capture_counter) + 1);
  return block.capture_counter;
}

bool PenDown(SharedBlock& block, Point32 point) {
  if (!block.capture_on) return false;
  StrokeWriter writer(WriteBuffer(block));
  // A press without the release of the previous stroke closes that stroke.
  if (block.pen_down) writer.CloseStroke();
  block.pen_down = 1;
  block.last_point = point;
  writer.BeginStroke();
  writer.Append(point.x, point.y);
  return true;
}

std::optional<Segment> PenMove(SharedBlock& block, Point32 point) {
  if (!block.capture_on) return std::nullopt;
  const Point32 last = block.last_point;
  block.last_point = point;
  // last_point is updated before this check, so moves with the pen up still move the reference
  // point that PenUp compares against.
  if (!block.pen_down || SamePoint(last, point)) return std::nullopt;
  StrokeWriter(WriteBuffer(block)).Append(point.x, point.y);
  return Segment{last, point};
}

PenUpResult PenUp(SharedBlock& block, Point32 point) {
  PenUpResult result;
  if (!block.capture_on) return result;
  StrokeWriter writer(WriteBuffer(block));
  const Point32 last = block.last_point;
  if (block.pen_down && !SamePoint(last, point)) {
    writer.Append(point.x, point.y);
    result.segment = Segment{last, point};
  }
  writer.CloseStroke();
  block.pen_down = 0;
  result.starts_pause_timer = true;
  return result;
}

std::optional<CaptureEnd> EndCapture(SharedBlock& block, std::int32_t pen_width) {
  if (!block.capture_on) return std::nullopt;
  StrokeBuffer& buffer = WriteBuffer(block);
  StrokeWriter(buffer).Finish();
  block.pen_down = 0;
  block.capture_on = 0;
  CaptureEnd end{block.capture_counter, PointBounds(buffer)};
  if (end.ink) {
    // For example, pen width 2 grows each side by 5 pixels; zero or a negative width grows each
    // side by 1.
    const std::int32_t grow = 2 * (pen_width > 0 ? pen_width : 0) + 1;
    end.ink->left -= grow;
    end.ink->top -= grow;
    end.ink->right += grow;
    end.ink->bottom += grow;
  }
  return end;
}

}  // namespace jebhook
