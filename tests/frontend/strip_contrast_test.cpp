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
#include "white_text_backing.h"

namespace {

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
    ASSERT_TRUE(OpenSoftwareWithInterfacePages(soft_));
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
