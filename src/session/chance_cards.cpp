/*
 * Holds the chance card table, the shared deck that deals from it, each player's hand of one card,
 * and the effects a played card carries out. A card reaches a hand either through the hourly
 * countdown drawing from the deck or through a deal message. Keeping, discarding and playing go
 * out as messages that every machine applies alike, and only the machine acting for the player
 * posts them. Applying a play returns the card to the deck, clears the hand, then runs CarryOut,
 * which with dryRun set only sums what the card would take from its player. The deck, every
 * present player's hand and the four utility charge switches are saved in one chunk; the switches
 * and the players' held-card fields are set again only in FinishChanceLoad.
 */
#include "session/chance_cards.h"

#include <algorithm>
#include <cmath>

#include "city/blocks.h"
#include "city/buildings.h"
#include "city/business.h"
#include "city/business_types.h"
#include "city/person.h"
#include "engine/core/play_warning.h"
#include "session/save_chunks.h"
#include "session/game_clock.h"
#include "session/game_events.h"
#include "session/game_messages.h"
#include "session/player.h"
#include "session/player_data.h"
#include "session/session_state.h"
#include "session/utility_income.h"

// ---- The card table ------------------------------------------------------------------

namespace {

// Builds one table row; the arguments follow the ChanceCard field order: kind, text, value,
// effect, announce flag, first-day flag.
constexpr ChanceCard Card(int32_t kind, int32_t textId, int32_t value, int32_t effect, uint8_t announce,
                          uint8_t firstDay) {
  return ChanceCard{kind, textId, value, effect, announce, firstDay};
}

// Fills all kChanceCardCount rows in index order. For most cards, value is a money amount or a
// per-unit rate, and effect selects the CarryOut case. For keepable cards (effect 6), value is
// instead the sub-effect index that CardTarget and TargetEffect switch on.
constexpr std::array<ChanceCard, kChanceCardCount> MakeCards() {
  std::array<ChanceCard, kChanceCardCount> c{};
  // Row 0 is never dealt. GetChanceCard falls back to it for bad indices, and a held card of 0
  // means an empty hand.
  c[0] = Card(kCardNeverDealt, 0, 0, 24, 1, 1);
  constexpr int32_t gifts[9] = {200, 400, 500, 400, 200, 200, 200, 400, 250};
  // Rows 1 to 9 use effect 0, which pays the listed amount to the player. For example, row 3 pays
  // 400.
  for (int i = 0; i < 9; ++i) c[size_t(1 + i)] = Card(0, 1205 + 2 * i, gifts[i], 0, 0, 1);
  constexpr int32_t fines[6] = {300, 200, 300, 500, 200, 200};
  // Rows 10 to 15 use effect 7, which takes the listed amount from the player.
  for (int i = 0; i < 6; ++i) c[size_t(10 + i)] = Card(0, 1223 + 2 * i, fines[i], 7, 0, 1);
  c[16] = Card(0, 1235, 80, 1, 1, 1);
  c[17] = Card(0, 1238, 200, 1, 1, 0);
  c[18] = Card(0, 1241, 20, 9, 0, 1);
  c[19] = Card(0, 1243, 400, 2, 0, 1);
  c[20] = Card(0, 1245, 400, 10, 0, 1);
  c[21] = Card(0, 1248, 5, 3, 0, 1);
  c[22] = Card(0, 1250, 100, 11, 0, 1);
  c[23] = Card(0, 1252, 100, 12, 0, 1);
  c[24] = Card(0, 1254, 10, 13, 0, 1);
  c[25] = Card(0, 1257, 6, 14, 0, 1);
  c[26] = Card(0, 1260, 6, 15, 0, 1);
  c[27] = Card(0, 1263, 6, 16, 0, 1);
  // Rows 28 to 31 have value 0. UtilityCard then switches the utility's charges off instead of
  // counting businesses.
  for (int i = 0; i < 4; ++i) c[size_t(28 + i)] = Card(0, 1266 + 2 * i, 0, 17 + i, 1, 1);
  c[32] = Card(0, 1274, 10, 4, 0, 1);
  c[33] = Card(1, 1276, 300, 0, 0, 1);
  c[34] = Card(1, 1278, 800, 0, 0, 0);
  c[35] = Card(1, 1280, 200, 0, 0, 1);
  c[36] = Card(1, 1282, 400, 0, 0, 1);
  c[37] = Card(1, 1284, 800, 0, 0, 0);
  c[38] = Card(1, 1286, 500, 0, 0, 0);
  constexpr int32_t charges[4] = {100, 300, 200, 200};
  for (int i = 0; i < 4; ++i) c[size_t(39 + i)] = Card(1, 1288 + 2 * i, charges[i], 7, 0, 1);
  c[43] = Card(1, 1296, 250, 8, 1, 1);
  c[44] = Card(1, 1299, 200, 8, 1, 1);
  c[45] = Card(1, 1302, 50, 9, 0, 1);
  c[46] = Card(1, 1304, 1000, 2, 1, 0);
  c[47] = Card(1, 1306, 750, 10, 1, 0);
  c[48] = Card(1, 1309, 4, 3, 0, 1);
  c[49] = Card(1, 1311, 200, 11, 0, 1);
  c[50] = Card(1, 1313, 500, 12, 0, 1);
  c[51] = Card(1, 1315, 20, 13, 0, 1);
  c[52] = Card(1, 1318, 10, 14, 0, 1);
  c[53] = Card(1, 1321, 10, 15, 0, 1);
  c[54] = Card(1, 1324, 10, 16, 0, 1);
  for (int i = 0; i < 4; ++i) c[size_t(55 + i)] = Card(1, 1327 + 3 * i, 10, 17 + i, 0, 1);
  c[59] = Card(1, 1339, 20, 4, 0, 1);
  c[60] = Card(1, 1341, 20, 21, 0, 1);
  c[61] = Card(1, 1343, 30, 22, 0, 1);
  c[62] = Card(1, 1343, 40, 22, 0, 1);
  c[63] = Card(1, 1345, 0, 5, 0, 0);
  c[64] = Card(1, 1347, 0, 23, 0, 0);
  constexpr int32_t keepTexts[9] = {1349, 1352, 1354, 1358, 1360, 1363, 1365, 1367, 1369};
  // Rows 65 to 82 are two copies of the nine keepable cards, with sub-effects 0 to 8. Their
  // first-day flag is 0, so Dealable never offers them on day 0.
  for (int set = 0; set < 2; ++set)
    for (int i = 0; i < 9; ++i) c[size_t(65 + 9 * set + i)] = Card(kCardKeepable, keepTexts[i], i, 6, 1, 0);
  return c;
}

}  // namespace

