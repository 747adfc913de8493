// What a test's own client of a network session keeps of the host's
// messages, so that it stays in the game: its seat from the lobby's setup,
// the last tick the host has let it reach, and the answer a client owes to
// the host's ready check. The fake clients differ in how they talk to the
// host, not in how they read it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "session/game_messages.h"

struct SessionFollower {
  int32_t slot = -1;
  uint32_t granted = 0;

  // Reads one message from the host (`localId` is this machine's id in the
  // session, 0 while unknown); returns the ready answer to send back, when
  // the host asks for one.
  std::optional<CNetMessage> Take(const std::vector<uint8_t>& bytes, uint32_t localId) {
    CNetMessage m;
    if (!m.Parse(bytes)) return std::nullopt;
    LobbySetupMsg setup;
    TickGrantMsg grant;
    PlayerReadyMsg ready;
    if (DecodeMessage(m, setup)) {
      for (int i = 0; i < kMaxPlayers; ++i)
        if (localId != 0 && setup.directPlayId[i] == static_cast<int32_t>(localId)) slot = i;
    } else if (DecodeMessage(m, grant)) {
      granted = std::max(granted, grant.limit);
    } else if (DecodeMessage(m, ready) && !ready.final && slot >= 0) {
      return EncodeMessage(PlayerReadyMsg{PlayerIndex{slot}, false});
    }
    return std::nullopt;
  }
};
