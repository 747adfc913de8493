#include "session/auction.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "city/blocks.h"
#include "city/local_drafts.h"
#include "session/save_chunks.h"
#include "engine/core/console.h"
#include "engine/core/run_state.h"
#include "engine/input/camera_controller.h"
#include "session/chat_log.h"
#include "session/event_queue.h"
#include "session/game_events.h"
#include "session/game_messages.h"
#include "session/player.h"
#include "session/ready_barrier.h"
#include "session/scenarios.h"
#include "session/session_services.h"
#include "session/tick_driver.h"
#include "session/tutorial.h"

namespace {

constexpr uint32_t kOpenDelay = 3000;          // two minutes of logic
constexpr uint32_t kTutorialOpenDelay = 125;
constexpr int32_t kCountdownSeconds = 120;
constexpr int32_t kTutorialCountdownSeconds = 5;
constexpr int32_t kCountdownPerSecond = 50;
constexpr int32_t kSoldTicks = 150;
constexpr int32_t kNotSoldTicks = 100;
constexpr int32_t kScreenModeAuction = 1;
constexpr int32_t kScreenModeMenu = 4;
constexpr int32_t kScreenModeCity = 0;
constexpr int32_t kRoomConstraint = 1;
constexpr const char* kMurmur = "auction\\auctionmurmer.wav";
static_assert(sizeof(CameraState) == kAuctionCameraSize);

struct AuctionHolder {
  CAuction record;
  bool exists = false;  // the record belongs to an announced or running auction
  int32_t count = 0;    // 1 while an auction runs
  // Not saved: a loaded auction starts again from its opening.
  int32_t turnSerial = 1;
  int32_t turnCountdown = kAuctionTurnTime;
  // This machine's tick when the current turn came to it.
  uint32_t turnStart = 0;
  // This machine has posted the current turn's time-out.
  bool timeOutPosted = false;
  int32_t serial = 0;
  // The tick the announced auction's room is due: the delivery tick of the
  // open message its start posted. An open message that comes before it
  // was posted for an earlier auction, called off while it was announced.
  uint32_t opensAt = 0;
  WaitingAuctionList waiting;
  int32_t settlingBlock = -1;  // the last auction's block until its transfer is applied
};

bool g_QuickAuction = false;

AuctionHolder& Holder() {
  static AuctionHolder holder;
  return holder;
}

CAuction& Record() { return Holder().record; }

void Tell(AuctionEventKind kind, int32_t player = -1, int32_t value = 0, int32_t value2 = 0) {
  PostGameEvent(AuctionEvent{kind, Record().block.value, player, value, value2});
}

bool SlotInUse(int32_t slot) {
  const CPlayer* p = PlayerTable().Get(slot);
  return p != nullptr && p->inUse;
}

// The bidding as it stands before the first move.
void ClearBidding(CAuction& a) {
  for (AuctionBidder& row : a.rows) row = AuctionBidder{};
  a.lastBidder = a.turn = a.leader = a.winner = -1;
  a.passes = a.price = 0;
  a.noSale = 0;
  a.stage = kStageOpening;
  a.stageTimer = 0;
}

void StartTurnClock() {
  AuctionHolder& h = Holder();
  h.turnCountdown = kAuctionTurnTime;
  h.turnStart = LogicTick();
  h.timeOutPosted = false;
}

void ResetAuctionRecord(CAuction& a) {
  ClearBidding(a);
  a.openingBid = 0;
  a.active = a.pending = 0;
  PostGameEvent(StopSoundEvent{kMurmur});
}

void InitAuctionRecord(int32_t block, int32_t starter, int32_t value) {
  CAuction& a = Record();
  const CBlock* b = GetBlock(block);
  a.seller = b ? b->Owner - 1 : -1;
  a.block = BlockId{block};
  a.countAtReset = Holder().count;
  ResetAuctionRecord(a);
  for (int32_t slot = 0; slot < kMaxPlayers; ++slot) a.rows[slot].stillIn = SlotInUse(slot) && slot != a.seller;
  if (starter >= 0) {
    a.lastBidder = a.turn = a.leader = starter;
    a.openingBid = a.price = a.rows[starter].lastBid = value;
  } else {
    a.price = value;
    if (a.seller < 0) {
      // The city's own sale, asked for by nobody: nobody holds its opening
      // price, so the first player has the first turn and a sale nobody
      // bids on goes to nobody.
      a.turn = a.leader = -1;
    } else {
      a.leader = a.seller;
      a.turn = a.seller - 1;
    }
  }
  a.starter = starter;
  a.openingValue = value;
  Holder().turnSerial = 1;
  StartTurnClock();
}

int32_t StillInCount(const CAuction& a) {
  int32_t n = 0;
  for (const AuctionBidder& row : a.rows) n += row.stillIn;
  return n;
}

void AdvanceAuctionTurn() {
  CAuction& a = Record();
  a.stageTimer = 0;
  ++Holder().turnSerial;
  StartTurnClock();
  const int32_t count = PlayerTable().PlayerCount();
  if (count > 0) {
    const int32_t start = a.turn;
    int32_t slot = start;
    for (int32_t step = 0; step <= kMaxPlayers; ++step) {
      slot = slot + 1 >= count ? 0 : slot + 1;
      if (slot == a.seller) continue;
      if (slot == start || (slot >= 0 && slot < kMaxPlayers && a.rows[slot].stillIn)) break;
    }
    a.turn = slot;
  }
  const int32_t left = StillInCount(a) - a.passes;
  if (a.turn == a.leader && left == 1)
    a.winner = a.turn;
  else if (left <= 0)
    a.noSale = 1;
  if (!a.noSale && a.turn >= 0 && a.turn < kMaxPlayers) a.rows[a.turn].passed = 0;
  Tell(kAuctionTurn, a.turn, a.price);
}

void BeginAuctionRoom() {
  CAuction& a = Record();
  PostGameEvent(SoundEvent{kMurmur, 100});
  a.camera = g_CameraState;
  a.constraint = CamSetConstraint(kRoomConstraint);
  const CBlock* b = GetBlock(a.block.value);
  a.seller = b ? b->Owner - 1 : -1;
  for (int32_t slot = 0; slot < kMaxPlayers; ++slot)
    if (slot == a.seller || !SlotInUse(slot)) a.rows[slot].stillIn = 0;
  // The holder of the price never bids against itself: with an opening bid
  // or a seller the turn passes on; the city's own sale gives it to the
  // first player.
  if (a.openingBid != 0 || a.seller >= 0 || a.turn == a.leader) AdvanceAuctionTurn();
  a.active = 1;
  a.pending = 0;
  SetLogicSpeed(false);
}

void TellEveryPlayer(int32_t code, const PlayerMessageBody& words, bool computersOnly = false) {
  CPlayerTable& table = PlayerTable();
  for (int32_t slot = 0; slot < kMaxPlayers; ++slot) {
    const CPlayer* p = table.Get(slot);
    if (p == nullptr || !p->inUse || (computersOnly && p->kind == kPlayerHuman)) continue;
    table.PostPlayerMessage(slot, kCityPlayer, code, words, -1);
  }
}

void Announce() {
  const CAuction& a = Record();
  Tell(kAuctionAnnounced, a.leader, a.openingValue, a.countdown / kCountdownPerSecond);
}

// Back to the city: the camera, the screen mode and its constraint as they
// were when the room opened.
void CloseAuctionRoom() {
  const CAuction& a = Record();
  if (Session().gameState != kGameStateAuction) return;
  g_CameraState = a.camera;
  Session().gameState = kGameStateRunning;
  GameTime().screenMode = a.screenMode;
  CamSetConstraint(a.constraint);
  Tell(kAuctionRoomClosed);
}

void SaveAuction() {
  const AuctionHolder& h = Holder();
  if (h.exists && (h.record.pending || h.record.active)) {
    // A load starts the auction again from its opening, so the save keeps
    // only what it starts from. The rest is each machine's own view: the
    // moves in the room take effect as they arrive, so at one tick a client
    // may hold a bid the host has not yet seen or the host one still on its
    // way; only the authority counts the pause after the hammer; the camera
    // and its constraint are the machine's, and the room sets them afresh.
    // Left out, every machine's save of one tick holds the same record.
    CAuction saved = h.record;
    ClearBidding(saved);
    saved.camera = CameraState{};
    saved.constraint = 0;
    WriteRecordChunk(kChunkAuction, saved);
  }
  if (h.waiting.count > 0) WriteRecordChunk(kChunkAuctionQueue, h.waiting);
}

uint32_t LastQueuedRoomOpening() {
  uint32_t last = 0;
  for (const CGameEvent& e : EventQueue().LogicList())
    if (e.kind == kEventDeliverMessage && e.message.Type() == OpenAuctionMsg::kType)
      last = std::max(last, static_cast<uint32_t>(e.due));
  return last;
}

// A saved auction starts again from its opening price: the room reopens at
// once when it was up, else the announcement counts on from where it was.
void LoadAuction(const CAuction& saved) {
  AuctionHolder& h = Holder();
  h.record = saved;
  const bool wasActive = saved.active != 0;
  InitAuctionRecord(saved.block.value, SlotInUse(saved.starter) ? saved.starter : -1, saved.openingValue);
  h.record.countdown = saved.countdown;
  h.exists = true;
  h.count = 1;
  h.record.pending = 1;
  // The save's queue holds the open message of this auction, the last one
  // posted; any earlier one was an auction's called off before its room.
  h.opensAt = LastQueuedRoomOpening();
  if (wasActive) {
    GameTime().screenMode = saved.screenMode;
    OpenAuctionScreen();
  } else {
    Announce();
  }
}

}  // namespace