const std::array<ChanceCard, kChanceCardCount> kChanceCards = MakeCards();

bool IsChanceCard(int32_t card) { return card >= 0 && card < kChanceCardCount; }

// Any index outside the table reads row 0 rather than going out of bounds.
const ChanceCard& GetChanceCard(int32_t card) { return kChanceCards[IsChanceCard(card) ? size_t(card) : 0]; }

// ---- The deck -------------------------------------------------------------------------

CChanceDeck& ChanceDeck() {
  // One deck shared by all players, built on first call.
  static CChanceDeck deck;
  return deck;
}

// Calling ChanceDeck here constructs the deck, and with it its random stream, at this point rather
// than at its first use.
void RegisterSessionRandomStreams() { ChanceDeck(); }

// Puts every card back (none drawn) and shuffles. Rebuilding order_ here matters less than
// clearing drawn_, because Shuffle rebuilds order_ from drawn_.
void CChanceDeck::Reset() {
  for (int32_t i = 0; i < kChanceCardCount; ++i) order_[size_t(i)] = i;
  drawn_.fill(0);
  Shuffle();
}

// Rebuilds the order from the undrawn cards in index order, then swaps each position with a random
// one. The top of the deck is the last position, order_[count_ - 1]. A card given back by
// ReturnCard re-enters only here. With every card drawn, count_ is 0 and order_[0] reads -1.
void CChanceDeck::Shuffle() {
  count_ = 0;
  order_[0] = -1;
  for (int32_t i = 0; i < kChanceCardCount; ++i)
    if (!drawn_[size_t(i)]) order_[size_t(count_++)] = i;
  for (int32_t j = 0; j < count_; ++j) {
    const int32_t k = static_cast<int32_t>(random_.Rand() % uint32_t(count_));
    std::swap(order_[size_t(j)], order_[size_t(k)]);
  }
}

// A card is dealable when it is in the table, not drawn, not row 0, and, on the first day, flagged
// for it.
bool CChanceDeck::Dealable(int32_t card, bool firstDay) const {
  if (!IsChanceCard(card) || drawn_[size_t(card)]) return false;
  const ChanceCard& c = kChanceCards[size_t(card)];
  return c.kind != kCardNeverDealt && (!firstDay || c.firstDay);
}

// Positions past count_ read -1, like an empty deck.
int32_t CChanceDeck::OrderAt(int32_t position) const {
  return position >= 0 && position < count_ ? order_[size_t(position)] : -1;
}

int32_t CChanceDeck::DrawCard() {
  const bool firstDay = GameClock().dayCounter == 0;
  // Reshuffling deals only cards that are not drawn: when none of them may
  // be dealt, no number of shuffles finds one.
  bool any = false;
  // Stops at the first dealable card found. If none exists, 0 is returned, and HourlyTick then
  // leaves the hand empty.
  for (int32_t card = 0; card < kChanceCardCount && !any; ++card) any = Dealable(card, firstDay);
  if (!any) return 0;
  // Each shuffle puts a dealable card on top with a chance of at least one in
  // 83; past this many tries the last dealable one is moved there.
  constexpr int32_t kMaxShuffles = 2000;
  // An emptied deck is rebuilt before its top is read. Because some dealable card exists, it is
  // undrawn, so count_ is above 0 after the shuffle.
  if (count_ == 0) Shuffle();
  for (int32_t tries = 0; !Dealable(order_[size_t(count_ - 1)], firstDay); ++tries) {
    if (tries == kMaxShuffles) {
      // Walks down from the top and swaps every dealable card it meets onto the top. The card left
      // there is the lowest-placed dealable one, and it is dealable, so the loop exits with a card
      // the day allows.
      for (int32_t i = count_ - 1; i >= 0; --i)
        if (Dealable(order_[size_t(i)], firstDay)) std::swap(order_[size_t(i)], order_[size_t(count_ - 1)]);
      break;
    }
    Shuffle();
  }
  // Takes the top card and marks it drawn. It stays out until ReturnCard, and stays out of order_
  // until a later Shuffle.
  const int32_t card = order_[size_t(--count_)];
  drawn_[size_t(card)] = 1;
  return card;
}

