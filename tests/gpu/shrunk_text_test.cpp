// Text made smaller to fit its box, drawn by both renderers into a window of
// 640 by 480 and of 1024 by 768: the letters of the small bold face as the
// game bakes it for each ("i", "B", "e", whose strokes are a texel wide at
// 640; "B", "o", "d", "e" and "id" at 1024, whose texels the software
// renderer, drawing the interface at 640 by 480, shrinks twice as much),
// drawn at three quarters of their size as a heading fitted by shrinking
// is, each over black in the interface's shader. Every column and every row
// of a letter's ink lands on the screen as at least half of the text's
// white: no stroke falls between two pixels' samples; and every opening (a
// letter's counter, the gap between two letters) shows below half in one
// pixel at least: no counter is filled, no two letters run together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/core/system_settings.h"
#include "engine/render/d3d_renderer.h"
#include "engine/render/shader_mode.h"
#include "engine/render/soft_renderer.h"
#include "engine/scene/texture.h"
#include "driver_leaks.h"
#include "frame_read_back.h"
#include "sanitizer_build.h"
#include "platform/gpu_device.h"
#include "platform/sdl/gl_gpu.h"

namespace {

struct Letter {
  const char* name;
  std::vector<std::string> rows;  // '#' ink, 'o' an opening that must show
};

// As the font baker draws them for the 640-wide screen (font 3).
const std::vector<Letter> kLetters640 = {
    {"i", {"...", "...", ".#.", ".#.", "...", ".#.", ".#.", ".#.", ".#.", ".#.", "...", "...", "..."}},
    {"B",
     {".......", ".......", ".......", ".#####.", ".##o##.", ".##o##.", ".#####.", ".##oo#.", ".##o##.", ".#####.",
      ".......", ".......", "......."}},
    {"e",
     {"......", "......", "......", "......", "..##..", ".####.", "##..##", "######", ".#....", ".####.", "......",
      "......", "......"}},
    {"o",
     {"......", "......", "......", "......", ".####.", "##oo##", "##oo##", "##oo##", "##oo##", ".####.", "......",
      "......", "......"}},
    {"d",
     {"......", "....##", "....##", "....##", ".#####", "##oo##", "##oo##", "##oo##", "##oo##", ".#####", "......",
      "......", "......"}},
};
// As the font baker draws them for the 1024-wide screen (font 3), the
// counters and the gap between "\xED" and "d" (as "d\xEDas" sets them)
// marked; not the "e"'s, smaller than a pixel of the software renderer.
const std::vector<Letter> kLetters1024 = {
    {"B",
     {"...........", "...........", "...........", "...........", ".######....", ".########..", ".###oo###..", ".###ooo###.", ".###ooo##..", ".########..", ".########..", ".###ooo###.", ".###ooo###.", ".###ooo###.", ".#########.", ".#######...", "...........", "...........", "...........", "...........", "..........."}},
    {"o",
     {"..........", "..........", "..........", "..........", "..........", "..........", "..........", "...####...", "..######..", ".###oo###.", ".##oooo##.", ".##oooo##.", ".##oooo##.", ".###oo###.", ".########.", "..######..", "..........", "..........", "..........", "..........", ".........."}},
    {"d",
     {"..........", "..........", "..........", "..........", ".......##.", ".......##.", ".......##.", "..####.##.", ".########.", ".###oo###.", ".##ooo###.", ".##oooo##.", ".##oooo##.", ".###oo###.", ".########.", "..####.##.", "..........", "..........", "..........", "..........", ".........."}},
    {"e",
     {"..........", "..........", "..........", "..........", "..........", "..........", "..........", "...####...", "..######..", ".###..###.", ".##...###.", ".########.", ".##.......", ".###....#.", ".########.", "..#######.", "..........", "..........", "..........", "..........", ".........."}},
    {"i acute and d",
     {"...............", "...............", "...............", "..##...........", "..#.........##.", ".##.........##.", "............##.", "###ooo.####.##.", "###ooo########.", "###ooo###..###.", "###ooo##...###.", "###ooo##....##.", "###ooo##....##.", "###ooo###..###.", "###ooo########.", "###ooo.####.##.", "...............", "...............", "...............", "...............", "..............."}},
};
struct Font {
  const std::vector<Letter>* letters;
  float texelsPerUnit;  // the font's texels to an interface unit
};
// The font the game loads for the width the renderer leaves in its
// settings: the software renderer draws at 640 by 480 whatever the window,
// so it gets the 640 font there too.
Font FontFor(int32_t width) {
  return ScreenSizeVariant(width) == 640 ? Font{&kLetters640, 1.0f} : Font{&kLetters1024, 1.6f};
}
struct Screen {
  int32_t width, height;
};
// How much a heading is made smaller: its cells scaled, then cut by whole
// units (the chart's "Beneficio en cuatro d\xC3\xADas" in Spanish draws each
// glyph a unit narrower and shorter).
struct Shrink {
  const char* name;
  float scale, less;
};
const Shrink kShrinks[] = {{"three quarters", 0.75f, 0}, {"a unit less", 1.0f, 1}};
constexpr int32_t kPage = 64;

class ShrunkTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_REAL_OPENGL_UNDER_THE_SANITIZER();
    IgnoreDriverAllocations(true);
    MemoryManager().Init(16 << 20, 16);
    TexSysCreate();
  }
  // The screen's letters side by side on one page, a blank column between
  // them (bytes R G B A: white ink, clear elsewhere).
  void MakePage(const Font& font, const Shrink& shrink) {
    font_ = font;
    shrink_ = &shrink;
    texels_.assign(size_t(kPage * kPage), 0u);
    left_.clear();
    int32_t x = 1;
    for (const Letter& l : Letters()) {
      left_.push_back(x);
      for (size_t r = 0; r < l.rows.size(); ++r)
        for (size_t c = 0; c < l.rows[r].size(); ++c)
          if (l.rows[r][c] == '#') texels_[(1 + r) * kPage + size_t(x) + c] = 0xFFFFFFFFu;
      x += int32_t(l.rows[0].size()) + 1;
    }
    CTextureSystem* t = TheTextureSystem();
    t->pageCount = 1;
    t->pages[0] = TexturePage{};
    t->pages[0].width = t->pages[0].height = kPage;
    t->pages[0].flags = kTexFlagKeyedAlpha;  // as a font drawn without smoothing
    t->pages[0].pixels = texels_.data();
    shader_ = InterfaceShader();
  }
  void TearDown() override {
    if (kSanitizerBuild) return;  // skipped: nothing was set up
    TheTextureSystem()->pages[0].pixels = nullptr;
    TexSysDestroy();
    MemoryManager().Shutdown();
    IgnoreDriverAllocations(false);
  }

  // Draws the letters shrunk, each at its place in 640 by 480 units, as the
  // interface draws them; returns the frame (0x00BBGGRR, bottom row first)
  // and its size.
  std::vector<uint32_t> Draw(CRenderer& r, int32_t& w, int32_t& h) {
    r.AttachTextureSystem(TheTextureSystem());
    r.DownloadAllTexturePages();
    r.SetShaderTable(&shader_, 1);
    r.SetClearFlags(true, true);
    EXPECT_TRUE(r.BeginFrame());
    r.Clear();
    r.EndFrame();
    r.BeginOverlay();
    r.Begin2D();
    r.SetShader(0);
    std::vector<Vec3> quads;
    std::vector<TexCoord> coords;
    for (size_t i = 0; i < Letters().size(); ++i) {
      const Rect q = Place(i);
      quads.insert(quads.end(), {{q.x0, q.y0, 0.5f}, {q.x1, q.y0, 0.5f}, {q.x1, q.y1, 0.5f}, {q.x0, q.y1, 0.5f}});
      const float u0 = float(left_[i]) / kPage, u1 = float(left_[i] + Wide(i)) / kPage;
      const float v0 = 1.0f / kPage, v1 = float(1 + High(i)) / kPage;
      coords.insert(coords.end(), {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}});
    }
    const std::vector<uint32_t> white(Letters().size(), 0xFFFFFFFFu);
    r.DrawTexturedQuadsShaded(quads.data(), int32_t(white.size()), coords.data(), 0, white.data());
    r.EndOverlay();
    r.Present();
    uint32_t* pixels = nullptr;
    std::vector<uint32_t> out;
    if (r.ReadBackBuffer(&pixels, &w, &h) == 1) out.assign(pixels, pixels + size_t(w) * size_t(h));
    std::free(pixels);
    return out;
  }
  const std::vector<Letter>& Letters() const { return *font_.letters; }
  int32_t Wide(size_t i) const { return int32_t(Letters()[i].rows[0].size()); }
  int32_t High(size_t i) const { return int32_t(Letters()[i].rows.size()); }
  struct Rect {
    float x0, y0, x1, y1;
  };
  // Where a letter is drawn (640 by 480 units): its corner on the half
  // pixel, as the glyph batcher puts it, three quarters of its cell across
  // and down (rounded down, as the text system sizes a glyph).
  Rect Place(size_t i) const {
    const float x = float(160 + 32 * int32_t(i)) - 0.5f, y = 160.0f - 0.5f;
    const float wide = std::round(float(Wide(i)) / font_.texelsPerUnit);
    const float high = std::round(float(High(i)) / font_.texelsPerUnit);
    return {x, y, x + std::floor(wide * shrink_->scale) - shrink_->less,
            y + std::floor(high * shrink_->scale) - shrink_->less};
  }
  // Empty when every column and row of each letter's ink shows as at
  // least half white; else which do not.
  std::string MissingStrokes(const std::vector<uint32_t>& frame, int32_t w, int32_t h) const {
    if (const char* dump = std::getenv("RC_FRAME_DUMP")) Dump(dump, frame, w, h);
    std::string missing;
    const float perUnitX = float(w) / 640.0f, perUnitY = float(h) / 480.0f;
    auto level = [&](int32_t x, int32_t y) {
      if (x < 0 || y < 0 || x >= w || y >= h) return 0;
      const uint32_t p = frame[size_t(h - 1 - y) * size_t(w) + size_t(x)];
      return int(std::min({p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF}));
    };
    for (size_t i = 0; i < Letters().size(); ++i) {
      const Rect q = Place(i);
      // Texels to a pixel, and the pixel (centres on whole numbers) a
      // texel's middle falls in.
      const float perPixelU = float(Wide(i)) / ((q.x1 - q.x0) * perUnitX);
      const float perPixelV = float(High(i)) / ((q.y1 - q.y0) * perUnitY);
      auto pixelX = [&](int32_t c) { return int32_t(std::floor(q.x0 * perUnitX + (float(c) + 0.5f) / perPixelU + 0.5f)); };
      auto pixelY = [&](int32_t r) { return int32_t(std::floor(q.y0 * perUnitY + (float(r) + 0.5f) / perPixelV + 0.5f)); };
      const Letter& l = Letters()[i];
      // A texel's middle lies in one pixel's share: that pixel shows it.
      // Where a pixel takes more than one texel, a stroke two texels thick
      // may be drawn a pixel thick, the pixel beside an opening left to the
      // opening: a texel shows in its pixel or in that of an inked texel next
      // to it. Where a pixel takes more than two, a stroke two texels wide
      // may lie half in one pixel and half in the next, which shows it: a
      // texel less than a pixel (two texels) from it.
      const int32_t near = perPixelU > 2.0f || perPixelV > 2.0f ? 2 : perPixelU > 1.0f || perPixelV > 1.0f ? 1 : 0;
      auto inked = [&](int32_t r, int32_t c) {
        return r >= 0 && c >= 0 && r < High(i) && c < Wide(i) && l.rows[size_t(r)][size_t(c)] == '#';
      };
      auto shown = [&](int32_t r, int32_t c) {
        int best = level(pixelX(c), pixelY(r));
        for (int32_t dy = -near; dy <= near; ++dy)
          for (int32_t dx = -near; dx <= near; ++dx)
            if (inked(r + dy, c + dx)) best = std::max(best, level(pixelX(c + dx), pixelY(r + dy)));
        return best;
      };
      for (int32_t c = 0; c < Wide(i); ++c) {
        int best = 0, ink = 0;
        for (int32_t r = 0; r < High(i); ++r) {
          if (l.rows[size_t(r)][size_t(c)] != '#') continue;
          ++ink;
          best = std::max(best, shown(r, c));
        }
        if (ink && best < 128) missing += std::string(" ") + l.name + " column " + std::to_string(c) + " (" + std::to_string(best) + ")";
      }
      for (int32_t r = 0; r < High(i); ++r) {
        int best = 0, ink = 0;
        for (int32_t c = 0; c < Wide(i); ++c) {
          if (l.rows[size_t(r)][size_t(c)] != '#') continue;
          ++ink;
          best = std::max(best, shown(r, c));
        }
        if (ink && best < 128) missing += std::string(" ") + l.name + " row " + std::to_string(r) + " (" + std::to_string(best) + ")";
      }
      // An opening shows where one pixel holding the middle of one of its
      // texels stays below half.
      int darkest = 255, marked = 0;
      for (int32_t r = 0; r < High(i); ++r)
        for (int32_t c = 0; c < Wide(i); ++c)
          if (l.rows[size_t(r)][size_t(c)] == 'o') ++marked, darkest = std::min(darkest, level(pixelX(c), pixelY(r)));
      if (marked && darkest >= 128) missing += std::string(" ") + l.name + " filled (" + std::to_string(darkest) + ")";
    }
    return missing;
  }

  // The letters' strip of the frame as a grey picture (PGM, top row
  // first), for looking at a failure.
  static void Dump(const std::string& name, const std::vector<uint32_t>& frame, int32_t w, int32_t h) {
    const int32_t s = w / 640, x0 = 150 * s, y0 = 150 * s, x1 = 330 * s, y1 = 180 * s;
    std::ofstream out(name + "_" + std::to_string(w) + ".pgm", std::ios::binary);
    out << "P5\n" << x1 - x0 << ' ' << y1 - y0 << "\n255\n";
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) out.put(char(frame[size_t(h - 1 - y) * size_t(w) + size_t(x)] & 0xFF));
  }
  Font font_{};
  const Shrink* shrink_ = nullptr;
  std::vector<uint32_t> texels_;
  std::vector<int32_t> left_;
  ShaderMode shader_{};
};

