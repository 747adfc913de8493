// Every word of the menus reads on both renderers: each page's texts, its
// tinted buttons' labels and its lists' rows have a contrast of at least
// 4.5:1 on what lies under them, as the software renderer draws it (read
// back from its frame) and as the hardware renderer blends it (each
// corner's colour by its alpha over what was drawn before, and over a white
// city, the brightest it can show, where nothing was); and a coloured text
// comes out in its colour on both.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "engine/files/file_bytes.h"
#include "engine/files/texture_file.h"
#include "engine/render/soft_renderer.h"
#include "platform/sdl/sdl_present.h"
#include "platform/surface.h"
#include "frontend/front_end_page.h"
#include "frontend/level_marks.h"
#include "frontend_fixture.h"
#include "gpu/driver_leaks.h"
#include "session/scenarios.h"
#include "ui/buttons.h"
#include "ui/glyph_batcher.h"
#include "ui/list_box.h"
#include "visuals/overlay/cut_scene.h"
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
    // Two rows in the lists: one selected, the other under the mouse.
    ScenarioManager().RegisterLevel(200002, "Corner Shop", "corner_shop", "Run a shop.");
    ScenarioManager().UnlockById(200002);
    ScenarioManager().RegisterLevel(100001, "Lesson 1", "tutorial", "d");
    ScenarioManager().RegisterLevel(100002, "Lesson 2", "tutorial", "d");
    ScenarioManager().SelectScenario(200001, false);  // the token page waits for a choice
    ASSERT_TRUE(OpenSoftwareWithInterfacePages(soft_));
  }
  void TearDown() override {
    soft_.Close();
    FrontEndPagesTest::TearDown();
  }
  // The open pages drawn by the software renderer, read back.
  uint32_t* DrawnBySoftware() {
    return ::DrawnBySoftware(soft_, [] { FrontEndScreens().Draw(); });
  }
  // The open pages' rectangles as the hardware renderer is given them.
  std::vector<RectRecorder::Rect> DrawnRects() {
    RectRecorder recorder;
    DrawnInto(recorder, [] { FrontEndScreens().Draw(); });
    return recorder.rects;
  }

  // The page opened alone, at rest.
  CPanel* OpenAlone(int32_t p) {
    FrontEndScreens().CloseAll();
    CPanel* page = Page(p);
    page->Open();
    for (CPanel* q : FrontEndScreens().Panels())
      while (q->animating) q->StepAnimation();
    return page;
  }
  // Text of `colour` reads on what both renderers leave under the screen
  // rect r (left, middle and right on the hardware renderer): false when
  // nothing lies under it on the hardware renderer (the text is over the
  // city itself).
  bool ExpectReads(const uint32_t* pixels, const std::vector<RectRecorder::Rect>& rects, uint32_t colour,
                   const UIRect& r, const std::string& where) {
    const uint32_t soft = BackingColour(pixels, r, colour);
    EXPECT_GE(ContrastRatio(colour, soft), kReadableContrast)
        << where << " on software, text " << std::hex << colour << " backing " << soft;
    bool covered = false;
    for (const float x : {r.x1 + 1, (r.x1 + r.x2) / 2, r.x2 - 1}) {
      uint32_t hard = 0;
      if (!HardwareColourAt(rects, x, (r.y1 + r.y2) / 2, hard)) continue;
      covered = true;
      EXPECT_GE(ContrastRatio(colour, hard), kReadableContrast)
          << where << " on the hardware renderer at x " << x << ", text " << std::hex << colour << " backing " << hard;
    }
    return covered;
  }

  CSoftwareRenderer soft_;
};

// The front end's pages, each in turn. The token page before the
// tutorials' (whose opening makes a lesson the level, which starts without
// waiting on the token page).
constexpr int32_t kPages[] = {kPageTitle,        kPageScenarios,       kPageTokens,          kPageTutorials,
                              kPageLoad,         kPageSave,            kPageOptions,         kPageSoundOptions,
                              kPageBoard,        kPageGamePlayOptions, kPageGraphicsOptions, kPageStatistics,
                              kPageNetworkSessions, kPageNetworkHost,  kPageNetworkLobby};

// Every widget under w, depth first.
void ForEachWidget(CWidget* w, const std::function<void(CWidget*)>& visit) {
  for (; w; w = w->nextSibling) {
    visit(w);
    ForEachWidget(w->firstChild, visit);
  }
}