// Applies a deal chosen by message. The card must still be in the current order, otherwise the
// deal is refused. After marking it drawn, the deck is reshuffled, which also advances the deck's
// random stream.
bool CChanceDeck::DealCard(int32_t card) {
  bool inOrder = false;
  for (int32_t i = 0; i < count_; ++i) inOrder |= order_[size_t(i)] == card;
  if (!inOrder) return false;
  drawn_[size_t(card)] = 1;
  Shuffle();
  return true;
}

// Only clears the drawn mark; order_ and count_ are untouched until the next Shuffle.
void CChanceDeck::ReturnCard(int32_t card) {
  if (IsChanceCard(card)) drawn_[size_t(card)] = 0;
}

// A loaded order is accepted only if every one of its count entries is a non-negative card that
// appears once and is not marked drawn.
bool CChanceDeck::Saved::OrderValid() const {
  std::array<bool, kChanceCardCount> seen{};
  for (int32_t i = 0; i < count; ++i) {
    const int32_t card = order[size_t(i)];
    if (card < 0 || seen[size_t(card)] || drawn[size_t(card)]) return false;
    seen[size_t(card)] = true;
  }
  return true;
}

// Captures the stream state with the order and the drawn marks, so a restored deck deals the same
// cards next.
CChanceDeck::Saved CChanceDeck::Save() const { return Saved{random_.GetState(), count_, order_, drawn_}; }

void CChanceDeck::Restore(const Saved& s) {
  random_.SetState(s.randomState);
  count_ = s.count;
  order_ = s.order;
  drawn_ = s.drawn;
}

// ---- A player's cards -------------------------------------------------------------------

CPlayerChance::CPlayerChance(CPlayer& owner) : owner_(owner) { hours_ = int32_t(random_.Rand() % 6) + 5; }

// Every machine reseeds each slot the same way. The base state plus 104729 times (slot + 1) gives
// slot 0 an offset of 104729 and slot 1 an offset of 209458. Without a first stream, the base is
// 0. The first countdown, 5 to 10 hours, is then drawn from the reseeded stream.
void CPlayerChance::Start(int32_t slot) {
  // The first stream after the master was seeded at the same place of the
  // sequence in every game.
  const CRandomStream* first = FirstRandomStream() ? FirstRandomStream()->Next() : nullptr;
  random_.SetState((first ? first->GetState() : 0u) + 104729u * (static_cast<uint32_t>(slot) + 1u));
  hours_ = int32_t(random_.Rand() % 6) + 5;
}

// Card 0 and out-of-range cards are ignored, so an empty hand cannot be filled with nothing. The
// player record's heldCard mirrors heldCard_, and a new card clears any target and any choice sent
// for the previous one.
void CPlayerChance::SetHeldCard(int32_t card) {
  if (!IsChanceCard(card) || card == 0) return;
  heldCard_ = card;
  owner_.heldCard = card;
  state_ = kCardDealt;
  targetValid_ = false;
  choiceSent_ = false;
}

void CPlayerChance::SetCardState(int32_t state) {
  // Refuses states outside kCardNone..kCardKept, and any state other than none while the hand is
  // empty. Setting none also empties the hand.
  if (state < kCardNone || state > kCardKept || (state != kCardNone && heldCard_ == 0)) return;
  if (state == kCardNone) heldCard_ = 0;
  owner_.heldCard = heldCard_;
  state_ = state;
}

// A player's choices run on every machine alike; only the machine that acts
// for the player sends them: its own for a person, the host for a computer.
bool CPlayerChance::SentHere() const {
  // A human's choices are sent by that human's own machine, or by any machine outside a network
  // session. A computer player's choices are sent by the authority.
  if (owner_.kind == kPlayerHuman) return &owner_ == PlayerTable().Local() || !Session().networkSession;
  return IsAuthority();
}

void CPlayerChance::PostChanceMessage(int32_t card) {
  // Posts the deal without the SentHere check; ApplyDeal later decides whether the deck can still
  // give the card.
  Post(CardChoiceMsg{kCardChoiceDeal, PlayerIndex{owner_.index}, card});
}

// Keeping may be followed by a play or a discard before it arrives: it
// leaves the way open for them.
void CPlayerChance::KeepHeldCard() {
  // Keeping is allowed only from the dealt state and before any play or discard has been sent.
  // Unlike play and discard, it does not set choiceSent_.
  if (state_ != kCardDealt || choiceSent_) return;
  if (SentHere()) Post(CardChoiceMsg{kCardChoiceKeep, PlayerIndex{owner_.index}, heldCard_});
}

void CPlayerChance::ApplyKeep(int32_t card) {
  // Applies only to the card in hand, and only while it is dealt but not yet kept. A keep that
  // arrives after a play has been applied finds the hand changed and does nothing.
  if (card != heldCard_ || state_ != kCardDealt) return;
  state_ = kCardKept;
}

void CPlayerChance::ApplyDiscard(int32_t card) {
  // Only keepable cards can be discarded. The card goes back to the deck before the hand clears,
  // so it can be dealt again after the next shuffle.
  if (card != heldCard_ || state_ == kCardNone || !IsHeldCardKeepable()) return;
  ChanceDeck().ReturnCard(card);
  ClearHeldCard();
}

void CPlayerChance::ApplyDeal(int32_t card) {
  // A deal lands only in an empty hand, and only if the deck still has the card in its order.
  if (state_ != kCardNone || !ChanceDeck().DealCard(card)) return;
  SetHeldCard(card);
}

