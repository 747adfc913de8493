/*
 * Valuation helpers the computer player uses to weigh businesses, blocks and sale candidates,
 * reading the shared business, block, type, player and utility-income tables plus the file-scope
 * AiGameFacts. Utility bills leave out disabled utilities and, for a given payer, any utility
 * whose block that payer owns; running, day and opening costs build on those bills. Sale scoring
 * runs through ScoreOwnAssets, which points state.ChosenBlock at each block while that block's
 * assets are scored, restores it afterwards, and leaves the list sorted best-first with a stable
 * sort. The remaining functions count businesses, total ledgers, rank cash and estimate railroad
 * and utility income.
 */
#include "ai/business_valuation.h"

#include <algorithm>
#include <cmath>

#include "ai/ai_player_state.h"
#include "ai/district_queries.h"
#include "city/blocks.h"
#include "city/buildings.h"
#include "city/business.h"
#include "city/business_types.h"
#include "city/commodities.h"
#include "engine/core/play_warning.h"
#include "session/player.h"
#include "session/session_state.h"
#include "session/utility_income.h"

namespace {

// Game-wide facts shared by every AI player and handed out by reference through GetAiGameFacts;
// this file reads the auction announcement and the objective from it.
AiGameFacts g_facts;

// District numbers that GetRailUtilityIncomeEstimate and GetRailUtilityIncome test blocks against.
constexpr int32_t kRailroadDistrict = 10;
constexpr int32_t kUtilityDistrict = 11;

// A type's four utility needs in the order of kUtilityBlocks (telecoms, gas,
// water, electricity), with each one's account slot.
struct UtilityNeed {
  // Selects which of the type's per-footprint-unit rates the bill reads.
  float BusinessType::*Rate;
  int Slot;
};
constexpr UtilityNeed kNeeds[4] = {{&BusinessType::TelecomNeed, kUtilityTelephone},
                                   {&BusinessType::GasNeed, kUtilityGas},
                                   {&BusinessType::WaterNeed, kUtilityWater},
                                   {&BusinessType::ElectricalNeed, kUtilityElectricity}};

// A player the table cannot find triggers a warning labelled with `what`, and the caller then
// returns its empty result.
bool ValidPlayer(int32_t player, const char* what) {
  if (PlayerTable().Get(player) != nullptr) return true;
  PlayWarningF("%s: no player %d", what, player);
  return false;
}

// The bill of a business of the type and size to whoever does not own the
// utility's block; `payer` -1 bills every business whatever its owner.
float UtilityBill(int32_t type, int32_t footprintUnits, int32_t payerNumber) {
  const BusinessType* t = GetBusinessType(type);
  if (t == nullptr) return 0.0f;
  float units = static_cast<float>(footprintUnits);
  float bill = 0.0f;
  // Each enabled utility adds footprint units times the type's rate. For example, 3 units at a gas
  // rate of 2.5 add 7.5, unless gas is disabled or the payer owns the gas block.
  for (int u = 0; u < 4; ++u) {
    if (!GetUtilityIncome().enabled[kNeeds[u].Slot]) continue;
    if (payerNumber >= 0 && g_Blocks[kUtilityBlocks[u]].Owner == payerNumber) continue;
    bill += units * (t->*kNeeds[u].Rate);
  }
  return bill;
}

// A business with no type row owes nothing; otherwise its type and footprint are billed.
float UtilityBill(const CBusiness& business, int32_t payerNumber) {
  return business.GetTypeRow() ? UtilityBill(business.Type, business.GetFootprintUnits(), payerNumber) : 0.0f;
}

// The city-wide daily bill of one utility (0..3 in kUtilityBlocks order).
float CityWideUtilityBill(int u) {
  // A disabled utility bills no one; otherwise every in-use business is summed, whoever owns it.
  if (!GetUtilityIncome().enabled[kNeeds[u].Slot]) return 0.0f;
  float sum = 0.0f;
  for (const CBusiness& b : g_Businesses) {
    const BusinessType* t = b.InUse ? b.GetTypeRow() : nullptr;
    if (t != nullptr) sum += static_cast<float>(b.GetFootprintUnits()) * (t->*kNeeds[u].Rate);
  }
  return sum;
}

// Returns the block's position in kUtilityBlocks, or -1.
int UtilityIndexOfBlock(int32_t block) {
  for (int u = 0; u < 4; ++u)
    if (kUtilityBlocks[u] == block) return u;
  return -1;
}

// Returns the railroad slot 0..3 that sits on the block, or -1.
int RailroadSlotOfBlock(int32_t block) {
  for (int s = 0; s < 4; ++s)
    if (RailroadBlock(s) == block) return s;
  return -1;
}

// A railroad's takings figure or a utility's city-wide bill.
float RailUtilityFigure(int32_t block) {
  // Railroads are checked first; a block that is neither a railroad nor a utility yields 0.
  int s = RailroadSlotOfBlock(block);
  if (s >= 0) return GetUtilityIncome().railroadValues[s];
  int u = UtilityIndexOfBlock(block);
  return u >= 0 ? CityWideUtilityBill(u) : 0.0f;
}

// Business owners are numbered as player index plus one, and 0 means no owner, so this visits the
// in-use businesses whose Owner is player + 1.
template <class F>
void ForEachBusinessOfPlayer(int32_t player, F f) {
  for (const CBusiness& b : g_Businesses)
    if (b.InUse && b.Owner == player + 1) f(b);
}

}  // namespace