TEST_F(StripContrastTest, EveryTextReadsOnItsStripOnBothRenderers) {
  EnterFrontEnd();
  int32_t checked = 0;
  for (const int32_t p : kPages) {
    CPanel* page = OpenAlone(p);
    uint32_t* pixels = DrawnBySoftware();
    ASSERT_NE(pixels, nullptr);
    const std::vector<RectRecorder::Rect> rects = DrawnRects();
    for (CTextRect* t : static_cast<frontend_pages::CFrontEndPage*>(page)->texts) {
      if (t->LineCount() == 0 || t->LineText(0).find_first_not_of(' ') == std::string::npos) continue;
      if (t->lineColour.empty()) continue;
      const UIRect r = MovedRect(t->Rect(), t->OwnerModel());
      const std::string where = "page " + std::to_string(p) + " \"" + t->LineText(0) + "\"";
      checked += ExpectReads(pixels, rects, TextColourTable[t->lineColour[0]], r, where);
    }
    std::free(pixels);
  }
  EXPECT_GT(checked, 20);
}

// A tinted button's face lets the city through on the hardware renderer:
// its label must still read over the brightest city. Each list's selected
// row and the row under the mouse must read on their bars.
TEST_F(StripContrastTest, EveryButtonLabelAndListRowReadsOnBothRenderers) {
  EnterFrontEnd();
  int32_t labels = 0, rows = 0;
  for (const int32_t p : kPages) {
    CPanel* page = OpenAlone(p);
    std::vector<CListBox*> lists;
    ForEachWidget(page->firstChild, [&](CWidget* w) {
      if (auto* list = dynamic_cast<CListBox*>(w); list && list->visible && list->count > 0) lists.push_back(list);
    });
    // The first item selected, the mouse on the second row (or the first,
    // unselected, in a list of one).
    for (CListBox* list : lists) {
      const int32_t hovered = list->count > 1 ? 1 : 0;
      hovered == 0 ? list->ClearSelection() : list->Select(0);
      const CLayoutEntity* m = list->OwnerModel();
      const float y = list->y1 + (m ? m->y : 0.0f) + 2 + (float(hovered) + 0.5f) * float(list->text.lineHeight);
      Frame(list->x1 + (m ? m->x : 0.0f) + 20, y, false);
    }
    uint32_t* pixels = DrawnBySoftware();
    ASSERT_NE(pixels, nullptr);
    const std::vector<RectRecorder::Rect> rects = DrawnRects();
    ForEachWidget(page->firstChild, [&](CWidget* w) {
      auto* button = dynamic_cast<CIconButton*>(w);
      if (!button || !button->visible || !button->tinted || button->disabled || button->label.LineCount() == 0) return;
      const std::string where = "page " + std::to_string(p) + " button \"" + button->label.LineText(0) + "\"";
      labels += ExpectReads(pixels, rects, TextColourTable[button->label.lineColour[0]], LinesRect(button->label), where);
    });
    for (CListBox* list : lists) {
      CTextRect& text = list->text;
      const CLayoutEntity* m = list->OwnerModel();
      const float ox = m ? m->x : 0.0f, oy = m ? m->y : 0.0f;
      for (int32_t line = text.firstLine; line < std::min(text.LineCount(), text.firstLine + text.visibleLines); ++line) {
        const int32_t row = line - text.firstLine;
        const UIRect r{list->x1 + ox + 4, float(row * text.lineHeight + 3) + list->y1 + oy, list->x2 + ox - 4,
                       float((row + 1) * text.lineHeight + 1) + list->y1 + oy, 0.5f};
        const std::string where = "page " + std::to_string(p) + " list row \"" + text.LineText(line) + "\"" +
                                  (line == list->selected ? " (selected)" : "") +
                                  (line == list->hoverLine && list->mouseInside ? " (under the mouse)" : "");
        rows += ExpectReads(pixels, rects, TextColourTable[text.lineColour[size_t(line)]], r, where);
      }
    }
    std::free(pixels);
  }
  EXPECT_GT(labels, 10);
  EXPECT_GT(rows, 3);
}