void CPlayerChance::ApplyPlayed(int32_t card) {
  // The deck return for a played card is done by ApplyChanceCardEffect, not here.
  if (card == heldCard_ && state_ != kCardNone) ClearHeldCard();
}

bool CPlayerChance::IsHeldCardKeepable() const { return GetChanceCard(heldCard_).kind == kCardKeepable; }

int32_t CPlayerChance::GetHeldCardValue() const { return GetChanceCard(heldCard_).value; }

void CPlayerChance::SetTarget(int32_t block, int32_t building) {
  // Out-of-range indices are stored as -1, which CardTarget rejects, so the card stays unplayable
  // until a valid target is set.
  targetBlock_ = block >= 0 && block < kBlockCount ? block : -1;
  targetBuilding_ = building >= 0 && building < kBuildingPoolSize ? building : -1;
  ValidateTarget();
}

namespace {

// Standing, not scaffolded or queued.
bool BuildingStands(const CBuilding& b) {
  return b.InUse && (b.Status == kStatusComplete || b.Status == kStatusPlaced);
}

// A district a card may name a block of: not the city centre's, the
// railroads' or the utilities'.
bool CardDistrict(int32_t block) {
  const int32_t d = g_BlockDefs[size_t(block)].District;
  return d != 0 && d != 10 && d != 11;
}

// The target of a keepable card's sub-effect for a player, -1 when there is
// none: a building's index or a block's.
int32_t CardTarget(int32_t subEffect, int32_t player, int32_t block, int32_t building) {
  const int32_t number = player + 1;
  switch (subEffect) {
    case kCardStoreStrike:
    case kCardStockWriteOff:
    case kCardStorePublicity:
    case kCardSpecialRestock:
    case kCardHostileTakeover: {
      // Building sub-effects need a standing building with a business in use. Publicity and
      // restock require the player's own business; strike, write-off and takeover require someone
      // else's. For example, player 0 (number 1) can only take over a business whose Owner is not
      // 1.
      const CBuilding* b = GetBuilding(building);
      const CBusiness* business = b && BuildingStands(*b) ? GetBusinessInUse(b->GetBusiness()) : nullptr;
      if (business == nullptr) return -1;
      const bool own = business->Owner == number;
      const bool wantsOwn = subEffect == kCardStorePublicity || subEffect == kCardSpecialRestock;
      return own == wantsOwn ? building : -1;
    }
    case kCardCentrePublicity:
    case kCardInflatedPrices:
    case kCardBadPublicity:
    case kCardEarlyLeaseExpiry: {
      // Block sub-effects need a block in a permitted district. Lease expiry needs the player's
      // own block. The other three are refused whenever a building is also selected, and bad
      // publicity is also refused on the player's own block.
      if (block < 0 || block >= kBlockCount || !CardDistrict(block)) return -1;
      const int32_t owner = g_Blocks[size_t(block)].Owner;
      if (subEffect == kCardEarlyLeaseExpiry) return owner == number ? block : -1;
      if (building >= 0) return -1;
      if (subEffect == kCardBadPublicity && owner == number) return -1;
      return block;
    }
    default:
      return -1;
  }
}

}  // namespace

// For cards that are not keepable, the target stays 0, which counts as valid. This matches
// ChanceCardPlayAllowed, which requires target 0 for such cards.
int32_t CPlayerChance::ValidateTarget() {
  targetValid_ = false;
  if (state_ == kCardNone) return -1;
  const ChanceCard& c = GetChanceCard(heldCard_);
  int32_t target = 0;
  if (c.kind == kCardKeepable) target = CardTarget(c.value, owner_.index, targetBlock_, targetBuilding_);
  targetValid_ = target >= 0;
  return target;
}

// Showing a card posts the event. A card that cannot be kept is then played at once, so only
// keepable cards wait in the hand for a choice.
void CPlayerChance::ShowHeldCard() {
  if (heldCard_ == 0 || state_ == kCardNone) return;
  PostGameEvent(ChanceCardEvent{kCardShown, owner_.index, heldCard_});
  if (!IsHeldCardKeepable()) PlayHeldCard();
}

// The card stays in the hand until the message is applied, at one tick on
// every machine.
bool CPlayerChance::PlayHeldCard() {
  // choiceSent_ is set on every machine that runs this, but the message is posted only where
  // SentHere holds. A second play or discard of the same card is then refused until the hand
  // changes.
  if (choiceSent_) return false;
  const int32_t target = ValidateTarget();
  if (target < 0) return false;
  choiceSent_ = true;
  if (SentHere()) Post(PlayCardMsg{heldCard_, PlayerIndex{owner_.index}, target});
  return true;
}

void CPlayerChance::DiscardHeldCard() {
  if (!IsHeldCardKeepable() || state_ == kCardNone || choiceSent_) return;
  choiceSent_ = true;
  if (SentHere()) Post(CardChoiceMsg{kCardChoiceDiscard, PlayerIndex{owner_.index}, heldCard_});
}

// Setting redraw_ makes the next HourlyTick draw a fresh wait before another card can come.
void CPlayerChance::ClearHeldCard() {
  heldCard_ = 0;
  owner_.heldCard = 0;
  state_ = kCardNone;
  targetValid_ = false;
  choiceSent_ = false;
  redraw_ = true;
}