const CAuction* CurrentAuction() { return Holder().exists ? &Holder().record : nullptr; }
int32_t AuctionSerial() { return Holder().serial; }
bool AuctionRunning() { return Holder().count == 1; }
int32_t AuctionBlock() { return AuctionRunning() ? Holder().record.block.value : -1; }

bool StartAuction(int32_t block, int32_t starter, int32_t openingValue) {
  AuctionHolder& h = Holder();
  if (h.count == 1) {
    const CPlayer* local = PlayerTable().Local();
    if (local && local->index == starter)
      if (GetBlock(block)) LocalBlockMarks(block).Request = 0;
    return false;
  }
  if (GetBlock(block) == nullptr) return false;
  InitAuctionRecord(block, starter, openingValue);
  ++h.serial;
  h.exists = true;
  h.count = 1;
  CAuction& a = Record();
  a.pending = 1;
  const bool tutorial = ScenarioManager().IsTutorialRunning();
  const uint32_t delay = tutorial ? kTutorialOpenDelay : kOpenDelay;
  // Every machine starts the auction at one tick, so each knows the tick
  // the host's open message is stamped for.
  h.opensAt = LogicTick() + delay + kMessageDeliveryLead;
  if (IsAuthority()) Post(OpenAuctionMsg{}, delay);
  a.countdown = (tutorial ? kTutorialCountdownSeconds : kCountdownSeconds) * kCountdownPerSecond;
  Announce();
  PostGameEvent(SelectionPageEvent{});
  return true;
}