AiGameFacts& GetAiGameFacts() { return g_facts; }

// An invalid type warns and counts as a night business.
bool IsDayBusiness(int32_t type) {
  const BusinessType* t = GetBusinessType(type);
  if (t == nullptr) {
    PlayWarningF("IsDayBusiness: invalid business type %d", type);
    return false;
  }
  return t->OpeningTime < 18;
}

// A `night` of 0 counts day businesses and any other value counts night ones. Buildings without a
// business, or with a non-business type, are skipped, and an invalid block gives 0.
int32_t CountPeriodBusinessesOnBlock(int32_t night, int32_t block) {
  if (!ValidBlock(block, "CountPeriodBusinessesOnBlock")) return 0;
  int32_t n = 0;
  for (const CBuilding* b = g_Blocks[block].FirstBuilding; b != nullptr; b = b->Next) {
    const CBusiness* business = BuildingBusiness(*b);
    n += business != nullptr && IsBusinessType(business->Type) && IsDayBusiness(business->Type) == (night == 0);
  }
  return n;
}

// An invalid type warns and gives 0; otherwise this counts the player's in-use businesses of that
// type.
int32_t GetNumBusIOwnOfType(int32_t player, int32_t type) {
  if (!IsBusinessType(type)) {
    PlayWarningF("GetNumBusIOwnOfType: invalid business type %d", type);
    return 0;
  }
  int32_t n = 0;
  ForEachBusinessOfPlayer(player, [&](const CBusiness& b) { n += b.Type == type; });
  return n;
}

int32_t GetNumBusinessesOwned(int32_t player) {
  int32_t n = 0;
  ForEachBusinessOfPlayer(player, [&](const CBusiness&) { ++n; });
  return n;
}

// Sums the lots of the player's buildings on the block: `kind` 2 counts all of them, 0 counts day
// businesses and any other value counts night ones.
int32_t GetMyBusFootprintUnitsUsed(int32_t player, int32_t block, int32_t kind) {
  if (!ValidPlayer(player, "GetMyBusFootprintUnitsUsed") || !ValidBlock(block, "GetMyBusFootprintUnitsUsed"))
    return 0;
  int32_t lots = 0;
  for (const CBuilding* b = g_Blocks[block].FirstBuilding; b != nullptr; b = b->Next) {
    const CBusiness* business = BuildingBusiness(*b);
    if (business == nullptr || !IsBusinessOfPlayer(*business, player) || !IsBusinessType(business->Type)) continue;
    if (kind == 2 || IsDayBusiness(business->Type) == (kind == 0)) lots += BuildingLots(*b);
  }
  return lots;
}