// Each tinted button's label, measured as drawn, in each state the mouse
// gives it: on the software renderer the label's drawn colour against the
// frame's pixels just behind its glyphs, on the hardware renderer its
// colour against the blend there over the brightest city. A hover face is
// lighter than the normal one and must still carry its label.
TEST_F(StripContrastTest, EveryButtonLabelReadsInEveryStateOnBothRenderers) {
  EnterFrontEnd();
  enum State { kNormal, kHovered, kPressed };
  const struct {
    State state;
    const char* name;
  } states[] = {{kNormal, "normal"}, {kHovered, "under the mouse"}, {kPressed, "pressed"}};
  int32_t measured = 0;
  for (const int32_t p : kPages) {
    std::vector<CIconButton*> buttons;
    ForEachWidget(OpenAlone(p)->firstChild, [&](CWidget* w) {
      auto* b = dynamic_cast<CIconButton*>(w);
      if (b && b->visible && b->tinted && !b->disabled && b->label.LineCount() > 0 &&
          b->label.LineText(0).find_first_not_of(' ') != std::string::npos)
        buttons.push_back(b);
    });
    for (CIconButton* button : buttons) {
      for (const auto& [state, name] : states) {
        OpenAlone(p);
        if (!button->visible || button->disabled) continue;
        const UIRect r = MovedRect(button->Rect(), button->OwnerModel());
        const float x = (r.x1 + r.x2) / 2, y = r.y1 + 5;  // on the face, clear of the label's middle
        if (state != kNormal) Frame(x, y, false);
        if (state == kPressed) Frame(x, y, true);
        uint32_t* pixels = DrawnBySoftware();
        ASSERT_NE(pixels, nullptr);
        const std::vector<RectRecorder::Rect> rects = DrawnRects();
        const uint32_t colour = TextColourTable[button->label.lineColour[0]];
        const DrawnText drawn = MeasureDrawnText(pixels, LinesRect(button->label), colour);
        const std::string where =
            "page " + std::to_string(p) + " button \"" + button->label.LineText(0) + "\" " + name;
        ASSERT_GT(drawn.glyphPixels, 10) << where << ": no label drawn";
        const LeastContrast least = LeastContrastBehind(pixels, rects, drawn, colour);
        EXPECT_GE(least.soft, kReadableContrast) << where << " on software: text drawn " << std::hex << drawn.drawn
                                                 << " on " << least.softBacking;
        EXPECT_GE(least.hard, kReadableContrast) << where << " on the hardware renderer: text " << std::hex << colour
                                                 << " on " << least.hardBacking;
        std::free(pixels);
        if (state == kPressed) Frame(0, 0, false);  // let go away from the button: no click
        Frame(0, 0, false);
        ++measured;
      }
    }
  }
  EXPECT_GT(measured, 30);
}

// A window of the game's on SDL's off-screen display, with the presenter
// the program gives its windows; what it shows is read back from it. The
// video driver keeps allocations of its own for the life of the process, so
// the leak checker ignores what is allocated while the window is open.
class GameWindow {
 public:
  GameWindow(int32_t width, int32_t height) : width_(width), height_(height) {
    IgnoreDriverAllocations(true);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    video_ = true;
    window_ = SDL_CreateWindow("Rentopia Civano", 0, 0, width, height, SDL_WINDOW_HIDDEN);
    if (!window_) return;
    const platform::PresenterFactory before = platform::SetPresenterFactory(nullptr);
    platform::InstallSdlPresenter();
    presenter_ = platform::CreateFramePresenter(window_);
    platform::SetPresenterFactory(before);
  }
  ~GameWindow() {
    presenter_.reset();
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    IgnoreDriverAllocations(false);
  }
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // The frame presented, as the window then shows it; empty when it could
  // not be shown.
  ShownFrame Show(const platform::Surface16& frame) {
    ShownFrame out{width_, height_, {}};
    SDL_Renderer* renderer = window_ ? SDL_GetRenderer(window_) : nullptr;
    if (!presenter_ || !presenter_->Present(frame) || !renderer) return out;
    out.pixels.resize(size_t(width_) * size_t(height_));
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.pixels.data(), width_ * 4) != 0)
      out.pixels.clear();
    for (uint32_t& p : out.pixels) p |= 0xFF000000u;
    return out;
  }

 private:
  int32_t width_, height_;
  bool video_ = false;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<platform::FramePresenter> presenter_;
};

// The software renderer's frame (read back, bottom row first, 0x00BBGGRR)
// as the game's window shows it.
ShownFrame ShownInWindow(const uint32_t* readBack, GameWindow& window) {
  platform::Surface16 frame(kSoftWidth, kSoftHeight, platform::PixelLayout::Rgb565);
  uint16_t* texels = nullptr;
  int32_t pitch = 0;
  if (frame.Lock(&texels, &pitch)) {
    for (int32_t y = 0; y < kSoftHeight; ++y)
      for (int32_t x = 0; x < kSoftWidth; ++x) {
        const uint32_t c = FramePixel(readBack, x, y);
        texels[size_t(y) * size_t(pitch / 2) + size_t(x)] =
            uint16_t((c >> 19 & 31) << 11 | (c >> 10 & 63) << 5 | (c >> 3 & 31));
      }
    frame.Unlock();
  }
  return window.Show(frame);
}

