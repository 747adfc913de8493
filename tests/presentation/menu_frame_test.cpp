// The menus, and the panels of play, as the program draws them on SDL's
// off-screen display: a frame the renderer itself drew, read back from its
// screenshot. Each run happens in a child process (the game owns the process
// while it runs).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include "app/game.h"
#include "app/warning_notices.h"
#include "engine/core/run_state.h"
#include "engine/render/soft_renderer.h"
#include "frontend/front_end.h"
#include "panels/hud_panels.h"
#include "platform/headless.h"
#include "platform/sdl/gl_gpu.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_present.h"
#include "platform/sdl/sdl_window.h"
#include "presentation/game_program.h"
#include "presentation/offscreen_window.h"
#include "sanitizer_build.h"
#include "shell/startup.h"
#include "ui/buttons.h"
#include "ui/draw_2d.h"
#include "ui/panel.h"
#include "visuals/overlay/frame_draw.h"
#include "visuals/overlay/screenshots.h"
#include "white_text_backing.h"

namespace {

namespace fs = std::filesystem;

void ForEachWidget(CWidget* w, const std::function<void(CWidget*)>& visit) {
  for (; w; w = w->nextSibling) {
    visit(w);
    ForEachWidget(w->firstChild, visit);
  }
}

// The game root from its own start into the menus; once they are up it goes
// to the load page (as the main menu's Load does), and with no save chosen
// there, some frames later, writes where the first greyed button's label
// lies and its colour ("greyed.txt"), then a screenshot, and quits.
class GreyedLabelProgram : public TestGameProgram {
 public:
  void BeforeLoop() override { StopShowingWarningsInGame(); }
  void AfterGameFrame() override {
    std::ofstream("started.txt", std::ios::app) << '.';  // the parent's sign that frames go on
    CFrontEndScreens& screens = FrontEndScreens();
    if (!screens.created) return;
    if (!screens.IsOpen(kPageLoad)) {
      for (int32_t p = 0; p < kFrontEndPageCount; ++p)
        if (p != kPageLoad && p != kPageBlank && screens.IsOpen(p)) {
          screens.Go(p, kPageLoad);
          break;
        }
      return;
    }
    if (++framesOnPage_ < 10) return;  // the page's opening drawn and settled
    CIconButton* greyed = nullptr;
    ForEachWidget(screens.Page(kPageLoad)->firstChild, [&](CWidget* w) {
      auto* b = dynamic_cast<CIconButton*>(w);
      if (!greyed && b && b->visible && b->disabled && b->tinted && b->label.LineCount() > 0) greyed = b;
    });
    if (greyed) {
      const UIRect r = LinesRect(greyed->label);
      std::ofstream("greyed.txt") << r.x1 << ' ' << r.y1 << ' ' << r.x2 << ' ' << r.y2 << ' '
                                  << TextColourTable[greyed->label.lineColour[0]] << ' '
                                  << greyed->label.LineText(0) << '\n';
      WriteNumberedScreenshot(0);
    }
    RunState().quit = true;
  }

 private:
  int32_t framesOnPage_ = 0;
};

// In the child: the program in `dir` on the renderer `api` in a window of
// the given size, its frames driven by `program`.
[[noreturn]] void RunChildGame(const fs::path& dir, const char* api, int32_t width, int32_t height,
                               TestGameProgram& program, const char* commandLine) {
  EndWithTheTest();
  if (::chdir(dir.c_str()) != 0) ::_exit(120);
  if (!std::freopen("out.log", "w", stderr)) ::_exit(121);
  std::ofstream(dir / "config.cfg") << "SysSetup api " << api << "\nSysSetup Window 1\nSysSetup width " << width
                                    << "\nSysSetup height " << height << "\nSysSetup bitdepth 32\nSysSetup NoMovie 1\n";
  InstallOffscreenWindows(true);
  SetRendererFactory(kApiSoftware, CreateSoftwareRenderer);
  HurryTheLoadingScreen();
  TheGame().Prepare();
  ::_exit(WinMain(commandLine, program));
}

[[noreturn]] void RunGameToTheLoadPage(const fs::path& dir, const char* api, int32_t width, int32_t height) {
  static GreyedLabelProgram program;
  RunChildGame(dir, api, width, height, program, "");
}

// The program's interface over the brightest city there is: white drawn
// over the whole view before the panels.
class OverTheBrightestCity : public InterfacePanels {
 public:
  explicit OverTheBrightestCity(InterfacePanels& panels) : panels_(panels) {}
  void Draw() override {
    DrawRect2DSolid(UIRect{0, 0, 640, 480, 1.9f}, 0xFFFFFFFFu, 1.9f);
    panels_.Draw();
  }
  bool FrontEndPageOpen() override { return panels_.FrontEndPageOpen(); }
  bool Typing() override { return panels_.Typing(); }
  bool MouseOverPanels() override { return panels_.MouseOverPanels(); }
  void ViewChanged() override { panels_.ViewChanged(); }

