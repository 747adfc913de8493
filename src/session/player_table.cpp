/*
 * Keeps the game's one table of up to kMaxPlayers players, reached through PlayerTable(), with an
 * owned player, a free flag and a set-up row for each slot, and counts of seated and active
 * players. A session starts from the set-up rows: CreateSessionPlayers turns them into players and
 * picks the local one, or a load rebuilds them from saved chunks. SavePlayers writes each setup
 * row just before its player's state, and a load reads them back in that order. Each frame
 * UpdatePlayers runs the players. Player messages are checked against who is seated before they
 * are posted.
 */
#include "session/player.h"

#include <cmath>
#include <cstring>

#include "engine/core/error.h"
#include "engine/core/byte_io.h"
#include "engine/scene/asset_table.h"
#include "session/chance_cards.h"
#include "session/game_events.h"
#include "session/session_services.h"
#include "session/save_chunks.h"

CPlayerTable& PlayerTable() {
  static CPlayerTable table;
  return table;
}

CPlayerTable::CPlayerTable() = default;
CPlayerTable::~CPlayerTable() = default;

CPlayer* CPlayerTable::Get(int32_t index) const {
  if (index < 0 || index >= kMaxPlayers) return nullptr;
  return players_[index].get();
}

CPlayer* CPlayerTable::InGame(int32_t index) const {
  CPlayer* p = Get(index);
  return p != nullptr && p->inUse ? p : nullptr;
}

bool CPlayerTable::CreatePlayer(int32_t kind, int32_t character, const char* name) {
  return CreatePlayerSlot(kind, character, name) >= 0;
}

int32_t CPlayerTable::CreatePlayerSlot(int32_t kind, int32_t character, const char* name) {
  // Any kind in range that is not human, the inactive kind included, is built by the game
  // services. An inactive player fills a slot and counts in playerCount_ but not in activeCount_.
  if (kind < kPlayerHuman || kind > kPlayerInactive) return -1;
  // The lowest free slot is taken, so after DeleteAllPlayers the slots fill from 0 upward.
  int slot = 0;
  while (slot < kMaxPlayers && !freeSlot_[slot]) ++slot;
  if (slot == kMaxPlayers) return -1;
  std::unique_ptr<CPlayer> p;
  if (kind == kPlayerHuman) {
    p = std::make_unique<CHumanPlayer>();
  } else {
    p.reset(Services().game->CreateComputerPlayer(character));
    if (!p) return -1;
  }
  p->index = static_cast<uint8_t>(slot);
  p->Chance().Start(slot);
  p->kind = kind;
  if (name) {
    // Names longer than kPlayerNameSize - 1 bytes are cut and always end in a terminator.
    std::strncpy(p->name, name, kPlayerNameSize - 1);
    p->name[kPlayerNameSize - 1] = 0;
  }
  p->money = Tweaks().startingCash;
  p->character = character;
  if (kind == kPlayerInactive) p->inUse = 0;
  players_[slot] = std::move(p);
  freeSlot_[slot] = 0;
  ++playerCount_;
  if (kind != kPlayerInactive) ++activeCount_;
  return slot;
}

void CPlayerTable::CreateSessionPlayers() {
  // Players already exist, for example after a load, so only the local player is chosen again.
  if (playerCount_ > 0) {
    local_ = Get(0);
    return;
  }
  SeparateSetupTokens();
  const SessionState& s = Session();
  int32_t slotOfRow[kMaxPlayers];
  for (int row = 0; row < kMaxPlayers; ++row) {
    const PlayerSetupRow& r = setupRows_[row];
    // A row that yields no player maps to -1, and Get(-1) gives null in the passes below, so such
    // rows are skipped.
    slotOfRow[row] = CreatePlayerSlot(r.kind, r.character, r.name);
    if (slotOfRow[row] < 0) continue;
    if (s.networkSession && !s.host && r.directPlayId == s.localDirectPlayId) local_ = Get(slotOfRow[row]);
  }
  // A host, a game without a network, or a client whose id matched no row always plays slot 0.
  if (!s.networkSession || s.host || local_ == nullptr) local_ = Get(0);
  SessionGameServices& game = *Services().game;
  int computers = 0;
  // Every computer player is resumed before the character scripts load, once and only if there is
  // at least one, and difficulties are set only after that.
  for (int row = 0; row < kMaxPlayers; ++row) {
    CPlayer* p = Get(slotOfRow[row]);
    if (p && p->kind == kPlayerComputer) {
      game.ResumeComputerPlayer(*p);
      ++computers;
    }
  }
  if (computers > 0) game.LoadAiCharacterScripts();
  for (int row = 0; row < kMaxPlayers; ++row) {
    CPlayer* p = Get(slotOfRow[row]);
    if (p && p->kind == kPlayerComputer) game.SetComputerDifficulty(*p, setupRows_[row].difficulty);
  }
}

