#include "session/crash_save_pace.h"

#include "engine/core/run_state.h"
#include "engine/files/save_game.h"
#include "session/wall_clock.h"

namespace {

int64_t g_copiesTaken = 0;

struct Pace {
  bool copied = false;   // a copy has been taken in this game
  int64_t copiedMs = 0;  // when (WallClockMs)
  bool behind = false;   // an hour has ended since
};

Pace& ThePace() {
  static Pace pace;
  return pace;
}

bool SpacingPassed(int64_t now) {
  const Pace& p = ThePace();
  return !p.copied || now - p.copiedMs >= kCrashSaveSpacingMs;
}

void CopyAt(int64_t now) {
  Pace& p = ThePace();
  p.behind = false;
  // Nothing is kept where no handler could write it (tools, tests): the
  // pace is all there is to skip.
  if (!PrepareCrashSave()) return;
  ++g_copiesTaken;
  p.copied = true;
  p.copiedMs = now;
}

}  // namespace

void CopyGameForCrashSave() { CopyAt(WallClockMs()); }

void CrashSaveHourEnded() {
  if (!RunState().gameRunning) return;
  const int64_t now = WallClockMs();
  if (SpacingPassed(now))
    CopyAt(now);
  else
    ThePace().behind = true;
}

void CatchUpCrashSave() {
  if (!ThePace().behind) return;
  if (!RunState().gameRunning) {
    ThePace().behind = false;
    return;
  }
  const int64_t now = WallClockMs();
  if (SpacingPassed(now)) CopyAt(now);
}

int64_t CrashSaveCopiesTaken() { return g_copiesTaken; }

void ForgetCrashSaveCopy() {
  ForgetCrashSave();
  ThePace() = Pace{};
}