namespace {

// Ground rent, utilities, and restocking a shop's slots up to their targets
// from `stockLeft` of each.
template <typename StockLeft>
int32_t CostToRun(const CBusiness& business, StockLeft stockLeft) {
  // The restock total is rebuilt in float and truncated after each slot.
  int32_t restock = 0;
  if (business.IsShop()) {
    for (int s = 0; s < business.SlotCount(); ++s) {
      int32_t target = business.StockTarget[s];
      int32_t stock = stockLeft(s);
      if (stock < target)
        restock = static_cast<int32_t>(static_cast<float>(restock) +
                                       static_cast<float>(target - stock) * business.GetSlotCost(s));
    }
  }
  // The business's own owner is the payer, so a utility whose block that owner holds costs
  // nothing.
  int32_t utilities = static_cast<int32_t>(UtilityBill(business, business.Owner));
  return business.GroundRent + utilities + restock;
}

}  // namespace

int32_t GetBusinessRunningCost(const CBusiness& business) {
  // Each slot's shortfall is measured from the stock it holds now.
  return CostToRun(business, [&](int s) { return static_cast<int32_t>(business.Slots[s].Stock); });
}

// The owner sets a shop's stock targets to what it expects to sell in a
// day, so a day at those sales empties the shelves: a newly stocked shop,
// whose shortfall is nothing yet, costs as much as one that sold out.
int32_t GetBusinessDayCost(const CBusiness& business) {
  return CostToRun(business, [](int) { return 0; });
}

// Ground rent, plus utilities billed to the owner, plus the type's stock cost for shops only; an
// unknown type costs 0.
int32_t GetDayCostToOpen(int32_t type, int32_t footprintUnits, int32_t groundRent, int32_t ownerNumber) {
  const BusinessType* t = GetBusinessType(type);
  if (t == nullptr) return 0;
  const float stock = t->Kind == kBusinessShop ? GetBusinessStockCost(type, footprintUnits) : 0.0f;
  return groundRent + static_cast<int32_t>(UtilityBill(type, footprintUnits, ownerNumber)) + static_cast<int32_t>(stock);
}

int32_t GetScoreForBusinessState(const CBusiness& business, bool tradedAWholeDay) {
  // Over a whole day of trade a business that lost money scores its loss,
  // below nothing, whatever its stock and running cost promise: the
  // housekeeping reviews replace or close only a business scored below 0,
  // and the measure alone never is. The opening day buys the first stock
  // and is no measure.
  const float profit = business.GetLastDayProfit();
  // The floor of the loss is capped at -1, so a loss of 0.3 still scores -1.
  if (tradedAWholeDay && profit < 0.0f) return std::min(static_cast<int32_t>(std::floor(profit)), -1);
  const BusinessType* t = business.GetTypeRow();
  // b is the benefit: the summed slot costs for a shop, or occupants times rent per place for a
  // residence. c is the running cost.
  int32_t b = 0, c = 0;
  if (t != nullptr && t->Kind == kBusinessShop) {
    float cost = 0.0f;
    for (int s = 0; s < business.SlotCount(); ++s) cost += business.GetSlotCost(s);
    b = static_cast<int32_t>(cost);
    c = GetBusinessRunningCost(business);
  } else if (t != nullptr && t->Kind == kBusinessResidence) {
    b = business.Occupants * static_cast<int32_t>(business.RentPerPlace);
    c = GetBusinessRunningCost(business);
  } else {
    PlayWarningF("Unrecognised business category in GetScoreForBusinessState");
  }
  // d is half the running cost. Example with c 200 and d 100: b of 300 scores 100, b of 90 scores
  // 0, and b of 150 scores 75. Any b from c up to just under 1.5c scores 100 to 149, and a c of 0
  // or less scores 0 unless b reaches the cap.
  int32_t d = static_cast<int32_t>(static_cast<float>(c) * 0.5f);
  if (b >= c + d) return 100;
  if (b < d || c <= 0) return 0;
  return b * 100 / c;
}

int32_t GetUtilityCosts(int32_t player, const CBusiness& business) {
  // The player index becomes an owner number for the bill.
  return static_cast<int32_t>(UtilityBill(business, player + 1));
}