// a at k, b at 1 - k.
uint32_t Mix(uint32_t a, uint32_t b, double k) {
  uint32_t out = 0xFF000000u;
  for (const int shift : {0, 8, 16})
    out |= uint32_t(std::lround(double(Channel(a, shift)) * k + double(Channel(b, shift)) * (1 - k))) << shift;
  return out;
}

// The hardware renderer draws a glyph from the font's texture baked for the
// screen's width: a stroke is as strong as its texels' coverage, smoothed at
// its edges. The median coverage (out of 1) of the ink texels (those that
// come out nearer the text's colour than the face's) of a line's glyphs in
// the set baked for `width`.
class BakedStrokes {
 public:
  explicit BakedStrokes(int32_t width) : scale_(float(width) / 640.0f) {
    std::vector<uint8_t> bytes;
    std::string reason;
    if (ReadWholeGameFile("gamedata2\\font" + std::to_string(width) + "\\textures.gtd", bytes))
      ParseGtdFile(bytes, textures_, reason);
  }
  bool Loaded() const { return !textures_.empty(); }
  double Coverage(int32_t font, const std::string& line, uint32_t text, uint32_t face) const {
    const std::vector<GlyphRecord>* glyphs = InterfaceTextSystem().Font(font);
    std::vector<uint32_t> alphas;
    for (const unsigned char c : line) {
      if (!glyphs || c >= glyphs->size()) continue;
      const GlyphRecord& g = (*glyphs)[c];
      if (g.place[0] < 0 || size_t(g.place[0]) >= textures_.size()) continue;
      const TextureImage& t = textures_[size_t(g.place[0])];
      for (int32_t y = int32_t(float(g.place[2]) * scale_); y < int32_t(float(g.place[2] + g.place[4]) * scale_); ++y)
        for (int32_t x = int32_t(float(g.place[1]) * scale_); x < int32_t(float(g.place[1] + g.place[3]) * scale_); ++x) {
          if (x < 0 || y < 0 || x >= t.width || y >= t.height) continue;
          const uint32_t a = t.texels[(size_t(y) * size_t(t.width) + size_t(x)) * 4 + 3];
          // Ink: a texel that comes out nearer the text than the face.
          const uint32_t c = Mix(text, face, double(a) / 255.0);
          if (ContrastRatio(c, text) < ContrastRatio(c, face)) alphas.push_back(a);
        }
    }
    if (alphas.empty()) return 1.0;
    std::nth_element(alphas.begin(), alphas.begin() + std::ptrdiff_t(alphas.size() / 2), alphas.end());
    return double(alphas[alphas.size() / 2]) / 255.0;
  }

 private:
  float scale_;
  std::vector<TextureImage> textures_;
};

