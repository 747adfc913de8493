#pragma once
// The game root run as the program runs it, with a test's own step before
// the main loop and after every frame, in a child process of the test.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "app/game.h"
#include "engine/core/run_state.h"
#include "engine/render/loading_screen.h"
#include "platform/clock.h"
#include "shell/game_loop.h"
#include "shell/startup.h"
#include "started_programs.h"

// The city under the pointer is looked for every fifth interface tick, against
// the last frame drawn: once more ticks than that have passed since the
// pointer moved, it has been looked for there.
inline constexpr uint32_t kTicksPerPickLook = 5;

class TestGameProgram : public ShellProgram {
 public:
  void Run() override {
    TheGame().Start();
    BeforeLoop();
    RunMainLoop(*this);
    TheGame().Shutdown();
  }
  void Frame() override {
    TheGame().Frame();
    if (!startMarked_ && RunState().gameRunning) {
      // The level runs: the parent's measure of this machine's speed.
      std::ofstream("started.txt") << "level running\n";
      startMarked_ = true;
    } else if (startMarked_) {
      // A byte a frame: the parent's sign that the game goes on.
      std::ofstream("started.txt", std::ios::app) << '.';
    }
    AfterGameFrame();
  }
  void Shutdown() override { TheGame().Shutdown(); }
  void Activate(bool active) override { TheGame().Activate(active); }
  void Paint() override { TheGame().Paint(); }
  void SetCursorScales(float a, float b, float c, float d) override { TheGame().SetCursorScales(a, b, c, d); }
  bool HardwareCursor() const override { return TheGame().HardwareCursor(); }

 protected:
  virtual void BeforeLoop() {}
  virtual void AfterGameFrame() = 0;

 private:
  bool startMarked_ = false;
};

// A game folder of the test's own (its name and the process's), the built
// game's folders linked in: the whole game, so that its start has no
// warning of its own to show.
inline std::filesystem::path LinkedGameFolder(const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "max");
  const fs::path root(RC_GAME_ROOT);
  for (const char* d : {"gamedata", "gamedata2", "scripts", "parameters", "language", "data2", "architect.txt",
                        "max/BuildEditorModels"})
    if (fs::exists(root / d)) fs::create_symlink(root / d, dir / d);
  return dir;
}

// In the child, first: the game ends with the test's process, however that
// ends (the test runner's own limit included).
inline void EndWithTheTest() { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }

// Waits for the game of a child process that runs in `dir` to end, and
// collects it; false when it hung and was ended. No fixed time for the
// game: it may take as many frames as it needs, however slowly a loaded
// machine draws them. What is limited is the wait for its next frame: the
// start (the program's set-up and the level's loading, from the fork to
// the child's "started.txt") is this machine's measure of its speed now,
// under whatever build and load, and a frame gets ten times that, but
// never less than a minute, of the time the game had to run (the
// clock less what the machine's other programs kept from it). A game that
// stops drawing has hung. A game that never starts, or draws on without
// ending, is ended before the test runner's limit, saying so
// (started_programs.h). The caller forks in a folder without an earlier
// "started.txt".
inline bool AwaitTestGame(pid_t pid, const std::filesystem::path& dir, int& status) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point forked = Clock::now();
  Clock::time_point started{};
  std::uintmax_t frames = 0;
  std::optional<started_programs::Progress> sinceFrame;
  bool hung = false;
  auto endedOrHung = [&] {
    if (::waitpid(pid, &status, WNOHANG) == pid) return true;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(dir / "started.txt", error);
    if (error) return false;
    if (started == Clock::time_point{}) started = Clock::now();
    if (!sinceFrame || size != frames) {
      frames = size;
      sinceFrame.emplace();
      return false;
    }
    sinceFrame->Update();
    const double limit = std::max(10 * std::chrono::duration<double>(started - forked).count(), 60.0);
    hung = sinceFrame->Had() > limit;
    return hung;
  };
  // The limit is the one above; the wait's own only keeps under the runner's.
  constexpr double kNoProgressLimit = 1e9;
  const auto waited = started_programs::WaitUntil(endedOrHung, kNoProgressLimit, "the end of the test's game",
                                                  [] { return std::string(); }, started_programs::TestDeadline(forked));
  if (waited && !hung) return true;
  if (!waited) ADD_FAILURE() << waited.message();
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return false;
}

// Nobody watches the loading screen of a game run for a picture: its clock
// runs twenty times fast, so its eleven-second hold passes in about half a
// second and the level starts as it would.
inline void HurryTheLoadingScreen() {
  SetLoadingScreenClock([] { return platform::timeGetTime() * 20u; });
}
