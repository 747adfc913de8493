// The game's window on SDL tells its close box from a quit of the program
// (a signal, the session ending): the close box reaches the window's
// procedure as the close command, which a procedure may take its own way,
// and a quit as WM_CLOSE. The quit SDL queues behind the last window's
// close belongs to that close and is no second one. The window is the
// program's own, on SDL's off-screen display in a child process.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/window.h"
#include "presentation/game_program.h"
#include "presentation/offscreen_window.h"

namespace {

namespace fs = std::filesystem;

std::ofstream* g_out = nullptr;

// Writes down the closing messages; the window's own (paint, focus) pass.
int64_t ClosingMessages(uint32_t message, uint64_t wparam, int64_t) {
  if (message == platform::WM_CLOSE) *g_out << " WM_CLOSE";
  if (message == platform::WM_SYSCOMMAND && wparam == platform::SC_CLOSE) *g_out << " SC_CLOSE";
  return 0;
}

void PushQuit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

void PushCloseBox(Uint32 window) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = window;
  SDL_PushEvent(&e);
}

[[noreturn]] void CloseTheWindow(const fs::path& dir) {
  EndWithTheTest();
  if (::chdir(dir.c_str()) != 0) ::_exit(120);
  InstallOffscreenWindows(false);
  const std::unique_ptr<platform::GameWindow> window =
      platform::CreateGameWindow(platform::WindowDesc{"close", 0, 0, 320, 200, true});
  if (!window) ::_exit(123);
  const Uint32 id = SDL_GetWindowID(static_cast<SDL_Window*>(window->NativeHandle()));
  static std::ofstream out("messages.txt");
  g_out = &out;
  platform::SetWindowProc(ClosingMessages);
  platform::PumpWindowMessages();  // what the window's making queued
  // Each line: what happened, then the messages one pump gave.
  out << "close box (its quit behind it):";
  PushCloseBox(id);
  PushQuit();
  platform::PumpWindowMessages();
  out << "\nquit:";
  PushQuit();
  platform::PumpWindowMessages();
  out << "\nclose box, a quit in the next pump:";
  PushCloseBox(id);
  platform::PumpWindowMessages();
  PushQuit();
  platform::PumpWindowMessages();
  out << "\n";
  out.flush();
  ::_exit(0);
}

TEST(WindowCloseTest, TheCloseBoxAndAQuitReachTheWindowToldApart) {
  const fs::path dir = fs::temp_directory_path() / ("rc_window_close_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const pid_t pid = ::fork();
  if (pid == 0) CloseTheWindow(dir);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream in(dir / "messages.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "close box (its quit behind it): SC_CLOSE\n"
            "quit: WM_CLOSE\n"
            "close box, a quit in the next pump: SC_CLOSE WM_CLOSE\n");
  fs::remove_all(dir);
}

}  // namespace