// Every enabled label of every page, in each state it can be in (a
// button normal, under the mouse, pressed; a list's selected row and the
// row under the mouse), measured as drawn on both renderers at 640 x 480
// and 1024 x 768: on the software renderer from its frame as the game's
// window shows it (through the program's presenter, stretched there), the
// ink's median colour against what lies just behind it; on the hardware
// renderer the text's colour at the coverage of the strokes baked for that
// screen size against the blend of the rectangles behind it (over the
// brightest city). The table of every measure is printed.
TEST_F(StripContrastTest, EveryLabelReadsAsDrawnInEveryStateOnBothRenderersAtBothSizes) {
  // Two saves for the load page's list: a selected row and one under the
  // mouse, each with its date column.
  SetSaveHeaderSource([] { return SaveGameHeader{200001, 1990, 5.0f, 0}; });
  ASSERT_TRUE(SaveGame("first.sav"));
  ASSERT_TRUE(SaveGame("second.sav"));
  SetSaveHeaderSource({});
  ClearSaveHooks();
  EnterFrontEnd();
  const BakedStrokes strokes640(640), strokes1024(1024);
  ASSERT_TRUE(strokes640.Loaded() && strokes1024.Loaded());
  GameWindow window640(640, 480), window1024(1024, 768);
  std::ostringstream table;
  table << "| label | state | software 640 | software 1024 | hardware 640 | hardware 1024 |\n|---|---|---|---|---|---|\n";
  int32_t rows = 0;
  double least = 99;
  // Measures the text of colour `colour` in screen rect r, drawn now.
  auto measure = [&](const std::string& what, const char* state, CTextRect& text, const UIRect& r, uint32_t colour,
                     double need = kReadableContrast) {
    uint32_t* pixels = DrawnBySoftware();
    ASSERT_NE(pixels, nullptr);
    const std::vector<RectRecorder::Rect> rects = DrawnRects();
    double ratios[4] = {99, 99, 99, 99};
    for (const int32_t width : {640, 1024}) {
      const ShownFrame f = ShownInWindow(pixels, width == 640 ? window640 : window1024);
      ASSERT_EQ(f.pixels.size(), size_t(width) * size_t(width * 3 / 4)) << "the window at " << width << " shows nothing";
      const InkAndRing ink = MeasureInk(f, r, colour);
      ASSERT_GT(ink.inkPixels, 10) << what << " " << state << ": no text drawn at " << width;
      const float s = float(width) / 640.0f;
      const size_t column = width == 640 ? 0 : 1;
      ratios[column] = LowTenth(ink.ring, [&](int32_t x, int32_t y) {
                         const uint32_t b = f.At(x, y);
                         return std::optional(std::pair(ContrastRatio(ink.ink, b), b));
                       }).first;
      auto hardware = [&](double coverage) {
        return LowTenth(ink.ring, [&](int32_t x, int32_t y) -> std::optional<std::pair<double, uint32_t>> {
          uint32_t b = 0;
          if (!HardwareColourAt(rects, (float(x) + 0.5f) / s, (float(y) + 0.5f) / s, b)) return {};
          return std::pair(ContrastRatio(Mix(colour, b, coverage), b), b);
        });
      };
      const uint32_t face = hardware(1.0).second;
      ratios[2 + column] =
          hardware((width == 640 ? strokes640 : strokes1024).Coverage(text.font, text.LineText(text.firstLine), colour, face))
              .first;
    }
    std::free(pixels);
    table << "| " << what << " | " << state << std::fixed << std::setprecision(2);
    for (const double ratio : ratios) table << " | " << (ratio >= 99 ? std::string("-") : std::to_string(ratio).substr(0, 4));
    table << " |\n";
    const char* const columns[] = {"software at 640", "software at 1024", "hardware at 640", "hardware at 1024"};
    for (int c = 0; c < 4; ++c) {
      EXPECT_GE(ratios[c], need) << what << " " << state << " on the " << columns[c];
      if (need == kReadableContrast) least = std::min(least, ratios[c]);
    }
    ++rows;
  };
  enum State { kNormal, kHovered, kPressed };
  const std::pair<State, const char*> states[] = {{kNormal, "normal"}, {kHovered, "under the mouse"}, {kPressed, "pressed"}};
  std::vector<int32_t> pages(std::begin(kPages), std::end(kPages));
  pages.push_back(kPageMainMenu);
  int32_t disabledLabels = 0;
  for (const int32_t p : pages) {
    std::vector<CIconButton*> buttons;
    std::vector<CListBox*> lists;
    ForEachWidget(OpenAlone(p)->firstChild, [&](CWidget* w) {
      auto* b = dynamic_cast<CIconButton*>(w);
      if (b && b->visible && b->tinted && b->label.LineCount() > 0 &&
          b->label.LineText(0).find_first_not_of(' ') != std::string::npos) {
        // A greyed button (the load page's OK and Delete with nothing
        // chosen) keeps a dimmer label that must still be read.
        if (!b->disabled) {
          buttons.push_back(b);
        } else {
          ++disabledLabels;
          std::free(DrawnBySoftware());  // the face gives the label its colour as it draws
          measure("page " + std::to_string(p) + " button \"" + b->label.LineText(0) + "\"", "disabled", b->label,
                  LinesRect(b->label), TextColourTable[b->label.lineColour[0]], kDisabledContrast);
        }
      }
      if (auto* list = dynamic_cast<CListBox*>(w); list && list->visible && list->count > 1) lists.push_back(list);
    });
    for (CIconButton* button : buttons) {
      for (const auto& [state, name] : states) {
        OpenAlone(p);
        if (!button->visible || button->disabled) continue;
        const UIRect face = MovedRect(button->Rect(), button->OwnerModel());
        const float x = (face.x1 + face.x2) / 2, y = face.y1 + 5;
        if (state != kNormal) Frame(x, y, false);
        if (state == kPressed) Frame(x, y, true);
        measure("page " + std::to_string(p) + " button \"" + button->label.LineText(0) + "\"", name, button->label,
                LinesRect(button->label), TextColourTable[button->label.lineColour[0]]);
        if (state == kPressed) Frame(0, 0, false);  // let go away from the button: no click
        Frame(0, 0, false);
      }
    }
    // Each list: its first row selected, the mouse on its second.
    for (CListBox* list : lists) {
      OpenAlone(p);
      list->Select(0);
      CTextRect& text = list->text;
      const CLayoutEntity* m = list->OwnerModel();
      const float ox = m ? m->x : 0.0f, oy = m ? m->y : 0.0f;
      Frame(list->x1 + ox + 20, list->y1 + oy + 2 + 1.5f * float(text.lineHeight), false);
      for (const int32_t row : {0, 1}) {
        const int32_t line = text.firstLine + row;
        if (line >= text.LineCount() || text.LineText(line).find_first_not_of(' ') == std::string::npos) continue;
        const UIRect r{list->x1 + ox + 4, float(row * text.lineHeight + 3) + list->y1 + oy, list->x2 + ox - 4,
                       float((row + 1) * text.lineHeight + 1) + list->y1 + oy, 0.5f};
        measure("page " + std::to_string(p) + " list row \"" + text.LineText(line) + "\"",
                row == 0 ? "selected" : "under the mouse", text, r, TextColourTable[text.lineColour[size_t(line)]]);
      }
      Frame(0, 0, false);
    }
  }
  std::cout << table.str();
  EXPECT_GT(disabledLabels, 1);
  EXPECT_GT(rows, 40);
  EXPECT_LT(least, 99);
}

