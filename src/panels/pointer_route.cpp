#include "panels/pointer_route.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>

namespace {

// The interface is laid out in 640 x 480 units; the way is found on a grid
// of cells of kCell units.
constexpr int32_t kCell = 4;
constexpr int32_t kColumns = 640 / kCell, kRows = 480 / kCell;
// A figure is kept this far from the way's middle line: the pointer's
// half width and a unit.
constexpr float kClearance = 6.0f;
// The last straight run into the target, in cells: room for the head and
// some of the shaft behind it.
constexpr int32_t kLastRun = 6;
// Costs: a free cell, one over a figure or the box itself (taken only where
// no way round is much shorter), a turn, and a cell of the last run's
// distance from the middle of the target's side.
constexpr int32_t kFree = 1, kOverFigure = 60, kTurn = 6, kOffMiddle = 2;
// A cell the last run falls short of its full length.
constexpr int32_t kShortRun = 20;
constexpr int32_t kUnreached = std::numeric_limits<int32_t>::max();

// Directions: right, down, left, up.
constexpr int32_t kDx[4] = {1, 0, -1, 0}, kDy[4] = {0, 1, 0, -1};

float CellMiddle(int32_t i) { return float(i * kCell) + kCell / 2.0f; }
bool Inside(const UIRect& r, float x, float y) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; }
bool OnGrid(int32_t c, int32_t r) { return c >= 0 && c < kColumns && r >= 0 && r < kRows; }
int32_t CellOf(float v) { return int32_t(std::floor(v / float(kCell))); }

struct Grid {
  std::vector<int32_t> cost;
  std::vector<uint8_t> inBox;
  explicit Grid(const UIRect& box, const std::vector<UIRect>& figures)
      : cost(size_t(kColumns * kRows), kFree), inBox(size_t(kColumns * kRows), 0) {
    for (int32_t r = 0; r < kRows; ++r)
      for (int32_t c = 0; c < kColumns; ++c) {
        const float x = CellMiddle(c), y = CellMiddle(r);
        const size_t i = size_t(r * kColumns + c);
        if (Inside(box, x, y)) {
          inBox[i] = 1;
          cost[i] = kOverFigure;
          continue;
        }
        for (const UIRect& f : figures)
          if (x > f.x1 - kClearance && x < f.x2 + kClearance && y > f.y1 - kClearance && y < f.y2 + kClearance) {
            cost[i] = kOverFigure;
            break;
          }
      }
  }
  int32_t Cost(int32_t c, int32_t r) const { return cost[size_t(r * kColumns + c)]; }
  bool Box(int32_t c, int32_t r) const { return OnGrid(c, r) && inBox[size_t(r * kColumns + c)] != 0; }
};

// The cheapest way from the cells round the box to every cell, arriving
// in each direction.
struct Ways {
  std::vector<int32_t> cost, from;
  explicit Ways(const Grid& g) : cost(size_t(kColumns * kRows * 4), kUnreached), from(cost.size(), -1) {
    using Entry = std::pair<int32_t, int32_t>;  // cost, state (cell * 4 + direction)
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    for (int32_t r = 0; r < kRows; ++r)
      for (int32_t c = 0; c < kColumns; ++c) {
        if (g.Box(c, r)) continue;
        bool besideBox = false;
        for (int32_t d = 0; d < 4; ++d) besideBox = besideBox || g.Box(c + kDx[d], r + kDy[d]);
        if (!besideBox) continue;
        for (int32_t d = 0; d < 4; ++d) {
          const int32_t s = (r * kColumns + c) * 4 + d;
          cost[size_t(s)] = 0;
          open.push({0, s});
        }
      }
    while (!open.empty()) {
      const auto [k, s] = open.top();
      open.pop();
      if (k != cost[size_t(s)]) continue;
      const int32_t cell = s / 4, d = s % 4, c = cell % kColumns, r = cell / kColumns;
      for (int32_t nd = 0; nd < 4; ++nd) {
        if (nd == (d + 2) % 4) continue;
        const int32_t nc = c + kDx[nd], nr = r + kDy[nd];
        if (!OnGrid(nc, nr)) continue;
        const int32_t nk = k + g.Cost(nc, nr) + (nd != d ? kTurn : 0);
        const int32_t ns = (nr * kColumns + nc) * 4 + nd;
        if (nk >= cost[size_t(ns)]) continue;
        cost[size_t(ns)] = nk;
        from[size_t(ns)] = s;
        open.push({nk, ns});
      }
    }
  }
};