// Busy too until the last auction's block transfer has been applied: a
// request made before it would still see the block as the city's.
bool AuctionBusy() {
  const AuctionHolder& h = Holder();
  return AuctionRunning() || h.waiting.count > 0 || LogicTick() < h.waiting.notBefore;
}

bool BlockAuctionUnsettled(int32_t block) {
  const AuctionHolder& h = Holder();
  return AuctionBlock() == block || (block == h.settlingBlock && LogicTick() < h.waiting.notBefore);
}

const WaitingAuctionList& WaitingAuctions() { return Holder().waiting; }

bool BlockUpForAuction(int32_t block) {
  const WaitingAuctionList& list = Holder().waiting;
  return AuctionBlock() == block ||
         std::any_of(list.rows, list.rows + list.count, [block](const WaitingAuction& w) { return w.block.value == block; });
}

bool WaitForAuction(int32_t block, int32_t starter, int32_t opening, const AuctionRequest& request) {
  AuctionHolder& h = Holder();
  WaitingAuctionList& list = h.waiting;
  const CBlock* b = GetBlock(block);
  if (b == nullptr || list.count >= kMaxWaitingAuctions || AuctionBlock() == block) return false;
  for (int32_t i = 0; i < list.count; ++i) {
    const WaitingAuction& w = list.rows[i];
    if (w.block.value == block || (starter >= 0 && w.starter == starter)) return false;
  }
  WaitingAuction& w = list.rows[list.count++];
  w = WaitingAuction{BlockId{block}, starter, opening, b->Owner, request};
  return true;
}

