// Text drawn smaller than its font, as the interface draws it (a bidder's
// tag at seven tenths, a heading or a name fitted to its box), in each of
// the game's fonts, with every letter the nine languages' texts use, the
// digits and the dollar sign, by the software renderer in windows of 640 by
// 480 and 1024 by 768. The software renderer draws the interface in 640 by
// 480 pixels whatever the window; each letter it draws is the glyph the
// font build made at that size, texel for pixel, with the two dots of "ö"
// apart, no bar through a letter, the "m"'s arches whole. (Thinned from the
// font's own texels, such text lost strokes and joined marks.) OpenGL,
// which draws it from the window's own set, is tested by
// tests/gpu/shrunk_text_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/files/file_bytes.h"
#include "engine/files/font_table.h"
#include "engine/files/text_bank.h"
#include "engine/files/texture_file.h"
#include "engine/render/renderer_settings.h"
#include "engine/render/soft_renderer.h"
#include "engine/scene/texture.h"
#include "frame_read_back.h"
#include "platform/input.h"
#include "platform/paths.h"
#include "ui/glyph_batcher.h"
#include "ui/interface_assets.h"
#include "ui/ui_services.h"

namespace {

constexpr const char* kLanguages[] = {"usa", "ger", "f", "spa", "hol", "swe", "dan", "nor", "fin"};

// Whether a character of the game's code page is a letter.
bool IsLetter(uint8_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  if (c >= 0xC0) return c != 0xD7 && c != 0xF7;
  return c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F;
}

// Every letter the languages' texts use, then the digits and "$", in the
// game's code page.
std::string LettersOfTheLanguages() {
  std::set<uint8_t> seen;
  for (const char* language : kLanguages) {
    std::ifstream in(std::string(RC_TEST_SOURCE_DIR) + "/data/text/" + language + ".txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << language;
    for (char c : platform::GameCharsFromUtf8(text.str()))
      if (IsLetter(uint8_t(c))) seen.insert(uint8_t(c));
  }
  std::string letters(seen.begin(), seen.end());
  return letters + "0123456789$";
}

// Sizes small text is drawn at: the tags', the least of the network pages'
// and the day panel's headings, names fitted down towards half, and one
// between two sets.
constexpr float kScales[] = {0.7f, 0.75f, 0.8f, 0.55f, 0.6f, 0.72f};
constexpr int32_t kFonts = 6;
constexpr int32_t kLettersALine = 16;
constexpr int32_t kLeft = 20, kTop = 20;

struct Window {
  int32_t width, height;
};
const Window kWindows[] = {{640, 480}, {1024, 768}};

// A glyph as laid out on screen, in 640 by 480 units.
struct Placed {
  uint8_t letter;
  int32_t x, y;
  std::array<int32_t, 8> place;
};

struct Picture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> lit;  // top row first
};

class SmallTextTest : public ::testing::TestWithParam<Window> {
 protected:
  void SetUp() override {
    oldRoot_ = platform::GameRoot();
    platform::SetGameRoot(RC_GAME_ROOT);
    ASSERT_TRUE(MemoryManager().Init(128u << 20, 16));
    TexSysCreate();
    ready_ = true;
    Ui() = UiServices{};
    RendererSettings settings{};
    settings.width = GetParam().width;
    settings.height = GetParam().height;
    settings.windowed = 1;
    settings.texBitDepth = 32;
    renderer_ = CreateSoftwareRenderer();
    ASSERT_TRUE(renderer_->Open(nullptr, nullptr, &settings));  // it sets its own size in them
    SetRenderer(renderer_.get());
    Ui().renderer = renderer_.get();
    ASSERT_TRUE(LoadInterfaceFonts("usa", settings.width));
    ASSERT_TRUE(TexSysBuildPages());
    renderer_->AttachTextureSystem(TheTextureSystem());
    renderer_->DownloadAllTexturePages();
    shader_ = InterfaceShader();
    renderer_->SetShaderTable(&shader_, 1);
    renderer_->SetClearFlags(true, true);
  }
  void TearDown() override {
    if (!ready_) return;  // skipped before anything was set up
    if (renderer_) {
      renderer_->ReleaseTexturePages();
      renderer_->Close();
      SetRenderer(nullptr);
      renderer_.reset();
    }
    Ui() = UiServices{};
    ResetGlyphBatcher();
    TexSysDestroy();
    MemoryManager().Shutdown();
    platform::SetGameRoot(oldRoot_);
  }

  // The letters in lines, a blank between two, as the interface draws text
  // in white over black; returns the glyphs where they are laid out.
  std::vector<Placed> Draw(const std::string& letters, int32_t font, float scale, Picture& out) {
    CRenderer& r = *renderer_;
    EXPECT_TRUE(r.BeginFrame());
    r.Clear();
    r.EndFrame();
    r.BeginOverlay();
    r.Begin2D();
    r.SetShader(0);
    SelectFont2D(font);
    CTextSystem& text = *Ui().text;
    text.SetFontScale(scale);
    uint32_t white = 0xFFFFFFFFu;
    std::vector<Placed> placed;
    int32_t y = kTop;
    for (size_t first = 0; first < letters.size(); first += kLettersALine) {
      std::string line;
      for (size_t i = first; i < std::min(letters.size(), first + kLettersALine); ++i) line += std::string(1, letters[i]) + " ";
      text.DrawString(float(kLeft), float(y), line, &white);
      float x = float(kLeft);
      int32_t tallest = 0;
      const auto records = text.GetGlyphRecords(line);
      for (size_t i = 0; i < records.size(); ++i) {
        if (line[i] != ' ') placed.push_back({uint8_t(line[i]), int32_t(x), y, records[i]});
        x += float(int32_t(float(records[i][3]) * scale));
        tallest = std::max(tallest, int32_t(float(records[i][4]) * scale));
      }
      y += tallest + 4;
    }
    text.SetFontScale(1.0f);
    FlushGlyphBatches();
    r.EndOverlay();
    r.Present();
    uint32_t* pixels = nullptr;
    int32_t w = 0, h = 0;
    out = Picture{};
    if (r.ReadBackBuffer(&pixels, &w, &h) == 1) {
      out.width = w, out.height = h;
      out.lit.resize(size_t(w) * size_t(h));
      for (int32_t row = 0; row < h; ++row)
        for (int32_t col = 0; col < w; ++col) {
          const uint32_t p = pixels[size_t(h - 1 - row) * size_t(w) + size_t(col)];
          out.lit[size_t(row) * size_t(w) + size_t(col)] = std::min({p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF}) >= 128;
        }
    }
    std::free(pixels);
    return placed;
  }

