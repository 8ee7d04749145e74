// CFloatFrame: a floating tool frame, laid out horizontally or vertically,
// that paints the button face and is moved by dragging its client area.
#pragma once

#include "app/win32/recog_frame.h"

namespace wrendle::app {

class CFloatFrame : public CRecogFrame {
 public:
  // The frame's width and height laid out horizontally and laid out
  // vertically (the same two, swapped).
  struct Extents {
    int horizontal_width = 0;
    int horizontal_height = 0;
    int vertical_width = 0;
    int vertical_height = 0;
  };

  // `vertical`: 1 vertical, 0 horizontal; `size`: the frame's extent across.
  CFloatFrame(ProgramContext& context, bool vertical, int size);

  // The rectangle a drag moves (screen pixels); `flags` the mouse flags of the press.
  virtual void GetFrameRect(RECT& rect, UINT flags);
  virtual void MoveFrameBy(int dx, int dy, UINT flags);

  bool vertical() const { return vertical_; }
  int size() const { return size_; }
  // As the frame was when its creation ended.
  const Extents& extents() const { return extents_; }

 protected:
  // The end of the frame's creation, after the derived frame's own: records
  // the extents.
  int OnCreate(CREATESTRUCTA* create) override;

  bool OnEraseBkgnd(HDC dc) override;
  void OnLButtonDown(UINT flags, POINT point) override;

 private:
  bool vertical_;
  int size_;
  Extents extents_;
};

}  // namespace wrendle::app
