/*
 * Keeps the city-wide demand table, the per-block business counts and the scripted business-demand
 * list as file-level state. ComputeCityWideDemand rebuilds the table from the people and
 * businesses in use. It adds each person's wanted units per commodity, sets the housing row to the
 * homeless count, takes each business's supply off, clamping every change to 0..INT32_MAX, and
 * then sorts the rows by demand. Once Ready is set, businesses opening or closing and people
 * arriving or leaving adjust rows in place and resort; before that, those calls do nothing. Rows
 * are always found by commodity id, not by index, because sorting moves them.
 */
#include "city/city_demand.h"

#include <algorithm>
#include <cstring>

#include "city/business.h"
#include "city/commodities.h"
#include "city/households.h"
#include "city/people.h"
#include "city/person.h"
#include "engine/core/play_warning.h"

namespace {

// After a clear or a load the slots hold ids 0..32, in whatever order the last sort or the save
// left them.
CityWideDemandTable g_demand;
BlockTypeCounts g_blockTypeCounts;
// Only the first g_busDemandCount slots are filled; the rest stay default rows with type -1.
std::array<BusinessDemandRow, kMaxBusinessDemands> g_busDemands;
int32_t g_busDemandCount = 0;

// Indexed by row id; entry 32 names the housing row (kAccommodationRow).
constexpr const char* kCommodityNames[kDemandRowCount] = {
    "MEAT", "FISH", "FRUIT_AND_VEG", "BREAD", "DAIRY_PRODUCE", "DRINKS", "SWEETS", "MEAL", "SNACK",
    "FASTFOOD", "NEWSPAPER", "BOOKS", "MUSIC_TAPES", "HEALTHCARE", "RECREATIONAL_GOODS", "JEWELLERY",
    "ELECTRICAL_GOODS", "FURNITURE", "ANTIQUES", "CLOTHING", "TOYS", "TOOLS_AND_HARDWARE", "VIDEOS",
    "COMPUTERS", "SOUVENIRS", "DANCING", "PERFORMANCE", "MOVIES", "GAMING", "CELL_PHONES", "VACATIONS",
    "STAY_OVER", "ACCOMMODATION"};
constexpr const char* kCardNames[] = {"Store Strike", "Shopping Centre Publicity", "Store Publicity",
                                      "Special Restock", "Stock Write-off", "Inflated prices",
                                      "Bad Publicity", "Early Lease Expiry", "Hostile Takeover"};
constexpr const char* kTokenNames[] = {"CAR", "CART", "DOG", "ROCKET", "CROWN",
                                       "HORSE", "KETTLE", "SHIP", "PLANE", "TRUMPET"};

// Gives mutable access to a row found by commodity id; returns null for an id no row holds.
CityWideDemandRow* Row(int32_t commodity) { return const_cast<CityWideDemandRow*>(FindDemandRow(commodity)); }

void SortRows() {
  // Stable, so rows of equal demand stay in the same order on every machine.
  std::stable_sort(g_demand.Rows.begin(), g_demand.Rows.end(),
                   [](const CityWideDemandRow& a, const CityWideDemandRow& b) { return a.Demand > b.Demand; });
}

// Adds in 64 bits and clamps, so a row never goes below 0 or wraps: a demand of 5 with an amount
// of -8 stores 0. Unknown ids are ignored.
void AddToRow(int32_t commodity, int64_t amount) {
  CityWideDemandRow* r = Row(commodity);
  if (r == nullptr) return;
  r->Demand = static_cast<int32_t>(std::clamp<int64_t>(r->Demand + amount, 0, INT32_MAX));
}

// The units of a commodity a household wants: its money meant for it over
// what one unit costs a shop.
int32_t WantedUnits(const CHousehold& h, int32_t commodity, float unit) {
  // Truncates toward zero: 50 of money at a base price of 15 gives 3 units. A zero or negative
  // price, or negative money, gives 0.
  return unit > 0.0f ? std::max(0, static_cast<int32_t>(h.Want[commodity] / unit)) : 0;
}

// One person's demand for a commodity, in units.
int32_t ResidentDemand(const CPerson& p, int32_t commodity) {
  // A person whose household cannot be found wants nothing.
  const CHousehold* h = GetHousehold(p.Household);
  return h ? WantedUnits(*h, commodity, GetCommodityBasePrice(commodity)) : 0;
}

// What a business supplies of each commodity its type sells.
int32_t Supply(const CBusiness& b) { return GetSetupCostForArea(b.GetFootprintUnits(), b.Type); }

// Calls f(commodity) for each commodity the business's type sells.
template <class F>
void ForEachSoldCommodity(const CBusiness& b, F f) {
  // Reads at most kMaxTypeCommodities slots even if the type claims more, and skips ids outside
  // 0..kCommodityCount-1, so f only sees valid commodity ids.
  const BusinessType* t = b.GetTypeRow();
  if (t == nullptr) return;
  for (int s = 0; s < std::min<int>(t->CommodityCount, kMaxTypeCommodities); ++s) {
    int32_t c = g_TypeCommodities[b.Type][s].Commodity;
    if (c >= 0 && c < kCommodityCount) f(c);
  }
}

// Takes a business's supply off the table (sign -1) or gives it back (+1).
// Apartments supply places to live; every other business its commodities.
void ApplySupply(const CBusiness& b, int sign) {
  // Apartments change only the housing row, by their capacity: with sign -1, a capacity of 12
  // takes 12 off the homeless count.
  if (b.Type == kTypeApartments) {
    AddToRow(kAccommodationRow, sign * static_cast<int64_t>(b.Capacity));
    return;
  }
  // Every commodity the type sells gets the same amount.
  int32_t supply = Supply(b);
  ForEachSoldCommodity(b, [&](int32_t c) { AddToRow(c, sign * static_cast<int64_t>(supply)); });
}

// Guards every access to g_blockTypeCounts, so a bad block or type is ignored or reads as 0.
bool ValidCell(int32_t block, int32_t type) {
  return block >= 0 && block < kBlockCount && type >= 0 && type < kBusinessTypeCount;
}

}  // namespace