bool CouldOpenBusinessOnBlock(int32_t type, int32_t block) {
  const BusinessType* t = GetBusinessType(type);
  // The type must exist and be available and the block must be in range; the free lots must then
  // be at least the type's minimum area, and never less than 1.
  if (t == nullptr || !t->Available || block < 0 || block >= kBlockCount) return false;
  return kLotCount - GetBlockUsedArea(block) >= std::max(1, t->MinArea);
}

int32_t GetBusinessOpportunities(int32_t player, int32_t block, int32_t kind) {
  if (!ValidPlayer(player, "GetBusinessOpportunities") || !ValidBlock(block, "GetBusinessOpportunities")) return 0;
  const CBlock& blk = g_Blocks[block];
  bool mine = blk.Owner == player + 1;
  // Blocks owned by another player score 0. Building rights must be granted, or still preparing on
  // a block the player owns.
  if (blk.Owner != 0 && !mine) return 0;
  if (!(blk.BuildingRights == kRightsGranted || (mine && blk.BuildingRights == kRightsPreparing))) return 0;
  int32_t score = 0, counted = 0;
  for (int32_t type = 0; type < kTypeLandscape; ++type) {
    if (!CouldOpenBusinessOnBlock(type, block)) continue;
    ++counted;
    int32_t k = 0;
    const CBusiness* only = nullptr;
    for (const CBuilding* b = blk.FirstBuilding; b != nullptr; b = b->Next) {
      const CBusiness* business = BuildingBusiness(*b);
      if (business != nullptr && business->Type == type) {
        ++k;
        only = business;
      }
    }
    int32_t slots = g_BusinessTypes[type].CommodityCount;
    // With f = commodity count minus the player's businesses of that type plus 10, a type missing
    // from the block adds 10f. A single business of the type that the player does not own adds 3f
    // if someone owns it and 5f if no one does. For example, 4 commodities with 1 owned gives f =
    // 13, so an absent type adds 130.
    if (k == 0) {
      score += (slots - GetNumBusIOwnOfType(player, type) + 10) * 10;
    } else if (k == 1 && !IsBusinessOfPlayer(*only, player)) {
      int32_t f = slots - GetNumBusIOwnOfType(player, type) + 10;
      score += only->Owner > 0 ? 3 * f : 5 * f;
    }
  }
  // If no type can open here, nothing was added, so the result is 0.
  if (counted == 0) return score;
  // a counts the player's blocks in this block's district. On the player's own block the bonus is
  // 250 when a is below 2, else 50a + 200 (a of 3 gives 350); on an unowned block it is 50 per
  // held block.
  int32_t a = GetNumBlocksOwnedInDistrictForPlayer(block, player);
  if (mine)
    score += a < 2 ? 250 : a * 50 + 200;
  else if (a > 0)
    score += a * 50;
  int32_t same = 0, other = 0;
  for (const CBuilding* b = blk.FirstBuilding; b != nullptr; b = b->Next) {
    const CBusiness* business = BuildingBusiness(*b);
    if (business == nullptr) continue;
    bool day = IsBusinessType(business->Type) && IsDayBusiness(business->Type);
    // `kind` 0 treats day businesses as matching and 1 treats night ones as matching; any other
    // value counts every business as other. Each matching business adds 150, each other one adds
    // 25, and the block's residents are added last.
    bool isSame = (kind == 0 && day) || (kind == 1 && !day);
    (isSame ? same : other) += 1;
  }
  score += other * 25 + same * 150;
  return score + GetNumResidentsInBlock(block);
}

// A block is sold at auction: not while one is announced, nor in the last
// hours of a debt warning, when the money would come too late.
bool BlockSaleFitsInTime(const AiPlayerState& state) {
  if (GetAiGameFacts().AuctionAnnounced) return false;
  return !(state.Warned24h && state.WarningHours >= 1 && state.WarningHours <= 7);
}

int32_t GetAssetSaleProceeds(int32_t id, int32_t kind) {
  // A block yields half its lease price, or 0 when out of range; a business yields its sell value,
  // and a missing business or kAssetNone yields 0.
  if (kind == kAssetBlock) return id >= 0 && id < kBlockCount ? static_cast<int32_t>(g_Blocks[id].GetLeasePrice() * 0.5f) : 0;
  const CBusiness* business = kind == kAssetNone ? nullptr : GetBusinessInUse(id);
  return business ? static_cast<int32_t>(business->GetSellValue()) : 0;
}