  // The set of small text made nearest the size, and its textures.
  static int32_t NearestSet(float scale) {
    return std::clamp(int32_t(std::lround((scale * 640.0f - float(kSmallestTextWidth)) / float(kSmallTextWidthStep))), 0,
                      kSmallTextSets - 1);
  }
  const std::vector<TextureImage>& SmallSet(int32_t set) {
    if (smallSets_.empty()) smallSets_.resize(size_t(kSmallTextSets));
    std::vector<TextureImage>& images = smallSets_[size_t(set)];
    if (images.empty()) {
      std::vector<uint8_t> bytes;
      std::string reason;
      const std::string name = "gamedata2\\font" + std::to_string(SmallTextSetWidth(set)) + "\\textures.gtd";
      EXPECT_TRUE(ReadWholeGameFile(name, bytes) && ParseGtdFile(bytes, images, reason)) << name << " " << reason;
    }
    return images;
  }
  // Calls `ink(x, y)` for each texel of the glyph made at the size that is
  // drawn (at least half covered), in the glyph's cell; returns the cell's
  // size.
  std::pair<int32_t, int32_t> GlyphAtSize(const Placed& g, float scale, const std::function<void(int32_t, int32_t)>& ink) {
    const int32_t set = NearestSet(scale), screen = SmallTextSetWidth(set);
    const std::vector<TextureImage>& images = SmallSet(set);
    if (g.place[0] < 0 || size_t(g.place[0]) >= images.size()) return {0, 0};
    const TextureImage& t = images[size_t(g.place[0])];
    const int32_t x0 = UnitsInSet(g.place[1], screen), y0 = UnitsInSet(g.place[2], screen);
    const int32_t x1 = UnitsInSet(g.place[1] + g.place[3], screen), y1 = UnitsInSet(g.place[2] + g.place[4], screen);
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x)
        if (t.texels[(size_t(y) * size_t(t.width) + size_t(x)) * 4 + 3] >= 128) ink(x - x0, y - y0);
    return {x1 - x0, y1 - y0};
  }

  // The letters whose pixels differ from the glyphs made at the size, each
  // with the count of its pixels that differ.
  std::string NotAsMadeAtTheSize(const std::vector<Placed>& placed, float scale, const Picture& frame) {
    Picture expected{frame.width, frame.height, std::vector<uint8_t>(frame.lit.size(), 0)};
    std::vector<int32_t> owner(frame.lit.size(), -1);
    for (size_t i = 0; i < placed.size(); ++i) {
      const Placed& g = placed[i];
      const auto [w, h] = GlyphAtSize(g, scale, [&](int32_t x, int32_t y) {
        if (expected.width > g.x + x && expected.height > g.y + y)
          expected.lit[size_t(g.y + y) * size_t(expected.width) + size_t(g.x + x)] = 1;
      });
      for (int32_t y = g.y; y < std::min(frame.height, g.y + h); ++y)
        for (int32_t x = g.x; x < std::min(frame.width, g.x + w); ++x) owner[size_t(y) * size_t(frame.width) + size_t(x)] = int32_t(i);
    }
    std::vector<int32_t> wrong(placed.size(), 0);
    int32_t stray = 0;
    for (size_t p = 0; p < frame.lit.size(); ++p)
      if (frame.lit[p] != expected.lit[p]) owner[p] >= 0 ? ++wrong[size_t(owner[p])] : ++stray;
    std::string out;
    for (size_t i = 0; i < placed.size(); ++i)
      if (wrong[i]) out += " " + platform::Utf8FromGameChars(std::string(1, char(placed[i].letter))) + "(" + std::to_string(wrong[i]) + ")";
    if (stray) out += " pixels outside every glyph (" + std::to_string(stray) + ")";
    return out;
  }

  std::unique_ptr<CRenderer> renderer_;
  ShaderMode shader_{};
  std::string oldRoot_;
  bool ready_ = false;
  std::vector<std::vector<TextureImage>> smallSets_;
};

TEST_P(SmallTextTest, EveryLetterOfTheNineLanguagesIsItsGlyphMadeAtTheSize) {
  const std::string letters = LettersOfTheLanguages();
  ASSERT_GT(letters.size(), 52u + 11u + 20u);  // a-z, A-Z, digits and "$", and accented letters
  for (int32_t font = 0; font < kFonts; ++font)
    for (float scale : kScales) {
      SCOPED_TRACE("font " + std::to_string(font) + " at " + std::to_string(scale));
      Picture frame;
      const std::vector<Placed> placed = Draw(letters, font, scale, frame);
      ASSERT_EQ(frame.width, 640);  // whatever the window
      EXPECT_EQ(NotAsMadeAtTheSize(placed, scale, frame), "");
    }
}

INSTANTIATE_TEST_SUITE_P(BothWindows, SmallTextTest, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<Window>& info) {
                           return "Software" + std::to_string(info.param.width);
                         });

}  // namespace
