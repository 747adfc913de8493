#include "ui/glyph_batcher.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/maths.h"
#include "engine/files/font_table.h"
#include "engine/files/text_bank.h"
#include "engine/render/renderer.h"
#include "engine/scene/texture.h"
#include "ui/ui_services.h"

namespace {

struct GlyphBatch {
  Vec3 vertices[kGlyphBatchCapacity * 4];
  TexCoord coords[kGlyphBatchCapacity * 4];
  uint32_t colours[kGlyphBatchCapacity];
  int32_t count = 0;
  int32_t texture = -1;  // texture slot of the queued glyphs
};

GlyphBatch g_low, g_high;
int32_t g_font2D = -1;
std::vector<UIRect> g_words;

// A letter joins the run before it when it stands on the same line, no
// further on than a blank or two.
constexpr float kWordGap = 8.0f;

void NoteWord(float x, float y, float w, float h) {
  if (!g_words.empty()) {
    UIRect& run = g_words.back();
    const float shared = std::min(run.y2, y + h) - std::max(run.y1, y);
    if (shared > 0.5f * std::min(run.y2 - run.y1, h) && x >= run.x1 && x <= run.x2 + kWordGap) {
      run.x2 = std::max(run.x2, x + w);
      run.y1 = std::min(run.y1, y), run.y2 = std::max(run.y2, y + h);
      return;
    }
  }
  if (g_words.capacity() < kWordsDrawnCapacity) g_words.reserve(kWordsDrawnCapacity);
  if (g_words.size() < kWordsDrawnCapacity) g_words.push_back(UIRect{x, y, x + w, y + h, 0.5f});
}

int32_t GlyphTexture(const GlyphRecord& glyph, const std::vector<int32_t>& table) {
  const int32_t index = glyph.place[0];
  if (index < 0 || size_t(index) >= table.size()) return -1;
  return table[size_t(index)];
}

// Where a glyph is taken from and how large it is drawn.
struct GlyphSource {
  int32_t texture = -1;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  int32_t width = 0, height = 0;
};

// The glyph in the font's own set, drawn at the size the text system gives.
GlyphSource OwnSetGlyph(const GlyphRecord& glyph, int32_t width, int32_t height) {
  const float side = float(glyph.place[5]);
  return {GlyphTexture(glyph, Ui().fontTextures), float(glyph.place[1]) / side, float(glyph.place[2]) / side,
          float(glyph.place[1] + glyph.place[3]) / side, float(glyph.place[2] + glyph.place[4]) / side,
          width, height};
}

// The set of small text nearest the current font's size, or -1 for text
// drawn at its size or nearer it than to the largest small set. Text
// smaller than the smallest set is drawn from that one.
int32_t SmallTextSet() {
  if (Ui().smallTextFontTextures.empty() || Ui().text == nullptr) return -1;
  const float width = Ui().text->FontScale() * 640.0f;  // the screen its size is the font's on
  const auto set = int32_t(std::lround((width - float(kSmallestTextWidth)) / float(kSmallTextWidthStep)));
  if (set >= int32_t(Ui().smallTextFontTextures.size())) return -1;
  return std::max(set, 0);
}

// The glyph as it is drawn: small text, where the renderer wants it so,
// from the glyphs made at the size of the nearest set, each texel a pixel
// (the cell's own size, within half a step of the text's); else from the
// font's own set.
GlyphSource ChooseGlyph(const GlyphRecord& glyph, int32_t width, int32_t height) {
  const int32_t set = SmallTextSet();
  if (set < 0) return OwnSetGlyph(glyph, width, height);
  const int32_t screen = SmallTextSetWidth(set);
  auto at = [screen](int32_t units) { return UnitsInSet(units, screen); };
  const int32_t x0 = at(glyph.place[1]), y0 = at(glyph.place[2]);
  const int32_t x1 = at(glyph.place[1] + glyph.place[3]), y1 = at(glyph.place[2] + glyph.place[4]);
  const float side = float(at(glyph.place[5]));
  const bool nearSize = float(screen) <= Ui().text->FontScale() * 640.0f + float(kSmallTextWidthStep) / 2;
  return {GlyphTexture(glyph, Ui().smallTextFontTextures[size_t(set)]), float(x0) / side, float(y0) / side,
          float(x1) / side, float(y1) / side, nearSize ? x1 - x0 : width, nearSize ? y1 - y0 : height};
}

void Flush(GlyphBatch& batch) {
  const int32_t n = batch.count;
  batch.count = 0;
  if (n == 0) return;
  CRenderer* renderer = UiRenderer();
  const CTexture* texture = TexSysGetTexture(batch.texture);
  if (renderer == nullptr || texture == nullptr) return;
  // The batch holds texture rectangles; they become page coordinates here,
  // once per flush.
  for (int32_t i = 0; i < n; ++i) {
    TexCoord* c = batch.coords + 4 * i;
    const TexRect r{c[0].u, c[0].v, c[2].u, c[2].v};
    MapTextureRect(*texture, r, c);
  }
  TexSysMarkTextureUsed(batch.texture);
  renderer->DrawTexturedQuadsShaded(batch.vertices, n, batch.coords, texture->pageIndex,
                                    batch.colours);
}

}  // namespace

