// The hardware renderer's batched drawing: the open batch in the dynamic
// buffers, the primitives, polylines, sprites, the entity queue, texture
// pages and model preparation.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/render/d3d_renderer.h"
#include "engine/scene/entity.h"
#include "engine/core/error.h"
#include "engine/render/light_ramp.h"
#include "engine/core/memory.h"
#include "engine/scene/model.h"
#include "engine/scene/texture.h"

using namespace platform;

namespace {

// Packs 2D quads, indexed meshes, polylines, sprites and queued entity models into one vertex and
// index batch at a time, then draws them. ReserveBatch locks room at the end of the open batch and
// CommitBatch adds the written counts to it. DrawBatch draws the batch in one indexed call and
// moves the batch start past it. DrawEntity only queues records per texture page unless immediate
// drawing is on, and DrawQueue later draws them in two passes, opaque pages first. The
// texture-page and model functions at the end create, fill and shrink page textures on the device.
constexpr uint32_t kSpecularNone = 0xFF000000u;
// Each quad takes four vertices, so a run of this many quads never needs more vertex room than one
// batch holds.
constexpr int32_t kMaxQuadsPerBatch = kBatchVertices / 4;
// Amounts passed to TexSysReducePages for texture detail 0 and detail 1, used once before the
// first download.
constexpr int64_t kTextureBudgetLow = 0xF00000;
constexpr int64_t kTextureBudgetMedium = 0x800000;

// Vertex image copied into the locked buffer: 36 bytes in all, where the first 28 (position,
// diffuse, specular, one u,v pair) serve the one-texture layout.
struct Vertex36 {
  float x, y, z;
  uint32_t diffuse, specular;
  float u, v, u2, v2;
};

}  // namespace

// ---- The open batch --------------------------------------------------------------

void CD3DRenderer::MarkBuffersFull() {
  // A start past the end of the buffer makes the next ReserveBatch take its overflow path, which
  // draws nothing pending and locks with discard from offset zero.
  batchFirstVertex_ = 2 * kBatchVertices;
  batchVertexCount_ = 0;
  batchFirstIndex_ = 0x12000;
  batchIndexCount_ = 0;
}

void CD3DRenderer::UnlockBuffers() {
  // Each buffer is unlocked only if ReserveBatch's lock on it succeeded, so this can be called at
  // any time, even twice.
  if (verticesLocked_ && boundVertices_) boundVertices_->Unlock();
  if (indicesLocked_ && boundIndices_) boundIndices_->Unlock();
  verticesLocked_ = indicesLocked_ = false;
}

void CD3DRenderer::BindVertexFormat(GpuBuffer* buffer, GpuVertexLayout layout, bool noClip) {
  if (!dev_.device || !buffer) return;
  // Screen-layout vertices use the second index buffer and every other layout uses the first.
  GpuBuffer* indices = dev_.indices[layout == GpuVertexLayout::Screen ? 1 : 0].get();
  if (buffer != boundVertices_ || indices != boundIndices_) {
    // Pending geometry belongs to the old buffers, so it is drawn before anything is rebound; the
    // entity queue is drawn too, except when the layout being left is Screen.
    DrawBatch();
    if (layout_ != GpuVertexLayout::Screen) DrawQueue();
    UnlockBuffers();
    dev_.device->SetStreamSource(buffer, layout);
    dev_.device->SetIndices(indices, 0);
    boundVertices_ = buffer;
    boundIndices_ = indices;
    layout_ = layout;
    stride_ = GpuVertexStride(layout);
    // The new buffer's contents are unknown, so its first reservation must discard.
    MarkBuffersFull();
    ++GetRendererStats().vertexFormatChanges;
  }
  // The clipping state is cached in clipping_ and sent to the device only when it changes.
  const int8_t clip = noClip ? 0 : 1;
  if (clipping_ != clip) {
    dev_.device->SetRenderState(GpuState::Clipping, uint32_t(clip));
    clipping_ = clip;
  }
}

// Reserves n vertices and m indices after the open batch for one texture page. If they don't fit,
// the batch is drawn and the room starts again at zero under a discard lock; otherwise a
// no-overwrite lock appends behind data the device may still be reading. For example, with the
// batch starting at vertex 100 holding 20 vertices, out.base is 120 and the lock starts at byte
// 120 * stride_. On any failed lock both buffers are unlocked and false is returned, and callers
// then drop the draw.
bool CD3DRenderer::ReserveBatch(int32_t n, int32_t m, int32_t page, BatchSpace& out) {
  if (!boundVertices_ || !boundIndices_ || n <= 0 || n > kBatchVertices || m < 0 ||
      m > kBatchIndices)
    return false;
  uint32_t flags = kGpuLockNoOverwrite;
  if (batchFirstVertex_ + batchVertexCount_ + n > kBatchVertices ||
      batchFirstIndex_ + batchIndexCount_ + m > kBatchIndices) {
    DrawBatch();
    batchFirstVertex_ = batchVertexCount_ = batchFirstIndex_ = batchIndexCount_ = 0;
    batchPage_ = page;
    flags = kGpuLockDiscard;
    ++GetRendererStats().discardLocks;
  } else {
    // One batch is drawn with one page bound, so a different page ends the batch even when there
    // is room.
    if (page != batchPage_) {
      DrawBatch();
      batchPage_ = page;
    }
    ++GetRendererStats().noOverwriteLocks;
  }
  const int32_t at = batchFirstVertex_ + batchVertexCount_;
  const int32_t indexAt = batchFirstIndex_ + batchIndexCount_;
  out.base = at;
  out.vertices = static_cast<uint8_t*>(boundVertices_->Lock(at * stride_, n * stride_, flags));
  verticesLocked_ = out.vertices != nullptr;
  out.indices = nullptr;
  // With m == 0 (point and line runs) no index lock is taken and out.indices stays null.
  if (m > 0) {
    out.indices = static_cast<uint16_t*>(boundIndices_->Lock(indexAt * 2, m * 2, flags));
    indicesLocked_ = out.indices != nullptr;
  }
  if (!out.vertices || (m > 0 && !out.indices)) {
    UnlockBuffers();
    return false;
  }
  return true;
}

// Must follow a successful ReserveBatch with n and m at most what was reserved; the counts become
// part of the open batch and both buffers are unlocked.
void CD3DRenderer::CommitBatch(int32_t n, int32_t m) {
  batchVertexCount_ += n;
  batchIndexCount_ += m;
  GetRendererStats().verticesSubmitted += n;
  GetRendererStats().indexTotal += m;
  UnlockBuffers();
}

void CD3DRenderer::DrawBatch() {
  if (batchVertexCount_ <= 0 || batchIndexCount_ <= 0 || !dev_.device) return;
  UnlockBuffers();
  // Fewer than three indices make no triangle, yet the cursor still moves past them below.
  if (batchIndexCount_ > 2) {
    BindStage(0, batchPage_);
    // Stage 1 is bound only in the two-stage mode, with the page held in stage1Page_.
    if (stageCount_ == 2) BindStage(1, stage1Page_);
    ApplyStates();
    dev_.device->DrawIndexed(batchFirstVertex_, batchVertexCount_, batchFirstIndex_,
                             batchIndexCount_ / 3);
    ++GetRendererStats().drawCalls;
  }
  // The drawn range is never written again before a discard, which is what lets ReserveBatch
  // append with no-overwrite locks.
  batchFirstVertex_ += batchVertexCount_;
  batchVertexCount_ = 0;
  batchFirstIndex_ += batchIndexCount_;
  batchIndexCount_ = 0;
}

