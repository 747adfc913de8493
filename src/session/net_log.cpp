/*
 * Limits console lines about network peers so a flooding peer cannot fill the console. Player
 * numbers 0..6 each have their own budget, any other number shares an eighth, and refused joins
 * have a budget of their own. Each line first asks its budget through Take; a refused line is only
 * counted. A printed line carries the count of its budget's lines left out before it. FlushNetLog
 * reports counts whose window has ended, and ResetNetLog reports every count before it refills the
 * budgets.
 */
#include "session/net_log.h"

#include <array>
#include <cstdarg>
#include <cstdio>

#include "engine/core/console.h"
#include "session/wall_clock.h"

namespace {

// Player numbers 0..6; anything else shares the last entry.
constexpr size_t kOtherPeers = 7;
// All eight budgets are copies of one, each allowing kNetLogLinesPerSecond (3) lines per second.
std::array<LogBudget, 8> budgets = [] {
  const LogBudget one(kNetLogLinesPerSecond, std::chrono::seconds(1));
  return std::array<LogBudget, 8>{one, one, one, one, one, one, one, one};
}();
LogBudget refusedJoins(kNetLogRefusedJoinsPerSecond, std::chrono::seconds(1));
int32_t totalPrinted = 0;
int32_t totalLeftOut = 0;

}  // namespace

bool LogBudget::Take() {
  const int64_t now = WallClockMs();
  // A window starting at 1000 ms stays open through 1999 and is replaced at 2000. leftOut_ is not
  // cleared here, so the count waits for the next printed line.
  if (WindowOver(now)) {
    started_ = true;
    startMs_ = now;
    used_ = 0;
  }
  // At 3 lines a second, the fourth call in the same window fails and is counted.
  if (used_ >= lines_) {
    ++leftOut_;
    return false;
  }
  ++used_;
  return true;
}

int32_t LogBudget::TakeLeftOut() {
  const int32_t n = leftOut_;
  leftOut_ = 0;
  return n;
}

int32_t LogBudget::TakeLeftOutOfPastWindow() {
  // Returns 0 while the window is open, because a line may still follow in that window and carry
  // the count.
  return leftOut_ > 0 && WindowOver(WallClockMs()) ? TakeLeftOut() : 0;
}

namespace {

void TellLeftOut(size_t peer, int32_t leftOut) {
  if (leftOut <= 0) return;
  if (peer == kOtherPeers)
    ConsolePrintF(kConsoleError, "(%d more such lines about other peers left out)", leftOut);
  else
    ConsolePrintF(kConsoleError, "(%d more such lines about player %zu left out)", leftOut, peer);
}

}  // namespace

namespace {

void TellJoinsLeftOut(int32_t leftOut) {
  if (leftOut > 0) ConsolePrintF(kConsoleError, "(%d more refused joins left out)", leftOut);
}

}  // namespace

void FlushNetLog() {
  for (size_t peer = 0; peer < budgets.size(); ++peer) TellLeftOut(peer, budgets[peer].TakeLeftOutOfPastWindow());
  TellJoinsLeftOut(refusedJoins.TakeLeftOutOfPastWindow());
}

void ResetNetLog() {
  // What the last game left out is told before it is forgotten.
  for (size_t peer = 0; peer < budgets.size(); ++peer) TellLeftOut(peer, budgets[peer].TakeLeftOut());
  const LogBudget whole(kNetLogLinesPerSecond, std::chrono::seconds(1));
  budgets.fill(whole);
  TellJoinsLeftOut(refusedJoins.TakeLeftOut());
  refusedJoins = LogBudget(kNetLogRefusedJoinsPerSecond, std::chrono::seconds(1));
}

namespace {

// Negative numbers and numbers of 7 or more share the last entry.
LogBudget& BudgetOf(int32_t peer) { return budgets[peer >= 0 && peer < 7 ? size_t(peer) : kOtherPeers]; }

// Prints the line with the count of the peer's lines left out before it.
void PrintLine(LogBudget& b, const char* format, va_list args) {
  ++totalPrinted;
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  // Taking the count clears it, so each left-out line is reported only once.
  if (const int32_t leftOut = b.TakeLeftOut(); leftOut > 0) {
    ConsolePrintF(kConsoleError, "%s (%d more such lines left out)", text, leftOut);
  } else {
    ConsolePrintF(kConsoleError, "%s", text);
  }
}

}  // namespace

bool NetLogF(int32_t peer, const char* format, ...) {
  LogBudget& b = BudgetOf(peer);
  if (!b.Take()) {
    ++totalLeftOut;
    return false;
  }
  va_list args;
  va_start(args, format);
  PrintLine(b, format, args);
  va_end(args);
  return true;
}

bool NetLogRefusedJoinF(const char* format, ...) {
  if (!refusedJoins.Take()) {
    ++totalLeftOut;
    return false;
  }
  va_list args;
  va_start(args, format);
  PrintLine(refusedJoins, format, args);
  va_end(args);
  return true;
}

void NetLogAlwaysF(int32_t peer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The line skips Take, so it always prints and uses none of the budget. It still carries and
  // clears the peer's left-out count.
  PrintLine(BudgetOf(peer), format, args);
  va_end(args);
}

int32_t NetLogLinesPrinted() { return totalPrinted; }
int32_t NetLogLinesLeftOut() { return totalLeftOut; }
