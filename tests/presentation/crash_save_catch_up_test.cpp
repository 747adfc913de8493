// The crash save of a game played at full speed catches up between frames:
// hours that ended within a second of the last copy are copied by the
// program's own frames once the second has passed, even with no tick to
// come (the game paused). The game runs as the program wires it, on SDL's
// off-screen display in a child process, on a real-time clock that stands
// still until the child moves it; then it meets a fatal signal, whose
// handler writes what was copied.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/game.h"
#include "engine/core/run_state.h"
#include "engine/render/soft_renderer.h"
#include "panels/hud_panels.h"
#include "panels/prompt_panel.h"
#include "presentation/game_program.h"
#include "presentation/offscreen_window.h"
#include "session/crash_save_pace.h"
#include "session/game_clock.h"
#include "session/save_chunks.h"
#include "session/wall_clock.h"
#include "shell/game_loop.h"
#include "shell/startup.h"
#include "visuals/overlay/frame_draw.h"
#include "visuals/overlay/interface_task.h"
#include "started_programs.h"

namespace {

namespace fs = std::filesystem;

// Game hours played at full speed before the pause: each ends within the
// standing second of the copy the game's start took.
constexpr int32_t kHoursPlayed = 3;
// Frames after the second has passed before the fatal signal: the catch-up
// is due in the first of them.
constexpr int kFramesAfterTheSecond = 5;
// The clock's seconds the game may take to show the city.
constexpr double kSecondsToBeReady = 240;

int64_t g_clockMs = 1'000'000;
int64_t StandingClock() { return g_clockMs; }

// The child: plays the hours, pauses with the pause switch, moves the clock
// on by the copies' spacing, lets the frames run, and writes the hour the
// game stands at to "paused.txt" before the fatal signal.
class CatchUpProgram : public TestGameProgram {
 protected:
  void AfterGameFrame() override {
    if (!RunState().gameRunning || GetScreenMode() != kScreenCity) {
      if (toBeReady_.Over()) End("never ready");
      return;
    }
    // The level's own messages answered as a player would, so the clock runs.
    if (CurrentPrompt().open) CurrentPrompt().OnEvent(kNotifyClicked, 0, 0);
    const int32_t hour = GameClock().absoluteHour;
    if (startHour_ < 0) startHour_ = hour;
    if (pausedHour_ < 0) {
      if (hour < startHour_ + kHoursPlayed) return;
      TogglePauseSwitch();
      pausedHour_ = hour;
      return;
    }
    if (hour != pausedHour_) {
      // A tick was under way as the pause came: the game stands a frame on.
      pausedHour_ = hour;
      return;
    }
    if (sinceTheSecond_ < 0) {
      g_clockMs += kCrashSaveSpacingMs;
      sinceTheSecond_ = 0;
      return;
    }
    if (++sinceTheSecond_ < kFramesAfterTheSecond) return;
    std::ofstream("paused.txt") << startHour_ << ' ' << pausedHour_ << '\n';
    std::raise(SIGSEGV);
  }

 private:
  void End(const char* how) {
    std::ofstream("paused.txt") << how << '\n';
    RunState().quit = true;
  }
  started_programs::FrameWait toBeReady_{kSecondsToBeReady};
  int32_t startHour_ = -1;
  int32_t pausedHour_ = -1;
  int sinceTheSecond_ = -1;
};

[[noreturn]] void RunCatchUpGame(const fs::path& dir) {
  EndWithTheTest();
  if (::chdir(dir.c_str()) != 0) ::_exit(120);
  if (!std::freopen("out.log", "w", stderr)) ::_exit(121);
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  std::ofstream(dir / "config.cfg") << "SysSetup api Software\nSysSetup Window 1\nSysSetup width 640\n"
                                       "SysSetup height 480\nSysSetup NoMovie 1\n";
  InstallOffscreenWindows(false);
  SetRendererFactory(kApiSoftware, CreateSoftwareRenderer);
  HurryTheLoadingScreen();
  SetWallClock(StandingClock);
  TheGame().Prepare();
  static CatchUpProgram program;
  ::_exit(WinMain("NOFRONTEND FULLSPEED", program));
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The game hour (absolute) of a save's clock record; -1 without one.
int32_t SavedHour(const std::string& bytes) {
  const auto word = [&](size_t at) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  for (size_t at = 0; at + 24 <= bytes.size() && word(at) != -1; at += 8 + static_cast<uint32_t>(word(at + 4)))
    if (word(at) == kChunkClock) return word(at + 8 + 12);  // hour, year, decade, then the absolute hour
  return -1;
}

TEST(CrashSaveCatchUpTest, APausedGamesOwedHourIsCopiedByTheFramesOnceTheSecondHasPassed) {
  const fs::path dir = LinkedGameFolder("rc_crash_catch_up");
  const pid_t pid = ::fork();
  if (pid == 0) RunCatchUpGame(dir);
  int status = 0;
  const bool ended = AwaitTestGame(pid, dir, status);
  const std::string log = Read(dir / "out.log");
  ASSERT_TRUE(ended && WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status << "\n" << log.substr(0, 8000);
  std::istringstream paused(Read(dir / "paused.txt"));
  int32_t startHour = -1, pausedHour = -1;
  ASSERT_TRUE(paused >> startHour >> pausedHour) << Read(dir / "paused.txt") << log.substr(0, 8000);
  ASSERT_GE(pausedHour, startHour + kHoursPlayed);
  fs::path save;
  std::error_code error;
  for (fs::recursive_directory_iterator it(dir / "profiles", error), end; !error && it != end; it.increment(error))
    if (it->path().filename() == "__crash.sav") save = it->path();
  ASSERT_FALSE(save.empty()) << log.substr(0, 8000);
  EXPECT_EQ(SavedHour(Read(save)), pausedHour) << "the game started at hour " << startHour;
  fs::remove_all(dir);
}

}  // namespace