void CD3DRenderer::WriteTexturedVertex(uint8_t* at, const Vec3& p, uint32_t diffuse,
                                       uint32_t specular, float u, float v) {
  Vertex36 vertex{p.x, p.y, p.z, diffuse, specular, u, v, 0.0f, 0.0f};
  // The two-texture layout takes the zeroed second coordinate pair as well; narrower strides take
  // the first seven fields only.
  std::memcpy(at, &vertex, size_t(stride_ >= 36 ? 36 : 28));
}

template <typename Write>
void CD3DRenderer::EmitIndexed(const uint16_t* indices, int32_t indexCount, int32_t vertexCount,
                               int32_t page, Write write) {
  // Trailing indices that don't make a whole triangle are dropped: 10 indices become 9.
  indexCount -= indexCount % 3;
  if (!indices || indexCount <= 0 || vertexCount <= 0) return;
  // Any index past the vertex count rejects the whole draw before anything is written.
  for (int32_t i = 0; i < indexCount; ++i)
    if (indices[i] >= vertexCount) {
      ReportErrorF(1, "Draw skipped: index %d of %d vertices", int32_t(indices[i]), vertexCount);
      return;
    }
  // Writes nv vertices (taken from the list `vertices`, or 0..nv-1 when it is null) and rebases
  // each local index by the reserved base.
  auto emit = [&](const int32_t* vertices, int32_t nv, const uint16_t* local, int32_t ni) {
    BatchSpace space;
    if (!ReserveBatch(nv, ni, page, space)) return;
    for (int32_t i = 0; i < nv; ++i)
      write(space.vertices + size_t(i) * size_t(stride_), vertices ? vertices[i] : i);
    for (int32_t i = 0; i < ni; ++i) space.indices[i] = uint16_t(local[i] + space.base);
    CommitBatch(nv, ni);
  };
  // A mesh that fits one batch is copied as it is; larger ones are split below into pieces that
  // each fit.
  if (vertexCount <= kBatchVertices && indexCount <= kBatchIndices) {
    emit(nullptr, vertexCount, indices, indexCount);
    return;
  }
  // remap holds each source vertex's slot in the current piece, or -1; used lists the source
  // vertices in slot order.
  std::vector<int32_t> remap(size_t(vertexCount), -1);
  std::vector<int32_t> used;
  std::vector<uint16_t> local;
  auto flush = [&]() {
    if (!local.empty()) emit(used.data(), int32_t(used.size()), local.data(), int32_t(local.size()));
    // Only the entries this piece touched are reset, so clearing costs the piece's size, not the
    // whole mesh's.
    for (int32_t v : used) remap[size_t(v)] = -1;
    used.clear();
    local.clear();
  };
  for (int32_t t = 0; t < indexCount; t += 3) {
    int32_t fresh = 0;
    for (int32_t k = 0; k < 3; ++k)
      if (remap[indices[t + k]] < 0) ++fresh;
    if (int32_t(used.size()) + fresh > kBatchVertices || int32_t(local.size()) + 3 > kBatchIndices)
      flush();
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t v = indices[t + k];
      if (remap[size_t(v)] < 0) {
        remap[size_t(v)] = int32_t(used.size());
        used.push_back(v);
      }
      local.push_back(uint16_t(remap[size_t(v)]));
    }
  }
  flush();
}

// ---- Quads and rectangles ----------------------------------------------------------

void CD3DRenderer::QuadBatch(const Vec3* quads, int32_t count, const TexCoord* coords,
                             int32_t page, const uint32_t* colours, int32_t coloursPerQuad) {
  // Queued entities are drawn first so that they come out under this later 2D work, as they were
  // asked for first.
  if (count <= 0 || !quads || !dev_.device) return;
  DrawQueue();
  BindSingleTexture();
  if (page >= 0 && textures_ && page < textures_->pageCount) TexSysMarkPageUsed(page);
  for (int32_t done = 0; done < count;) {
    // Runs of kMaxQuadsPerBatch at most, so 4n vertices always fit in an empty batch; if a
    // reservation fails the remaining quads are dropped.
    const int32_t n = std::min(kMaxQuadsPerBatch, count - done);
    BatchSpace space;
    if (!ReserveBatch(4 * n, 6 * n, page, space)) return;
    for (int32_t q = 0; q < n; ++q) {
      const int32_t i = done + q;
      for (int32_t k = 0; k < 4; ++k) {
        uint32_t colour = 0xFFFFFFFFu;
        // coloursPerQuad of 4 gives every corner its own colour (Gouraud); any other value with
        // colours set takes one colour per quad; without colours the quad is white.
        if (colours) colour = coloursPerQuad == 4 ? colours[4 * i + k] : colours[i];
        const float u = coords ? coords[4 * i + k].u : 0.0f, v = coords ? coords[4 * i + k].v : 0.0f;
        WriteTexturedVertex(space.vertices + size_t(4 * q + k) * size_t(stride_), quads[4 * i + k],
                            colour, kSpecularNone, u, v);
      }
      // Corners 0,1,2,3 become triangles (0,1,2) and (0,2,3), a fan over the quad.
      const uint16_t b = uint16_t(space.base + 4 * q);
      const uint16_t tri[6] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2),
                               uint16_t(b + 3)};
      std::memcpy(space.indices + 6 * q, tri, sizeof(tri));
    }
    CommitBatch(4 * n, 6 * n);
    triangles_ += 2 * n;
    done += n;
  }
}

void CD3DRenderer::DrawTexturedPolygon(const Vec3* corners, int32_t cornerCount,
                                       const TexCoord* coords, int32_t page) {
  // Only whole groups of four corners are drawn: 10 corners give two quads.
  DrawTexturedQuads(corners, cornerCount / 4, coords, page);
}

void CD3DRenderer::DrawTexturedQuadsShaded(const Vec3* quads, int32_t count,
                                           const TexCoord* coords, int32_t page,
                                           const uint32_t* colours) {
  if (count <= 0 || !quads || !coords) return;
  // Runs of quads drawn as they are, between the shrunk ones.
  int32_t first = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (!ShrunkScreenQuad(quads + 4 * i, coords + 4 * i, page, colours ? colours[i] : 0xFFFFFFFFu)) continue;
    if (i > first) {
      // ShrunkScreenQuad leaves point sampling on, so normal filters are put back before each
      // ordinary run.
      SampleWholeTexels(false);
      QuadBatch(quads + 4 * first, i - first, coords + 4 * first, page, colours ? colours + first : nullptr, 1);
    }
    first = i + 1;
  }
  SampleWholeTexels(false);
  if (count > first)
    QuadBatch(quads + 4 * first, count - first, coords + 4 * first, page, colours ? colours + first : nullptr, 1);
}

