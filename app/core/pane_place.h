// Where a popup pane of the main frame stands: at the place stored for it,
// unless the pane would lie there over another window of the program (the
// pad's rows, the main frame, an open pane), which would hide part of one
// of them; then below those windows.
#pragma once

#include <cstdint>
#include <span>

#include "app/core/geometry.h"

namespace wrendle::app {

// Pixels between a pane and a window it is placed below.
inline constexpr std::int32_t kPaneGap = 2;

// The top-left corner for a pane that `wanted` covers at its stored place
// (at the largest size the pane takes): that place when it meets none of
// `taken`; else, step by step, kPaneGap below the lowest of the rectangles
// it meets, until it meets none. Where that would take its bottom past
// `screen`'s, the stored place.
Point FreePanePlace(const Rect& wanted, std::span<const Rect> taken, const Rect& screen);

}  // namespace wrendle::app