// Each screen size on each renderer: the letters of the font the game loads
// for it, shrunk as a heading is. A row of the software renderer runs
// whether or not an OpenGL context opens here.
struct Row {
  const char* api;
  Screen screen;
};
const Row kRows[] = {{"Software", {640, 480}}, {"Software", {1024, 768}}, {"OpenGL", {640, 480}}, {"OpenGL", {1024, 768}}};

class ShrunkTextOnEachRenderer : public ShrunkTextTest, public ::testing::WithParamInterface<Row> {};

TEST_P(ShrunkTextOnEachRenderer, EveryStrokeAndOpeningOfAShrunkLetterIsDrawn) {
  RendererSettings settings{};
  settings.width = GetParam().screen.width;
  settings.height = GetParam().screen.height;
  settings.windowed = 1;
  settings.texBitDepth = 32;
  std::unique_ptr<CRenderer> renderer;
  platform::GpuSystemFactory old{};
  const bool openGl = std::string(GetParam().api) == "OpenGL";
  if (openGl) {
    old = platform::SetGpuSystemFactory([] { return platform::CreateGlGpuSystem(); });
    D3DForgetEnumeration();
    renderer = std::make_unique<CD3DRenderer>();
    if (!renderer->Open(nullptr, nullptr, &settings)) {
      platform::SetGpuSystemFactory(old);
      GTEST_SKIP() << "no OpenGL 3.3 context here";
    }
  } else {
    renderer = CreateSoftwareRenderer();
    ASSERT_TRUE(renderer->Open(nullptr, nullptr, &settings));  // it sets its own size in them
  }
  SetRenderer(renderer.get());
  for (const Shrink& shrink : kShrinks) {
    SCOPED_TRACE(shrink.name);
    MakePage(FontFor(settings.width), shrink);
    int32_t w = 0, h = 0;
    const std::vector<uint32_t> frame = Draw(*renderer, w, h);
    ASSERT_FALSE(frame.empty());
    if (openGl) {
      EXPECT_EQ(w, GetParam().screen.width);
    }
    EXPECT_EQ(MissingStrokes(frame, w, h), "");
    renderer->ReleaseTexturePages();
  }
  renderer->Close();
  SetRenderer(nullptr);
  if (openGl) {
    platform::SetGpuSystemFactory(old);
    D3DForgetEnumeration();
  }
}

INSTANTIATE_TEST_SUITE_P(BothRenderersBothScreens, ShrunkTextOnEachRenderer, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.api) + std::to_string(info.param.screen.width);
                         });

}  // namespace