 private:
  InterfacePanels& panels_;
};

// The game root straight into play with the city drawn white behind the
// interface; once the level runs, the statistics panel is turned (by its
// next button) to today's profit, and some frames later it writes where the
// title's lines lie and their colour ("title.txt"), then a screenshot, and
// quits.
class StatsTitleProgram : public TestGameProgram {
 public:
  void BeforeLoop() override {
    StopShowingWarningsInGame();
    static OverTheBrightestCity white(CurrentInterfacePanels());
    SetInterfacePanels(&white);
  }
  void AfterGameFrame() override {
    std::ofstream("started.txt", std::ios::app) << '.';
    if (!RunState().gameRunning) return;
    CStatsPanel& stats = HudPanels().stats;
    if (!stats.open || !stats.Expanded()) return;
    if (stats.statistic != kTodaysProfit) {
      if (++turns_ <= 2 * kStatisticCount) stats.OnEvent(kNotifyClicked, CStatsPanel::kNext, 0);
      else RunState().quit = true;  // no such statistic: the parent finds no title
      return;
    }
    if (++framesShown_ < 20) return;  // the title drawn and the panel settled
    CTextRect& title = stats.title;
    if (title.LineCount() > 0) {
      const UIRect r = LinesRect(title);
      std::ofstream("title.txt") << r.x1 << ' ' << r.y1 << ' ' << r.x2 << ' ' << r.y2 << ' '
                                 << TextColourTable[title.lineColour[0]] << ' ' << title.LineText(0) << '\n';
      WriteNumberedScreenshot(0);
    }
    RunState().quit = true;
  }
  static constexpr int32_t kTodaysProfit = 3;