void RefuseAuctionRequest(int32_t block, int32_t starter, const AuctionRequest& request) {
  const CPlayer* local = PlayerTable().Local();
  if (local && local->index == starter)
    if (GetBlock(block)) LocalBlockMarks(block).Request = 0;
  if (IsAuthority() && SlotInUse(starter))
    PlayerTable().PostPlayerMessage(starter, kCityPlayer, PLAYER_MESS_REFUSED, request.offer, request.token);
}

void StartWaitingAuction() {
  AuctionHolder& h = Holder();
  WaitingAuctionList& list = h.waiting;
  while (list.count > 0 && !h.exists && LogicTick() >= list.notBefore) {
    const WaitingAuction w = list.rows[0];
    std::copy(list.rows + 1, list.rows + list.count, list.rows);
    list.rows[--list.count] = WaitingAuction{};
    const CBlock* b = GetBlock(w.block.value);
    if (w.starter >= 0 && !SlotInUse(w.starter)) continue;  // its requester left the game
    if (b == nullptr || b->Owner != w.owner || !StartAuction(w.block.value, w.starter, w.opening))
      RefuseAuctionRequest(w.block.value, w.starter, w.request);
  }
}

bool AuctionRoomDue() {
  const AuctionHolder& h = Holder();
  return h.exists && h.record.pending && LogicTick() >= h.opensAt;
}

void OpenAuctionScreen() {
  AuctionHolder& h = Holder();
  CAuction& a = h.record;
  if (!h.exists || !a.pending) return;
  Session().gameState = kGameStateAuction;
  // Under the menu overlay the room closes back to the city view.
  const int32_t previous = GameTime().screenMode;
  a.screenMode = previous == kScreenModeMenu ? kScreenModeCity : previous;
  GameTime().screenMode = kScreenModeAuction;
  Tell(kAuctionRoomOpened, a.leader, a.price);
  BeginAuctionRoom();
  BeginPlayerReadyWait();
}

namespace {

constexpr int32_t kMoveTooLateText = 4236;
constexpr int32_t kUnpaidBidText = 4237;

// Every machine says each move it applies on its console, with the turn it
// ended: the one record of how an auction went on that machine, in the
// player's language (`what` is the move in English, where no bank says it).
void LogMove(const AuctionStepMsg& m, const std::string& what) {
  constexpr int32_t kBidText = 4241, kPassText = 4242, kPullOutText = 4243, kClockPullOutText = 4244;
  constexpr int32_t kRefusedBidText = 4238;
  const int32_t block = Record().block.value, turn = Holder().turnSerial, player = m.player.value + 1;
  const int32_t id = m.step == kAuctionMoveBid       ? kBidText
                     : m.step == kAuctionMovePass    ? kPassText
                     : m.step == kAuctionMoveRefused ? kRefusedBidText
                     : m.amount != 0                 ? kClockPullOutText
                                                     : kPullOutText;
  const std::string english = "Auction of block " + std::to_string(block) + ", turn " + std::to_string(turn) +
                              ": player " + std::to_string(player) + " " + what;
  const TextArg args[] = {block, turn, player, m.amount};
  ConsolePrintF(kConsoleReply, "%s", PlayersText(id, args, english).c_str());
}

// A bid or pass of this machine's player that cannot count (the turn or the
// auction ended before it arrived) is told to that player, in its language,
// on its console and in its chat.
void RefuseMove(const AuctionStepMsg& m) {
  const CPlayer* local = PlayerTable().Local();
  if (local == nullptr || m.player.value != local->index) return;
  if (m.step != kAuctionMoveBid && m.step != kAuctionMovePass) return;
  const std::string text =
      PlayersText(kMoveTooLateText, {}, "Your move came after your turn in the auction had ended and does not count.");
  ConsolePrintF(kConsoleError, "%s", text.c_str());
  ChatLog().AddLine(kChatNotice, text);
}

// The host judged a bid beyond its bidder's means when it came (by the host's
// view of that player's money, the one view every machine follows): the
// turn stays the bidder's, whose panel gives its buttons back.
void RefuseUnpaidBid(const AuctionStepMsg& m) {
  Tell(kAuctionBidRefused, m.player.value, m.amount);
  const CPlayer* local = PlayerTable().Local();
  if (local == nullptr || m.player.value != local->index) return;
  TellUnpaidBid(m.amount);
}

}  // namespace

