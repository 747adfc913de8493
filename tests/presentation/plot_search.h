#pragma once
// The plot a walk drags out on a block: the first free one the use allows
// whose two corner lots the walk can reach (on the screen, clear of what
// covers the city there).
#include <algorithm>
#include <cstdint>
#include <utility>

#include "city/blocks.h"
#include "city/business_types.h"

// The lots of the plot's first and last corners (row * 7 + column), or -1
// for both when no plot passes `reachable`.
template <class Reachable>
std::pair<int32_t, int32_t> FirstFreePlot(const CBlock& block, const BusinessType& use, Reachable reachable) {
  const int32_t side = std::min(6, std::max(1, use.MaxSide));
  for (int32_t rows = 1; rows <= side; ++rows)
    for (int32_t columns = 1; columns <= side; ++columns) {
      if (rows * columns < use.MinArea || rows * columns > use.MaxArea) continue;
      for (int32_t r0 = 0; r0 + rows <= 7; ++r0)
        for (int32_t c0 = 0; c0 + columns <= 7; ++c0) {
          const int32_t first = r0 * 7 + c0, last = (r0 + rows - 1) * 7 + c0 + columns - 1;
          if (block.IsLotRegionFreeRect(c0, r0, c0 + columns - 1, r0 + rows - 1) && reachable(first) &&
              reachable(last))
            return {first, last};
        }
    }
  return {-1, -1};
}