 private:
  int32_t turns_ = 0, framesShown_ = 0;
};

[[noreturn]] void RunGameIntoPlay(const fs::path& dir, const char* api, int32_t width, int32_t height) {
  static StatsTitleProgram program;
  RunChildGame(dir, api, width, height, program, "NOFRONTEND");  // straight into the sandbox
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A screenshot (18-byte header, B G R A texels, bottom row first) as
// 0xFFRRGGBB, top row first; empty when it is none.
ShownFrame FromScreenshot(const std::string& file) {
  ShownFrame f;
  if (file.size() < 18) return f;
  const int32_t w = uint8_t(file[12]) | uint8_t(file[13]) << 8, h = uint8_t(file[14]) | uint8_t(file[15]) << 8;
  if (file.size() != 18 + size_t(w) * size_t(h) * 4) return f;
  f.width = w, f.height = h;
  f.pixels.resize(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const auto* p = reinterpret_cast<const uint8_t*>(file.data()) + 18 + 4 * (size_t(h - 1 - y) * size_t(w) + size_t(x));
      f.pixels[size_t(y) * size_t(w) + size_t(x)] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
  return f;
}

class MenuFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("rc_menu_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "max");
    for (const char* d : {"gamedata", "gamedata2", "scripts", "parameters", "language"})
      fs::create_directory_symlink(fs::path(RC_GAME_ROOT) / d, dir_ / d);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A label's contrast on the frame a game in a child process drew.
  struct MeasuredLabel {
    std::string text;
    double ratio = 0;
    uint32_t ink = 0, backing = 0;
  };
  // Runs `game` in a child in dir_. It writes the label's rect, colour and
  // text to `labelFile` and takes a screenshot of `width` pixels; the
  // label's ink (its median colour) is measured against what lies just
  // behind it, as the menus' contrast table measures a label.
  void MeasureLabel(const std::function<void()>& game, const char* labelFile, int32_t width, const std::string& what,
                    MeasuredLabel& out) {
    for (const char* f : {"started.txt", labelFile, "civano0000.tga"}) fs::remove(dir_ / f);
    const pid_t pid = ::fork();
    if (pid == 0) game();
    int status = 0;
    const bool ended = AwaitTestGame(pid, dir_, status);
    const std::string log = Read(dir_ / "out.log");
    ASSERT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << what << "; its log:\n" << log;
    std::ifstream file(dir_ / labelFile);
    UIRect r{};
    uint32_t colour = 0;
    ASSERT_TRUE(file >> r.x1 >> r.y1 >> r.x2 >> r.y2 >> colour) << what << ": no label written to " << labelFile;
    std::getline(file >> std::ws, out.text);
    const std::string shot = Read(dir_ / "civano0000.tga");
    if (const char* dump = std::getenv("RC_FRAME_DUMP"))  // for looking at a failure
      std::ofstream(std::string(dump) + "_" + fs::path(labelFile).stem().string() + "_" + std::to_string(width) + ".tga",
                    std::ios::binary)
          << shot;
    const ShownFrame frame = FromScreenshot(shot);
    ASSERT_EQ(frame.width, width) << what << ": no screenshot";
    const InkAndRing ink = MeasureInk(frame, r, colour);
    ASSERT_GT(ink.inkPixels, 10) << what << ": no glyphs of \"" << out.text << "\" drawn";
    out.ink = ink.ink;
    std::tie(out.ratio, out.backing) = LowTenth(ink.ring, [&](int32_t x, int32_t y) {
      const uint32_t b = frame.At(x, y);
      return std::optional(std::pair(ContrastRatio(ink.ink, b), b));
    });
  }
  fs::path dir_;
};

// With no save chosen the load page greys its buttons: each greyed label
// still reads on its face in the frame the renderer drew, at both screen
// sizes.
TEST_F(MenuFrameTest, AGreyedButtonsLabelReadsOnTheFrameTheRendererDrew) {
  SKIP_REAL_OPENGL_UNDER_THE_SANITIZER();
  for (const int32_t width : {640, 1024}) {
    const std::string what = "D3D at " + std::to_string(width);
    MeasuredLabel label;
    ASSERT_NO_FATAL_FAILURE(MeasureLabel([&] { RunGameToTheLoadPage(dir_, "D3D", width, width * 3 / 4); },
                                         "greyed.txt", width, what, label));
    EXPECT_GE(label.ratio, kDisabledContrast) << what << ": \"" << label.text << "\" drawn " << std::hex
                                              << label.ink << " on " << label.backing;
    std::cout << what << ": \"" << label.text << "\" " << label.ratio << '\n';
  }
}

// The statistics panel's white title ("Today's profit") reads on its
// backing over the brightest city in the frame OpenGL drew, at both screen
// sizes.
TEST_F(MenuFrameTest, TheStatisticsTitleReadsOverTheBrightestCityOnTheFrameOpenGLDrew) {
  SKIP_REAL_OPENGL_UNDER_THE_SANITIZER();
  for (const int32_t width : {640, 1024}) {
    const std::string what = "D3D at " + std::to_string(width);
    MeasuredLabel title;
    ASSERT_NO_FATAL_FAILURE(
        MeasureLabel([&] { RunGameIntoPlay(dir_, "D3D", width, width * 3 / 4); }, "title.txt", width, what, title));
    EXPECT_GE(title.ratio, kReadableContrast) << what << ": \"" << title.text << "\" drawn " << std::hex
                                              << title.ink << " on " << title.backing;
    std::cout << what << ": \"" << title.text << "\" " << title.ratio << '\n';
  }
}

}  // namespace
