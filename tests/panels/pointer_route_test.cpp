// The way a prompt's pointer takes from its box to a control: it starts on
// the box's edge, ends on the control's edge with a straight last run, and
// goes round the figures between where there is room.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "panels/pointer_route.h"

namespace {

bool OnEdge(const UIRect& r, RoutePoint p) {
  const bool inX = p.x >= r.x1 - 0.5f && p.x <= r.x2 + 0.5f, inY = p.y >= r.y1 - 0.5f && p.y <= r.y2 + 0.5f;
  return (inY && (std::fabs(p.x - r.x1) < 0.5f || std::fabs(p.x - r.x2) < 0.5f)) ||
         (inX && (std::fabs(p.y - r.y1) < 0.5f || std::fabs(p.y - r.y2) < 0.5f));
}

// Whether the segment a-b, widened by `half`, meets the rect.
bool Meets(RoutePoint a, RoutePoint b, float half, const UIRect& r) {
  const float steps = std::max(1.0f, std::hypot(b.x - a.x, b.y - a.y));
  for (float i = 0; i <= steps; ++i) {
    const float x = a.x + (b.x - a.x) * i / steps, y = a.y + (b.y - a.y) * i / steps;
    if (x > r.x1 - half && x < r.x2 + half && y > r.y1 - half && y < r.y2 + half) return true;
  }
  return false;
}

std::string Describe(const std::vector<RoutePoint>& way) {
  std::string s;
  for (const RoutePoint& p : way) s += "(" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + ") ";
  return s;
}

// The lessons' cases on the 640 x 480 interface: the message in the middle
// (186-416 by 110-350) and the block page's tab buttons 7 units right of
// it; the message at the top over the business panel, whose columns stand
// between it and the panel's OK.
TEST(PointerRouteTest, FromTheBoxEdgeToTheControlsEdgeRoundTheFigures) {
  const UIRect middle{186, 110, 416, 350}, top{188, 0, 418, 190};
  const UIRect tab{423, 238, 443, 258}, tabAbove{423, 214, 443, 234}, tabBelow{423, 262, 443, 282};
  const UIRect okButton{430, 426, 522, 462}, apply{530, 426, 622, 462};
  std::vector<UIRect> columns;
  for (float x : {194.0f, 292.0f, 342.0f, 424.0f, 472.0f, 548.0f, 590.0f}) columns.push_back({x, 270, x + 40, 416});
  struct Case {
    const char* name;
    UIRect box, target;
    std::vector<UIRect> figures;
  } const cases[] = {
      {"a tab button beside the message", middle, tab, {tabAbove, tabBelow}},
      {"the business panel's OK below its columns", top, okButton, [&] {
         std::vector<UIRect> f = columns;
         f.push_back(apply);
         return f;
       }()},
      {"a button far off, nothing between", middle, {600, 50, 640, 80}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<RoutePoint> way = RoutePointer(c.box, c.target, c.figures);
    ASSERT_GE(way.size(), 2u);
    EXPECT_TRUE(OnEdge(c.box, way.front())) << Describe(way);
    EXPECT_TRUE(OnEdge(c.target, way.back())) << Describe(way);
    // The last run, straight into the control, is long enough to show a head.
    const RoutePoint a = way[way.size() - 2], z = way.back();
    EXPECT_GE(std::hypot(z.x - a.x, z.y - a.y), 20.0f) << Describe(way);
    // No stretch of the way outside the box crosses a figure it does not point at.
    for (size_t i = 1; i < way.size(); ++i)
      for (const UIRect& f : c.figures) EXPECT_FALSE(Meets(way[i - 1], way[i], 4.0f, f)) << Describe(way);
  }
}

// A tall control whose top stands level with the box's foot: the arrow
// comes into its side near the middle, where the way there costs a turn
// more than a straight run at the top end would, not at its very end.
TEST(PointerRouteTest, TheArrowComesIntoTheControlsSideAtItsMiddle) {
  const UIRect box{50, 100, 150, 200}, target{400, 190, 450, 300};
  const std::vector<RoutePoint> way = RoutePointer(box, target, {});
  ASSERT_GE(way.size(), 2u);
  const RoutePoint tip = way.back();
  ASSERT_NEAR(tip.x, target.x1, 0.5f) << Describe(way);
  EXPECT_NEAR(tip.y, (target.y1 + target.y2) / 2, 8.0f) << Describe(way);
}

// A control the box covers is not pointed at.
TEST(PointerRouteTest, NoWayToAControlUnderTheBox) {
  EXPECT_TRUE(RoutePointer({186, 110, 416, 350}, {200, 200, 240, 220}, {}).empty());
}

}  // namespace
