/*
 * Sets up the save order from the chunk table and owns the header and end-game records that save
 * hooks write and chunk readers fill. Both records live in one function-local state, so reads and
 * writes share the same values.
 */
#include "session/save_chunks.h"

#include <vector>

namespace {

struct HeaderState {
  std::function<SaveGameHeader()> source;
  SaveGameHeader header;
  int32_t endGameWord = 0;
};
HeaderState& Header() {
  static HeaderState state;
  return state;
}

// The end-game chunk: one word.
struct EndGameRecord {
  int32_t word = 0;
  template <class V>
  void Visit(V& v) {
    v.I32(word);
  }
};

}  // namespace

void InstallSaveChunkTable() {
  std::vector<uint32_t> order;
  for (const SaveChunkRow& row : kSaveChunks)
    if (order.empty() || order.back() != row.saveBit) order.push_back(row.saveBit);
  SetSaveHookOrder(order);
  RegisterSaveHook(kSaveHeader, [] {
    HeaderState& h = Header();
    // The source is asked again at each save. Without one, the last header read or loaded is
    // written.
    if (h.source) h.header = h.source();
    WriteRecordChunk(kChunkHeader, h.header);
  });
  RegisterRecordChunk<SaveGameHeader>(kChunkHeader, kSaveHeaderLength,
                                      [](const SaveGameHeader& read) { Header().header = read; }, 1);
  RegisterSaveHook(kSaveEndGame, [] { WriteRecordChunk(kChunkEndGame, EndGameRecord{Header().endGameWord}); });
  // Four bytes, the size of the single int32 word.
  RegisterRecordChunk<EndGameRecord>(kChunkEndGame, 4, [](const EndGameRecord& r) { Header().endGameWord = r.word; });
}

void SetSaveHeaderSource(std::function<SaveGameHeader()> source) { Header().source = std::move(source); }
bool HasSaveHeaderSource() { return bool(Header().source); }
SaveGameHeader& CurrentSaveHeader() { return Header().header; }
int32_t& EndGameWord() { return Header().endGameWord; }

bool HoldsAGame(const SaveGameFile& checked) {
  // All four chunk types must be present, or the file is not a game.
  for (const int32_t type : {kChunkHeader, kChunkPlayers, kChunkClock, kChunkGameTime})
    if (!HoldsSaveChunk(checked, type)) return false;
  return true;
}

// Each reader loads only the one chunk type it names.
bool ReadSaveHeader(std::string_view name) { return ReadSaveChunks(name, kChunkHeader); }
bool ReadSaveGameTime(std::string_view name) { return ReadSaveChunks(name, kChunkGameTime); }