// After a clear, the next tick draws a wait of 20 to 28 hours and does not count that hour.
void CPlayerChance::HourlyTick() {
  if (redraw_) {
    redraw_ = false;
    hours_ = int32_t(random_.Rand() % 9) + 20;
    return;
  }
  // A card is drawn only in the hour the count passes from exactly 0, and only into an empty hand
  // with more than one active player. If the hand is full at that moment, the count goes on below
  // 0, stopping at INT32_MIN, and no card comes until a clear sets redraw_. The draw changes the
  // deck directly, without a message.
  const int32_t before = hours_;
  if (hours_ > INT32_MIN) --hours_;
  if (before == 0 && state_ == kCardNone && PlayerTable().ActiveCount() > 1)
    if (const int32_t card = ChanceDeck().DrawCard()) SetHeldCard(card);
}

CPlayerChance::Saved CPlayerChance::Save() const {
  return Saved{hours_, heldCard_, state_, uint8_t(redraw_ ? 1 : 0), random_.GetState()};
}

// A restored hand has no choice in flight and no target; the player must pick its target again.
void CPlayerChance::Restore(const Saved& s) {
  hours_ = s.hours;
  heldCard_ = s.heldCard;
  state_ = s.state;
  redraw_ = s.redraw != 0;
  choiceSent_ = false;
  random_.SetState(s.randomState);
  owner_.heldCard = s.heldCard;
  targetValid_ = false;
  targetBlock_ = targetBuilding_ = -1;
}

void ChanceHourlyTick(CPlayer& player) { player.Chance().HourlyTick(); }

// Half the business's rating. For example, a rating of 300 gives a price of 150.
float HostileTakeoverPrice(const CBusiness& business) { return 0.5f * business.GetRating(); }

// ---- Effects -----------------------------------------------------------------------------