// A screen rectangle drawn smaller than its texels (scaled text): one
// filtered sample a pixel falls between the texels of a stroke a texel
// wide and leaves a quarter of it, or nothing. Each pixel takes instead the
// texels whose middles its share of the rectangle holds, as the software
// renderer shrinks one: the nearest texel, sampled again with the texture
// moved across the pixel's share, drawn over itself.
bool CD3DRenderer::ShrunkScreenQuad(const Vec3* q, const TexCoord* t, int32_t page, uint32_t colour) {
  // Applies only with screen scales set and a page the texture system holds; anything else returns
  // false and is drawn normally.
  if (!(orthoPixelsX_ > 0) || !(orthoPixelsY_ > 0) || !textures_ || page < 0 || page >= textures_->pageCount)
    return false;
  // Only an axis-aligned quad whose texture coordinates are aligned the same way qualifies, with
  // corner 0 at the smaller x and y and corner 2 at the larger.
  const bool upright = q[0].y == q[1].y && q[2].y == q[3].y && q[0].x == q[3].x && q[1].x == q[2].x &&
                       t[0].v == t[1].v && t[2].v == t[3].v && t[0].u == t[3].u && t[1].u == t[2].u;
  const float pixelsWide = (q[2].x - q[0].x) * orthoPixelsX_, pixelsHigh = (q[2].y - q[0].y) * orthoPixelsY_;
  if (!upright || !(pixelsWide > 0) || !(pixelsHigh > 0) || t[2].u <= t[0].u || t[2].v <= t[0].v) return false;
  const TexturePage& p = textures_->pages[page];
  const float texelsWide = (t[2].u - t[0].u) * p.width, texelsHigh = (t[2].v - t[0].v) * p.height;
  // A quad with no more texels than pixels on both axes needs nothing special.
  if (texelsWide <= pixelsWide && texelsHigh <= pixelsHigh) return false;
  // The samples of a pixel run from half a texel past its share's first
  // edge to half a texel short of its last, at most a texel apart, drawn a
  // hair back: each texel whose middle the share holds is sampled, one on
  // the share's first edge too.
  struct Shifts {
    int32_t count = 1;
    float first = 0, step = 0;  // page units
  };
  // Spreads the samples of one axis. At 3 texels a pixel, reach is 1 texel and count is 3, so the
  // offsets are -1.01, -0.01 and 0.99 texels; at 2.5, reach is 0.75, count 3 and step 0.75 texels.
  // An axis at a texel a pixel or fewer keeps one sample with no offset.
  auto across = [](float texels, float pixels, float pageSide) {
    Shifts s;
    const float perPixel = texels / pixels;
    if (perPixel <= 1.0f) return s;
    constexpr float kBack = 0.01f;  // texels
    const float reach = (perPixel - 1.0f) / 2.0f;  // off the pixel's middle, in texels
    s.count = std::max(2, int32_t(std::ceil(perPixel)));
    s.first = (-reach - kBack) / pageSide;
    s.step = 2.0f * reach / float(s.count - 1) / pageSide;
    return s;
  };
  const Shifts su = across(texelsWide, pixelsWide, p.width), sv = across(texelsHigh, pixelsHigh, p.height);
  // Every copy is sampled with point filtering so that each one takes exactly one texel.
  SampleWholeTexels(true);
  shrunkQuads_.clear();
  shrunkCoords_.clear();
  // su.count times sv.count copies of the quad, identical in place and colour, each with the
  // texture moved by one pair of offsets.
  for (int32_t a = 0; a < su.count; ++a)
    for (int32_t b = 0; b < sv.count; ++b) {
      const float du = su.first + float(a) * su.step, dv = sv.first + float(b) * sv.step;
      for (int32_t k = 0; k < 4; ++k) {
        shrunkQuads_.push_back(q[k]);
        shrunkCoords_.push_back({t[k].u + du, t[k].v + dv});
      }
    }
  shrunkColours_.assign(shrunkQuads_.size() / 4, colour);
  // These member vectors keep their capacity from one shrunk quad to the next.
  QuadBatch(shrunkQuads_.data(), int32_t(shrunkColours_.size()), shrunkCoords_.data(), page, shrunkColours_.data(), 1);
  return true;
}

void CD3DRenderer::SampleWholeTexels(bool on) {
  // The guard keeps a second call with true from saving the point filters over the filters to
  // restore.
  if (on == wholeTexels_) return;
  SetShader(-1);  // what is pending was asked for under the filters in force
  ShaderStage& stage = current_.stages[0];
  if (on) {
    // The whole stage is saved, but only its three filters are put back when point sampling is
    // turned off.
    filtersBefore_ = stage;
    stage.minFilter = stage.magFilter = kFilterPoint;
    stage.mipFilter = kFilterNone;
  } else {
    stage.minFilter = filtersBefore_.minFilter;
    stage.magFilter = filtersBefore_.magFilter;
    stage.mipFilter = filtersBefore_.mipFilter;
  }
  wholeTexels_ = on;
  // dirty_ has ApplyStates send the changed stage to the device before the next draw.
  dirty_ = true;
}

void CD3DRenderer::DrawTexturedQuads(const Vec3* quads, int32_t count, const TexCoord* coords,
                                     int32_t page) {
  QuadBatch(quads, count, coords, page, nullptr, 0);
}

void CD3DRenderer::DrawTexturedQuadsTinted(const Vec3* quads, int32_t count,
                                           const TexCoord* coords, int32_t page,
                                           const uint32_t* colours) {
  QuadBatch(quads, count, coords, page, colours, 1);
}

void CD3DRenderer::DrawTexturedQuadsColoured(const Vec3* quads, int32_t count,
                                             const uint32_t* colours, const TexCoord* coords,
                                             int32_t page) {
  QuadBatch(quads, count, coords, page, colours, 1);
}

void CD3DRenderer::DrawFlatQuads(const Vec3* quads, int32_t count, const uint32_t* colours) {
  // Page -1 draws untextured, one colour a quad.
  QuadBatch(quads, count, nullptr, -1, colours, 1);
}

void CD3DRenderer::DrawGouraudQuads(const Vec3* quads, int32_t count, const uint32_t* colours) {
  // Four colours a quad, one per corner.
  QuadBatch(quads, count, nullptr, -1, colours, 4);
}

void CD3DRenderer::DrawTexturedRectsColoured(const ScreenRect* rects, int32_t count,
                                             const TexRect* texRects, int32_t page,
                                             const uint32_t* colours) {
  if (count <= 0 || !rects || !texRects) return;
  // Built in stack chunks of 64 rectangles so no heap memory is needed for any count.
  constexpr int32_t kChunk = 64;
  Vec3 quads[kChunk * 4];
  TexCoord coords[kChunk * 4];
  for (int32_t done = 0; done < count; done += kChunk) {
    const int32_t n = std::min(kChunk, count - done);
    for (int32_t i = 0; i < n; ++i) {
      const ScreenRect& r = rects[done + i];
      const TexRect& t = texRects[done + i];
      // Corners go round the rectangle as x0y0, x1y0, x1y1, x0y1, matching QuadBatch's fan; each
      // corner takes the texture rectangle's matching corner.
      quads[4 * i + 0] = {r.x0, r.y0, r.z};
      quads[4 * i + 1] = {r.x1, r.y0, r.z};
      quads[4 * i + 2] = {r.x1, r.y1, r.z};
      quads[4 * i + 3] = {r.x0, r.y1, r.z};
      coords[4 * i + 0] = {t.u0, t.v0};
      coords[4 * i + 1] = {t.u1, t.v0};
      coords[4 * i + 2] = {t.u1, t.v1};
      coords[4 * i + 3] = {t.u0, t.v1};
    }
    QuadBatch(quads, n, coords, page, colours ? colours + done : nullptr, 1);
  }
}

