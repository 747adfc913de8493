#pragma once
// A child process's game given the program's own windows, input and
// presenter on SDL's off-screen display, as a player's machine has them.
#include <stdlib.h>
#include <unistd.h>

#include "platform/headless.h"
#include "platform/sdl/gl_gpu.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_present.h"
#include "platform/sdl/sdl_window.h"

// withGl also installs the OpenGL device, for a game told to draw with it.
inline void InstallOffscreenWindows(bool withGl) {
  ::unsetenv("CITYRUN_HEADLESS");
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  platform::SetHeadless(false);
  if (!platform::InstallSdlWindows()) ::_exit(122);
  platform::InstallSdlInput();
  platform::InstallSdlPresenter();
  if (withGl) platform::InstallGlGpu();
}