namespace {

// The state of one play as CarryOut runs it. localTouched and localAmount record how the card
// changed the local player, when that player is not the card's player. announce starts from the
// card's flag and is cleared when the card had nothing to act on.
struct CardPlay {
  CPlayer& player;
  const ChanceCard& card;
  int32_t target;
  bool announce;
  bool localTouched = false;
  float localAmount = 0;
  // A dry run moves no money and changes nothing: it counts what the card
  // would take from its player.
  bool dryRun = false;
  float charge = 0;
};

template <class F>
void ForEachActive(F f) {
  // Visits players found in game, in table index order.
  CPlayerTable& table = PlayerTable();
  for (int32_t i = 0; i < kMaxPlayers; ++i)
    if (CPlayer* p = table.InGame(i)) f(*p);
}

// Money of the card: income booked as card income, payments as card payments.
void Pay(CardPlay& play, CPlayer& to, float amount) {
  // In a dry run, only negative amounts to the card's own player are counted, as a positive
  // charge. A payment of -200 adds 200; money to others adds nothing.
  if (play.dryRun) {
    if (&to == &play.player && amount < 0) play.charge -= amount;
    return;
  }
  // The sign picks the ledger line: 0 and above is card income, below 0 is a card payment.
  to.AddMoney(amount, amount >= 0 ? kLedgerCardIncome : kLedgerCardPayment);
  if (&to != &play.player && to.IsLocal()) {
    play.localTouched = true;
    play.localAmount += amount;
  }
}

// The first active player (in table order) with the least or the most cash.
CPlayer* ExtremeCash(bool richest) {
  CPlayer* best = nullptr;
  ForEachActive([&](CPlayer& p) {
    // The comparison is strict, so on a tie the earlier player in table order stays chosen.
    if (best == nullptr || (richest ? p.money > best->money : p.money < best->money)) best = &p;
  });
  return best;
}

// Businesses counted as a player's: in use, not held closed.
int32_t CountBusinesses(int32_t number) {
  // Businesses held closed are left out here. ForEachBusinessOf still visits them.
  int32_t n = 0;
  for (const CBusiness& b : g_Businesses)
    if (b.InUse && b.Owner == number && b.OpenState != kHeldClosed) ++n;
  return n;
}

template <class F>
void ForEachBusinessOf(int32_t number, F f) {
  for (CBusiness& b : g_Businesses)
    if (b.InUse && b.Owner == number) f(b);
}

// Adds up the footprint units of the player's businesses of one type, closed ones included.
int32_t FootprintOfType(int32_t number, int32_t type) {
  int32_t units = 0;
  ForEachBusinessOf(number, [&](CBusiness& b) {
    if (b.Type == type) units += b.GetFootprintUnits();
  });
  return units;
}

int32_t CountBuildingsOfQuality(int32_t number, uint8_t quality) {
  int32_t n = 0;
  for (const CBuilding& b : g_Buildings)
    if (b.InUse && b.Owner == number && b.Quality == quality) ++n;
  return n;
}

float UtilityNeed(const BusinessType& t, int32_t slot) {
  switch (slot) {
    case kUtilityWater: return t.WaterNeed;
    case kUtilityElectricity: return t.ElectricalNeed;
    case kUtilityGas: return t.GasNeed;
    // Any slot that is not water, electricity or gas reads the telecom need.
    default: return t.TelecomNeed;
  }
}

// Effects 17 to 20: the owner of a utility turns its charges off, or bills
// every other player for each business that uses it.
void UtilityCard(CardPlay& play, int32_t slot) {
  const int32_t number = play.player.index + 1;
  // A player who does not own the utility's block gets nothing, and the card is not announced.
  if (g_Blocks[size_t(kUtilitySlotBlocks[slot])].Owner != number) {
    play.announce = false;
    return;
  }
  // Value 0 switches the utility's charges off, on real plays only.
  if (play.card.value == 0) {
    if (!play.dryRun) GetUtilityIncome().enabled[slot] = 0;
    return;
  }
  float total = 0;
  ForEachActive([&](CPlayer& other) {
    if (&other == &play.player) return;
    int32_t count = 0;
    // Counts the other player's open businesses whose type needs the utility. The amount is value
    // times that count, and players with a count of 0 are skipped.
    ForEachBusinessOf(other.index + 1, [&](CBusiness& b) {
      const BusinessType* t = b.GetTypeRow();
      if (t && b.OpenState != kHeldClosed && UtilityNeed(*t, slot) > 0) ++count;
    });
    const float amount = float(play.card.value) * float(count);
    if (amount == 0) return;
    Pay(play, other, amount);
    total += amount;
  });
  if (total != 0) Pay(play, play.player, -total);
}

// Effects 13 to 16: P pays the owner of a utility.
void PayUtilityOwner(CardPlay& play, int32_t block, float units) {
  // Nothing happens when the player owns the utility or has no units, for example no landscape for
  // water.
  const int32_t ownerNumber = g_Blocks[size_t(block)].Owner;
  if (ownerNumber == play.player.index + 1 || units == 0) {
    play.announce = false;
    return;
  }
  // The charge is value times units; for example 10 per unit over 4 units is 40. If ByNumber finds
  // no player for the owner number, the money is still taken from the card's player.
  const float amount = float(play.card.value) * units;
  Pay(play, play.player, -amount);
  if (CPlayer* owner = PlayerTable().ByNumber(ownerNumber)) Pay(play, *owner, amount);
}

void ForEachBusinessOnBlock(int32_t block, void (*f)(CBusiness&)) {
  const CBlock* b = GetBlock(block);
  for (CBuilding* bld = b ? b->FirstBuilding : nullptr; bld; bld = bld->Next)
    if (CBusiness* business = GetBusinessInUse(bld->GetBusiness())) f(*business);
}

// Sub-effect 8: the player buys the target's business.
void HostileTakeover(CardPlay& play, CBuilding& building, CBusiness& business) {
  // Nothing moves if the player already owns the business. The former owner is paid only when a
  // player holds that number; the buyer always pays. Both the business and its building are handed
  // to the buyer's number.
  const float price = HostileTakeoverPrice(business);
  CPlayer* former = PlayerTable().ByNumber(business.Owner);
  if (former == &play.player) return;
  if (former) former->AddMoney(price, kLedgerBuyoutGained);
  play.player.AddMoney(-price, kLedgerBuyoutPaid);
  const int32_t number = play.player.index + 1;
  business.SetOwner(number);
  building.SetOwner(static_cast<uint8_t>(number));
  PlayerData().MarkBusinessesStale();
  PostGameEvent(SelectionPageEvent{});
  PostGameEvent(BusinessTradedEvent{building.Id});
  // Only the authority posts the bought-out message, so the former owner receives it once.
  if (former && IsAuthority())
    PlayerTable().PostPlayerMessage(former->index, play.player.index, PLAYER_MESS_BOUGHT_OUT,
                                    BoughtOutNote{BuildingId{building.Id}}, kSenderToken);
}

void TargetEffect(CardPlay& play) {
  const int32_t sub = play.card.value;
  const bool onBlock = sub == kCardCentrePublicity || sub == kCardInflatedPrices || sub == kCardBadPublicity ||
                       sub == kCardEarlyLeaseExpiry;
  // The sound plays for every target sub-effect, before the target is checked.
  PostGameEvent(SoundEvent{play.player.IsLocal() ? "weaponfired.wav" : "spell.wav", 100});
  if (onBlock) {
    const int32_t block = play.target;
    if (GetBlock(block) == nullptr) return;
    switch (sub) {
      case kCardCentrePublicity:
        ForEachBusinessOnBlock(block, [](CBusiness& b) { b.StartEvent(1); });
        break;
      case kCardInflatedPrices:
        ForEachBusinessOnBlock(block, [](CBusiness& b) { b.StartEvent(3); });
        break;
      case kCardBadPublicity:
        // Every person's memory of the block is set to 0.
        for (CPerson& person : g_People) person.SetBlockMemory(block, 0);
        break;
      case kCardEarlyLeaseExpiry:
        for (CBuilding* b = g_Blocks[size_t(block)].FirstBuilding; b; b = b->Next) b->Value = -999999.0f;
        break;
    }
    return;
  }
  CBuilding* building = GetBuilding(play.target);
  // If the building is gone or has no business in use by the time the play is applied, the card
  // does nothing further.
  CBusiness* business = building && building->InUse ? GetBusinessInUse(building->GetBusiness()) : nullptr;
  if (business == nullptr) return;
  const CPlayer* local = PlayerTable().Local();
  // The card's own player is never counted as the local victim, so its own announcement shows no
  // loss to it.
  const bool localOwns = local && business->Owner == local->index + 1 && local != &play.player;
  switch (sub) {
    case kCardStoreStrike:
      business->SetAvailability(kHeldClosed);
      play.localTouched = localOwns;
      break;
    case kCardStorePublicity:
      business->StartEvent(2);
      break;
    case kCardSpecialRestock:
      business->Restock(true);
      break;
    case kCardStockWriteOff:
      // The stock value is read before ClearStock; after the clear it would read nothing.
      if (localOwns) {
        play.localTouched = true;
        play.localAmount = -business->GetStockValue();
      }
      business->ClearStock();
      break;
    case kCardHostileTakeover:
      HostileTakeover(play, *building, *business);
      break;
  }
}

// Runs the card's effect. A dry run reaches only the money paths through Pay; the flag and target
// effects (5, 6 and 23) are skipped.
void CarryOut(CardPlay& play) {
  CPlayer& p = play.player;
  const int32_t number = p.index + 1;
  const float v = float(play.card.value);
  switch (play.card.effect) {
    case 0:
      Pay(play, p, v);
      break;
    case 1:
    case 8: {
      // Effect 1 takes v from every other player and gives it to the card's player; effect 8
      // reverses this. With v = 80 and three others, effect 1 gains 240.
      const float sign = play.card.effect == 1 ? 1.0f : -1.0f;
      ForEachActive([&](CPlayer& other) {
        if (&other == &p) return;
        Pay(play, other, -sign * v);
        Pay(play, p, sign * v);
      });
      break;
    }
    case 2:
      // Pays v only if the player is the poorest; otherwise the card passes silently.
      if (ExtremeCash(false) == &p) Pay(play, p, v);
      else play.announce = false;
      break;
    case 3: {
      int32_t sold = 0;
      ForEachBusinessOf(number, [&](CBusiness& b) {
        // Pays v for each sale today of the player's apartment businesses. With v = 5 and 12
        // sales, that is 60.
        if (b.Type == kTypeApartments) sold += b.GetTodaySales();
      });
      if (sold == 0) play.announce = false;
      else Pay(play, p, v * float(sold));
      break;
    }
    case 4: {
      const int32_t units = FootprintOfType(number, kTypeLandscape);
      if (units == 0) play.announce = false;
      else Pay(play, p, v * float(units));
      break;
    }
    case 5:
      if (!play.dryRun) p.cardEffect = 1;
      break;
    case 6:
      if (!play.dryRun) TargetEffect(play);
      break;
    case 7:
      Pay(play, p, -v);
      break;
    case 9:
      Pay(play, p, -v * float(CountBusinesses(number)));
      break;
    case 10:
      // The richest player pays v to the poorest. When the player is also the poorest, as with one
      // active player, both entries go to the same player.
      if (ExtremeCash(true) == &p) {
        CPlayer* poorest = ExtremeCash(false);
        Pay(play, p, -v);
        if (poorest) Pay(play, *poorest, v);
      } else {
        play.announce = false;
      }
      break;
    case 11:
    case 12: {
      // Effect 11 charges v for each owned railroad block, effect 12 for each owned utility block.
      const int32_t blocks = play.card.effect == 11 ? CountOwnedRailroadBlocks(p.index) : CountOwnedUtilityBlocks(p.index);
      if (blocks == 0) play.announce = false;
      else Pay(play, p, -v * float(blocks));
      break;
    }
    case 13:
      PayUtilityOwner(play, kUtilitySlotBlocks[kUtilityWater], float(FootprintOfType(number, kTypeLandscape)));
      break;
    case 14:
    case 15:
    case 16:
      // Effects 14 to 16 map to utility slots 1 to 3 and charge per counted business. Effect 13
      // charges water per landscape unit instead.
      PayUtilityOwner(play, kUtilitySlotBlocks[play.card.effect - 13], float(CountBusinesses(number)));
      break;
    case 17:
    case 18:
    case 19:
    case 20:
      UtilityCard(play, play.card.effect - 17);
      break;
    case 21:
    case 22: {
      // Effect 21 counts buildings of quality 1, effect 22 those of quality 0.
      const int32_t n = CountBuildingsOfQuality(number, play.card.effect == 21 ? 1 : 0);
      if (n == 0) play.announce = false;
      else Pay(play, p, -v * float(n));
      break;
    }
    case 23:
      if (!play.dryRun) p.cardEffect = 2;
      break;
    default:
      if (play.dryRun) break;
      PlayWarningF("Unhandled chance  card type. This card is not implemented yet.");
      play.announce = false;
      break;
  }
}

}  // namespace

