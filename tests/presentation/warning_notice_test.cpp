// A warning raised while the game's window is up shows in the game's own
// notice, with nothing set up by hand: the program's start sends warnings
// to the notice once the window holds the drawing, and each of its frames
// puts the next waiting one up. The game runs as the program wires it, on
// SDL's off-screen display in a child process, over the menus and over the
// city.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game.h"
#include "engine/core/error.h"
#include "engine/core/run_state.h"
#include "engine/render/soft_renderer.h"
#include "frontend/front_end.h"
#include "panels/hud_panels.h"
#include "panels/prompt_panel.h"
#include "platform/headless.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_present.h"
#include "platform/sdl/sdl_window.h"
#include "presentation/game_program.h"
#include "presentation/offscreen_window.h"
#include "shell/game_loop.h"
#include "shell/startup.h"
#include "ui/text_rect.h"
#include "visuals/overlay/frame_draw.h"
#include "started_programs.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kWarning = "Your progress could not be kept: the test's own warning.";
// The clock's seconds the game may take to bring up the menus or the city,
// and then to show the warning (it goes up in the frame after it is raised).
constexpr double kSecondsToBeReady = 240, kSecondsToShow = 30;
constexpr int32_t kPromptMessage = 11;  // the menus' prompt: its message text

std::string Joined(const CTextRect& text) {
  std::string all;
  for (int32_t line = 0; line < text.LineCount(); ++line) all += (line ? " " : "") + text.LineText(line);
  return all;
}

// The child: once the menus (or the city) are up and no notice stands, it
// raises a warning as any part of the game does, then looks each frame at
// what the game's notice shows. Every notice text seen goes to
// "notices.txt", what happened to "result.txt".
class WarningProgram : public TestGameProgram {
 public:
  bool overCity = false;

 protected:
  void AfterGameFrame() override {
    ++frames_;
    const std::string shown = NoticeShown();
    if (!shown.empty() && shown != lastShown_) std::ofstream("notices.txt", std::ios::app) << shown << "\n";
    lastShown_ = shown;
    if (raisedAt_ < 0) {
      if (Ready()) {
        ReportErrorF(1, "%s", kWarning);
        raisedAt_ = frames_;
        toShow_.Start();
      } else if (toBeReady_.Over()) {
        End("never ready");
      }
      return;
    }
    if (shown.find(kWarning) != std::string::npos) End("shown");
    else if (toShow_.Over()) End("not shown");
    // The level's own opening message, which may come after the warning:
    // its OK pressed, as the player would, so the warning can follow.
    else if (overCity && !shown.empty()) CurrentPrompt().OnEvent(kNotifyClicked, 0, 0);
  }

 private:
  bool Ready() const {
    if (!RunState().startupFinished) return false;
    if (overCity)
      return RunState().gameRunning && GetScreenMode() == kScreenCity && CurrentPrompt().built &&
             !CurrentPrompt().open;
    const CFrontEndScreens& menus = FrontEndScreens();
    return GetScreenMode() == kScreenMenu && menus.created && !menus.IsOpen(kPagePrompt);
  }
  std::string NoticeShown() const {
    if (overCity) {
      CPromptPanel& notice = CurrentPrompt();
      if (!notice.open || notice.Head() == nullptr) return "";
      CTextRect& text = const_cast<CTextRect&>(notice.Head()->lines[1]);
      text.Layout();
      return Joined(text);
    }
    const CFrontEndScreens& menus = FrontEndScreens();
    if (!menus.created || !menus.IsOpen(kPagePrompt)) return "";
    for (CWidget* w = menus.Page(kPagePrompt)->firstChild; w; w = w->nextSibling)
      if (const auto* text = dynamic_cast<const CTextRect*>(w); text && w->id == kPromptMessage) return Joined(*text);
    return "";
  }
  void End(const char* how) {
    std::ofstream("result.txt") << how << "\n";
    RunState().quit = true;
  }

  int frames_ = 0;
  started_programs::FrameWait toBeReady_{kSecondsToBeReady}, toShow_{kSecondsToShow};
  int raisedAt_ = -1;
  std::string lastShown_;
};

[[noreturn]] void RunWarningGame(const fs::path& dir, bool overCity) {
  EndWithTheTest();
  if (::chdir(dir.c_str()) != 0) ::_exit(120);
  if (!std::freopen("out.log", "w", stderr)) ::_exit(121);
  std::ofstream(dir / "config.cfg") << "SysSetup api Software\nSysSetup Window 1\nSysSetup width 640\n"
                                       "SysSetup height 480\nSysSetup NoMovie 1\n";
  InstallOffscreenWindows(false);
  SetRendererFactory(kApiSoftware, CreateSoftwareRenderer);
  HurryTheLoadingScreen();
  TheGame().Prepare();
  static WarningProgram program;
  program.overCity = overCity;
  ::_exit(WinMain(overCity ? "NOFRONTEND" : "FRONTEND", program));
}

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(WarningNoticeTest, AWarningDuringPlayIsShownInTheGamesOwnNotice) {
  for (const bool overCity : {false, true}) {
    SCOPED_TRACE(overCity ? "over the city" : "over the menus");
    const fs::path dir = LinkedGameFolder(overCity ? "rc_warning_city" : "rc_warning_menus");
    const pid_t pid = ::fork();
    if (pid == 0) RunWarningGame(dir, overCity);
    int status = 0;
    const bool ended = AwaitTestGame(pid, dir, status);
    const std::string log = Read(dir / "out.log");
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << log.substr(0, 8000);
    const std::string notices = Read(dir / "notices.txt");
    EXPECT_EQ(Read(dir / "result.txt"), "shown\n") << "the notices seen:\n" << notices << "\nthe log:\n"
                                                   << log.substr(0, 8000);
    fs::remove_all(dir);
  }
}

}  // namespace
