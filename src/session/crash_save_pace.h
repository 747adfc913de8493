#pragma once
// When the running game is copied for the crash save (PrepareCrashSave in
// engine/files/save_game.h). A copy costs a few milliseconds. In play a game
// hour lasts 25 s (about 6 s fast), and each hour's end is copied as it
// comes. At full speed (FULLSPEED: soak runs, benchmarks) dozens of hours
// pass in a second, and a copy at each cost a quarter of the ticks' time:
// there copies are at least a second of real time apart, and an hour that
// ended within a second of the last copy is caught up by a copy between
// ticks once the second has passed, so the crash save is never more than
// about a second of play behind. The real time decides only when a copy is
// taken, never anything of the game.
#include <cstdint>

inline constexpr int64_t kCrashSaveSpacingMs = 1000;

// Copies the game now (a game started or loaded).
void CopyGameForCrashSave();
// The end of a game hour: copies it unless the last copy is under a second old.
void CrashSaveHourEnded();
// Between ticks (each main-loop pass): copies the game when an hour has
// ended since the last copy and the second has passed.
void CatchUpCrashSave();
// Copies taken since the program began (what the benchmarks count).
int64_t CrashSaveCopiesTaken();
// Drops the kept copy, and no copy is owed (no game runs, or another began).
void ForgetCrashSaveCopy();
