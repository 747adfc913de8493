#pragma once
// A name as the interface draws it, measured from what the renderer is
// given: the glyph quads, the name's own told apart by their texture
// corners (the font's W and full stop), and the checks every place that
// draws a name in a fixed width must pass: the name inside its box, its
// letters no smaller than the names' rule lets them be (half their size,
// never smaller than the panels' small text), and cut with "..."
// when it is not whole. The name's W's are told apart from other letters
// by their texture corners; the place's box gives the rows it lies in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/maths.h"
#include "engine/recording_renderer.h"
#include "engine/render/renderer.h"
#include "engine/scene/texture.h"
#include "ui/glyph_batcher.h"
#include "ui/text_rect.h"
#include "ui/ui_rect.h"
#include "ui/ui_services.h"

struct DrawnGlyph {
  UIRect rect;
  float u = 0, v = 0;  // the texture corner of its first vertex
  int32_t page = -1;
  uint32_t colour = 0;  // as the text hands it over, 0xAARRGGBB
};

// The glyph quads the interface hands the renderer.
class GlyphRecorder : public RecordingRenderer {
 public:
  CTextureSystem* GetTextureSystem() override { return TheTextureSystem(); }
  void DrawTexturedQuadsShaded(const Vec3* q, int32_t n, const TexCoord* c, int32_t page,
                               const uint32_t* colours) override {
    for (int32_t i = 0; i < n; ++i) {
      UIRect r{1e9f, 1e9f, -1e9f, -1e9f, 0.5f};
      for (int k = 0; k < 4; ++k) {
        const Vec3& p = q[4 * i + k];
        r.x1 = std::min(r.x1, p.x), r.y1 = std::min(r.y1, p.y);
        r.x2 = std::max(r.x2, p.x), r.y2 = std::max(r.y2, p.y);
      }
      glyphs.push_back({r, c[4 * i].u, c[4 * i].v, page, colours ? colours[i] : 0u});
    }
  }
  std::vector<DrawnGlyph> glyphs;
};

// What `draw` gives the interface's renderer, its glyph batches flushed.
inline std::vector<DrawnGlyph> GlyphsDrawnBy(const std::function<void()>& draw) {
  GlyphRecorder recorder;
  CRenderer* before = Ui().renderer;
  Ui().renderer = &recorder;
  draw();
  FlushGlyphBatches();
  Ui().renderer = before;
  return recorder.glyphs;
}

// The quad `font` draws for the character c at `scale`, drawn alone.
inline DrawnGlyph GlyphOf(int32_t font, char c, float scale = 1.0f) {
  CTextRect t;
  t.SetRect(0, 0, 600, 100);
  t.SetFont(font);
  t.textScale = scale;
  t.AddText(std::string(1, c));
  const std::vector<DrawnGlyph> drawn = GlyphsDrawnBy([&] { t.Draw(nullptr); });
  return drawn.empty() ? DrawnGlyph{} : drawn.front();
}

inline bool SameGlyph(const DrawnGlyph& a, const DrawnGlyph& b) { return a.page == b.page && a.u == b.u && a.v == b.v; }

// The letters a font draws (its characters of the code page but the
// blank, whose empty quad a column's filler draws too), told from the
// pictures drawn beside them (icons, a scroll bar's arrows) by their
// texture corners.
class FontLetters {
 public:
  explicit FontLetters(int32_t font) : blank_(GlyphOf(font, ' ')) {
    for (int c = '!'; c <= 0xFF; ++c) letters_.push_back(GlyphOf(font, char(c)));
  }
  bool Drew(const DrawnGlyph& g) const {
    return !SameGlyph(g, blank_) &&
           std::any_of(letters_.begin(), letters_.end(), [&](const DrawnGlyph& l) { return SameGlyph(l, g); });
  }

 private:
  DrawnGlyph blank_;
  std::vector<DrawnGlyph> letters_;
};

// A place that draws a name: its box (screen units at 640 by 480), the
// font and the size the name is drawn from there.
struct NamePlace {
  NamePlace(std::string w, const UIRect& b, int32_t f, float s = 1.0f, std::string l = {})
      : where(std::move(w)), box(b), font(f), scale(s), line(std::move(l)) {}
  std::string where;
  UIRect box;
  int32_t font = 0;
  float scale = 1.0f;
  // When given, the line the place laid out: the name's run ends after as
  // many glyphs as it has (a figure right after the name is not its).
  std::string line;
};

// The name drawn at a place: the run of glyphs in the box's rows that
// begins with the first of the place's font reaching into the box, each
// next one of that font and size and no further from the last than a
// space (so a name that runs on past its box is followed there, and
// another text beside it is not taken for it); its W's and full stops
// counted.
struct DrawnName {
  int32_t letters = 0, dots = 0;
  UIRect extent{1e9f, 1e9f, -1e9f, -1e9f, 0.5f};
  float letterHeight = 0;
  float lastLetterRight = -1e9f, firstDotLeft = 1e9f;
  DrawnGlyph last;  // the run's last glyph
};