void CD3DRenderer::DrawTexturedRects(const ScreenRect* rects, int32_t count,
                                     const TexRect* texRects, int32_t page) {
  DrawTexturedRectsColoured(rects, count, texRects, page, nullptr);
}

// ---- Indexed primitives ---------------------------------------------------------

void CD3DRenderer::DrawIndexedTextured(const VertexTextured* vertices, const uint16_t* indices,
                                       int32_t vertexCount, int32_t indexCount, int32_t page) {
  if (vertexCount <= 0 || indexCount <= 0 || !vertices || !dev_.device) return;
  DrawQueue();
  BindSingleTexture();
  EmitIndexed(indices, indexCount, vertexCount, page, [&](uint8_t* at, int32_t v) {
    // Vertices are copied byte for byte, so VertexTextured must be laid out as the bound buffer's
    // vertex.
    std::memcpy(at, &vertices[v], sizeof(VertexTextured));
  });
  triangles_ += indexCount / 3;
}

void CD3DRenderer::DrawIndexedUntextured(const VertexUntextured* vertices,
                                         const uint16_t* indices, int32_t vertexCount,
                                         int32_t indexCount) {
  if (vertexCount <= 0 || indexCount <= 0 || !vertices || !dev_.device) return;
  DrawQueue();
  BindSingleTexture();
  EmitIndexed(indices, indexCount, vertexCount, -1, [&](uint8_t* at, int32_t v) {
    const VertexUntextured& s = vertices[v];
    WriteTexturedVertex(at, {s.x, s.y, s.z}, s.colour, kSpecularNone, 0.0f, 0.0f);
  });
  triangles_ += indexCount / 3;
}

void CD3DRenderer::DrawIndexedTwoTextures(const VertexTwoTextures* vertices,
                                          const uint16_t* indices, int32_t vertexCount,
                                          int32_t page, int32_t, int32_t indexCount) {
  if (vertexCount <= 0 || indexCount <= 0 || !vertices || !dev_.device) return;
  DrawQueue();
  // Switches to the two-texture buffer, which draws anything batched for the previous one first.
  BindVertexFormat(dev_.twoTextureVertices.get(), GpuVertexLayout::TwoTextures, false);
  EmitIndexed(indices, indexCount, vertexCount, page, [&](uint8_t* at, int32_t v) {
    std::memcpy(at, &vertices[v], sizeof(VertexTwoTextures));
  });
  triangles_ += indexCount / 3;
}

// ---- Polylines ------------------------------------------------------------------

void CD3DRenderer::BeginPolyline(int32_t mode) {
  // Only the two known modes are taken; any other keeps the mode already set.
  if (mode == kPolylineStrip || mode == kPolylinePoints) polylineMode_ = mode;
  BindSingleTexture();
  DrawBatch();
  DrawQueue();
}

void CD3DRenderer::DrawPolyline(int32_t count, const PolylinePoint* points) {
  if (count <= 0 || !points || !dev_.device) return;
  const bool strip = polylineMode_ == kPolylineStrip;
  if (strip && count < 2) return;
  // A strip drawn while entities are being queued goes out as screen bands, not device lines.
  if (strip && !immediateEntities_) {
    DrawLineBandsInTheCity(count, points);
    return;
  }
  DrawBatch();
  // Long lines go in runs; a strip's runs share their joining point.
  for (int32_t first = 0; first < count;) {
    // Runs up to a batch long; for a strip each run after the first starts on the previous run's
    // last point. With kBatchVertices + 10 points, the first run takes kBatchVertices points and
    // the second takes the last 11.
    const int32_t n = std::min(kBatchVertices, count - first);
    BatchSpace space;
    // batchPage_ is passed so the page check in ReserveBatch never ends the batch for a line run.
    if (!ReserveBatch(n, 0, batchPage_, space)) return;
    for (int32_t i = 0; i < n; ++i) {
      const PolylinePoint& p = points[first + i];
      WriteTexturedVertex(space.vertices + size_t(i) * size_t(stride_), {p.x, p.y, p.z}, p.colour,
                          kSpecularNone, 0.0f, 0.0f);
    }
    UnlockBuffers();
    BindStage(0, -1);
    ApplyStates();
    // Lines are drawn here straight from the buffer rather than through DrawBatch, and the batch
    // cursors below are moved past the run by hand.
    if (strip)
      dev_.device->Draw(GpuPrimitive::LineStrip, space.base, n - 1);
    else
      dev_.device->Draw(GpuPrimitive::PointList, space.base, n);
    ++GetRendererStats().drawCalls;
    batchFirstVertex_ = space.base + n;
    batchVertexCount_ = 0;
    batchFirstIndex_ += batchIndexCount_;
    batchIndexCount_ = 0;
    if (first + n >= count) break;
    // A strip's runs overlap by one point so the joint isn't lost; points don't overlap.
    first += strip ? n - 1 : n;
  }
}

// A line in the city (a plot's outline) is drawn as bands of a width that
// follows the window's height: a device line is one pixel in any window,
// where the software renderer's line is a pixel of its 640 by 480 frame,
// stretched. Neither fogged nor blended, as the software renderer puts it
// on its frame.
void CD3DRenderer::DrawLineBandsInTheCity(int32_t count, const PolylinePoint* points) {
  constexpr float kPixelsPer480Rows = 1.5f;
  DrawBatch();
  DrawQueue();
  // Bands are built in screen coordinates, with clipping off for this layout.
  BindVertexFormat(dev_.screenVertices.get(), GpuVertexLayout::Screen, true);
  dev_.device->SetRenderState(GpuState::FogEnable, 0);
  // With a 960-row window the half width is 1.5 * 960 / 480 / 2 = 1.5 pixels, a band 3 pixels
  // wide.
  const float halfWidth = kPixelsPer480Rows * float(height_) / 480.0f / 2.0f;
  Mat43 view;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) view.m[r][c] = view_[r * 4 + c];
  for (int32_t i = 0; i + 1 < count; ++i) {
    const Vec3 world[2] = {{points[i].x, points[i].y, points[i].z},
                           {points[i + 1].x, points[i + 1].y, points[i + 1].z}};
    Vec3 ends[2];
    MatTransformPoints(view, world, ends, 2);
    // Each segment takes the colour of its first point.
    AddLineBand(ends[0], ends[1], points[i].colour, halfWidth);
  }
  DrawBatch();
  // Fog is turned back on only when the settings ask for it.
  if (dev_.settings.fog) dev_.device->SetRenderState(GpuState::FogEnable, 1);
}