bool SaleCostsMoney(int32_t id, int32_t kind) { return GetAssetSaleProceeds(id, kind) < 0; }

// h rewards proceeds near the shortfall t = 100 minus cash. Proceeds below t give h from 0 to 200;
// proceeds of t or more give 700 minus the excess, no lower than 200. For example, cash 50 makes t
// 50, and proceeds of 300 give h = 450. Yesterday's profit, clamped to ±800, is subtracted, so
// earning assets rank lower.
int32_t GetAssetSaleScore(AiPlayerState& state, int32_t id, int32_t kind) {
  float cash = state.Money();
  int32_t v = 0, f = 0;
  const CBusiness* business = nullptr;
  if (kind == kAssetBlock) {
    if (id < 0 || id >= kBlockCount) return 0;
    v = GetAssetSaleProceeds(id, kind);
    f = GetIncomeForBlock(id, state.Player) + GetSavingForBlock(id, state.Player);
  } else {
    business = GetBusinessInUse(id);
    if (business == nullptr) return 0;
    v = GetAssetSaleProceeds(id, kind);
    f = static_cast<int32_t>(business->GetLastDayProfit());
  }
  int32_t t = 100 - static_cast<int32_t>(cash);
  int32_t h = v < t ? 200 - std::min(t - v, 200) : 700 - std::min(v - t, 500);
  int32_t profit = f;
  f = std::clamp(f, -800, 800);
  if (kind == kAssetResidence) {
    // ChosenBlock here is the block ScoreOwnAssets is scoring; under these objectives a
    // residence's proceeds are replaced by minus that block's residents.
    if (IsMayorOrWeakestLinkObjective()) v = -GetNumResidentsInBlock(state.ChosenBlock);
    return std::min(v, 200) + h - f;
  }
  if (kind == kAssetBlock) {
    if (!BlockSaleFitsInTime(state)) return 0;
    // Under the mayor or weakest-link objectives, a lease with more than 9 hours left scores -2
    // per hour, otherwise the block's earnings. Other objectives add the earnings only when fewer
    // than 10 hours remain.
    int32_t hours = g_Blocks[id].LeaseHours;
    int32_t earned = GetIncomeForBlock(id, state.Player) + GetSavingForBlock(id, state.Player);
    int32_t e = 0;
    if (IsMayorOrWeakestLinkObjective())
      e = hours > 9 ? -2 * hours : earned;
    else if (hours < 10)
      e = earned;
    return e + h - f;
  }
  int32_t n = GetNumBusinessesOwned(state.Player);
  // Owning five or fewer businesses penalises a sale by 10 per missing business below six (3 owned
  // gives -30). The unclamped profit then weighs 1/5 for the only business of its type; each
  // further business of that type adds 10, and profit weighs 1/10.
  int32_t d = n > 5 ? 0 : n * 10 - 60;
  int32_t sameType = GetNumBusIOwnOfType(state.Player, business->Type);
  if (sameType <= 1) return d - profit / 5 + h - f;
  d += sameType * 10 - profit / 10;
  return d + h - f;
}

namespace {

// Stable, so equal scores keep the order they were added in on every machine.
void SortAssets(std::vector<SellOffCandidate>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const SellOffCandidate& a, const SellOffCandidate& b) { return a.Score > b.Score; });
}

}  // namespace

// The list is sorted before the entry is appended, so the new entry sits last whatever its score
// until the next sort.
void AddAsset(std::vector<SellOffCandidate>& list, const SellOffCandidate& entry) {
  SortAssets(list);
  list.push_back(entry);
}

// Erases the first entry matching kind and id and re-sorts the rest; returns false when there is
// no match.
bool RemoveAsset(std::vector<SellOffCandidate>& list, int32_t kind, int32_t id) {
  const auto at = std::find_if(list.begin(), list.end(),
                               [&](const SellOffCandidate& c) { return c.Kind == kind && c.Id == id; });
  if (at == list.end()) return false;
  list.erase(at);
  SortAssets(list);
  return true;
}

