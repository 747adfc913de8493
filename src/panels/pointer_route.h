#pragma once
// The way a prompt's pointer takes from its box to the control it points
// at, on the 640 x 480 interface: it leaves the box at its edge, goes round
// the figures of the other panels (their texts, lists and buttons) where
// there is room, and comes to the control's edge along a straight last run
// long enough to read as an arrow's head.
#include <vector>

#include "ui/ui_rect.h"

struct RoutePoint {
  float x = 0, y = 0;
};

// The corners of the way, from the point on the box's edge to the point on
// the target's edge. Where no way is clear of the figures, the one that
// crosses the fewest of them.
std::vector<RoutePoint> RoutePointer(const UIRect& box, const UIRect& target, const std::vector<UIRect>& figures);
