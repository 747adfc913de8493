#pragma once
// The software renderer opened as the program opens it, and white text's
// backing read as each renderer leaves it: the software renderer's frame
// read back, and the hardware renderer's blend worked out from the
// rectangles it is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "drawn_names.h"
#include "engine/recording_renderer.h"
#include "engine/render/soft_renderer.h"
#include "engine/scene/texture.h"
#include "ui/glyph_batcher.h"
#include "ui/text_rect.h"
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

// What `draw` gives the interface's renderer (its batched glyphs flushed
// too), handed to `recorder` in its place.
inline void DrawnInto(CRenderer& recorder, const std::function<void()>& draw) {
  CRenderer* before = Ui().renderer;
  Ui().renderer = &recorder;
  draw();
  FlushGlyphBatches();
  Ui().renderer = before;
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
// blended by its alpha over the ones before, the first over `under` (white,
// the brightest city, unless told). False when no rectangle lies there (no
// strip: the text is over the city).
inline bool HardwareColourAt(const std::vector<RectRecorder::Rect>& rects, float x, float y, uint32_t& colour,
                             uint32_t under = 0xFFFFFFFFu) {
  float rgb[3] = {float(Channel(under, 16)), float(Channel(under, 8)), float(Channel(under, 0))};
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

// The screen rect of a text's visible lines, as wide as its widest.
inline UIRect LinesRect(CTextRect& t) { return t.LinesOnScreen(); }

// A text as the software renderer drew it into a frame, and what lies
// right behind it: the glyphs are the pixels of about the text's colour in
// the rectangle; `drawn` is their commonest colour (white may come out a
// little off white); `ring` holds the places in the box 2 to 4 pixels from
// the nearest pixel of ink (a glyph's or its edge's), where its backing
// shows.
struct DrawnText {
  uint32_t drawn = 0;
  int glyphPixels = 0;
  std::vector<std::pair<int32_t, int32_t>> ring;
};
inline DrawnText MeasureDrawnText(const uint32_t* pixels, const UIRect& r, uint32_t text) {
  DrawnText out;
  const int32_t x0 = std::max(0, int32_t(r.x1) - 4), x1 = std::min(kSoftWidth, int32_t(r.x2) + 4);
  const int32_t y0 = std::max(0, int32_t(r.y1) - 4), y1 = std::min(kSoftHeight, int32_t(r.y2) + 4);
  const int32_t w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) return out;
  std::vector<int> distance(size_t(w) * size_t(h), 99);
  std::map<uint32_t, int> colours;
  for (int32_t y = std::max(y0, int32_t(r.y1)); y < std::min(y1, int32_t(r.y2)); ++y)
    for (int32_t x = std::max(x0, int32_t(r.x1)); x < std::min(x1, int32_t(r.x2)); ++x) {
      const uint32_t c = FramePixel(pixels, x, y);
      // A glyph's own pixels and its soft edge (small text drawn shrunk
      // mixes its texels): whatever barely stands apart from the text.
      if (ContrastRatio(c, text) >= 1.6) continue;
      if (NearColour(c, text)) ++colours[c], ++out.glyphPixels;
      for (int32_t dy = -4; dy <= 4; ++dy)
        for (int32_t dx = -4; dx <= 4; ++dx) {
          const int32_t px = x + dx - x0, py = y + dy - y0;
          if (px < 0 || py < 0 || px >= w || py >= h) continue;
          int& d = distance[size_t(py) * size_t(w) + size_t(px)];
          d = std::min(d, std::max(std::abs(dx), std::abs(dy)));
        }
    }
  if (colours.empty()) return out;
  out.drawn = std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  for (int32_t py = 0; py < h; ++py)
    for (int32_t px = 0; px < w; ++px) {
      const int d = distance[size_t(py) * size_t(w) + size_t(px)];
      const int32_t x = px + x0, y = py + y0;
      // Inside the text's box, clear of a frame drawn round its edge.
      const bool inside = x > int32_t(r.x1) && x < int32_t(r.x2) - 1 && y > int32_t(r.y1) && y < int32_t(r.y2) - 1;
      if (d >= 2 && d <= 4 && inside) out.ring.emplace_back(x, y);
    }
  return out;
}
// The contrast the drawn text has on what lies behind it at the places of
// its ring, on the software renderer's frame and on the hardware renderer's
// blend (over the brightest city; it draws the text in its own colour):
// the lowest but a tenth of the places, so that a stray edge pixel of a
// small text drawn shrunk does not count as its backing.
struct LeastContrast {
  double soft = 99, hard = 99;
  uint32_t softBacking = 0, hardBacking = 0;
};
inline LeastContrast LeastContrastBehind(const uint32_t* pixels, const std::vector<RectRecorder::Rect>& rects,
                                         const DrawnText& t, uint32_t text) {
  std::vector<std::pair<double, uint32_t>> soft, hard;
  for (const auto& [x, y] : t.ring) {
    const uint32_t s = FramePixel(pixels, x, y);
    soft.emplace_back(ContrastRatio(t.drawn, s), s);
    uint32_t h = 0;
    if (HardwareColourAt(rects, float(x) + 0.5f, float(y) + 0.5f, h)) hard.emplace_back(ContrastRatio(text, h), h);
  }
  LeastContrast out;
  auto lowTenth = [](std::vector<std::pair<double, uint32_t>>& v, double& contrast, uint32_t& backing) {
    if (v.empty()) return;
    const size_t k = v.size() / 10;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
    contrast = v[k].first, backing = v[k].second;
  };
  lowTenth(soft, out.soft, out.softBacking);
  lowTenth(hard, out.hard, out.hardBacking);
  return out;
}

// A frame as a window of some size shows it: 0xFFRRGGBB, top row first.
struct ShownFrame {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

inline double Luminance(uint32_t c) { return ContrastRatio(c, 0xFF000000u); }

// A text in the screen rect r (interface units) as a frame shows it: its
// ink (glyphs and their softened edges), the ink's median colour, and the
// places 2 to 4 interface pixels from the nearest ink, where its backing
// shows.
struct InkAndRing {
  uint32_t ink = 0;
  int inkPixels = 0;
  std::vector<std::pair<int32_t, int32_t>> ring;  // frame pixels
};
inline InkAndRing MeasureInk(const ShownFrame& f, const UIRect& r, uint32_t text) {
  InkAndRing out;
  const float s = float(f.width) / 640.0f;
  const int32_t near = int32_t(2 * s + 0.5f), far = int32_t(4 * s + 0.5f);
  const int32_t x0 = std::max(0, int32_t(r.x1 * s)), x1 = std::min(f.width, int32_t(r.x2 * s));
  const int32_t y0 = std::max(0, int32_t(r.y1 * s)), y1 = std::min(f.height, int32_t(r.y2 * s));
  if (x1 <= x0 || y1 <= y0) return out;
  const int32_t w = x1 - x0, h = y1 - y0;
  // The face: the commonest colour that is not about the text's own. A
  // pixel nearer the text than the face (by contrast) is ink, however
  // softened, as a reader's eye splits them.
  std::map<uint32_t, int> seen;
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x)
      if (ContrastRatio(f.At(x, y), text) >= 1.6) ++seen[f.At(x, y)];
  const uint32_t face =
      seen.empty() ? 0xFF000000u
                   : std::max_element(seen.begin(), seen.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  std::vector<int> distance(size_t(w) * size_t(h), 99);
  std::vector<uint32_t> ink;
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) {
      const uint32_t c = f.At(x, y);
      if (ContrastRatio(c, text) >= ContrastRatio(c, face)) continue;
      ink.push_back(c);
      for (int32_t dy = -far; dy <= far; ++dy)
        for (int32_t dx = -far; dx <= far; ++dx) {
          const int32_t px = x + dx - x0, py = y + dy - y0;
          if (px < 0 || py < 0 || px >= w || py >= h) continue;
          int& d = distance[size_t(py) * size_t(w) + size_t(px)];
          d = std::min(d, std::max(std::abs(dx), std::abs(dy)));
        }
    }
  out.inkPixels = int(ink.size());
  if (ink.empty()) return out;
  std::nth_element(ink.begin(), ink.begin() + std::ptrdiff_t(ink.size() / 2), ink.end(),
                   [&](uint32_t a, uint32_t b) { return Luminance(a) < Luminance(b); });
  out.ink = ink[ink.size() / 2];
  for (int32_t py = 1; py < h - 1; ++py)
    for (int32_t px = 1; px < w - 1; ++px) {
      const int d = distance[size_t(py) * size_t(w) + size_t(px)];
      if (d >= near && d <= far) out.ring.emplace_back(px + x0, py + y0);
    }
  return out;
}

// The lowest contrast but a tenth of the ring's places (a stray edge pixel
// of a small text is no backing), and the backing there.
template <typename BackingAt>
inline std::pair<double, uint32_t> LowTenth(const std::vector<std::pair<int32_t, int32_t>>& ring, BackingAt backing) {
  std::vector<std::pair<double, uint32_t>> v;
  for (const auto& [x, y] : ring)
    if (const auto b = backing(x, y)) v.push_back(*b);
  if (v.empty()) return {99.0, 0u};
  const size_t k = v.size() / 10;
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
  return v[k];
}

// A notice's letters, drawn in `colour`: none on any of `panels`, and each
// corner read over the brightest backing of `rects` behind it.
inline void ExpectNoticeClearOfPanelsAndReadable(const std::vector<DrawnGlyph>& glyphs,
                                                 const std::vector<UIRect>& panels,
                                                 const std::vector<RectRecorder::Rect>& rects, uint32_t colour) {
  auto overlap = [](const UIRect& a, const UIRect& b) {
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
  };
  for (const DrawnGlyph& g : glyphs) {
    for (const UIRect& panel : panels)
      EXPECT_FALSE(overlap(g.rect, panel)) << "a glyph at " << g.rect.x1 << "," << g.rect.y1 << " on a panel at "
                                           << panel.x1 << "," << panel.y1 << ".." << panel.x2 << "," << panel.y2;
    for (const float x : {g.rect.x1 + 0.5f, g.rect.x2 - 0.5f})
      for (const float y : {g.rect.y1 + 0.5f, g.rect.y2 - 0.5f}) {
        uint32_t behind = 0;
        EXPECT_TRUE(HardwareColourAt(rects, x, y, behind)) << "no backing at " << x << "," << y;
        EXPECT_GE(ContrastRatio(colour, behind), kReadableContrast) << std::hex << behind;
      }
  }
}