namespace {

// Scores the player's blocks and businesses, block by block, each block the
// plan's chosen block while its assets are scored; those `keep` takes join
// the list, best first. A business that would cost money to sell is never
// listed: the list is what raises cash.
template <class Keep>
void ScoreOwnAssets(AiPlayerState& state, std::vector<SellOffCandidate>& list, Keep keep) {
  list.clear();
  const int32_t chosen = state.ChosenBlock;
  for (int32_t b = 0; b < kBlockCount; ++b) {
    // The chosen block must be b while b's assets are scored; the saved value is put back after
    // the loop.
    state.ChosenBlock = b;
    if (state.OwnsBlock(b)) {
      const SellOffCandidate c{GetAssetSaleScore(state, b, kAssetBlock), kAssetBlock, b};
      if (keep(c)) AddAsset(list, c);
    }
    for (int32_t id : ListOwnBusinessesOnBlock(state.Player, b)) {
      // Residences are scored as kAssetResidence and every other business as retail.
      const int32_t kind = GetBusinessInUse(id)->IsResidence() ? kAssetResidence : kAssetRetail;
      if (SaleCostsMoney(id, kind)) continue;
      const SellOffCandidate c{GetAssetSaleScore(state, id, kind), kind, id};
      if (keep(c)) AddAsset(list, c);
    }
  }
  state.ChosenBlock = chosen;
  SortAssets(list);
}

}  // namespace

void ChooseSellOffAssets(AiPlayerState& state, std::vector<SellOffCandidate>& list) {
  // Keeps the positive scores, then resets every entry below 80% of the best: with a best of 500
  // the floor is 400, so 390 is reset. Reset entries stay in the list, so its length is unchanged.
  ScoreOwnAssets(state, list, [](const SellOffCandidate& c) { return c.Score > 0; });
  if (list.empty()) return;
  int32_t floor = static_cast<int32_t>(static_cast<float>(list.front().Score) * 0.8f);
  for (SellOffCandidate& c : list)
    if (c.Score < floor) c = SellOffCandidate{};
  SortAssets(list);
}

void ChooseAssetsToClearDebt(AiPlayerState& state, std::vector<SellOffCandidate>& list) {
  // Every asset is kept whatever its score, except blocks whose sale would not fit in time.
  ScoreOwnAssets(state, list,
                 [&](const SellOffCandidate& c) { return c.Kind != kAssetBlock || BlockSaleFitsInTime(state); });
}

float GetBusinessesSaleValue(int32_t player) {
  float sum = 0.0f;
  ForEachBusinessOfPlayer(player, [&](const CBusiness& b) { sum += b.GetSellValue(); });
  return sum;
}

int32_t GetEstimatedAssets(const AiPlayerState& state) {
  float sum = GetBusinessesSaleValue(state.Player);
  // Half the lease price of each held block listed in the district holdings is added; negative ids
  // are skipped.
  for (const DistrictHolding& d : state.Districts)
    for (int8_t id : d.Blocks)
      if (id >= 0 && IsHeldBlock(d, id)) sum += g_Blocks[id].GetLeasePrice() * 0.5f;
  return static_cast<int32_t>(sum);
}

int32_t GetCashRank(int32_t player) {
  float cash = PlayerCash(player);
  int32_t rank = 1;
  // Rank 1 is the richest player. Only in-use players with strictly more cash push the rank down,
  // so ties share a rank.
  for (int32_t p = 0; p < kMaxPlayers; ++p)
    if (p != player && PlayerInUse(p) != nullptr && PlayerCash(p) > cash) ++rank;
  return rank;
}

float GetAccountsTotal(int32_t set, int32_t player) {
  const CPlayer* p = PlayerTable().Get(player);
  if (p == nullptr) return 0.0f;
  const float* ledger = p->ledgers[set == 1 ? (p->currentLedger & 1) : ((p->currentLedger + 1) & 1)];
  float sum = 0.0f;
  for (int line = 0; line <= 36; ++line)
    if (line != 21) sum += ledger[line];
  return std::max(0.0f, sum);
}