void TellUnpaidBid(int32_t amount) {
  char english[128];
  std::snprintf(english, sizeof english, "Your bid of $%d was refused: you cannot pay it, so it does not count.",
                amount);
  const TextArg args[] = {amount};
  const std::string text = PlayersText(kUnpaidBidText, args, english);
  ConsolePrintF(kConsoleError, "%s", text.c_str());
  ChatLog().AddLine(kChatNotice, text);
}

namespace {

// A bid or a pass counts only in the bidding, at its player's turn: moves
// reach every machine in the host's one order, so a move that comes after
// its turn has passed on (a time-out, a departure, another's move first) is
// refused alike everywhere.
bool MayMove(const CAuction& a, int32_t player) {
  return a.turn == player && a.rows[player].stillIn && a.winner < 0 && !a.noSale && a.stage <= kStageBidding;
}

// A player out of the bidding off its turn (it left the game): the turn
// stays where it is, and the bidding may be decided by it.
void WithdrawOffTurn(CAuction& a, int32_t player) {
  a.rows[player].stillIn = 0;
  a.rows[player].pulledOut = 1;
  if (a.rows[player].passed && a.passes > 0) --a.passes;
  const int32_t left = StillInCount(a) - a.passes;
  if (a.turn == a.leader && left == 1)
    a.winner = a.turn;
  else if (left <= 0)
    a.noSale = 1;
}

}  // namespace

void ApplyAuctionMessage(const AuctionStepMsg& m) {
  AuctionHolder& h = Holder();
  CAuction& a = h.record;
  if (!h.exists || !a.active) return RefuseMove(m);  // a move that arrives after the auction ended
  const int32_t player = m.player.value;
  switch (m.step) {
    case kAuctionMoveBid:
      if (m.amount == a.price || !MayMove(a, player)) return RefuseMove(m);
      LogMove(m, "bids " + std::to_string(m.amount));
      a.lastBidder = player;
      a.price = m.amount;
      a.rows[player].passed = 0;
      a.rows[player].lastBid = m.amount;
      a.leader = player;
      a.passes = 0;
      Tell(kAuctionBid, player, m.amount);
      AdvanceAuctionTurn();
      FireLocalPlayerTutorialEvent(player + 1, kTutorialBidMade);
      break;
    case kAuctionMovePass:
      if (!MayMove(a, player)) return RefuseMove(m);
      LogMove(m, "passes");
      ++a.passes;
      a.rows[player].passed = 1;
      a.lastBidder = player;
      Tell(kAuctionPass, player);
      AdvanceAuctionTurn();
      break;
    case kAuctionMoveRefused:
      LogMove(m, "has a bid of " + std::to_string(m.amount) + " refused");
      RefuseUnpaidBid(m);
      break;
    case kAuctionMovePullOut:
      if (!a.rows[player].stillIn) return;
      // A time-out names the turn it ended; a move made meanwhile ended it first.
      if (m.amount != 0 && (m.amount != h.turnSerial || a.turn != player)) return;
      LogMove(m, m.amount != 0 ? "is pulled out by the clock" : "pulls out");
      if (a.turn != player) {
        WithdrawOffTurn(a, player);
      } else {
        a.rows[player].stillIn = 0;
        a.rows[player].pulledOut = 1;
        AdvanceAuctionTurn();
      }
      if (a.winner < 0) Tell(kAuctionPullOut, player);
      break;
    case kAuctionMoveStage:
      if (player == kStageBidding) FireTutorialEvent(kTutorialAuctionPanels);
      if (player == kStageSold) FireTutorialEvent(kTutorialAuctionSold);
      a.stage = player;
      Tell(kAuctionStage, a.winner, a.stage);
      break;
    default:
      break;
  }
}

void FinishAuction() {
  AuctionHolder& h = Holder();
  CAuction& a = h.record;
  // Only the result of the auction that is up: a result posted before a
  // load finds the restarted auction at its opening and is dropped.
  if (!h.exists || !a.active || a.stage != kStageDone) return;
  const int32_t block = a.block.value;
  if (IsAuthority()) {
    if (!a.noSale)
      TellEveryPlayer(PLAYER_MESS_PURCHASE_SETTLED, AuctionSettled{a.block, PlayerIndex{a.winner}, a.price}, true);
    TellEveryPlayer(PLAYER_MESS_AUCTION_OVER, AuctionNews{a.block});
    const bool sold = !a.noSale && a.winner >= 0;
    Post(BlockTransferMsg{a.price, BlockId{block}, PlayerNumber{sold ? a.winner + 1 : 0}});
  }
  a.noSale = 0;
  CloseAuctionRoom();
  EndAuction();
  FireTutorialEvent(kTutorialAuctionClosed);
  PostGameEvent(StopSoundEvent{kMurmur});
}