void InstallGlyphBatcher() {
  if (Ui().text == nullptr) return;
  Ui().text->SetGlyphCallback([](const GlyphRecord& g, int32_t w, int32_t h, float x, float y,
                                 float z, uint8_t code, void* argument) {
    const uint32_t colour = argument ? *static_cast<const uint32_t*>(argument) : 0xFFFFFFFFu;
    AddGlyphQuad(g, w, h, x, y, z, code, colour);
  });
}

void AddGlyphQuad(const GlyphRecord& glyph, int32_t width, int32_t height, float x, float y,
                  float z, uint8_t code, uint32_t colour) {
  if (glyph.place[5] <= 0) return;
  const GlyphSource source = ChooseGlyph(glyph, width, height);
  const int32_t texture = source.texture;
  if (texture < 0) return;
  GlyphBatch& batch = code < kFirstHighGlyph ? g_low : g_high;
  // Our fonts may spread one page's glyphs over more than one texture.
  if (batch.count > 0 && batch.texture != texture) Flush(batch);
  batch.texture = texture;
  // Corners on the half pixel, so glyph texels land on screen pixels.
  const float X = float(int32_t(x)) - 0.5f, Y = float(int32_t(y)) - 0.5f;
  const float W = float(source.width), H = float(source.height);
  const float u0 = source.u0, v0 = source.v0, u1 = source.u1, v1 = source.v1;
  Vec3* v = batch.vertices + 4 * batch.count;
  TexCoord* c = batch.coords + 4 * batch.count;
  v[0] = {X, Y, z};
  v[1] = {X + W, Y, z};
  v[2] = {X + W, Y + H, z};
  v[3] = {X, Y + H, z};
  c[0] = {u0, v0};
  c[1] = {u1, v0};
  c[2] = {u1, v1};
  c[3] = {u0, v1};
  batch.colours[batch.count] = colour;
  if (++batch.count == kGlyphBatchCapacity) Flush(batch);
  if (Ui().text == nullptr || code != Ui().text->CodeOf(' ')) NoteWord(X, Y, W, H);
}

void SelectFont2D(int32_t font) {
  if (font == g_font2D) return;
  FlushGlyphBatchLow();
  FlushGlyphBatchHigh();
  if (Ui().text) Ui().text->SelectFont(font);
  g_font2D = font;
}

int32_t CurrentFont2D() { return g_font2D; }

void FlushGlyphBatches() {
  FlushGlyphBatchLow();
  FlushGlyphBatchHigh();
}

void FlushGlyphBatchLow() { Flush(g_low); }
void FlushGlyphBatchHigh() { Flush(g_high); }

void DrawTextString2D(std::string_view text) {
  if (Ui().text == nullptr) return;
  uint32_t white = 0xFFFFFFFFu;
  Ui().text->DrawString(0.0f, 0.0f, text.empty() ? std::string_view("Error") : text, &white);
}

const std::vector<UIRect>& WordsDrawn() { return g_words; }

void ForgetWordsDrawn() { g_words.clear(); }

void ResetGlyphBatcher() {
  ForgetWordsDrawn();
  g_low.count = g_high.count = 0;
  g_low.texture = g_high.texture = -1;
  g_font2D = -1;
}
