#pragma once
// Program-wide run state shared by the window procedure, the main loop, the
// game root and the simulation: the main loop's scheduler, the four counting
// pause reasons that stop its simulation group, and the run flags.
#include <cstdint>

#include "engine/core/scheduler.h"

// Four counting pause reasons: 0 game or script, 1 inactive application and
// network waits, 2 and 3 pauses with an on-screen message (3 the pause
// switch). The simulation (scheduler group 2) stops while any is raised.
class CGamePauseState {
 public:
  static constexpr int kReasons = 4;
  static constexpr int32_t kSimulationGroup = 2;

  void AddReason(int index);
  void RemoveReason(int index);
  // Lowers the reason completely.
  void ClearReason(int index);
  int8_t Count(int index) const;
  bool Paused() const { return paused_; }
  bool AnyRaised() const;
  // Back to no reasons; the scheduler group is left as it is.
  void Reset();

 private:
  bool ValidIndex(int index) const;
  void ResumeIfClear();

  int8_t counters_[kReasons] = {};
  bool paused_ = false;
};

CGamePauseState& GamePauseState();
// The main loop's scheduler.
CScheduler& GameScheduler();

// What the program's exit status says: closed as asked (Quit, a close
// signal), a fatal error (ReportError's level 0), or, for a headless machine
// with no menus to go back to, why its network game ended: the host left or
// ended it, the host sent this machine away or lost it, or the machine never
// got into the session.
enum ExitStatus : int32_t {
  kExitClosed = 0,
  kExitFatalError = 1,
  kExitHostLeft = 2,
  kExitSentAway = 3,
  kExitNotJoined = 4,
};

// Run state shared by the window procedure, the main loop and the tasks.
struct GameRunState {
  bool quit = false;            // the main loop ends when set
  int32_t exitStatus = kExitClosed;  // what the program returns once the loop has ended
  bool drawingEnabled = false;  // frames are drawn only while set
  bool appActive = false;
  bool doubleClick = false;
  bool gameRunning = false;     // a game or level is in progress
  // The game was saved (by the player or the autosave) or loaded: a save
  // holds it as it stood then. A new game or a load starts without.
  bool gameSaved = false;
  bool startupFinished = false;
  int32_t startMode = 0;        // 0 game, 1 none, 2 building editor
  bool cleanExit = true;        // cleared by the crash guard
  uint32_t interfaceTicks = 0;
  // The program's interface ends this machine's own player's auction turns,
  // after reading the clicks of its pass (EndLocalAuctionTurnIfRunOut in
  // session/auction.h); without one (a machine alone) the logic tick does.
  bool ownTurnsEndAtInput = false;
  // Frames over since the start: each counts once it is on the screen (or,
  // not drawn, never will be), so what the passes before it changed is what
  // the player sees.
  uint32_t framesShown = 0;
  int32_t pointerOverPanels = 0;
  int32_t interfaceTask = -1;   // task indices in the scheduler
  int32_t logicTask = -1;
};
GameRunState& RunState();