CityWideDemandTable& CityWideDemand() { return g_demand; }

const CityWideDemandRow* FindDemandRow(int32_t commodity) {
  for (const CityWideDemandRow& r : g_demand.Rows)
    if (r.Commodity == commodity) return &r;
  return nullptr;
}

int32_t GetCityWideDemand(int32_t commodity) {
  const CityWideDemandRow* r = FindDemandRow(commodity);
  return r ? r->Demand : 0;
}

void ClearCityWideDemand() {
  for (int32_t i = 0; i < kDemandRowCount; ++i) {
    CityWideDemandRow& r = g_demand.Rows[i];
    r = CityWideDemandRow{};
    r.Commodity = i;
    std::strncpy(r.Name, kCommodityNames[i], sizeof r.Name - 1);
  }
  g_demand.Ready = 0;
}

void ComputeCityWideDemand() {
  ClearCityWideDemand();
  // Every in-use person counts here, housed or not; GetCommodityResidentDemand counts only people
  // with housing status 2.
  for (const CPerson& p : g_People) {
    if (!p.InUse) continue;
    for (int32_t c = 0; c < kCommodityCount; ++c) AddToRow(c, ResidentDemand(p, c));
  }
  // Row cannot be null here because the clear just put each id 0..32 in slot order. This replaces,
  // rather than adds to, whatever the people loop left in the row.
  Row(kAccommodationRow)->Demand = GetHomelessCount();
  // Supply is taken off only after all demand is in. Since each step clamps at 0, subtracting
  // first would lose supply against a row that is still empty.
  for (const CBusiness& b : g_Businesses)
    if (b.InUse) ApplySupply(b, -1);
  SortRows();
  g_demand.Ready = 1;
}

void ModifyCWDforbusiness(int32_t business, int32_t direction) {
  const CBusiness* b = GetBusinessInUse(business);
  if (b == nullptr) {
    PlayWarningF("ModifyCWDforbusiness -- Got Bad Business!");
    return;
  }
  if (!g_demand.Ready) return;  // built from the records when the game starts
  // Opening (direction 1) takes supply off; any other direction gives it back.
  ApplySupply(*b, direction == 1 ? -1 : 1);
  SortRows();
}

void AdjustCommodityDemandCount(int32_t person, int32_t flags, int32_t direction) {
  if (person < 0 || person >= kMaxPeople || !g_People[person].InUse) return;
  // Only people flagged as needing a home move the housing row: arriving (0) adds 1, and any other
  // direction takes 1 off, clamped at 0.
  if (!g_demand.Ready || (flags & 1) == 0) return;
  AddToRow(kAccommodationRow, direction == 0 ? 1 : -1);
  SortRows();
}

int32_t GetHomelessCount() {
  int32_t n = 0;
  // Housing status 1 counts as homeless; the bool adds 0 or 1.
  for (const CPerson& p : g_People) n += p.InUse && GetHousingStatus(p) == 1;
  return n;
}

int32_t GetCommodityResidentDemand(int32_t commodity) {
  if (commodity < 0 || commodity >= kCommodityCount) return 0;
  int32_t sum = 0;
  for (const CPerson& p : g_People)
    if (p.InUse && GetHousingStatus(p) == 2) sum += ResidentDemand(p, commodity);
  return sum;
}

std::array<int32_t, kCommodityCount> GetResidentDemandByCommodity() {
  // Every commodity in one pass over the people: the computer players ask
  // this often, and a pass a commodity cost as much again for each.
  std::array<int32_t, kCommodityCount> demand{};
  // Prices are read once rather than once per person; each person's units equal what
  // ResidentDemand gives for the same household.
  std::array<float, kCommodityCount> unit{};
  for (int32_t c = 0; c < kCommodityCount; ++c) unit[c] = GetCommodityBasePrice(c);
  for (const CPerson& p : g_People) {
    if (!p.InUse || GetHousingStatus(p) != 2) continue;
    const CHousehold* h = GetHousehold(p.Household);
    if (h == nullptr) continue;
    for (int32_t c = 0; c < kCommodityCount; ++c)
      demand[c] += WantedUnits(*h, c, unit[c]);
  }
  return demand;
}

