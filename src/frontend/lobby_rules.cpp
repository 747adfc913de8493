/*
 * Holds the lobby's slot rules and the host page's goal table, with no drawing. All state is the
 * `slots` array plus three flags that the lobby page sets; a slot counts as a player only while
 * Used, that is, human or computer. Every token search goes through Held, which can skip one slot
 * so that a slot never blocks its own token. The page changes slots first (Join, Toggle, Leave or
 * a received list), then calls ResolveTokenClashes and SeatAllNames before it sends the list, and
 * calls Compact only at START.
 */
#include "frontend/lobby_rules.h"

#include <cstdio>
#include <vector>

#include "session/seat_names.h"

namespace {

// A token indexes the token table, so only 0 up to kTokenCount - 1 is accepted; -1 marks a slot
// with no token.
bool ValidToken(int32_t t) { return t >= 0 && t < kTokenCount; }

}  // namespace

// Columns follow GoalSettingRow: goal type, label text, minimum, maximum, step, default. For
// example, goal type 6 runs from 500 to 10000 in steps of 500 and starts at 2000.
const GoalSettingRow kGoalSettings[kGoalSettingRows] = {
    {3, 1884, 5000, 20000, 1000, 10000}, {6, 1885, 500, 10000, 500, 2000}, {4, 1886, 1940, 2000, 5, 1960},
    {5, 1887, 10000, 100000, 10000, 3000}, {1, 1890, 1, 5, 1, 3},        {2, 1891, 1, 5, 1, 3},
};

void LobbySlots::Reset() {
  for (LobbySlot& s : slots) s = LobbySlot{};
}

// Only used slots count, so a token left behind on an open or closed slot blocks nobody. `except`
// lets a slot search while ignoring itself.
bool LobbySlots::Held(int32_t token, int32_t except) const {
  for (int32_t i = 0; i < kSetupRows; ++i)
    if (i != except && slots[size_t(i)].Used() && slots[size_t(i)].token == token) return true;
  return false;
}

int32_t LobbySlots::LowestFreeToken() const {
  for (int32_t t = 0; t < kTokenCount; ++t)
    if (!Held(t)) return t;
  return -1;
}

// Worked example with ten tokens: from 3 with step -1, k = 1 gives ((3 + 10 - 1) % 10 + 10) % 10 =
// 2. The outer + kTokenCount keeps a negative remainder in range. At k = kTokenCount the search is
// back at the slot's own token, which Held never blocks for that slot, so an unheld own token is
// kept. A slot with an invalid token starts from 0.
void LobbySlots::CycleToken(int32_t slot, int32_t step) {
  if (slot < 0 || slot >= kSetupRows || (step != 1 && step != -1)) return;
  LobbySlot& s = slots[size_t(slot)];
  const int32_t from = ValidToken(s.token) ? s.token : 0;
  for (int32_t k = 1; k <= kTokenCount; ++k) {
    const int32_t t = ((from + 10 + k * step) % kTokenCount + kTokenCount) % kTokenCount;
    if (!Held(t, slot)) {
      s.token = t;
      return;
    }
  }
}

// Slots are settled in index order against the tokens of earlier slots only. If slots 0 and 2 both
// hold 4, slot 2 moves to 5, unless an earlier slot holds 5, and so on. A later slot that already
// held 5 is then moved in its turn.
void LobbySlots::ResolveTokenClashes() {
  bool taken[kTokenCount] = {};
  if (slots[0].Used() && ValidToken(slots[0].token)) taken[slots[0].token] = true;
  for (int32_t i = 1; i < kSetupRows; ++i) {
    LobbySlot& s = slots[size_t(i)];
    if (!s.Used() || !ValidToken(s.token)) continue;
    // Six slots hold at most six of ten tokens: a free one always exists.
    for (int32_t n = 0; n < kTokenCount && taken[s.token]; ++n) s.token = (s.token + 1) % kTokenCount;
    taken[s.token] = true;
  }
}

// Any human without a ready mark blocks the start and shows the waiting text, even on a client. A
// client that passes this gets the client text instead, because only the host may start. Fewer
// than two used slots also waits.
LobbyStartState LobbySlots::StartState() const {
  int32_t participants = 0;
  for (const LobbySlot& s : slots) {
    if (s.kind == kSlotHuman && s.ready != 1) return {false, kLobbyWaitingText};
    if (s.Used()) ++participants;
  }
  if (!hostOrSingle) return {false, kLobbyClientText};
  if (participants < 2) return {false, kLobbyWaitingText};
  return {true, kLobbyReadyText};
}

// Refused (-1) for a client, for a slot out of range, and for the local slot. For a human slot,
// the returned kind tells the caller that the seat's owner must be dropped.
int32_t LobbySlots::Toggle(int32_t slot, const std::string& computerLabel) {
  if (!hostOrSingle || slot < 0 || slot >= kSetupRows || slot == localSlot) return -1;
  LobbySlot& s = slots[size_t(slot)];
  switch (s.kind) {
    case kSlotHuman:
    case kSlotOpen: {
      char name[64];
      // Example: with label "CPU" (any label), slot index 2 is named "CPU 3", since the number
      // shown starts at 1.
      std::snprintf(name, sizeof name, "%s %d", computerLabel.c_str(), slot + 1);
      // Fields in order: kind, token, id, ready, name. A computer starts ready (1) with no id; the
      // token is then set to the lowest free one.
      s = LobbySlot{kSlotComputer, -1, -1, 1, name};
      s.token = LowestFreeToken();
      break;
    }
    case kSlotComputer:
      // Off the network a computer goes back to open, because no remote player could fill a closed
      // seat there anyway.
      s = LobbySlot{network ? kSlotClosed : kSlotOpen, -1, -1, 0, ""};
      break;
    default:
      s = LobbySlot{};
      break;
  }
  return s.kind;
}

