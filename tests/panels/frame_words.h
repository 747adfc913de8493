#pragma once
// A box drawn over the interface's words (a control's tooltip, the
// console's build stamp) as the player sees it: the interface's own frame
// is drawn (DrawInterface: the panel set, then the tooltip), and the box is
// told by its colour. The letters the frame drew before the box, and the
// box. For a tooltip the pointer first rests on the control, through the
// window's mouse messages, until the tooltip is due.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/recording_renderer.h"
#include "engine/scene/texture.h"
#include "ui/glyph_batcher.h"
#include "panels_fixture.h"
#include "ui/hover_info.h"
#include "ui/interface_frame.h"

// The screens the words are read on: a language at a screen width.
struct InterfaceScreen {
  const char* language;
  int32_t width;
};
inline std::string ScreenName(const testing::TestParamInfo<InterfaceScreen>& info) {
  return std::string(info.param.language) + "_" + std::to_string(info.param.width);
}
inline constexpr InterfaceScreen kInterfaceScreens[] = {{"usa", 640}, {"swe", 640}, {"swe", 1024}};

// The HUD's panels built again on the fonts and texts of a screen, and on
// the English 640 ones again when it goes.
class OnScreen {
 public:
  explicit OnScreen(const InterfaceScreen& screen) : loaded(LoadInterfaceFonts(screen.language, screen.width)) {
    CreateHudPanelSets();
  }
  ~OnScreen() {
    EXPECT_TRUE(LoadInterfaceFonts("usa", 640));
    CreateHudPanelSets();
  }
  OnScreen(const OnScreen&) = delete;
  OnScreen& operator=(const OnScreen&) = delete;
  const bool loaded;
};

// The letters of a frame as the text system hands them out (a blank is
// none), and the first box of the watched colour with the number of
// letters before it.
class BoxOverWordsRecorder : public RecordingRenderer {
 public:
  explicit BoxOverWordsRecorder(uint32_t colour) : watched(colour) {}
  CTextureSystem* GetTextureSystem() override { return TheTextureSystem(); }
  void DrawGouraudQuads(const Vec3* q, int32_t n, const uint32_t* colours) override {
    for (int32_t i = 0; i < n; ++i) {
      if (colours[4 * i] != watched || drawn) continue;
      box = UIRect{std::min(q[4 * i].x, q[4 * i + 2].x), std::min(q[4 * i].y, q[4 * i + 2].y),
                   std::max(q[4 * i].x, q[4 * i + 2].x), std::max(q[4 * i].y, q[4 * i + 2].y), 0.5f};
      lettersBefore = letters.size();
      drawn = true;
    }
  }
  const uint32_t watched;
  std::vector<UIRect> letters;
  UIRect box{};
  size_t lettersBefore = 0;
  bool drawn = false;
};

struct BoxOverWords {
  std::vector<UIRect> letters;  // every letter drawn before the box
  UIRect box{};
  bool drawn = false;
};

// The interface's frame, drawn as the program draws it, and its first box
// of `colour`.
inline BoxOverWords DrawFrameWatching(uint32_t colour) {
  BoxOverWordsRecorder recorder(colour);
  CRenderer* before = Ui().renderer;
  Ui().renderer = &recorder;
  CTextSystem& text = *Ui().text;
  const uint8_t blank = text.CodeOf(' ');
  text.SetGlyphCallback([&](const GlyphRecord& g, int32_t w, int32_t h, float x, float y, float z, uint8_t code,
                            void* argument) {
    if (code != blank) recorder.letters.push_back(UIRect{x, y, x + float(w), y + float(h), 0.5f});
    AddGlyphQuad(g, w, h, x, y, z, code, argument ? *static_cast<const uint32_t*>(argument) : 0xFFFFFFFFu);
  });
  DrawInterface(nullptr, nullptr);
  InstallGlyphBatcher();
  Ui().renderer = before;
  BoxOverWords out;
  out.drawn = recorder.drawn;
  out.box = recorder.box;
  out.letters.assign(recorder.letters.begin(), recorder.letters.begin() + std::ptrdiff_t(recorder.lettersBefore));
  return out;
}

// The pointer rested on `control` and the frame drawn once its tooltip is due.
inline BoxOverWords RestAndDrawFrame(PanelsHand& hand, const CWidget& control) {
  const UIRect r = MovedRect(control.Rect(), control.OwnerModel());
  hand.hand.MoveTo(0, 0);
  hand.hand.MoveTo((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
  hand.hand.MoveTo((r.x1 + r.x2) / 2 + 1, (r.y1 + r.y2) / 2);
  EXPECT_EQ(HoverInfo().tooltipWidget, &control) << "the pointer rests elsewhere";
  for (int i = 0; i <= kHoverShowAfterFrames; ++i) HoverInfo().CountFrame();
  return DrawFrameWatching(kHoverBoxColour);
}

// The letters of `frame` that its box covers, said one by one.
inline void ExpectBoxCoversNoLetter(const BoxOverWords& frame, const char* what) {
  ASSERT_TRUE(frame.drawn) << "no " << what << " drawn";
  ASSERT_FALSE(frame.letters.empty()) << "the frame draws no words";
  const UIRect& b = frame.box;
  for (const UIRect& l : frame.letters)
    EXPECT_FALSE(Overlap(b, l)) << what << " " << b.x1 << "," << b.y1 << "-" << b.x2 << "," << b.y2
                                << " covers a letter at " << l.x1 << "," << l.y1 << "-" << l.x2 << "," << l.y2;
}