// One band from `from` to `to` (view space), cut at the near distance,
// square at its ends so that the bands of a strip meet at the corners.
void CD3DRenderer::AddLineBand(const Vec3& from, const Vec3& to, uint32_t colour, float halfWidth) {
  Vec3 ends[2] = {from, to};
  // The segment is cut where it passes the near distance; if nothing is left in front of it, no
  // band is drawn.
  if (!CutCityLineAtNear(ends, near_)) return;
  const float w = float(width_), h = float(height_);
  float x[2], y[2], z[2], rhw[2];
  for (int k = 0; k < 2; ++k) {
    rhw[k] = 1.0f / ends[k].z;
    // Projects as the device would, with y flipped to run down the screen. The depth uses the same
    // q_ and qn_ as the halo sprites, scaled by kCityLineDepthLead.
    x[k] = (ends[k].x * projection_[0] * rhw[k] + projection_[8] + 1.0f) * w * 0.5f;
    y[k] = (1.0f - (ends[k].y * projection_[5] * rhw[k] + projection_[9])) * h * 0.5f;
    z[k] = q_ - qn_ * rhw[k] * kCityLineDepthLead;
  }
  const float dx = x[1] - x[0], dy = y[1] - y[0], length = std::sqrt(dx * dx + dy * dy);
  // Ends that land on the same pixel give no direction to build a band along.
  if (!(length > 0.01f)) return;
  // Each end is pushed out by the half width along the line as well as across it. From (10,20) to
  // (30,20) with half width 1.5: ax = 1.5, ay = 0, nx = 0, ny = 1.5, giving corners (8.5,21.5),
  // (31.5,21.5), (31.5,18.5) and (8.5,18.5).
  const float ax = dx / length * halfWidth, ay = dy / length * halfWidth;  // along
  const float nx = -ay, ny = ax;                                            // across
  struct Screen {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
  } corners[4] = {{x[0] - ax + nx, y[0] - ay + ny, z[0], rhw[0], colour, kSpecularNone, 0, 0},
                  {x[1] + ax + nx, y[1] + ay + ny, z[1], rhw[1], colour, kSpecularNone, 0, 0},
                  {x[1] + ax - nx, y[1] + ay - ny, z[1], rhw[1], colour, kSpecularNone, 0, 0},
                  {x[0] - ax - nx, y[0] - ay - ny, z[0], rhw[0], colour, kSpecularNone, 0, 0}};
  BatchSpace space;
  if (!ReserveBatch(4, 12, -1, space)) return;
  std::memcpy(space.vertices, corners, sizeof(corners));
  // Both windings: whichever way the shader culls, one of them stands.
  const uint16_t b = uint16_t(space.base);
  const uint16_t tri[12] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3),
                            b, uint16_t(b + 2), uint16_t(b + 1), b, uint16_t(b + 3), uint16_t(b + 2)};
  std::memcpy(space.indices, tri, sizeof(tri));
  CommitBatch(4, 12);
  triangles_ += 2;
}

// ---- Sprites --------------------------------------------------------------------

void CD3DRenderer::DrawSprites(int32_t count, const Vec3* positions, const uint32_t* colours,
                               int32_t page, const float* sizes, float depthOffset, int32_t) {
  if (count <= 0 || !positions || !colours || !sizes || !dev_.device) return;
  // The caller's positions are transformed in place, as the batch expects.
  Vec3* points = const_cast<Vec3*>(positions);
  // Halos are drawn as screen-space rectangles; otherwise sprites are squares in view space drawn
  // through the device transform.
  if (dev_.settings.halos)
    DrawHaloSprites(count, points, colours, page, sizes, depthOffset);
  else
    DrawSpritesInView(count, points, colours, page, sizes, depthOffset);
}

void CD3DRenderer::DrawSpritesInView(int32_t count, Vec3* positions, const uint32_t* colours,
                                     int32_t page, const float* sizes, float depthOffset) {
  DrawQueue();
  BindSingleTexture();
  Mat43 view;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) view.m[r][c] = view_[r * 4 + c];
  // Positions become view-space points in the caller's array.
  MatTransformPointsInPlace(view, positions, sizeof(Vec3), count);
  std::vector<Vec3> quads(size_t(count) * 4);
  std::vector<TexCoord> coords(size_t(count) * 4);
  for (int32_t i = 0; i < count; ++i) {
    const Vec3& p = positions[i];
    const float s = sizes[i], z = p.z + depthOffset;
    Vec3* q = &quads[size_t(i) * 4];
    // A square of half side s faces the viewer around each point; corner 0 (at -x, +y) takes
    // texture coordinate (0,0).
    q[0] = {p.x - s, p.y + s, z};
    q[1] = {p.x - s, p.y - s, z};
    q[2] = {p.x + s, p.y - s, z};
    q[3] = {p.x + s, p.y + s, z};
    TexCoord* t = &coords[size_t(i) * 4];
    t[0] = {0, 0}, t[1] = {0, 1}, t[2] = {1, 1}, t[3] = {1, 0};
  }
  // Pending geometry is drawn under the camera's view before the view is replaced by identity for
  // the sprites; ApplyCamera then sets the camera again.
  DrawBatch();
  float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  SetTransform(GpuTransform::View, identity);
  QuadBatch(quads.data(), count, coords.data(), page, colours, 1);
  ApplyCamera();
}

void CD3DRenderer::DrawHaloSprites(int32_t count, Vec3* positions, const uint32_t* colours,
                                   int32_t page, const float* sizes, float depthOffset) {
  Mat43 view;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) view.m[r][c] = view_[r * 4 + c];
  MatTransformPointsInPlace(view, positions, sizeof(Vec3), count);
  DrawBatch();
  DrawQueue();
  BindVertexFormat(dev_.screenVertices.get(), GpuVertexLayout::Screen, true);
  if (page >= 0 && textures_ && page < textures_->pageCount) TexSysMarkPageUsed(page);
  const float w = float(width_), h = float(height_);
  const float sx = projection_[0] * w * 0.5f, sy = projection_[5] * h * 0.5f;
  for (int32_t i = 0; i < count; ++i) {
    Vec3& p = positions[i];
    // The offset is added to the caller's array too, and anything not beyond the near distance is
    // dropped.
    p.z += depthOffset;
    if (!(p.z > near_)) continue;
    const float inv = 1.0f / p.z;
    const float cx = (p.x * projection_[0] * inv + projection_[8] + 1.0f) * w * 0.5f;
    const float cy = (1.0f - (p.y * projection_[5] * inv + projection_[9])) * h * 0.5f;
    // The on-screen radius shrinks with distance: half the size at twice the depth.
    const float rx = sizes[i] * sx * inv, ry = sizes[i] * sy * inv;
    float x0 = cx - rx, x1 = cx + rx, y0 = cy - ry, y1 = cy + ry;
    // Rectangles entirely off the screen are skipped.
    if (x1 < 0 || x0 > w || y1 < 0 || y0 > h) continue;
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    // Trims a span to [lo, hi] and moves its texture coordinates by the same share. From -10 to 30
    // cut at 0, a quarter of the span is lost, so ta goes from 0 to 0.25.
    auto cut = [](float& a, float& b, float& ta, float& tb, float lo, float hi) {
      const float span = b - a;
      if (span <= 0) return;
      if (a < lo) ta += (tb - ta) * (lo - a) / span, a = lo;
      if (b > hi) tb -= (tb - ta) * (b - hi) / (b - a), b = hi;
    };
    cut(x0, x1, u0, u1, 0.0f, w);
    cut(y0, y1, v0, v1, 0.0f, h);
    BatchSpace space;
    // Once room can't be had, the remaining sprites are dropped.
    if (!ReserveBatch(4, 6, page, space)) break;
    const float z = q_ - qn_ * inv;
    struct Screen {
      float x, y, z, rhw;
      uint32_t diffuse, specular;
      float u, v;
    } corners[4] = {{x0, y0, z, inv, colours[i], kSpecularNone, u0, v0},
                    {x0, y1, z, inv, colours[i], kSpecularNone, u0, v1},
                    {x1, y1, z, inv, colours[i], kSpecularNone, u1, v1},
                    {x1, y0, z, inv, colours[i], kSpecularNone, u1, v0}};
    std::memcpy(space.vertices, corners, sizeof(corners));
    const uint16_t b = uint16_t(space.base);
    const uint16_t tri[6] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2),
                             uint16_t(b + 3)};
    std::memcpy(space.indices, tri, sizeof(tri));
    CommitBatch(4, 6);
    triangles_ += 2;
  }
  DrawBatch();
}