// Returns what playing the card would take from the player now. For example, a card whose effect
// takes 300 gives 300, and a pure gift gives 0. The target is -1, so a keepable card's target
// effect is not looked at.
float ChanceCardCharge(int32_t card, const CPlayer& player) {
  if (!IsChanceCard(card)) return 0.0f;
  // The dry run only reads the player.
  CardPlay play{const_cast<CPlayer&>(player), kChanceCards[size_t(card)], -1, false};
  play.dryRun = true;
  CarryOut(play);
  return play.charge;
}

bool CardChoiceAllowed(const CardChoiceMsg& m, int32_t senderNumber) {
  // The sender must be 0 or the player's own number. The choice itself is checked later against
  // the hand.
  if (PlayerTable().InGame(m.player.value) == nullptr || !IsChanceCard(m.card)) return false;
  return senderNumber == 0 || senderNumber == m.player.value + 1;
}

void ApplyCardChoice(const CardChoiceMsg& m) {
  CPlayer* p = PlayerTable().InGame(m.player.value);
  // Applies a keep, discard or deal to the hand of a player still in game. A deal naming row 0 is
  // ignored.
  if (p == nullptr || !IsChanceCard(m.card)) return;
  CPlayerChance& chance = p->Chance();
  if (m.choice == kCardChoiceKeep) chance.ApplyKeep(m.card);
  else if (m.choice == kCardChoiceDiscard) chance.ApplyDiscard(m.card);
  else if (m.choice == kCardChoiceDeal && GetChanceCard(m.card).kind != kCardNeverDealt) chance.ApplyDeal(m.card);
}

