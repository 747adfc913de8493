// White text on the menus' strips reads on both renderers: every page's
// white text has a contrast of at least 4.5:1 on the strip under it, as the
// software renderer draws it (read back from its frame) and as the hardware
// renderer blends it (each corner's colour by its alpha over what was drawn
// before, and over a white city where nothing was).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/render/soft_renderer.h"
#include "frontend/front_end_page.h"
#include "frontend_fixture.h"
#include "session/scenarios.h"
#include "ui/glyph_batcher.h"

namespace {

// The interface's flat and shaded rectangles, in the order drawn.
class RectRecorder : public TextureRenderer {
 public:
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

uint32_t Channel(uint32_t colour, int shift) { return (colour >> shift) & 0xFFu; }

// A rectangle's colour at (x, y), its corners' colours mixed by distance
// (alpha too), as the hardware renderer shades it; nothing when the point is
// outside it.
bool ShadeAt(const RectRecorder::Rect& r, float x, float y, float out[4]) {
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
bool HardwareColourAt(const std::vector<RectRecorder::Rect>& rects, float x, float y, uint32_t& colour) {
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

// The commonest colour in a rectangle of a frame read back bottom row
// first (0x00BBGGRR), other than the text's own white: the backing.
uint32_t BackingColour(const uint32_t* pixels, const UIRect& r) {
  std::map<uint32_t, int> seen;
  for (int32_t y = std::max(0, int32_t(r.y1)); y < std::min(kSoftHeight, int32_t(r.y2)); ++y)
    for (int32_t x = std::max(0, int32_t(r.x1)); x < std::min(kSoftWidth, int32_t(r.x2)); ++x) {
      const uint32_t p = pixels[size_t((kSoftHeight - 1 - y) * kSoftWidth + x)];
      const uint32_t argb = 0xFF000000u | Channel(p, 0) << 16 | Channel(p, 8) << 8 | Channel(p, 16);
      if ((argb & 0xF0F0F0u) != 0xF0F0F0u) ++seen[argb];
    }
  if (seen.empty()) return 0xFF000000u;
  return std::max_element(seen.begin(), seen.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

class StripContrastTest : public FrontEndPagesTest {
 protected:
  void SetUp() override {
    LoadPages();
    ASSERT_FALSE(HasFatalFailure());
    ScenarioManager().Clear();
    MakeProfile("Bea");
    ScenarioManager().RegisterLevel(200001, "Main Street", "main_street", "Open the first shop.");
    ScenarioManager().UnlockById(200001);
    ScenarioManager().RegisterLevel(100001, "Lesson 1", "tutorial", "d");
    ScenarioManager().SelectScenario(200001, false);  // the token page waits for a choice
    RendererSettings settings;
    settings.api = kApiSoftware;
    settings.windowed = 1;
    ASSERT_TRUE(soft_.Open(nullptr, nullptr, &settings));
    soft_.AttachTextureSystem(TheTextureSystem());
    // The interface's textures on their pages, as the program's start puts them.
    ASSERT_TRUE(TexSysBuildPages());
    soft_.DownloadAllTexturePages();
  }
  void TearDown() override {
    soft_.Close();
    FrontEndPagesTest::TearDown();
  }
  // The open pages drawn by the software renderer, read back.
  uint32_t* DrawnBySoftware() {
    CRenderer* before = Ui().renderer;
    Ui().renderer = &soft_;
    uint32_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    if (soft_.BeginFrame()) {
      soft_.BeginOverlay();
      soft_.Begin2D();
      FrontEndScreens().Draw();
      FlushGlyphBatches();
      soft_.ReadBackBuffer(&pixels, &width, &height);
    }
    Ui().renderer = before;
    return pixels;
  }
  // The open pages' rectangles as the hardware renderer is given them.
  std::vector<RectRecorder::Rect> DrawnRects() {
    RectRecorder recorder;
    CRenderer* before = Ui().renderer;
    Ui().renderer = &recorder;
    FrontEndScreens().Draw();
    FlushGlyphBatches();
    Ui().renderer = before;
    return recorder.rects;
  }

  CSoftwareRenderer soft_;
};

TEST_F(StripContrastTest, WhiteTextReadsOnEveryStripOnBothRenderers) {
  EnterFrontEnd();
  // The token page before the tutorials' (whose opening makes a lesson the
  // level, which starts without waiting on the token page).
  const int32_t pages[] = {kPageTitle,        kPageScenarios,       kPageTokens,           kPageTutorials,
                           kPageLoad,         kPageSave,            kPageOptions,          kPageSoundOptions,
                           kPageBoard,        kPageGamePlayOptions, kPageGraphicsOptions,  kPageStatistics,
                           kPageNetworkSessions, kPageNetworkHost,  kPageNetworkLobby};
  int32_t checked = 0;
  for (const int32_t p : pages) {
    FrontEndScreens().CloseAll();
    CPanel* page = Page(p);
    page->Open();
    for (CPanel* q : FrontEndScreens().Panels())
      while (q->animating) q->StepAnimation();
    uint32_t* pixels = DrawnBySoftware();
    ASSERT_NE(pixels, nullptr);
    const std::vector<RectRecorder::Rect> rects = DrawnRects();
    for (CTextRect* t : static_cast<frontend_pages::CFrontEndPage*>(page)->texts) {
      if (t->LineCount() == 0 || t->LineText(0).find_first_not_of(' ') == std::string::npos) continue;
      if (t->lineColour.empty() || TextColourTable[t->lineColour[0]] != 0xFFFFFFFFu) continue;
      const UIRect r = MovedRect(t->Rect(), t->OwnerModel());
      const std::string where = "page " + std::to_string(p) + " \"" + t->LineText(0) + "\"";
      const uint32_t soft = BackingColour(pixels, r);
      EXPECT_GE(ContrastWithWhite(soft), kReadableContrast) << where << " on software, backing " << std::hex << soft;
      // Left and right, where a strip's corners differ.
      for (const float x : {r.x1 + 1, r.x2 - 1}) {
        uint32_t hard = 0;
        if (!HardwareColourAt(rects, x, (r.y1 + r.y2) / 2, hard)) continue;
        ++checked;
        EXPECT_GE(ContrastWithWhite(hard), kReadableContrast)
            << where << " on the hardware renderer at x " << x << ", backing " << std::hex << hard;
      }
    }
    std::free(pixels);
  }
  EXPECT_GT(checked, 20);
}

}  // namespace