int32_t GetUnmetDemandTotal() {
  // Starts from housed residents' demand and subtracts each business's supply per commodity,
  // clamping at 0 after each business: a demand of 10 against two shops supplying 6 each leaves 4,
  // then 0, never -2. Apartments are skipped.
  std::array<int32_t, kCommodityCount> left = GetResidentDemandByCommodity();
  for (const CBusiness& b : g_Businesses) {
    if (!b.InUse || b.Type == kTypeApartments) continue;
    int32_t supply = Supply(b);
    ForEachSoldCommodity(b, [&](int32_t c) { left[c] = std::max(0, left[c] - supply); });
  }
  int32_t total = 0;
  for (int32_t v : left) total += v;
  return total;
}

void ResetCityDemand() {
  // Leaves Ready at 0, so later business and person adjustments do nothing until StartCityDemand
  // or a loaded chunk sets it.
  ClearCityWideDemand();
  for (auto& row : g_blockTypeCounts) row.fill(0);
  ClearBusinessDemands();
}

void StartCityDemand() {
  ComputeCityWideDemand();
  RecountBusinessTypesPerBlock();
}

// ---- Businesses of each type per block ----

BlockTypeCounts& BlockBusinessTypeCounts() { return g_blockTypeCounts; }

void RecountBusinessTypesPerBlock() {
  for (auto& row : g_blockTypeCounts) row.fill(0);
  for (const CBusiness& b : g_Businesses)
    if (b.InUse) IncBlockBusinessTypeCount(b.GetBlock(), b.Type);
}

void IncBlockBusinessTypeCount(int32_t block, int32_t type) {
  if (ValidCell(block, type)) ++g_blockTypeCounts[block][type];
}

void DecBlockBusinessTypeCount(int32_t block, int32_t type) {
  // Never goes below 0: a decrement on a cell already at 0 is dropped.
  if (ValidCell(block, type) && g_blockTypeCounts[block][type] > 0) --g_blockTypeCounts[block][type];
}

int32_t GetBlockBusinessTypeCount(int32_t block, int32_t type) {
  return ValidCell(block, type) ? g_blockTypeCounts[block][type] : 0;
}

// ---- Scripted business demands ----

bool AddBusinessDemand(int32_t type, int32_t amount) {
  if (!IsBusinessType(type)) {
    PlayWarningF("C_AddBusDemand: invalid business type %d", type);
    return false;
  }
  if (g_busDemandCount >= kMaxBusinessDemands) {
    PlayWarningF("C_AddBusDemand: the business demand list is full");
    return false;
  }
  // The last two fields of every new row start at 0.
  g_busDemands[g_busDemandCount++] = BusinessDemandRow{type, amount, 0, 0};
  return true;
}

void ClearBusinessDemands() {
  g_busDemands.fill(BusinessDemandRow{});
  g_busDemandCount = 0;
}

int32_t BusinessDemandCount() { return g_busDemandCount; }
// An out-of-range i is clamped to 0..44 and returns the first or last slot; any slot past the
// count holds a default row.
const BusinessDemandRow& GetBusinessDemand(int32_t i) { return g_busDemands[std::clamp(i, 0, kMaxBusinessDemands - 1)]; }

// ---- Save chunk ----

CityDemandRecord CaptureCityDemand() {
  // Ids and demands are stored in the current sorted order, so rows with equal demand keep their
  // order after a load; names are not stored.
  CityDemandRecord r;
  for (int i = 0; i < kDemandRowCount; ++i) {
    r.Ids[i] = g_demand.Rows[i].Commodity;
    r.Demands[i] = g_demand.Rows[i].Demand;
  }
  r.Ready = g_demand.Ready;
  for (int b = 0; b < kBlockCount; ++b)
    for (int t = 0; t < kBusinessTypeCount; ++t) r.Counts[b][t] = g_blockTypeCounts[b][t];
  return r;
}

void ApplyCityDemand(const CityDemandRecord& r) {
  for (int i = 0; i < kDemandRowCount; ++i) {
    CityWideDemandRow& row = g_demand.Rows[i];
    row = CityWideDemandRow{};
    row.Commodity = r.Ids[i];
    row.Demand = r.Demands[i];
    // Names are rebuilt from the ids; the record's Visit requires each id to be in 0..32 and to
    // appear only once.
    std::strncpy(row.Name, CommodityName(r.Ids[i]).data(), sizeof row.Name - 1);
  }
  g_demand.Ready = r.Ready;
  for (int b = 0; b < kBlockCount; ++b)
    for (int t = 0; t < kBusinessTypeCount; ++t) g_blockTypeCounts[b][t] = r.Counts[b][t];
}

// ---- Name tables ----

std::string_view CommodityName(int32_t id) { return (id >= 0 && id < kDemandRowCount) ? kCommodityNames[id] : ""; }
// Kinds 0..8 and tokens 0..9 match the table lengths; any other value gets a placeholder.
std::string_view CardName(int32_t kind) { return (kind >= 0 && kind < 9) ? kCardNames[kind] : " "; }
std::string_view TokenName(int32_t token) { return (token >= 0 && token < 10) ? kTokenNames[token] : "-"; }