bool CPlayerTable::SetupTokenHeld(int32_t token) const {
  for (const PlayerSetupRow& r : setupRows_)
    if (r.kind != kPlayerEmpty && r.character == token) return true;
  return false;
}

int32_t CPlayerTable::SlotOfDirectPlayId(int32_t id) const {
  // An id of zero or below never matches a seat.
  if (id <= 0) return -1;
  const bool lobby = playerCount_ == 0;
  for (int32_t i = 0; i < kMaxPlayers; ++i) {
    // Before any player exists, a seat is a row with a kind; afterwards it is a slot that holds a
    // player.
    const bool seated = lobby ? setupRows_[i].kind != kPlayerEmpty : players_[i] != nullptr;
    if (seated && setupRows_[i].directPlayId == id) return i;
  }
  return -1;
}

int32_t CPlayerTable::FreeSetupToken(int32_t wanted) const {
  if (wanted >= 0 && wanted < kTokenCount && !SetupTokenHeld(wanted)) return wanted;
  for (int32_t t = 0; t < kTokenCount; ++t)
    if (!SetupTokenHeld(t)) return t;
  // Falls back to token 0 when every token is held.
  return 0;
}

// A level's players script, a console level switch or a command line may
// seat two rows on one token, and their players could then not be told apart
// on the board or in the statistics. The earlier row keeps the token and the
// later one takes the lowest token no row holds. This runs on every machine
// from the same rows, so every machine seats the same tokens.
void CPlayerTable::SeparateSetupTokens() {
  // Example: rows 0, 1 and 2 all on token 3. Row 1 clashes with row 0 and takes the lowest token
  // no row holds, say 0. Row 2 still clashes with row 0 and takes the next free one, 1. A row's
  // own token counts as held, so it is never handed back to it.
  for (int32_t row = 1; row < kMaxPlayers; ++row) {
    PlayerSetupRow& r = setupRows_[row];
    if (r.kind == kPlayerEmpty) continue;
    for (int32_t earlier = 0; earlier < row; ++earlier) {
      const PlayerSetupRow& e = setupRows_[earlier];
      if (e.kind == kPlayerEmpty || e.character != r.character) continue;
      r.character = FreeSetupToken(-1);
      break;
    }
  }
}

void CPlayerTable::DeleteAllPlayers() {
  for (int i = 0; i < kMaxPlayers; ++i) {
    players_[i].reset();
    freeSlot_[i] = 1;
  }
  playerCount_ = 0;
  activeCount_ = 0;
  local_ = nullptr;
  Services().game->ResetAiCharacters();
}

void CPlayerTable::ClearPlayerSetupRows() {
  for (PlayerSetupRow& r : setupRows_) r = PlayerSetupRow{};
}

void CPlayerTable::UpdatePlayers() {
  for (int i = 0; i < kMaxPlayers; ++i) {
    CPlayer* p = Get(i);
    if (p == nullptr || !p->inUse) continue;
    // Human players update on every machine; all other players update only where IsAuthority()
    // holds.
    if (p->kind == kPlayerHuman || IsAuthority()) p->Update();
  }
  if (CPlayer* local = local_) {
    // The prompt fires only as money crosses below zero. Going from 5 to -2 posts it once, and -2
    // to -3 does not, because the last value is stored on every call.
    if (local->money < 0.0f && local->moneyAtLastCheck >= 0.0f)
      PostGameEvent(PromptEvent{kDefaultPortrait, 1739, 1740, 0, 1435});
    local->moneyAtLastCheck = local->money;
  }
}

