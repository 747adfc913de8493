#include "session/ready_barrier.h"

#include <cstdio>
#include <cstring>

#include "engine/core/console.h"

#include "session/chat_log.h"
#include "session/game_messages.h"
#include "session/player.h"
#include "session/session_services.h"
#include "session/session_state.h"
#include "session/tick_driver.h"
#include "engine/core/run_state.h"
#include "session/wall_clock.h"

namespace {
constexpr int kWaitingForPlayers = 2;

CNetMessage ReadyMessage(int32_t slot, bool final) { return EncodeMessage(PlayerReadyMsg{PlayerIndex{slot}, final}); }

}  // namespace

void MachineWait::Clear() {
  for (int32_t slot = 0; slot < kMaxPlayers; ++slot) Stop(slot);
}

void MachineWait::StartAll() {
  const int64_t now = WallClockMs();
  for (int32_t slot = 0; slot < kMaxPlayers; ++slot) {
    since_[slot] = moved_[slot] = now;
    notices_[slot] = 0;
  }
}

void MachineWait::Stop(int32_t slot) {
  if (slot < 0 || slot >= kMaxPlayers) return;
  since_[slot] = moved_[slot] = -1;
  notices_[slot] = 0;
}

void MachineWait::Moved(int32_t slot) {
  if (slot < 0 || slot >= kMaxPlayers || since_[slot] < 0) return;
  moved_[slot] = WallClockMs();
}

// A host that itself stood still (a debugger, a stopped process) finds
// several intervals gone at once: the others hear one line, not a burst.
// A machine is sent away for standing still, never for the distance it has
// still to go: one that trails its host by the lead it is allowed, drawing
// slowly, comes nearer the whole time and is waited for.
bool MachineWait::Keep(int32_t slot, WaitFor waitFor) {
  if (slot < 0 || slot >= kMaxPlayers) return false;
  const int64_t now = WallClockMs();
  if (since_[slot] < 0) since_[slot] = moved_[slot] = now;
  const int64_t waited = now - since_[slot];
  if (now - moved_[slot] >= int64_t(kReadyDeadlineSeconds) * 1000) {
    Post(WaitNoticeMsg{PlayerIndex{slot}, waitFor, 1});
    Services().network->DropSlot(slot);
    // Nor is it waited for at its snapshots, even before its transport
    // tells of the departure.
    ForgetClientProgress(slot);
    Stop(slot);
    return true;
  }
  const int32_t intervals = static_cast<int32_t>(waited / (int64_t(kReadyNoticeSeconds) * 1000));
  if (intervals > notices_[slot]) {
    notices_[slot] = intervals;
    Post(WaitNoticeMsg{PlayerIndex{slot}, waitFor, 0});
  }
  return false;
}

// What the others hear of a machine waited for, by what it owes and
// whether it is sent away.
constexpr int32_t kWaitingReadyText = 4230, kWaitingCatchUpText = 4231;
constexpr int32_t kLeavesNotReadyText = 4232, kLeavesBehindText = 4233;

// Every machine but the one waited for says it on its console and in its
// chat, as a line of no player's: the game stands still on each of them
// alike. The host sends only the seat and the codes, so each machine says
// it in its own player's language. The machine waited for is told by its
// own state (it is loading or behind), or, sent away, by the host's refusal.
void OnWaitNotice(const WaitNoticeMsg& m) {
  if (m.slot.value == Session().localSlot) return;
  char name[32];
  std::snprintf(name, sizeof name, "%s", PlayerTable().SetupRow(m.slot.value).name);
  const bool catchUp = m.waitFor == kWaitForCatchUp;
  const char* what = catchUp ? "catch up" : "get ready";
  char english[128];
  int32_t id = 0;
  if (m.sentAway) {
    id = catchUp ? kLeavesBehindText : kLeavesNotReadyText;
    std::snprintf(english, sizeof english, "%s did not %s in time and leaves the game.", name, what);
  } else {
    id = catchUp ? kWaitingCatchUpText : kWaitingReadyText;
    std::snprintf(english, sizeof english, "Waiting for %s to %s.", name, what);
  }
  const TextArg args[] = {name};
  const std::string text = PlayersText(id, args, english);
  ConsolePrintF(m.sentAway ? kConsoleError : kConsoleReply, "%s", text.c_str());
  if (!m.sentAway && !catchUp) ChatLog().AddReadyWaitNotice(text);
  else ChatLog().AddLine(kChatNotice, text);
}