// The pages' see-through and fading rectangles look the same on both
// renderers, frame after frame: the lobby's pulsing band behind the local
// player's seat and the in-game menu's soft frame are the blend the
// hardware renderer makes over the same picture, and the seat's person
// icon stands out on its band at the pulse's brightest.
TEST_F(StripContrastTest, SeeThroughRectanglesLookTheSameOnBothRenderers) {
  // The rectangles as the hardware renderer is given them, and where the
  // textured quads (glyphs, icons) lie, which are left out of the match.
  class Recorder : public RectRecorder {
   public:
    std::vector<UIRect> textured;
    void DrawTexturedQuadsShaded(const Vec3* q, int32_t n, const TexCoord*, int32_t, const uint32_t*) override {
      Note(q, n);
    }
    void DrawTexturedQuads(const Vec3* q, int32_t n, const TexCoord*, int32_t) override { Note(q, n); }
    void DrawTexturedPolygon(const Vec3* q, int32_t, const TexCoord*, int32_t) override { Note(q, 1); }

   private:
    void Note(const Vec3* q, int32_t n) {
      for (int32_t i = 0; i < n; ++i) {
        UIRect r{1e9f, 1e9f, -1e9f, -1e9f, 0};
        for (int k = 0; k < 4; ++k) {
          const Vec3& c = q[4 * i + k];
          r.x1 = std::min(r.x1, c.x), r.y1 = std::min(r.y1, c.y), r.x2 = std::max(r.x2, c.x), r.y2 = std::max(r.y2, c.y);
        }
        textured.push_back(r);
      }
    }
  };
  EnterFrontEnd();
  int32_t compared = 0;
  double leastIconContrast = 99;
  for (const int32_t p : {kPageNetworkLobby, kPageInGameMenu}) {
    CPanel* page = OpenAlone(p);
    // The first seat is this machine's; its person icon, as a seat with a
    // person in it shows it.
    const UIRect icon = static_cast<frontend_pages::CFrontEndPage*>(page)->At("NETWORK_CHAT_TOGGLE_P1");
    for (int32_t frame = 0; frame < 32; ++frame) {  // a whole pulse
      page->OnEvent(kMsgFrameTick, 0, 0);
      auto draw = [&] {
        FrontEndScreens().Draw();
        if (p == kPageNetworkLobby) DrawImageInRect(icon, frontend_pages::kHumanSeatImage);
      };
      uint32_t* pixels = ::DrawnBySoftware(soft_, draw);
      ASSERT_NE(pixels, nullptr);
      Recorder recorder;
      DrawnInto(recorder, draw);
      auto textured = [&](float x, float y) {
        for (const UIRect& r : recorder.textured)
          if (x >= r.x1 - 2 && x < r.x2 + 2 && y >= r.y1 - 2 && y < r.y2 + 2) return true;
        return false;
      };
      for (float y = 1.5f; y < 480; y += 6)
        for (float x = 1.5f; x < 640; x += 6) {
          uint32_t hard = 0;
          if (textured(x, y) || !HardwareColourAt(recorder.rects, x, y, hard, 0xFF000000u)) continue;
          const uint32_t soft = FramePixel(pixels, int32_t(x), int32_t(y));
          EXPECT_TRUE(NearColour(soft, hard)) << "page " << p << " frame " << frame << " at " << x << "," << y
                                              << std::hex << ": software " << soft << ", hardware " << hard;
          ++compared;
        }
      if (p == kPageNetworkLobby) {
        // The person icon against the seat's band beside it.
        const uint32_t band = FramePixel(pixels, int32_t(icon.x1) - 2, int32_t(icon.y1 + icon.y2) / 2);
        std::map<uint32_t, int> inside;
        ForEachPixel(pixels, icon, [&](uint32_t c) { if (c != band) ++inside[c]; });
        if (!inside.empty()) {  // a person in the seat
          const uint32_t mark =
              std::max_element(inside.begin(), inside.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
          leastIconContrast = std::min(leastIconContrast, ContrastRatio(mark, band));
        }
      }
      std::free(pixels);
    }
  }
  EXPECT_GT(compared, 1000);
  EXPECT_GE(leastIconContrast, 3.0) << "the person icon fades into the local seat's band";
  EXPECT_LT(leastIconContrast, 99) << "no person icon in the local seat";
}

// The in-game menu's plate has a thin light frame on both renderers: its
// texture is drawn near its own size, so the frame is not a broad band
// where texels are picked (software) nor a wide glow where they are
// filtered (hardware).
TEST_F(StripContrastTest, TheInGameMenusFrameIsAThinLineOnBothRenderers) {
  EnterFrontEnd();
  CPanel* page = OpenAlone(kPageInGameMenu);
  uint32_t* pixels = DrawnBySoftware();
  ASSERT_NE(pixels, nullptr);
  const UIRect plate = static_cast<frontend_pages::CFrontEndPage*>(page)->At("MAIN_BACKING");
  // Across the plate's left edge at its middle: the frame's light pixels.
  const int32_t y = int32_t(plate.y1 + plate.y2) / 2;
  int light = 0;
  for (int32_t x = int32_t(plate.x1); x < int32_t(plate.x1) + 24; ++x)
    light += ContrastRatio(FramePixel(pixels, x, y), 0xFF000A28u) > 3.0;
  std::free(pixels);
  EXPECT_GE(light, 1) << "no frame";
  EXPECT_LE(light, 3) << "the frame is a band " << light << " pixels wide";
}

// The software renderer draws a text in the colour the hardware renderer
// is given it in: a page's coloured words (the host page's green labels,
// the lists' cyan) come out in their colour, not in their glyphs' white.
TEST_F(StripContrastTest, AColouredTextIsDrawnInItsColourOnTheSoftwareRenderer) {
  EnterFrontEnd();
  int32_t checked = 0;
  for (const int32_t p : {kPageScenarios, kPageNetworkHost}) {
    CPanel* page = OpenAlone(p);
    uint32_t* pixels = DrawnBySoftware();
    ASSERT_NE(pixels, nullptr);
    std::vector<CTextRect*> texts;
    for (CTextRect* t : static_cast<frontend_pages::CFrontEndPage*>(page)->texts) texts.push_back(t);
    ForEachWidget(page->firstChild, [&](CWidget* w) {
      if (auto* list = dynamic_cast<CListBox*>(w); list && list->visible && list->count > 0) texts.push_back(&list->text);
    });
    for (CTextRect* t : texts) {
      if (t->LineCount() == 0 || t->lineColour.empty()) continue;
      const uint32_t colour = TextColourTable[t->lineColour[size_t(t->firstLine)]];
      if ((colour & 0xFFFFFFu) == 0xFFFFFFu || t->LineText(t->firstLine).find_first_not_of(' ') == std::string::npos) continue;
      const UIRect r = LinesRect(*t);
      const std::string where = "page " + std::to_string(p) + " \"" + t->LineText(t->firstLine) + "\"";
      EXPECT_GT(PixelsOfColour(pixels, UIRect{r.x1, r.y1, r.x2, r.y1 + float(t->lineHeight), 0.5f}, colour), 10)
          << where << " in " << std::hex << colour;
      ++checked;
    }
    std::free(pixels);
  }
  EXPECT_GE(checked, 3);
}

// The credits roll over the city, which may be light anywhere: each
// entry's white words, headings and names, read on what lies behind them
// over a light grey city, on both renderers.
TEST_F(StripContrastTest, TheCreditsReadOverALightCityOnBothRenderers) {
  CCutScene scene;
  scene.Init();
  scene.Play("credits");
  scene.BuildCreditsList();
  scene.SetPhase(12);
  const auto draw = [&] {
    DrawRect2DSolid(SetUIRect(0, 0, 640, 480), 0xFFC0C0C0u, 0.5f);
    scene.Draw();
  };
  int32_t measured = 0;
  for (size_t entry = 0; entry < scene.Credits().size(); ++entry) {
    while (scene.Phase() != 14) scene.Update();  // the entry at its brightest
    uint32_t* pixels = ::DrawnBySoftware(soft_, draw);
    ASSERT_NE(pixels, nullptr);
    RectRecorder recorder;
    DrawnInto(recorder, draw);
    for (const CutSceneDrawing::Text& t : scene.Drawing().texts) {
      SelectFont2D(t.font);
      TextRect size;
      Ui().text->MeasureString(size, 0, 0, t.text);
      const float x = 320.0f - float(size.width) / 2;
      const UIRect r{x, t.y + float(size.y), x + float(size.width), t.y + float(size.y + size.height), 0.5f};
      const DrawnText drawn = MeasureDrawnText(pixels, r, 0xFFFFFFFFu);
      if (drawn.glyphPixels < 10) continue;  // faded below white on this step
      const LeastContrast least = LeastContrastBehind(pixels, recorder.rects, drawn, 0xFFFFFFFFu);
      EXPECT_GE(least.soft, kReadableContrast) << "\"" << t.text << "\" on software, on " << std::hex << least.softBacking;
      EXPECT_GE(least.hard, kReadableContrast) << "\"" << t.text << "\" on the hardware renderer, on " << std::hex
                                               << least.hardBacking;
      ++measured;
    }
    std::free(pixels);
    while (scene.Phase() == 14) scene.Update();
  }
  SelectFont2D(0);
  Session() = SessionState{};
  EXPECT_GT(measured, 30);
}

// The longest name a player may have (31 W's) on the main menu's first
// button, against a short one: its letters no less than half as tall (at
// 640 by 480, as the software renderer draws every size, at least 7 pixels),
// the name cut with "..." after the letters that fit, reading on both
// renderers, on the face a short name has (its band as high).
TEST_F(StripContrastTest, TheLongestNameReadsOnTheFirstButtonOnAFaceLikeAShortOnes) {
  struct Seen {
    int inkRows = 0;
    UIRect band;
    std::string line;
  };
  auto seen = [&](const std::string& name) {
    Seen out;
    MakeProfile(name.c_str());
    EnterFrontEnd();  // as the game opens the menu
    for (CPanel* q : FrontEndScreens().Panels())
      while (q->animating) q->StepAnimation();
    CIconButton* b = Child<CIconButton>(kPageMainMenu, 0);
    EXPECT_NE(b, nullptr);
    if (b == nullptr) return out;
    EXPECT_EQ(b->label.LineCount(), 1) << name;
    out.line = b->label.LineText(0);
    const UIRect face = MovedRect(b->Rect(), b->OwnerModel());
    out.band = b->LabelBand(UIRect{face.x1 + 4, face.y1 + 4, face.x2 - 4, face.y2 - 4, face.depth});
    uint32_t* pixels = DrawnBySoftware();
    EXPECT_NE(pixels, nullptr);
    if (pixels == nullptr) return out;
    const std::vector<RectRecorder::Rect> rects = DrawnRects();
    const UIRect r = LinesRect(b->label);
    for (int32_t y = std::max(0, int32_t(r.y1)); y < std::min(kSoftHeight, int32_t(r.y2)); ++y) {
      int ink = 0;
      for (int32_t x = std::max(0, int32_t(r.x1)); x < std::min(kSoftWidth, int32_t(r.x2)); ++x)
        ink += NearColour(FramePixel(pixels, x, y), 0xFFFFFFFFu);
      out.inkRows += ink > 0;
    }
    const DrawnText drawn = MeasureDrawnText(pixels, r, 0xFFFFFFFFu);
    const LeastContrast least = LeastContrastBehind(pixels, rects, drawn, 0xFFFFFFFFu);
    std::free(pixels);
    ResetFrontEnd();
    EXPECT_GE(least.soft, kReadableContrast) << name << " on software, on " << std::hex << least.softBacking;
    EXPECT_GE(least.hard, kReadableContrast) << name << " on the hardware renderer, on " << std::hex
                                             << least.hardBacking;
    return out;
  };
  const Seen short_ = seen("Walker Weeks");
  const Seen longest = seen(std::string(kProfileNameMax, 'W'));
  EXPECT_NE(short_.line.find("Walker Weeks"), std::string::npos) << short_.line;
  EXPECT_GE(longest.inkRows, 7) << longest.line;
  EXPECT_GE(2 * longest.inkRows, short_.inkRows - 1) << longest.line;
  EXPECT_NE(longest.line.find("WWWW..."), std::string::npos) << longest.line;
  EXPECT_NEAR(longest.band.y1, short_.band.y1, 2.5f);
  EXPECT_NEAR(longest.band.y2, short_.band.y2, 2.5f);
}

}  // namespace