bool PostAuctionBid(int32_t player, int32_t amount) {
  return Post(AuctionStepMsg{kAuctionMoveBid, PlayerIndex{player}, amount});
}
bool PostAuctionPass(int32_t player) { return Post(AuctionStepMsg{kAuctionMovePass, PlayerIndex{player}, 0}); }
bool PostAuctionPullOut(int32_t player) {
  return Post(AuctionStepMsg{kAuctionMovePullOut, PlayerIndex{player}, 0});
}
bool PostAuctioneerStep(int32_t stage) {
  if (!IsAuthority()) return false;
  return Post(AuctionStepMsg{kAuctionMoveStage, PlayerIndex{stage}, 0});
}

bool ForceAuctionBid(int32_t player, int32_t raise) {
  const CAuction* a = CurrentAuction();
  return a != nullptr && PostAuctionBid(player, a->price + raise);
}

namespace {

// The turn's logic ticks: the clock counts two fiftieths of a second a tick.
constexpr uint32_t kTurnTicks = kAuctionTurnTime / (kCountdownPerSecond / 25);
// A turn reaches a client a moment after the host, and a client may run up
// to the delivery lead ahead of it.
constexpr uint32_t kTurnArrivalSlack = 2 * kMessageDeliveryLead;

bool LocalPlayersTurn(const CAuction& a) {
  const CPlayer* local = PlayerTable().Local();
  return local != nullptr && local->index == a.turn;
}

// Whether this machine ends the turn of the player whose turn it is when
// its count of the turn has run out. A player is pulled out by its own machine's clock, as that
// machine showed it: a machine that trails its host (slower, or stopped for
// a moment) still has the time its clock shows, and a move made in it counts.
// The host ends the turns no machine of their own counts (its computer
// players'), and the turn of a player on a machine whose time-out never came
// once that machine's snapshots show it past the turn's end: what it sent
// before then has arrived (its moves travel ahead of its snapshots). A player
// whose machine has gone is pulled out by its departure, not by a clock.
bool EndsTurnHere(const CAuction& a, uint32_t turnStart) {
  if (LocalPlayersTurn(a)) return true;
  return IsAuthority() && PlayerMachineReached(a.turn, turnStart + kTurnTicks + kTurnArrivalSlack);
}

// The time-out goes as a game message like any other move, naming its turn,
// so a move made before it wins.
bool PostTurnTimeOutIfRunOut() {
  AuctionHolder& h = Holder();
  if (h.turnCountdown > 0 || h.timeOutPosted || ScenarioManager().IsTutorialRunning()) return false;
  // Set first: on the host the move is applied, and the next turn begun, at once.
  h.timeOutPosted = true;
  Post(AuctionStepMsg{kAuctionMovePullOut, PlayerIndex{h.record.turn}, h.turnSerial});
  return true;
}

// The clock is driven by the logic tick alone. A clock that has run out
// stays at 0 until the turn passes on.
void StepTurnTimer() {
  AuctionHolder& h = Holder();
  const CAuction& a = h.record;
  if (!AuctionHumanTurn(a)) return;
  h.turnCountdown = std::max(h.turnCountdown - kCountdownPerSecond / 25, 0);
  if (RunState().ownTurnsEndAtInput && LocalPlayersTurn(a)) return;  // EndLocalAuctionTurnIfRunOut
  if (EndsTurnHere(a, h.turnStart)) PostTurnTimeOutIfRunOut();
}

}  // namespace

bool EndLocalAuctionTurnIfRunOut() {
  const AuctionHolder& h = Holder();
  if (!h.exists || !AuctionHumanTurn(h.record) || !LocalPlayersTurn(h.record)) return false;
  return PostTurnTimeOutIfRunOut();
}

int32_t AuctionTurnCountdown() { return Holder().turnCountdown; }
int32_t AuctionTurnSerial() { return Holder().turnSerial; }
bool AuctionTurnTimedOut() { return Holder().timeOutPosted; }
bool LocalAuctionTurnRunning() {
  const AuctionHolder& h = Holder();
  const CPlayer* local = PlayerTable().Local();
  return h.exists && local != nullptr && h.record.turn == local->index && AuctionHumanTurn(h.record) &&
         !h.timeOutPosted;
}