// ---- Entities -------------------------------------------------------------------

namespace {

// Rows 0..2 of a matrix applied to a vector (world direction into model space).
Vec3 IntoModel(const Mat43& m, const Vec3& v) {
  // Dots v with each of the first three rows; for rows that are orthonormal this takes a world
  // direction into the model's axes. The result is normalised, so scale in the matrix doesn't
  // change it.
  Vec3 out{m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z,
           m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
           m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
  VecNormalise(out);
  return out;
}

Vec3 Scaled(const Vec3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }

const CModel* EntityModel(const CEntity& e) {
  if (!e.model) return nullptr;
  // The level is used only when it is non-negative, under the model's count and below 3; otherwise
  // level 0 is taken.
  int32_t level = e.lod >= 0 && uint32_t(e.lod) < e.model->count && e.lod < 3 ? e.lod : 0;
  return ModSysGetModel(e.model->handles[level]);
}

}  // namespace

// Returns the page holding the texture in this slot, or -1 for no texture system, no texture, or a
// page index outside [0, kMaxPageTextures).
int32_t CD3DRenderer::PageOfTexture(int32_t slot) const {
  if (!textures_) return -1;
  const CTexture* t = TexSysGetTexture(slot);
  if (!t || t->pageIndex < 0 || t->pageIndex >= kMaxPageTextures) return -1;
  return t->pageIndex;
}

void CD3DRenderer::DrawEntity(CEntity* entity) {
  if (!entity || !dev_.device) return;
  // SetShader(-1) is the call the depth pre-pass makes to have pending work drawn, made here once
  // the records pass kDrawQueueFlushAt.
  if (recordCount_ > kDrawQueueFlushAt) SetShader(-1);
  const CModel* model = EntityModel(*entity);
  if (!model || model->primitiveCount == 0 || !model->primitives) return;
  DrawRecord rec{};
  rec.matrix = entity->world;
  // Row 2 is negated to flip the model's z axis; DrawQueuedGroup's fast path below relies on this,
  // taking z as translation minus p.z.
  for (float& v : rec.matrix.m[2]) v = -v;
  const Mat43& w = entity->world;
  // Flag 1 marks a world matrix whose 3x3 part is identity, so each vertex needs only the
  // translation added.
  if (w.m[0][0] == 1 && w.m[1][1] == 1 && w.m[2][2] == 1 && w.m[0][1] == 0 && w.m[0][2] == 0 &&
      w.m[1][0] == 0 && w.m[1][2] == 0 && w.m[2][0] == 0 && w.m[2][1] == 0)
    rec.flags |= 1;
  // Light and normals are unit vectors, so their dot, scaled by 127, falls within [-127, 127] as a
  // diffuse ramp index.
  rec.light = Scaled(IntoModel(rec.matrix, g_LightDirection), 127.0f);
  if (SpecularHighlights) {
    Vec3 eye{camPos_.x - entity->position.x, camPos_.y - entity->position.y,
             camPos_.z - entity->position.z};
    VecNormalise(eye);
    // The halfway vector, taken between the eye and light directions in model space and scaled to
    // 127, drives the highlight; flag 4 turns it on.
    Vec3 h = Scaled(IntoModel(rec.matrix, eye), 127.0f);
    h = {h.x + rec.light.x, h.y + rec.light.y, h.z + rec.light.z};
    VecNormalise(h);
    rec.halfway = Scaled(h, 127.0f);
    rec.flags |= 4;
  }
  rec.colour = entity->colour;
  // Flag 2 marks the record unlit, so it is drawn flat in its own colour.
  if (!lighting_) rec.flags |= 2;  // the queue is drawn later, under whatever lighting is on then
  // The frame is kept within the model's frames; a model with zero frames uses frame 0.
  rec.frame = std::clamp<int32_t>(entity->animFrame, 0, std::max<int32_t>(1, model->frameCount) - 1);
  if (immediateEntities_) {
    for (int32_t g = 0; g < model->primitiveCount; ++g) DrawQueuedGroup(rec, *model, g);
    return;
  }
  const int32_t index = recordCount_++;
  records_[index] = rec;
  // One list per page and one more, lazily sized on first use.
  const size_t pages = size_t(kMaxPageTextures) + 1;  // the last list holds untextured groups
  if (pageEntries_.size() < pages) {
    pageEntries_.resize(pages);
    pageBits_.assign((pages + 31) / 32, 0);
    pageVertices_.assign(pages, 0);
    pageIndices_.assign(pages, 0);
  }
  for (int32_t g = 0; g < model->primitiveCount; ++g) {
    const ModelPrimitive& prim = model->primitives[g];
    int32_t page = PageOfTexture(prim.texture);
    const size_t list = page < 0 ? size_t(kMaxPageTextures) : size_t(page);
    // Each group is filed under its page by its index in entries_, so DrawQueue can draw page by
    // page in any order of entities.
    pageEntries_[list].push_back(int32_t(entries_.size()));
    entries_.push_back({index, model, g});
    pageVertices_[list] += prim.lastVertex - prim.firstVertex + 1;
    pageIndices_[list] += prim.indexCount;
    // One bit per list, 32 to a word: list 37 sets bit 5 of word 1.
    pageBits_[list / 32] |= 1u << (list % 32);
  }
}

bool CD3DRenderer::BeginDepthPrepass() {
  // Not while entities are drawn at once, since nothing is then queued, and not while a pre-pass
  // is already on.
  if (!dev_.device || immediateEntities_ || depthPrepass_) return false;
  SetShader(-1);  // what is pending is drawn as it was asked for
  depthPrepass_ = true;
  dev_.device->SetRenderState(GpuState::DepthOnly, 1);
  return true;
}

void CD3DRenderer::EndDepthPrepass() {
  if (!depthPrepass_) return;
  SetShader(-1);
  depthPrepass_ = false;
  if (dev_.device) dev_.device->SetRenderState(GpuState::DepthOnly, 0);
}

void CD3DRenderer::SetDrawBehindAll(bool on) {
  // Turning this on needs bit 2 of clearFlags_; turning it off is always allowed.
  if (!dev_.device || (on && !(clearFlags_ & 2))) return;
  SetShader(-1);
  dev_.device->SetRenderState(GpuState::BehindAll, on ? 1 : 0);
  dirty_ = true;
}

void CD3DRenderer::DrawQueue() {
  if (entries_.empty() || !dev_.device) return;
  // In Screen layout the queue's drawing first calls BindSingleTexture, the call every 3D path
  // here makes before it batches.
  if (layout_ == GpuVertexLayout::Screen) BindSingleTexture();
  DrawBatch();
  std::vector<QueueEntry> entries;
  std::vector<std::vector<int32_t>> lists;
  entries.swap(entries_);  // drawing below must not see these again
  lists.swap(pageEntries_);
  // New empty lists take entities queued while these are drawn; the counts and bits start again
  // from zero.
  pageEntries_.resize(lists.size());
  std::fill(pageBits_.begin(), pageBits_.end(), 0u);
  std::fill(pageVertices_.begin(), pageVertices_.end(), 0);
  std::fill(pageIndices_.begin(), pageIndices_.end(), 0);
  // The caller's alpha states, restored exactly once both passes are done.
  const int32_t savedTest = current_.alphaTest, savedBlend = current_.alphaBlend;
  auto opaque = [&](size_t list) {
    // The untextured list counts as opaque and is drawn in the first pass.
    if (list >= size_t(kMaxPageTextures) || !textures_) return true;  // untextured
    return (textures_->pages[list].flags & kTexFlagOpaque) != 0;
  };
  // Opaque pages first with blending and alpha test off; then the pages with
  // transparency, with the shader's own alpha states. Flag 0x8000 is the
  // opaque mark: the first pass takes the pages that carry it. Taking the
  // pages that lack it first instead would draw transparent pages before the
  // opaque ones behind them and blend the opaque ones.
  // A depth pre-pass takes only the opaque pages.
  for (int pass = 0; pass < (depthPrepass_ ? 1 : 2); ++pass) {
    if (pass == 0) {
      current_.alphaBlend = kStateOff;
      current_.alphaTest = kStateOff;
    } else {
      // Opaque geometry is drawn under the first pass's states before they change.
      DrawBatch();
      // Each state turns on in the second pass only if the caller had it on.
      current_.alphaTest = savedTest == kStateOn ? kStateOn : kStateOff;
      current_.alphaBlend = savedBlend == kStateOn ? kStateOn : kStateOff;
    }
    dirty_ = true;
    for (size_t list = 0; list < lists.size(); ++list) {
      if (lists[list].empty() || opaque(list) != (pass == 0)) continue;
      for (int32_t e : lists[list]) {
        const QueueEntry& q = entries[size_t(e)];
        DrawQueuedGroup(records_[q.record], *q.model, q.group);
      }
    }
  }
  DrawBatch();
  current_.alphaTest = savedTest;
  current_.alphaBlend = savedBlend;
  dirty_ = true;
  // All records are drawn, so the record array is reused from slot 0.
  recordCount_ = 0;
  for (auto& list : lists) list.clear();
  // The drawn lists, emptied but keeping their capacity, are reused unless the list count has
  // changed meanwhile.
  if (pageEntries_.size() == lists.size()) pageEntries_.swap(lists);
}

void CD3DRenderer::DrawQueuedGroup(const DrawRecord& rec, const CModel& model, int32_t group) {
  const ModelPrimitive& prim = model.primitives[group];
  const int32_t first = prim.firstVertex;
  const int32_t count = prim.lastVertex - prim.firstVertex + 1;
  // The group's vertex range must lie inside the model; otherwise nothing is drawn.
  if (count <= 0 || first < 0 || first + count > model.vertexCount || !prim.indices) return;
  const int32_t page = PageOfTexture(prim.texture);
  if (page >= 0) TexSysMarkPageUsed(page);
  // Positions for frame f start at f times the vertex count: frame 2 of a 300-vertex model starts
  // at 600.
  const size_t frame = size_t(rec.frame) * size_t(model.vertexCount);
  const bool packed = model.packed == 1 && model.packedPositions;
  if (!packed && !model.positions) return;
  // A tint other than white, or a record made with lighting off, gives flat colour; lighting also
  // needs normals.
  const bool flat = rec.colour != 0xFFFFFFFFu || (rec.flags & 2);
  const bool lit = !flat && model.normals;
  const bool twoStage = layout_ == GpuVertexLayout::TwoTextures;
  const Mat43& m = rec.matrix;
  const uint32_t* diffuseRamp = g_DiffuseRampCentre;
  const uint32_t* specularRamp = g_SpecularRampCentre;
  EmitIndexed(prim.indices, prim.indexCount, count, page, [&](uint8_t* at, int32_t local) {
    const size_t v = size_t(first + local);
    Vec3 p;
    if (packed) {
      const uint32_t w = model.packedPositions[frame + v];
      // Packed positions are decoded per axis as origin plus step times the unit count held in the
      // word.
      p = {model.packOrigin[0] + model.packStep[0] * float(PackedUnitX(w)),
           model.packOrigin[1] + model.packStep[1] * float(PackedUnitY(w)),
           model.packOrigin[2] + model.packStep[2] * float(PackedUnitZ(w))};
    } else {
      p = model.positions[frame + v];
    }
    Vec3 out;
    if (rec.flags & 1) {
      // Identity 3x3 with row 2 negated by DrawEntity: x and y add the translation, z is
      // translation minus p.z.
      out = {p.x + m.m[3][0], p.y + m.m[3][1], m.m[3][2] - p.z};
    } else {
      out = {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
             p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
             p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
    }
    uint32_t diffuse = flat ? rec.colour : 0xFFFFFFFFu, specular = kSpecularNone;
    if (lit) {
      // Normals are read by model vertex, the same for every frame.
      const Vec3& n = model.normals[v];
      // The index runs from -127 to 128 around the middle of the ramp, which the pointer points
      // at.
      const int32_t index = std::clamp(
          int32_t(std::lround(rec.light.x * n.x + rec.light.y * n.y + rec.light.z * n.z)), -127,
          128);
      const uint32_t entry = diffuseRamp[index];
      diffuse = entry | 0xFF000000u;
      int32_t highlight = 0;
      if (rec.flags & 4) {
        // t maps the halfway cosine from [-1, 1] onto [0, 1]. t to the 16th, times 254, less 127,
        // is positive only above t of about 0.958: t = 1 gives 127, t = 0.9 gives 0.
        const float t = 0.5f + 0.5f * (rec.halfway.x * n.x + rec.halfway.y * n.y +
                                       rec.halfway.z * n.z) / 127.0f;
        const float t16 = std::pow(std::max(0.0f, t), 16.0f);
        highlight = std::max(0, int32_t(std::lround(t16 * 254.0f - 127.0f)));
      }
      // The ramp entry's top byte plus the highlight picks the specular colour, held to at most
      // index 384.
      specular = specularRamp[std::min(384, int32_t(entry >> 24) + highlight)];
    }
    const TexCoord uv = model.uv1 ? model.uv1[v] : TexCoord{0, 0};
    Vertex36 out36{out.x, out.y, out.z, diffuse, specular, uv.u, uv.v, 0.0f, 0.0f};
    if (twoStage && model.uv2) out36.u2 = model.uv2[v].u, out36.v2 = model.uv2[v].v;
    // The second coordinate pair is written only in the two-stage layout, whose vertices are 36
    // bytes.
    std::memcpy(at, &out36, twoStage ? 36 : 28);
  });
  triangles_ += prim.indexCount / 3;
}

// ---- Texture pages --------------------------------------------------------------

bool CD3DRenderer::AttachTextureSystem(CTextureSystem* textures) {
  textures_ = textures;
  return true;
}

bool CD3DRenderer::AttachModelSet(CModelSystem* models) {
  models_ = models;
  return true;
}

void CD3DRenderer::DownloadAllTexturePages() {
  if (!textures_) {
    ReportError(1, 0, "Cannot download texture pages with no texture system attached to renderer");
    return;
  }
  if (!dev_.device) return;
  // Detail 0 and 1 reduce the pages to their budget once; pagesReduced_ keeps later calls from
  // reducing again.
  if (!pagesReduced_ && (texDetail_ == 0 || texDetail_ == 1)) {
    TexSysReducePages(texDetail_ == 0 ? kTextureBudgetLow : kTextureBudgetMedium);
    pagesReduced_ = true;
  }
  const int32_t pages = std::clamp(textures_->pageCount, 0, kMaxPageTextures);
  for (int32_t p = 0; p < pages; ++p)
    if (textures_->pages[p].flags & kTexFlagPartialAlpha)
      textures_->pages[p].flags &= ~(kTexFlagKeyedAlpha | kTexFlagOpaque);
  int32_t failures = 0;
  // Pages are created in order; any failure releases every page made so far and, after shrinking,
  // starts again from page 0.
  for (int32_t p = 0; p < pages;) {
    const TexturePage& page = textures_->pages[p];
    if (D3DCreatePageTexture(dev_, p, page.width, page.height, page.flags,
                             dev_.settings.texBitDepth)) {
      ++p;
      continue;
    }
    // Out of texture memory: give back what was made, shrink, start again.
    ReleaseTexturePages();
    int64_t wanted = 0;
    for (int32_t q = p; q < pages; ++q)
      wanted += int64_t(textures_->pages[q].width) * int64_t(textures_->pages[q].height) * 2;
    ++failures;
    // On the second failure at 32 bits the depth drops to 16 rather than reducing pages.
    if (failures == 2 && dev_.settings.texBitDepth == 32) {
      dev_.settings.texBitDepth = 16;
    } else {
      const int64_t before = TexSysPageMemory();
      TexSysReducePages(wanted);  // the budget is what to give up
      // Once reduction frees nothing and this is past the second failure, downloading stops.
      if (TexSysPageMemory() >= before && failures > 2) {
        ReportError(1, 0, "D3D: texture pages do not fit in texture memory");
        return;
      }
    }
    p = 0;
  }
  // Textures exist for every page at this point, so each page is filled.
  for (int32_t p = 0; p < pages; ++p) DownloadTexturePage(p);
}

void CD3DRenderer::DownloadTexturePage(int32_t page) {
  if (!textures_ || !dev_.device || page < 0 || page >= kMaxPageTextures ||
      page >= textures_->pageCount)
    return;
  GpuTexture* target = dev_.pageTextures[page].get();
  const uint32_t* pixels = TexSysPagePixels(page);
  const int32_t size = TexSysPageSize(page);
  if (!target) {
    const TexturePage& p = textures_->pages[page];
    if (!D3DCreatePageTexture(dev_, page, p.width, p.height, p.flags, dev_.settings.texBitDepth))
      return;
    target = dev_.pageTextures[page].get();
  }
  TexSysMarkPageUsed(page);
  // Only a square page whose side matches the texture's width and height is filled.
  if (!pixels || size <= 0 || size != target->Width() || size != target->Height()) return;
  auto system = dev_.device->CreateTexture(target->Width(), target->Height(), target->Levels(),
                                           target->Format(), GpuPool::SystemMemory);
  if (!system) {
    ReportError(0, 0, "D3D:CAN'T ALLOCATE SYSTEM MEMORY TEXTURE");
    return;
  }
  // A copy, since each mip level is made by halving it in place.
  std::vector<uint32_t> scratch(pixels, pixels + size_t(size) * size_t(size));
  int32_t w = size, h = size;
  // The target's format chooses the converter: the two 16-bit formats are converted, all others
  // take 32-bit pixels with red and blue swapped.
  const int32_t format = target->Format() == GpuFormat::A4R4G4B4   ? kPixel4444
                         : target->Format() == GpuFormat::A1R5G5B5 ? kPixel1555
                                                                   : kPixel8888;
  for (int32_t level = 0; level < system->Levels(); ++level) {
    int32_t pitch = 0;
    void* bits = system->Lock(level, &pitch);
    if (bits) {
      if (format == kPixel8888)
        SwapRedBlue(bits, scratch.data(), w, h, pitch, format);
      else
        ConvertPixels16(bits, scratch.data(), w, h, pitch, format);
      system->Unlock(level);
    }
    // Sizes halve down to a floor of 1: 256 gives 256, 128 and so on down to 1, as many levels as
    // the texture has.
    if (w > 1 || h > 1) {
      DownsamplePixelsInPlace(scratch.data(), w, h);
      w = std::max(1, w / 2);
      h = std::max(1, h / 2);
    }
  }
  // The filled system-memory copy is sent to the device texture, all levels at once.
  dev_.device->UpdateTexture(system.get(), target);
}

void CD3DRenderer::ReleaseTexturePages() {
  // Stages are unbound first so none is left bound to a texture being released.
  UnbindStages();
  for (auto& t : dev_.pageTextures) t.reset();
}

void CD3DRenderer::DrawTexturePageOverview() {
  if (!textures_) return;
  const int32_t pages = std::clamp(textures_->pageCount, 0, kMaxPageTextures);
  float y = 0.0f;
  // Pages are grouped by width, largest first, eight a row; a 256 page is 10.24 units on a side
  // with 12.8 between the starts of neighbours and rows.
  for (int32_t size = 1 << 13; size >= 2; size >>= 1) {
    int32_t column = 0;
    for (int32_t p = 0; p < pages; ++p) {
      if (int32_t(textures_->pages[p].width) != size) continue;
      const float side = float(size) * 0.04f, x = float(column) * float(size) * 0.05f;
      const Vec3 quad[4] = {{x, y, 100}, {x + side, y, 100}, {x + side, y + side, 100},
                            {x, y + side, 100}};
      const TexCoord uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      DrawTexturedQuads(quad, 1, uv, p);
      if (++column == 8) {
        column = 0;
        y += float(size) * 0.05f;
      }
    }
    // A part row still moves y down before the next, smaller size.
    if (column) y += float(size) * 0.05f;
  }
}

// ---- Models ---------------------------------------------------------------------

void CD3DRenderer::PrepareModel(int32_t handle) {
  CModel* model = ModSysGetModel(handle);
  if (!model) return;
  // Nothing more is done to a model the model system fails to prepare.
  if (!ModSysPrepareModel(model)) return;
  // Texture coordinates are fitted to their pages once; the flag marks models already fitted.
  if (!(model->flags & kModelFlagUVsFitted) && textures_) ModSysFitUVs(textures_, model);
  if (!model->normals) ModSysCalcNormals(model);
  if (model->primitiveCount > 0 && model->primitives) {
    // Only the first group's page is marked used here.
    const int32_t page = PageOfTexture(model->primitives[0].texture);
    if (page >= 0) TexSysMarkPageUsed(page);
  }
}

int32_t CD3DRenderer::PrepareAllModels() {
  // Handles run from 1 through kMaxModels, and the count returned is always kMaxModels.
  for (int32_t handle = 1; handle <= kMaxModels; ++handle) PrepareModel(handle);
  return kMaxModels;
}