void CPlayerTable::SwapLedgers() {
  for (auto& p : players_) {
    if (!p) continue;
    // The index flips between 0 and 1. The ledger Today() now returns is zeroed, and the other
    // keeps its figures.
    p->currentLedger ^= 1;
    std::memset(p->Today(), 0, sizeof(float) * kLedgerCategories);
  }
}

void CPlayerTable::ClearCardEffects() {
  for (auto& p : players_)
    if (p) p->cardEffect = 0;
}

bool CPlayerTable::PostPlayerMessage(int32_t recipient, int32_t sender, int32_t code,
                                     const PlayerMessageBody& words, int32_t token) {
  if (!IsPlayerMessageType(code)) return false;
  if (recipient == kCityPlayer) {
    // A message to the city needs at least one active player.
    if (activeCount_ <= 0) return false;
  } else {
    CPlayer* to = Get(recipient);
    if (to == nullptr || !to->inUse) return false;
  }
  if (sender < kCityPlayer || sender >= kMaxPlayers) return false;
  if (token == kSenderToken) {
    const CPlayer* from = Get(sender);
    // When the sender's slot holds no player, the token becomes -1.
    token = from ? from->requestToken : -1;
  }
  return Post(PlayerMessage{code, PlayerIndex{sender}, PlayerIndex{recipient}, words, token});
}

bool CPlayerTable::RepostPlayerMessage(const PlayerMessage& message, int32_t code) {
  if (!IsPlayerMessageType(code)) return false;
  // A reply is refused when its original sender has left the game. A message with no sender can
  // always be answered.
  if (!message.from.IsNone()) {
    CPlayer* p = Get(message.from.value);
    if (p == nullptr || !p->inUse) return false;
  }
  PlayerMessage reply = message;
  reply.code = code;
  // Sender and recipient are swapped, so the reply goes back to whoever sent the original.
  reply.from = message.to;
  reply.to = message.from;
  return Post(reply);
}

// ---- Save and load ------------------------------------------------------------------

void CPlayerTable::SavePlayers() const {
  // Only the first playerCount_ slots are written, each as a setup row followed by the player's
  // state.
  for (int i = 0; i < playerCount_ && i < kMaxPlayers; ++i) {
    const CPlayer* p = Get(i);
    if (p == nullptr) continue;
    WriteRecordChunk(kChunkPlayerSetup, setupRows_[i]);
    WriteRecordChunk(kChunkPlayers, p->SavedState());
  }
}

void CPlayerTable::LoadPlayerSetupRow(const PlayerSetupRow& row) {
  if (playerCount_ >= kMaxPlayers) return;
  // The row goes to index playerCount_, which the next LoadPlayerState then counts, so each row
  // must be read before its player's state.
  setupRows_[playerCount_] = row;
}

void CPlayerTable::LoadPlayerState(const PlayerSavedState& state) {
  int32_t slot = CreatePlayerSlot(state.kind, state.character, state.name);
  if (slot < 0) {
    ReportError(1, 0, "CPlayerTable::LoadPlayerState: No free player slot.");
    return;
  }
  CPlayer* player = Get(slot);
  // Activity is measured before and after the record overwrites the defaults. Example: created as
  // human (counted), a record with inUse 0 gives 0 - 1, so activeCount_ drops by one.
  int32_t activeBefore = player->inUse && player->kind != kPlayerInactive;
  player->SavedState() = state;
  // The loaded record decides whether the player takes part.
  int32_t activeAfter = player->inUse && player->kind != kPlayerInactive;
  activeCount_ += activeAfter - activeBefore;
  // The first player loaded becomes the local one when none is set yet.
  if (local_ == nullptr) local_ = player;
  // A held card comes back with the card chunk, or is dealt again at the
  // load's end (FinishChanceLoad).
}
