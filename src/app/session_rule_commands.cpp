/*
 * Registers the session's console commands: starting a known level, putting a block up for auction
 * on the city's behalf, auction moves for a given player, setting an objective and chat lines,
 * then hands on to the scripted-player commands. Each handler reads its arguments from the rest of
 * the console line, prints a usage or error line on bad input and otherwise posts the same
 * requests the panels do. Every handler returns 0 whether it succeeds or not.
 */
#include "app/session_rule_commands.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "app/game.h"
#include "app/game_parts.h"
#include "app/scripted_player_commands.h"
#include "city/blocks.h"
#include "engine/core/console.h"
#include "session/auction.h"
#include "session/chat_log.h"
#include "session/game_messages.h"
#include "session/goals.h"
#include "session/player.h"
#include "session/scenarios.h"
#include "session/session_services.h"

namespace {

// Prints the usage line as an error and returns 0, so a handler can report bad arguments and
// return in a single statement.
int Usage(const char* text) {
  ConsolePrintF(kConsoleError, "Usage: %s", text);
  return 0;
}

// A player number counts only when the table has an entry for it and that entry is in use.
bool ValidPlayer(int32_t player) {
  const CPlayer* p = PlayerTable().Get(player);
  return p != nullptr && p->inUse;
}

int StartLevelCommand(const char* rest) {
  // The difficulty defaults to the current one, so "STARTLEVEL 3" keeps it; only 0, 1 and 2 are
  // accepted.
  int32_t id = 0, difficulty = ScenarioManager().Difficulty();
  if (!ReadConsoleInt(rest, id)) return Usage("STARTLEVEL id [difficulty]");
  ReadConsoleInt(rest, difficulty);
  const LevelEntry* level = FindKnownLevel(id);
  if (level == nullptr || difficulty < 0 || difficulty > 2) {
    ConsolePrintF(kConsoleError, "Error. Level %d (difficulty %d) is not known", id, difficulty);
    return 0;
  }
  // The difficulty is stored before the level's player setup is filled and the new game is
  // started.
  ScenarioManager().SetDifficulty(difficulty);
  FillLevelPlayerSetup(*level);
  TheGame().NewGame(level);
  ConsolePrintF(kConsoleReply, "Level %d started", id);
  return 0;
}

// The city's request goes the way every request for an auction goes: while
// another auction is announced or up it waits its turn, and the reply says
// so; one that could not wait is refused with the reason.
int AuctionCommand(const char* rest) {
  // The text ids are paired with English lines built below; each line and its arguments are handed
  // to PlayersText together.
  constexpr int32_t kWaitsItsTurnText = 4257, kUpAlreadyText = 4258, kLineFullText = 4255;
  int32_t block = -1, opening = 0;
  if (!ReadConsoleInt(rest, block)) return Usage("AUCTION block [opening]");
  ReadConsoleInt(rest, opening);
  if (GetBlock(block) == nullptr) {
    ConsolePrintF(kConsoleError, "Error. There is no block %d", block);
    return 0;
  }
  const int32_t waiting = WaitingAuctions().count;
  char english[128];
  // Checked before the queue length, so a block already queued is reported as such even when the
  // queue is full.
  if (BlockUpForAuction(block)) {
    std::snprintf(english, sizeof english,
                  "Error. Block %d cannot go to auction now: it is up for auction, or waiting for one, already", block);
    const TextArg args[] = {block};
    ConsolePrintF(kConsoleError, "%s", PlayersText(kUpAlreadyText, args, english).c_str());
    return 0;
  }
  if (waiting >= kMaxWaitingAuctions) {
    std::snprintf(english, sizeof english, "Error. Block %d cannot go to auction now: %d auctions are waiting already",
                  block, waiting);
    const TextArg args[] = {block, waiting};
    ConsolePrintF(kConsoleError, "%s", PlayersText(kLineFullText, args, english).c_str());
    return 0;
  }
  // A client's request is the host's to judge (it refuses the city's).
  if (!Post(StartAuctionMsg{BlockId{block}, PlayerIndex{kCityPlayer}, opening, {}}) || !IsAuthority() ||
      !AuctionBusy())
    return 0;
  std::snprintf(english, sizeof english,
                "Block %d waits its turn for auction: another auction is announced or under way", block);
  const TextArg args[] = {block};
  ConsolePrintF(kConsoleReply, "%s", PlayersText(kWaitsItsTurnText, args, english).c_str());
  return 0;
}

// BID, PASS and PULLOUT: a move of a player of the game in the auction that is up.
int AuctionMoveCommand(const char* rest, AuctionMove move) {
  // The amount is read only for BID; PASS and PULLOUT need just the player number.
  int32_t player = -1, amount = 0;
  if (!ReadConsoleInt(rest, player) || (move == kAuctionMoveBid && !ReadConsoleInt(rest, amount)))
    return Usage("BID player amount | PASS player | PULLOUT player");
  const CAuction* auction = CurrentAuction();
  // Nothing is posted unless the player is in use and an auction exists and is active.
  if (!ValidPlayer(player) || auction == nullptr || !auction->active) {
    ConsolePrintF(kConsoleError, "Error. No auction is up for player %d", player);
    return 0;
  }
  if (move == kAuctionMoveBid) PostAuctionBid(player, amount);
  if (move == kAuctionMovePass) PostAuctionPass(player);
  if (move == kAuctionMovePullOut) PostAuctionPullOut(player);
  return 0;
}

int ObjectiveCommand(const char* rest) {
  int32_t kind = -1;
  float target = 0;
  if (!ReadConsoleInt(rest, kind) || !ReadConsoleFloat(rest, target)) return Usage("OBJECTIVE kind target");
  if (!SetObjective(kind, target)) ConsolePrintF(kConsoleError, "Error. Objective %d is not known", kind);
  return 0;
}

int SayCommand(const char* rest) {
  // A null rest counts as empty; leading spaces and tabs and trailing line breaks are trimmed, so
  // "SAY  hello\n" posts "hello".
  std::string_view text = rest ? rest : "";
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  const CPlayer* local = PlayerTable().Local();
  // With no local player the line is posted as player index 0.
  ChatLog().PostLine(text, local ? local->index : 0, {});
  return 0;
}

}  // namespace

// BID, PASS and PULLOUT share one handler, told the move by a small lambda each.
void AttachSessionRuleCommands() {
  RegisterGameConsoleCommand("STARTLEVEL", StartLevelCommand);
  RegisterGameConsoleCommand("AUCTION", AuctionCommand);
  RegisterGameConsoleCommand("BID", [](const char* rest) { return AuctionMoveCommand(rest, kAuctionMoveBid); });
  RegisterGameConsoleCommand("PASS", [](const char* rest) { return AuctionMoveCommand(rest, kAuctionMovePass); });
  RegisterGameConsoleCommand("PULLOUT", [](const char* rest) { return AuctionMoveCommand(rest, kAuctionMovePullOut); });
  RegisterGameConsoleCommand("OBJECTIVE", ObjectiveCommand);
  RegisterGameConsoleCommand("SAY", SayCommand);
  AttachScriptedPlayerCommands();
}