// One way in: the last run's far cell, its direction towards the target,
// and the tip on the target's edge.
struct WayIn {
  int32_t cost = kUnreached, state = -1;
  RoutePoint tip;
  bool across = false;  // into a left or right side
};

WayIn BestWayIn(const Grid& g, const Ways& ways, const UIRect& t) {
  WayIn best;
  // For each side: the direction into the target, and the cells just
  // outside that side.
  for (int32_t d = 0; d < 4; ++d) {
    const bool across = kDx[d] != 0;  // the run goes across a left or right side
    const float edge = d == 0 ? t.x1 : d == 1 ? t.y1 : d == 2 ? t.x2 : t.y2;
    // The last cell before the edge, on the outside.
    const int32_t first = CellOf(edge + (d == 0 || d == 1 ? -1.0f : 1.0f));
    const float from = across ? t.y1 : t.x1, to = across ? t.y2 : t.x2;
    const float middle = (from + to) / 2;
    for (int32_t along = CellOf(from); along <= CellOf(to); ++along) {
      const float m = CellMiddle(along);
      if (m < from || m > to) continue;
      // The longest last run first; a shorter one where a full one would
      // cross a figure (a control close beside the box).
      for (int32_t length = kLastRun; length >= 1; --length) {
        int32_t run = kShortRun * (kLastRun - length);
        int32_t c = across ? first : along, r = across ? along : first;
        bool onGrid = true;
        for (int32_t k = 0; k + 1 < length && onGrid; ++k) {
          onGrid = OnGrid(c, r);
          if (!onGrid) break;
          run += g.Cost(c, r);
          c -= kDx[d], r -= kDy[d];
        }
        if (!onGrid || !OnGrid(c, r)) continue;
        int32_t reach = kUnreached, state = -1;
        for (int32_t arrived = 0; arrived < 4; ++arrived) {
          const int32_t s = (r * kColumns + c) * 4 + arrived;
          const int32_t k = ways.cost[size_t(s)];
          if (k == kUnreached) continue;
          const int32_t total = k + (arrived != d ? kTurn : 0);
          if (total < reach) reach = total, state = s;
        }
        if (state < 0) continue;
        const int32_t total = reach + run + kOffMiddle * int32_t(std::fabs(m - middle) / kCell);
        if (total < best.cost) {
          best.cost = total;
          best.state = state;
          best.tip = across ? RoutePoint{edge, m} : RoutePoint{m, edge};
          best.across = across;
        }
      }
    }
  }
  return best;
}

RoutePoint NearestOnBox(const UIRect& b, RoutePoint p) {
  return {std::clamp(p.x, b.x1, b.x2), std::clamp(p.y, b.y1, b.y2)};
}

// Drops the points in the middle of a straight stretch.
std::vector<RoutePoint> Corners(const std::vector<RoutePoint>& points) {
  std::vector<RoutePoint> out;
  for (const RoutePoint& p : points) {
    if (!out.empty() && out.back().x == p.x && out.back().y == p.y) continue;
    if (out.size() >= 2) {
      const RoutePoint& a = out[out.size() - 2];
      const RoutePoint& b = out.back();
      const float cross = (b.x - a.x) * (p.y - b.y) - (b.y - a.y) * (p.x - b.x);
      if (std::fabs(cross) < 0.01f) out.back() = p;
      else out.push_back(p);
    } else {
      out.push_back(p);
    }
  }
  return out;
}

}  // namespace

std::vector<RoutePoint> RoutePointer(const UIRect& box, const UIRect& target, const std::vector<UIRect>& figures) {
  // A target the box covers gets no pointer: there is nowhere to point from.
  if (target.x1 >= box.x1 && target.x2 <= box.x2 && target.y1 >= box.y1 && target.y2 <= box.y2) return {};
  const Grid grid(box, figures);
  const Ways ways(grid);
  const WayIn in = BestWayIn(grid, ways, target);
  if (in.state < 0) return {};
  std::vector<RoutePoint> cells;
  for (int32_t s = in.state; s >= 0; s = ways.from[size_t(s)]) {
    const int32_t cell = s / 4;
    cells.push_back({CellMiddle(cell % kColumns), CellMiddle(cell / kColumns)});
  }
  std::reverse(cells.begin(), cells.end());
  std::vector<RoutePoint> points{NearestOnBox(box, cells.front())};
  points.insert(points.end(), cells.begin(), cells.end());
  points.push_back(in.tip);
  return Corners(points);
}