bool ChanceCardPlayAllowed(const PlayCardMsg& m, int32_t senderNumber) {
  if (PlayerTable().InGame(m.player.value) == nullptr || !IsChanceCard(m.card)) return false;
  if (senderNumber != 0 && senderNumber != m.player.value + 1) return false;
  const ChanceCard& c = kChanceCards[size_t(m.card)];
  // Only a card the deck has dealt is in someone's hand.
  if (c.kind == kCardNeverDealt || !ChanceDeck().IsDrawn(m.card)) return false;
  // A card that is not keepable must carry target 0; a keepable card's target must lie inside the
  // block or building range its sub-effect uses.
  if (c.kind != kCardKeepable) return m.target == 0;
  switch (c.value) {
    case kCardCentrePublicity:
    case kCardInflatedPrices:
    case kCardBadPublicity:
    case kCardEarlyLeaseExpiry:
      return m.target >= 0 && m.target < kBlockCount;
    default:
      return m.target >= 0 && m.target < kBuildingPoolSize;
  }
}

// A card played by a player who has left since does nothing: its hand went
// back to the deck when it left, and another may hold the card by now.
void ApplyChanceCardEffect(const PlayCardMsg& m) {
  // The card is given back to the deck and the hand cleared before the effect runs. The hand's
  // choiceSent_ is reset along with it.
  CPlayer* p = PlayerTable().InGame(m.player.value);
  if (!IsChanceCard(m.card) || p == nullptr) return;
  ChanceDeck().ReturnCard(m.card);
  p->Chance().ApplyPlayed(m.card);
  CardPlay play{*p, kChanceCards[size_t(m.card)], m.target, kChanceCards[size_t(m.card)].announce != 0};
  CarryOut(play);
  PostGameEvent(SelectionPageEvent{true});
  // The announcement goes only to players other than the card's own, with the local loss or gain
  // given as a positive amount.
  if (play.announce && !p->IsLocal())
    PostGameEvent(ChanceCardEvent{kCardAnnounced, p->index, m.card, std::fabs(play.localAmount), play.localTouched});
}

// ---- Save and load -------------------------------------------------------------------------

namespace {

// Holds what a load brings until FinishChanceLoad applies it. By default every charge switch is
// on.
struct ChanceLoad {
  bool restored = false;
  uint8_t chargeSwitches[4] = {1, 1, 1, 1};
};
ChanceLoad& LoadState() {
  static ChanceLoad state;
  return state;
}

}  // namespace

// Every card in a hand must belong to a present player, be held by only one player, and be marked
// drawn in the saved deck.
bool ChanceSavedState::HeldCardsValid() const {
  std::array<bool, kChanceCardCount> held{};
  for (const ChanceSavedPlayer& p : players) {
    const int32_t card = p.chance.heldCard;
    if (card == 0) continue;
    if (!p.present || held[size_t(card)] || !deck.drawn[size_t(card)]) return false;
    held[size_t(card)] = true;
  }
  return true;
}

void RegisterChanceSaveHooks() {
  RegisterSaveHook(kSaveChanceCards, [] {
    auto s = std::make_unique<ChanceSavedState>();
    s->deck = ChanceDeck().Save();
    // Only players found in the table are marked present; the rows of the others stay empty.
    for (int32_t i = 0; i < kMaxPlayers; ++i) {
      if (const CPlayer* p = PlayerTable().Get(i)) {
        s->players[i].present = 1;
        s->players[i].chance = p->Chance().Save();
      }
    }
    for (int32_t i = 0; i < 4; ++i) s->chargeSwitches[i] = GetUtilityIncome().enabled[i];
    WriteRecordChunk(kChunkChanceCards, *s);
  });
  RegisterRecordChunk<ChanceSavedState>(
      kChunkChanceCards, 0,
      [](const ChanceSavedState& s) {
        // Hands are restored only for players both present in the save and existing now. The
        // charge switches wait in LoadState until FinishChanceLoad.
        ChanceDeck().Restore(s.deck);
        for (int32_t i = 0; i < kMaxPlayers; ++i)
          if (CPlayer* p = PlayerTable().Get(i); p && s.players[i].present) p->Chance().Restore(s.players[i].chance);
        std::copy(std::begin(s.chargeSwitches), std::end(s.chargeSwitches), LoadState().chargeSwitches);
        LoadState().restored = true;
      },
      1);
}

// A new game resets the deck and discards any pending load.
void ResetChanceCards() {
  ChanceDeck().Reset();
  LoadState() = ChanceLoad{};
}

void FinishChanceLoad() {
  ChanceLoad& load = LoadState();
  if (load.restored) {
    // The switches saved with the cards replace the current ones only when the chunk was loaded.
    for (int32_t i = 0; i < 4; ++i) GetUtilityIncome().enabled[i] = load.chargeSwitches[i];
    // The card state decides what the player record shows.
    for (int32_t i = 0; i < kMaxPlayers; ++i)
      if (CPlayer* p = PlayerTable().Get(i)) p->heldCard = p->Chance().HeldCard();
  } else {
    // A save without the card state: each held card is dealt again.
    for (int32_t i = 0; i < kMaxPlayers; ++i)
      if (CPlayer* p = PlayerTable().Get(i); p && p->heldCard != 0) p->Chance().PostChanceMessage(p->heldCard);
  }
  // Clears the pending load, so the next load starts from the defaults.
  load = ChanceLoad{};
}