inline DrawnName NameDrawnIn(const std::vector<DrawnGlyph>& drawn, const NamePlace& place) {
  const DrawnGlyph w = GlyphOf(place.font, 'W'), dot = GlyphOf(place.font, '.');
  // The font's glyphs in the box's rows, told from images and other fonts
  // by their texture corners.
  std::vector<DrawnGlyph> font;
  for (char c = '!'; c <= '~'; ++c) font.push_back(GlyphOf(place.font, c));
  std::vector<DrawnGlyph> row;
  for (const DrawnGlyph& g : drawn) {
    const float middle = (g.rect.y1 + g.rect.y2) / 2;
    if (middle < place.box.y1 || middle > place.box.y2) continue;
    if (std::any_of(font.begin(), font.end(), [&](const DrawnGlyph& f) { return SameGlyph(f, g); })) row.push_back(g);
  }
  std::sort(row.begin(), row.end(), [](const DrawnGlyph& a, const DrawnGlyph& b) { return a.rect.x1 < b.rect.x1; });
  const auto first = std::find_if(row.begin(), row.end(), [&](const DrawnGlyph& g) {
    return g.rect.x2 > place.box.x1 && g.rect.x1 < place.box.x2;
  });
  DrawnName out;
  float end = first == row.end() ? 0.0f : first->rect.x1;
  // The line's glyphs are all as high as its first (one size).
  const float height = first == row.end() ? 0.0f : first->rect.y2 - first->rect.y1;
  size_t left = place.line.empty() ? row.size() : size_t(std::count_if(place.line.begin(), place.line.end(), [](char c) {
                                                    return c != ' ';
                                                  }));
  for (auto g = first; g != row.end() && left > 0; ++g) {
    if (std::abs(g->rect.y2 - g->rect.y1 - height) > 0.5f) continue;
    if (g->rect.x1 > end + height) break;
    --left;
    end = std::max(end, g->rect.x2);
    out.last = *g;
    out.extent.x1 = std::min(out.extent.x1, g->rect.x1), out.extent.y1 = std::min(out.extent.y1, g->rect.y1);
    out.extent.x2 = std::max(out.extent.x2, g->rect.x2), out.extent.y2 = std::max(out.extent.y2, g->rect.y2);
    if (SameGlyph(*g, w)) {
      ++out.letters;
      out.letterHeight = std::max(out.letterHeight, g->rect.y2 - g->rect.y1);
      out.lastLetterRight = std::max(out.lastLetterRight, g->rect.x2);
    } else if (SameGlyph(*g, dot)) {
      ++out.dots;
      out.firstDotLeft = std::min(out.firstDotLeft, g->rect.x1);
    }
  }
  return out;
}

// The least height a W of the place's font may be drawn at: half its size
// there, but never below kLeastNameHeight; its size itself where that
// would take less than a quarter off.
inline float LeastLetterHeight(const NamePlace& place) {
  const DrawnGlyph w = GlyphOf(place.font, 'W', place.scale);
  const float full = w.rect.y2 - w.rect.y1;
  const float least = std::max(kLeastNameScale * full, float(kLeastNameHeight));
  return least > kLeastNameShrink * full ? full : least;
}

// Checks the name of `ws` W's (and nothing else, but a seat's number
// `seat` after them: "WWW 2") drawn at a place, and gives the table's row
// for it: where, the screen width, the W's shown, the letters' height
// against the least allowed, the box against the drawn extent, and whether
// it was cut. `whole`: the name must show whole, at its size (a name that
// fits is drawn as before). A seat's number ends the name, cut or not.
inline std::string CheckDrawnName(const std::vector<DrawnGlyph>& drawn, const NamePlace& place, int32_t ws,
                                  int32_t screenWidth, bool whole, char seat = 0) {
  const DrawnName d = NameDrawnIn(drawn, place);
  const std::string at = place.where + " at " + std::to_string(screenWidth) + " (" + std::to_string(ws) + " W's)";
  const float least = LeastLetterHeight(place);
  const float full = GlyphOf(place.font, 'W', place.scale).rect.y2 - GlyphOf(place.font, 'W', place.scale).rect.y1;
  // A glyph's corners sit on the half pixel: half a pixel either side.
  constexpr float kSlack = 1.0f;
  EXPECT_GE(d.letters, 1) << at << ": no letter drawn";
  EXPECT_GE(d.extent.x1, place.box.x1 - kSlack) << at << ": starts left of its box";
  EXPECT_LE(d.extent.x2, place.box.x2 + kSlack) << at << ": runs " << d.extent.x2 - place.box.x2 << " past its box";
  EXPECT_GE(d.letterHeight, least - kSlack) << at << ": letters " << d.letterHeight << " high, least " << least;
  if (whole) {
    EXPECT_EQ(d.letters, ws) << at << ": not whole";
    EXPECT_EQ(d.dots, 0) << at;
    EXPECT_NEAR(d.letterHeight, full, kSlack) << at << ": not at its size";
  } else if (d.letters < ws) {
    EXPECT_EQ(d.dots, 3) << at << ": cut without \"...\"";
    EXPECT_GE(d.firstDotLeft, d.lastLetterRight - kSlack) << at << ": the \"...\" is not after the letters";
  } else {
    EXPECT_EQ(d.dots, 0) << at;
  }
  if (seat != 0) {
    EXPECT_TRUE(SameGlyph(d.last, GlyphOf(place.font, seat))) << at << ": the seat's number " << seat << " is not drawn";
    EXPECT_GT(d.last.rect.x1, std::max(d.lastLetterRight, d.dots ? d.firstDotLeft : -1e9f))
        << at << ": the seat's number is not at the end";
  }
  std::ostringstream row;
  row << "| " << place.where << " | " << screenWidth << " | " << d.letters << " of " << ws << " | " << d.letterHeight
      << " (least " << least << ", whole " << full << ") | " << place.box.x1 << ".." << place.box.x2 << " | "
      << d.extent.x1 << ".." << d.extent.x2 << " | " << (d.dots == 3 ? "\"...\"" : "-") << " |\n";
  return row.str();
}

inline const char* DrawnNameTableHead() {
  return "| place | screen | W's drawn | letter height | box | drawn | cut |\n|---|---|---|---|---|---|---|\n";
}
