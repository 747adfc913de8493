#include "visuals/scene/editor_lot.h"

#include <algorithm>
#include <vector>

#include "city/blocks.h"
#include "engine/core/maths.h"
#include "engine/render/renderer.h"
#include "engine/scene/texture.h"

namespace {

// Square tiles of a texture over a rectangle at height y, one quad a tile,
// each showing the whole texture (textures share their pages). The
// coloured quads are the call whose corners are the world's on the software
// renderer too: its plain textured quads are screen positions.
void DrawTiles(CRenderer& r, int32_t slot, float x0, float z0, float x1, float z1, float tile, float y) {
  const CTexture* t = slot >= 0 ? TexSysGetTexture(slot) : nullptr;
  if (t == nullptr) return;
  const float u0 = t->uOffset, v0 = t->vOffset, u1 = t->uOffset + t->uSize, v1 = t->vOffset + t->vSize;
  std::vector<Vec3> quads;
  std::vector<TexCoord> uv;
  for (float z = z0; z < z1; z += tile)
    for (float x = x0; x < x1; x += tile) {
      const float xe = std::min(x + tile, x1), ze = std::min(z + tile, z1);
      quads.insert(quads.end(), {{x, y, z}, {xe, y, z}, {xe, y, ze}, {x, y, ze}});
      uv.insert(uv.end(), {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}});
    }
  const std::vector<uint32_t> white(quads.size() / 4, 0xFFFFFFFFu);
  r.DrawTexturedQuadsColoured(quads.data(), int32_t(white.size()), white.data(), uv.data(), t->pageIndex);
}

}  // namespace

void DrawEditorLot(CRenderer& r, int32_t grassSlot, int32_t pavementSlot) {
  DrawTiles(r, grassSlot, -500.0f, -500.0f, 570.0f, 570.0f, 50.0f, -0.1f);
  DrawTiles(r, pavementSlot, 0.0f, 0.0f, kEditorLotExtent, kEditorLotExtent, kLotSize, 0.0f);
}
