#pragma once
// The player-ready barrier of a network game: at level start and when the
// auction screen opens, the logic waits until every human player has reported
// ready to the host.
#include <cstdint>

#include "session/session_state.h"

struct PlayerReadyMsg;
struct WaitNoticeMsg;
enum WaitFor : int32_t;

// Host: after this many seconds the others are told whom they wait for,
// again at each further such interval; after the deadline that machine is
// sent away. Machines load a level far slower under the sanitizers.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int32_t kReadyDeadlineSeconds = 300;
#else
inline constexpr int32_t kReadyDeadlineSeconds = 60;
#endif
inline constexpr int32_t kReadyNoticeSeconds = 10;

// Host: how long the game has waited for each machine, in seconds of the
// wall clock (session/wall_clock.h): a machine still loading makes no game
// time, and FULLSPEED runs the scheduler's time far ahead. Every
// kReadyNoticeSeconds every machine is told whom it waits for; once the
// machine has not come nearer for kReadyDeadlineSeconds it is sent away and
// the game goes on without it. The ready barrier and the host held by a
// lagging client (tick_driver.h) wait alike.
class MachineWait {
 public:
  MachineWait() { Clear(); }
  void Clear();
  // The wait for every slot starts now.
  void StartAll();
  // The slot is not waited for (any more); a later wait starts afresh.
  void Stop(int32_t slot);
  // The slot's machine came nearer (its logic moved on): its deadline
  // counts afresh from now, the notices run on as they were.
  void Moved(int32_t slot);
  // Starts the wait for the slot unless it runs, then tells every machine
  // (a wait notice) or sends the slot's machine away as the time waited
  // says. True when it was sent away.
  bool Keep(int32_t slot, WaitFor waitFor);

 private:
  int64_t since_[kMaxPlayers];  // wall-clock ms; -1: not waited for
  int64_t moved_[kMaxPlayers];  // wall-clock ms of the last move, or the start
  int32_t notices_[kMaxPlayers];
};

struct ReadyBarrier {
  bool waiting = false;
  uint8_t ready[6] = {};
  int32_t calls = 0;
  MachineWait wait;  // host
};

ReadyBarrier& PlayerReadyBarrier();
// Network games only (else false): waits with pause reason 2 raised (once,
// however often a wait begins before it ends); a client says at once that
// it is ready.
bool BeginPlayerReadyWait();
// After every network poll; the host asks again, on every 5th call, of
// the machines not yet ready.
void RunPlayerReadyWait();
// A machine's word, acted on as it arrives: the host ends the wait on every
// machine with the last machine's; a client answers the host's asking, and
// ends its wait with the host's final word.
void OnPlayerReady(const PlayerReadyMsg& message);
void EndPlayerReadyWait();
// A wait notice from the host: "Waiting for NAME to get ready." (or "to
// catch up"), or "NAME did not get ready in time and leaves the game.".
void OnWaitNotice(const WaitNoticeMsg& message);