bool AuctionHumanTurn(const CAuction& a) {
  if (!a.active || a.winner >= 0 || a.noSale || a.stage > kStageBidding || a.turn < 0 || a.turn >= kMaxPlayers)
    return false;
  const CPlayer* p = PlayerTable().Get(a.turn);
  const AuctionBidder& row = a.rows[a.turn];
  return p != nullptr && p->inUse && p->kind == kPlayerHuman && row.stillIn && !row.passed && !row.pulledOut;
}

void SetQuickAuction(bool on) { g_QuickAuction = on; }
bool QuickAuction() { return g_QuickAuction && !Session().networkSession; }

// A bidder whose player left the game is pulled out by the auctioneer, as a
// move among the others: every machine applies it at the same point of the
// bidding, whatever tick it has reached when the departure comes (on its
// turn the turn passes on; off it the turn stays).
namespace {
void PullOutDepartedBidders(const CAuction& a) {
  for (int32_t slot = 0; slot < kMaxPlayers; ++slot)
    if (a.rows[slot].stillIn && !SlotInUse(slot)) PostAuctionPullOut(slot);
}
}  // namespace

void StepAuctionIfRunning() {
  AuctionHolder& h = Holder();
  CAuction& a = h.record;
  if (!h.exists || !a.active) return;
  StepTurnTimer();
  if (!h.exists || !a.active || !IsAuthority()) return;
  switch (a.stage) {
    case kStageOpening:
      PostAuctioneerStep(kStageAnnounce);
      break;
    case kStageAnnounce:
      TellEveryPlayer(PLAYER_MESS_AUCTION_BEGINS, AuctionNews{a.block});
      PostAuctioneerStep(kStageBidding);
      break;
    case kStageBidding:
      if (a.winner >= 0) {
        a.stageTimer = 0;
        PostAuctioneerStep(kStageSold);
      } else if (a.noSale) {
        a.stageTimer = 0;
        PostAuctioneerStep(kStageNotSold);
      }
      if (a.stage == kStageBidding) PullOutDepartedBidders(a);
      break;
    case kStageSold:
    case kStageNotSold:
      if (++a.stageTimer > (a.stage == kStageSold ? kSoldTicks : kNotSoldTicks)) {
        Post(FinishAuctionMsg{});
        PostAuctioneerStep(kStageDone);
      }
      break;
    default:
      break;
  }
}

void CountAuctionDown() {
  CAuction& a = Record();
  if (Holder().exists && a.pending && a.countdown > 0) a.countdown -= kCountdownPerSecond / 25;
}

void EndAuction() {
  AuctionHolder& h = Holder();
  if (!h.exists) return;
  // An auction cleared while its room is up (its block or seller left).
  CloseAuctionRoom();
  CAuction& a = h.record;
  const int32_t block = a.block.value;
  PostGameEvent(BlockAnsweredEvent{block, 0});
  PostGameEvent(SelectionPageEvent{});
  Tell(kAuctionEnded);
  a.active = a.pending = 0;
  h.count = 0;
  h.exists = false;
  // The next waiting request starts after this auction's block transfer.
  h.waiting.notBefore = LogicTick() + kMessageDeliveryLead + 1;
  h.settlingBlock = block;
  if (IsAuthority()) TellEveryPlayer(PLAYER_MESS_AUCTION_ENDED, AuctionNews{BlockId{block}});
}

void ResetAuction() {
  AuctionHolder& h = Holder();
  h.record.active = h.record.pending = 0;
  h.count = 0;
  h.exists = false;
  h.opensAt = 0;
  h.waiting = WaitingAuctionList{};
  h.settlingBlock = -1;
}

void RegisterAuctionSaveHooks() {
  RegisterSaveHook(kSaveAuction, [] { SaveAuction(); });
  RegisterRecordChunk<CAuction>(kChunkAuction, kAuctionRecordSize, [](const CAuction& a) { LoadAuction(a); }, 1);
  RegisterRecordChunk<WaitingAuctionList>(
      kChunkAuctionQueue, kWaitingAuctionListSize, [](const WaitingAuctionList& w) { Holder().waiting = w; }, 1);
}