// The slot's own current name is left out of the comparison, so re-seating an unchanged name does
// not clash with itself.
std::string LobbySlots::SeatNameFor(int32_t slot, const std::string& name) const {
  std::vector<std::string> held;
  for (int32_t i = 0; i < kSetupRows; ++i)
    if (i != slot && slots[size_t(i)].Used()) held.push_back(slots[size_t(i)].name);
  return SeatName(name, held);
}

// Unused slots are passed in with used = false, so their names never take part in the numbering.
// The names come back in slot order.
void LobbySlots::SeatAllNames() {
  std::array<std::string, kSetupRows> names;
  std::array<bool, kSetupRows> used{};
  for (size_t i = 0; i < names.size(); ++i) {
    names[i] = slots[i].name;
    used[i] = slots[i].Used();
  }
  SeatNames(names, used);
  for (size_t i = 0; i < names.size(); ++i) slots[i].name = names[i];
}

// Only a human placed in an open slot. Closed slots are skipped, and -1 means the join must be
// refused. The new player starts not ready.
int32_t LobbySlots::Join(int32_t id, const std::string& name) {
  for (int32_t i = 0; i < kSetupRows; ++i) {
    LobbySlot& s = slots[size_t(i)];
    if (s.kind != kSlotOpen) continue;
    s = LobbySlot{kSlotHuman, 0, id, 0, SeatNameFor(i, name)};
    // Token 0 stepped up to the next one nobody else holds.
    if (Held(0, i)) CycleToken(i, 1);
    // Run after the new slot's token is chosen, so earlier slots keep theirs and only later
    // clashes move.
    ResolveTokenClashes();
    return i;
  }
  return -1;
}

// Only a human slot with that id is freed. Computer slots have no id to match.
bool LobbySlots::Leave(int32_t id) {
  for (LobbySlot& s : slots)
    if (s.kind == kSlotHuman && s.id == id) {
      s = LobbySlot{};
      return true;
    }
  return false;
}

// Checks each used slot's own data first, then the overall StartState (host only, at least two
// players).
bool LobbySlots::CanStart() const {
  for (const LobbySlot& s : slots) {
    if (!s.Used()) continue;
    if (!ValidToken(s.token) || s.name.empty() || s.ready != 1) return false;
  }
  return StartState().enabled;
}

// Each unused slot is filled by the next used slot below it. Example: [H, open, C, open, H,
// closed] becomes [H, C, H, open, open, open]; the moved rows leave default (open) slots behind.
// localSlot follows its row.
void LobbySlots::Compact() {
  for (int32_t i = 0; i < kSetupRows; ++i) {
    if (slots[size_t(i)].Used()) continue;
    for (int32_t j = i + 1; j < kSetupRows; ++j) {
      if (!slots[size_t(j)].Used()) continue;
      slots[size_t(i)] = slots[size_t(j)];
      slots[size_t(j)] = LobbySlot{};
      if (localSlot == j) localSlot = i;
      break;
    }
  }
}

// Each closed slot lowers the session's maximum. Example: two closed slots give 6 - 2 = 4.
int32_t LobbySlots::MaxPlayers() const {
  int32_t n = kSetupRows;
  for (const LobbySlot& s : slots)
    if (s.kind == kSlotClosed) --n;
  return n;
}

int32_t LobbySlots::PeopleSeats() const {
  int32_t n = 0;
  for (const LobbySlot& s : slots)
    if (s.kind == kSlotHuman || s.kind == kSlotOpen) ++n;
  return n;
}

int32_t LobbySlots::CurrentPlayers() const {
  int32_t n = 0;
  for (const LobbySlot& s : slots)
    if (s.Used()) ++n;
  return n;
}

void LobbySlots::ForceLocalReady() {
  if (hostOrSingle && localSlot >= 0 && localSlot < kSetupRows) slots[size_t(localSlot)].ready = 1;
}

int32_t GoalSettingRowOf(int32_t goalType) {
  for (int32_t i = 0; i < kGoalSettingRows; ++i)
    if (kGoalSettings[i].goalType == goalType) return i;
  return -1;
}

// Example with the row for goal type 3 (5000 to 20000): 25000 gives 20000 and 0 gives 5000. The
// int64 input lets callers step below zero without unsigned wraparound.
uint32_t ClampGoalValue(const GoalSettingRow& row, int64_t value) {
  if (row.minimum >= value) value = row.minimum;
  if (value >= row.maximum) value = row.maximum;
  return uint32_t(value);
}

bool GoalShownAsMoney(int32_t goalType) { return goalType == 3 || goalType == 5; }

// Any difficulty outside 0 to 2 falls back to the easy entry.
int32_t DifficultyGoalText(int32_t difficulty) {
  static const int32_t kText[3] = {1654, 1655, 1658};
  return kText[difficulty < 0 || difficulty > 2 ? 0 : difficulty];
}