ReadyBarrier& PlayerReadyBarrier() {
  static ReadyBarrier barrier;
  return barrier;
}

namespace {

void SendReadyToHost() {
  const SessionState& s = Session();
  Services().network->SendToHost(ReadyMessage(s.localSlot, false).Bytes());
}

// Host: whether every human player's machine has said it is ready.
bool AllReady() {
  const ReadyBarrier& b = PlayerReadyBarrier();
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const CPlayer* p = PlayerTable().Get(slot);
    if (!b.ready[slot] && p != nullptr && p->inUse && p->kind == kPlayerHuman) return false;
  }
  return true;
}

// Host: every machine ready, the wait ends at once on every one of them.
void FinishWhenAllReady() {
  if (!Session().host || !PlayerReadyBarrier().waiting || !AllReady()) return;
  Services().network->SendToAll(ReadyMessage(Session().localSlot, true).Bytes());
  EndPlayerReadyWait();
}

}  // namespace

bool BeginPlayerReadyWait() {
  if (!Session().networkSession) return false;
  ReadyBarrier& b = PlayerReadyBarrier();
  const bool already = b.waiting;
  b.waiting = true;
  std::memset(b.ready, 0, sizeof b.ready);
  b.wait.StartAll();
  if (!already) GamePauseState().AddReason(kWaitingForPlayers);
  // A client says it is ready as it gets there: the host, which is ahead of
  // it, waits for that word alone, and ends the wait as the last arrives.
  if (!Session().host) {
    SendReadyToHost();
    return true;
  }
  // The host is ready itself; with no other person's machine left in the
  // game there is nobody to wait for, and the game goes on at once.
  const int32_t own = Session().localSlot;
  if (own >= 0 && own < kMaxPlayers) b.ready[own] = 1;
  FinishWhenAllReady();
  return true;
}

void EndPlayerReadyWait() {
  ReadyBarrier& b = PlayerReadyBarrier();
  if (!b.waiting) return;
  b.waiting = false;
  GamePauseState().RemoveReason(kWaitingForPlayers);
  ChatLog().EndReadyWaitNotices();
  GameScheduler().ResetClock();
}

// The host asks again of every machine not yet ready (a word lost with a
// machine's own start, or one that came before its wait); the answers end
// the wait as they arrive, not here.
void RunPlayerReadyWait() {
  ReadyBarrier& b = PlayerReadyBarrier();
  if (!b.waiting || ++b.calls % 5 != 0) return;
  const SessionState& s = Session();
  if (!s.host) return;
  if (s.localSlot >= 0 && s.localSlot < kMaxPlayers) b.ready[s.localSlot] = 1;
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const CPlayer* p = PlayerTable().Get(slot);
    if (b.ready[slot] || p == nullptr || !p->inUse || p->kind != kPlayerHuman) continue;
    Services().network->SendToSlot(slot, ReadyMessage(s.localSlot, false).Bytes());
    // Past the deadline the slot counts as ready: the game goes on without it.
    if (b.wait.Keep(slot, kWaitForReady)) b.ready[slot] = 1;
  }
  FinishWhenAllReady();
}

// Each word is acted on as it arrives: a network poll comes only a few
// times a second of game time, fewer on a machine that draws slowly, and
// every poll more would leave the game standing still, its strip up, while
// the auction room's moves (which do not wait for the clock) go on.
void OnPlayerReady(const PlayerReadyMsg& m) {
  ReadyBarrier& b = PlayerReadyBarrier();
  if (!b.waiting) return;
  if (Session().host) {
    if (m.slot.value >= 0 && m.slot.value < kMaxPlayers) b.ready[m.slot.value] = 1;
    const int32_t own = Session().localSlot;
    if (own >= 0 && own < kMaxPlayers) b.ready[own] = 1;
    FinishWhenAllReady();
  } else if (m.final) {
    EndPlayerReadyWait();
  } else {
    // Asked again: the word sent at the start may have come before the
    // host's wait.
    SendReadyToHost();
  }
}
