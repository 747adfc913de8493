#pragma once
// The software renderer opened as the program opens it, and white text's
// backing read as each renderer leaves it: the software renderer's frame
// read back, and the hardware renderer's blend worked out from the
// rectangles it is given.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include "engine/recording_renderer.h"
#include "engine/render/soft_renderer.h"
#include "engine/scene/texture.h"
#include "ui/glyph_batcher.h"
#include "ui/ui_rect.h"
#include "ui/ui_services.h"

// Opens the software renderer with the interface's textures on their pages,
// as the program's start puts them.
inline bool OpenSoftwareWithInterfacePages(CSoftwareRenderer& soft) {
  RendererSettings settings;
  settings.api = kApiSoftware;
  settings.windowed = 1;
  if (!soft.Open(nullptr, nullptr, &settings)) return false;
  soft.AttachTextureSystem(TheTextureSystem());
  if (!TexSysBuildPages()) return false;
  soft.DownloadAllTexturePages();
  return true;
}

// What `draw` puts on the interface, drawn by the software renderer over
// an empty frame and read back (bottom row first, 0x00BBGGRR; free it with
// std::free), or null.
inline uint32_t* DrawnBySoftware(CSoftwareRenderer& soft, const std::function<void()>& draw) {
  CRenderer* before = Ui().renderer;
  Ui().renderer = &soft;
  uint32_t* pixels = nullptr;
  int32_t width = 0, height = 0;
  if (soft.BeginFrame()) {
    soft.BeginOverlay();
    soft.Begin2D();
    draw();
    FlushGlyphBatches();
    soft.ReadBackBuffer(&pixels, &width, &height);
  }
  Ui().renderer = before;
  return pixels;
}

// The interface's flat and shaded rectangles, in the order drawn.
class RectRecorder : public RecordingRenderer {
 public:
  CTextureSystem* GetTextureSystem() override { return TheTextureSystem(); }
  struct Rect {
    Vec3 corners[4];
    uint32_t colours[4];
  };
  std::vector<Rect> rects;
  void DrawGouraudQuads(const Vec3* q, int32_t n, const uint32_t* colours) override {
    for (int32_t i = 0; i < n; ++i) {
      Rect& r = rects.emplace_back();
      std::copy(q + 4 * i, q + 4 * i + 4, r.corners);
      std::copy(colours + 4 * i, colours + 4 * i + 4, r.colours);
    }
  }
};

inline uint32_t Channel(uint32_t colour, int shift) { return (colour >> shift) & 0xFFu; }

// A rectangle's colour at (x, y), its corners' colours mixed by distance
// (alpha too), as the hardware renderer shades it; nothing when the point is
// outside it.
inline bool ShadeAt(const RectRecorder::Rect& r, float x, float y, float out[4]) {
  float x1 = r.corners[0].x, x2 = x1, y1 = r.corners[0].y, y2 = y1;
  for (const Vec3& c : r.corners) {
    x1 = std::min(x1, c.x), x2 = std::max(x2, c.x);
    y1 = std::min(y1, c.y), y2 = std::max(y2, c.y);
  }
  if (x < x1 || x >= x2 || y < y1 || y >= y2) return false;
  std::fill(out, out + 4, 0.0f);
  for (int k = 0; k < 4; ++k) {
    const float wx = r.corners[k].x == x1 ? (x2 - x) / (x2 - x1) : (x - x1) / (x2 - x1);
    const float wy = r.corners[k].y == y1 ? (y2 - y) / (y2 - y1) : (y - y1) / (y2 - y1);
    for (int c = 0; c < 4; ++c) out[c] += wx * wy * float(Channel(r.colours[k], 24 - 8 * c));
  }
  return true;
}

// The colour the hardware renderer leaves at (x, y): each rectangle over it
// blended by its alpha over the ones before, the first over white. False
// when no rectangle lies there (no strip: the text is over the city).
inline bool HardwareColourAt(const std::vector<RectRecorder::Rect>& rects, float x, float y, uint32_t& colour) {
  float rgb[3] = {255, 255, 255};
  bool covered = false;
  for (const RectRecorder::Rect& r : rects) {
    float argb[4];
    if (!ShadeAt(r, x, y, argb)) continue;
    covered = true;
    const float a = argb[0] / 255.0f;
    for (int c = 0; c < 3; ++c) rgb[c] = rgb[c] * (1 - a) + argb[c + 1] * a;
  }
  colour = 0xFF000000u | uint32_t(rgb[0] + 0.5f) << 16 | uint32_t(rgb[1] + 0.5f) << 8 | uint32_t(rgb[2] + 0.5f);
  return covered;
}

// The pixel (x, y) of a frame read back bottom row first (0x00BBGGRR), as
// 0xFFRRGGBB.
inline uint32_t FramePixel(const uint32_t* pixels, int32_t x, int32_t y) {
  const uint32_t p = pixels[size_t((kSoftHeight - 1 - y) * kSoftWidth + x)];
  return 0xFF000000u | Channel(p, 0) << 16 | Channel(p, 8) << 8 | Channel(p, 16);
}

// Whether two colours are about the same: as a 16-bit frame shows them,
// and a glyph's texels a little short of white.
inline bool NearColour(uint32_t a, uint32_t b) {
  for (const int shift : {0, 8, 16})
    if (std::abs(int(Channel(a, shift)) - int(Channel(b, shift))) > 20) return false;
  return true;
}

// Calls visit(colour) for each pixel of the frame in the rectangle.
template <typename Visit>
void ForEachPixel(const uint32_t* pixels, const UIRect& r, Visit visit) {
  for (int32_t y = std::max(0, int32_t(r.y1)); y < std::min(kSoftHeight, int32_t(r.y2)); ++y)
    for (int32_t x = std::max(0, int32_t(r.x1)); x < std::min(kSoftWidth, int32_t(r.x2)); ++x)
      visit(FramePixel(pixels, x, y));
}

// The commonest colour in a rectangle of a frame, other than the text's own
// (white unless told) and the near-white of a white glyph's edge: the
// backing.
inline uint32_t BackingColour(const uint32_t* pixels, const UIRect& r, uint32_t text = 0xFFFFFFFFu) {
  std::map<uint32_t, int> seen;
  ForEachPixel(pixels, r, [&](uint32_t argb) {
    if ((argb & 0xF0F0F0u) != 0xF0F0F0u && !NearColour(argb, text)) ++seen[argb];
  });
  if (seen.empty()) return 0xFF000000u;
  return std::max_element(seen.begin(), seen.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

// The pixels in a rectangle of a frame of (about) the colour.
inline int PixelsOfColour(const uint32_t* pixels, const UIRect& r, uint32_t colour) {
  int n = 0;
  ForEachPixel(pixels, r, [&](uint32_t argb) { n += NearColour(argb, colour); });
  return n;
}
