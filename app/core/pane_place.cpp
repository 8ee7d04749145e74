#include "app/core/pane_place.h"

#include <algorithm>

namespace wrendle::app {

Point FreePanePlace(const Rect& wanted, std::span<const Rect> taken, const Rect& screen) {
  Rect place = wanted;
  // The top only moves down, below each rectangle it met, so it never meets
  // that one again: one step per rectangle at most.
  for (std::size_t step = 0; step <= taken.size(); ++step) {
    std::int32_t lowest = place.top;
    bool meets = false;
    for (const Rect& window : taken) {
      if (!place.Intersects(window)) continue;
      meets = true;
      lowest = std::max(lowest, window.bottom + kPaneGap);
    }
    if (!meets) return {place.left, place.top};
    place = {place.left, lowest, place.right, lowest + wanted.height()};
    if (place.bottom > screen.bottom) break;
  }
  return {wanted.left, wanted.top};
}

}  // namespace wrendle::app
