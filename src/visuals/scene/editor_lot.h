#pragma once
// The ground of the building editor's preview: grass round the lot as far as
// the view reaches, a little below it, and the pavement of the 7 by 7 cell
// lot, a tile a cell. The corners are the world's on both renderers.
#include <cstdint>

class CRenderer;

// The lot's side in world units (7 cells of 10).
inline constexpr float kEditorLotExtent = 70.0f;

// Draws the ground with the given texture slots (a missing one, or -1, is
// left out).
void DrawEditorLot(CRenderer& renderer, int32_t grassSlot, int32_t pavementSlot);