int32_t GetAccountsMeasure(int32_t player) {
  float current = GetAccountsTotal(1, player);
  float other = GetAccountsTotal(0, player);
  // Takes the larger of the current total and the amount by which the other ledger exceeds it.
  return static_cast<int32_t>(std::max(current, other - current));
}

int32_t GetLedgerTotalDifference(int32_t player) {
  return static_cast<int32_t>(std::max(0.0f, GetAccountsTotal(0, player) - GetAccountsTotal(1, player)));
}

bool IsSmallAndShortOfCash(float amount, int32_t player) {
  // True with at most five businesses and cash below the amount plus 1000.
  return GetNumBusinessesOwned(player) <= 5 && PlayerCash(player) - 1000.0f < amount;
}

bool IsMayorOrWeakestLinkObjective() { return g_facts.Objective == 1 || g_facts.Objective == 2; }

// 0 to 2 give 0, 3 or 4 give 1, and 5 or more give 2.
int32_t BandOfThree(int32_t n) { return n <= 2 ? 0 : (n <= 4 ? 1 : 2); }
int32_t CapAtFive(int32_t n) { return std::min(n, 5); }

int32_t GetRailUtilityIncomeEstimate(int32_t player, int32_t block) {
  if (!ValidBlock(block, "GetRailUtilityIncomeEstimate")) return 0;
  // Any block outside the railroad district is estimated against the utility district. The
  // estimate adds a quarter of the figure of each block there that the player owns, then the block
  // itself: a quarter of a railroad's takings or a utility's full city-wide bill. A block already
  // owned is counted in both parts.
  bool railroad = BlockDistrict(block) == kRailroadDistrict;
  int32_t district = railroad ? kRailroadDistrict : kUtilityDistrict;
  const CPlayer* p = PlayerTable().Get(player);
  float sum = 0.0f;
  bool listed = false;
  for (int32_t b = 0; b < kBlockCount; ++b) {
    if (BlockDistrict(b) != district) continue;
    listed |= b == block;
    if (p != nullptr && p->ownedBlocks[b]) sum += RailUtilityFigure(b) * 0.25f;
  }
  if (listed) sum += railroad ? RailUtilityFigure(block) * 0.25f : RailUtilityFigure(block);
  return static_cast<int32_t>(sum);
}

int32_t GetRailUtilityIncome(int32_t player) {
  const CPlayer* p = PlayerTable().Get(player);
  if (p == nullptr) return 0;
  float sum = 0.0f;
  for (int32_t b = 0; b < kBlockCount; ++b) {
    int32_t d = BlockDistrict(b);
    // Adds the full figure of every railroad and utility block the player owns.
    if ((d == kRailroadDistrict || d == kUtilityDistrict) && p->ownedBlocks[b]) sum += RailUtilityFigure(b);
  }
  return static_cast<int32_t>(sum);
}

int32_t GetBusinessTypeForCommodity(int32_t commodity) {
  for (int32_t type = 0; type < kBusinessTypeCount; ++type) {
    const BusinessType& t = g_BusinessTypes[type];
    if (!t.Available || (t.Kind != kBusinessShop && t.Kind != kBusinessResidence)) continue;
    // Returns the first available shop or residence type whose first commodity is this one, or -1.
    if (t.CommodityCount > 0 && g_TypeCommodities[type][0].Commodity == commodity) return type;
  }
  return -1;
}

int32_t GetBusinessTypeSelling(int32_t commodity) {
  int32_t best = -1, bestSlots = -1;
  for (int32_t type = 0; type < kBusinessTypeCount; ++type) {
    const BusinessType& t = g_BusinessTypes[type];
    if (!t.Available || t.Kind == kBusinessLandscape) continue;
    bool sells = false;
    for (int s = 0; s < std::min<int>(t.CommodityCount, kMaxTypeCommodities); ++s)
      sells |= g_TypeCommodities[type][s].Commodity == commodity;
    // Among available non-landscape types selling the commodity in any of their slots (up to
    // kMaxTypeCommodities), the one with the most commodities wins. Ties keep the lowest type
    // number, and -1 means none sells it.
    if (sells && t.CommodityCount > bestSlots) {
      best = type;
      bestSlots = t.CommodityCount;
    }
  }
  return best;
}
