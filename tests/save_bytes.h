#pragma once
// A save's bytes as a loader that knows no contents check would have written
// them: every skipped chunk (type 2) left out. Tests that damage a save on
// purpose to reach a chunk's own checks start from this form, as a save made
// before the check would be.
#include <cstdint>
#include <vector>

#include "engine/core/byte_io.h"
#include "engine/files/save_game.h"

inline std::vector<uint8_t> WithoutSkippedChunks(const std::vector<uint8_t>& save) {
  std::vector<uint8_t> out;
  size_t pos = 0;
  while (pos + 8 <= save.size()) {
    const int32_t type = LoadLeI32(&save[pos]);
    if (type == kChunkTerminator) break;
    const size_t end = pos + 8 + static_cast<uint32_t>(LoadLeI32(&save[pos + 4]));
    if (end > save.size()) break;
    if (type != kChunkSkipped) out.insert(out.end(), save.begin() + pos, save.begin() + end);
    pos = end;
  }
  out.insert(out.end(), save.begin() + pos, save.end());
  return out;
}
