/*
 * Turns names from other machines into distinct seat names that fit in 31 bytes. SeatName cuts a
 * name and numbers it against the names already held. SeatNames applies this to each used seat in
 * turn, and SeatSetupRowNames runs it on the table's set-up rows and writes the results back.
 */
#include "session/seat_names.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/input.h"
#include "session/player.h"

namespace {

bool Held(std::span<const std::string> held, std::string_view name) {
  return std::find(held.begin(), held.end(), name) != held.end();
}

// The name cut to `room` bytes, with no blank left at its end.
std::string CutTo(const std::string& name, size_t room) {
  std::string cut = name.substr(0, std::min(name.size(), room));
  while (!cut.empty() && (cut.back() == ' ' || static_cast<uint8_t>(cut.back()) == 0xA0)) cut.pop_back();
  return cut;
}

}  // namespace

std::string SeatName(std::string_view name, std::span<const std::string> held) {
  const std::string base = CutTo(platform::PlayerNameAsShown(name), kSeatNameBytes);
  std::string chosen = base;
  // With n other seats at most n numbers are taken: one of n + 1 is free.
  for (size_t n = 2; Held(held, chosen) && n <= held.size() + 2; ++n) {
    const std::string tail = " " + std::to_string(n);
    // The base is cut so name and tail fit in 31 bytes. A 31-byte base with " 2" is cut to 29
    // bytes, and any blank then left at its end is trimmed.
    chosen = CutTo(base, kSeatNameBytes - tail.size()) + tail;
  }
  return chosen;
}

void SeatNames(std::span<std::string> names, std::span<const bool> used) {
  std::vector<std::string> before;
  for (size_t i = 0; i < names.size(); ++i) {
    // Seats past the end of `used` count as unused.
    if (i >= used.size() || !used[i]) {
      names[i].clear();
      continue;
    }
    // Each name is checked only against earlier seats, so the first of two equal names keeps it
    // unchanged.
    names[i] = SeatName(names[i], before);
    before.push_back(names[i]);
  }
}

void SeatSetupRowNames(CPlayerTable& table) {
  std::array<std::string, kMaxPlayers> names;
  std::array<bool, kMaxPlayers> used{};
  for (int i = 0; i < kMaxPlayers; ++i) {
    const PlayerSetupRow& row = table.SetupRow(i);
    // strnlen stops at the array's end even if a row's name has no terminator.
    names[size_t(i)] = std::string(row.name, strnlen(row.name, sizeof row.name));
    used[size_t(i)] = row.kind != kPlayerEmpty;
  }
  SeatNames(names, used);
  for (int i = 0; i < kMaxPlayers; ++i) {
    PlayerSetupRow& row = table.SetupRow(i);
    // The name is zero-filled, then at most size - 1 bytes are copied, so the row always ends in a
    // terminator.
    std::fill(std::begin(row.name), std::end(row.name), '\0');
    names[size_t(i)].copy(row.name, std::min(names[size_t(i)].size(), sizeof row.name - 1));
  }
}
