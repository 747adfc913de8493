/*
 * Keeps the pool of building records plus one spare record outside it, the three building kinds
 * with their names and figures, and the price and cost formulas built on a building's lots,
 * floors, quality and block prestige. ResetBuildings clears every record and its local request
 * marks. AllocBuilding only finds the first record not in use, and InitBuilding then fills it and
 * sets InUse. Owner, capacity, rental value, novelty and buyout price are read from the record and
 * its linked block. EstimateBuildingCost returns a whole-unit cost and leaves its parts in
 * g_LastCostEstimate for later reads.
 */
#include "city/buildings.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "city/blocks.h"
#include "city/business.h"
#include "city/city_services.h"
#include "city/local_drafts.h"
#include "session/game_clock.h"
#include "session/game_messages.h"
#include "session/player.h"
#include "session/session_state.h"
#include "engine/core/error.h"

std::array<BuildingKind, kBuildingKindCount> g_BuildingKinds;
std::array<CBuilding, kBuildingPoolSize> g_Buildings;
BuildingCostEstimate g_LastCostEstimate;

namespace {

// Record with id -1, cleared together with the pool; it is not in g_Buildings, so GetBuilding
// never returns it.
CBuilding g_spareBuilding;

constexpr const char* kKindNames[kBuildingKindCount] = {"RETAIL", "RESIDENTIAL", "LANDSCAPE"};
// Seven figures in BuildingFigure order, the same for every kind: rent 10, life expectancy 10, the
// rest 0.
constexpr uint16_t kKindStartFigures[7] = {10, 10, 0, 0, 0, 0, 10};

// Replaces the whole record, which drops its block link, list links and visual, then puts the id
// back, because a saved row must carry its own row number.
void ClearBuildingRecord(CBuilding& b, int32_t id) {
  b = CBuilding{};
  b.Id = id;
  LocalBuildingMarks(id) = BuildingRequestMarks{};
}

}  // namespace

void ResetBuildingKinds() {
  for (int i = 0; i < kBuildingKindCount; ++i) {
    BuildingKind& k = g_BuildingKinds[i];
    std::memset(k.Name, 0, sizeof(k.Name));
    // The name is zeroed first and at most size - 1 bytes are copied, so the name always keeps a
    // closing zero.
    std::strncpy(k.Name, kKindNames[i], sizeof(k.Name) - 1);
    std::memcpy(k.Figures, kKindStartFigures, sizeof(k.Figures));
  }
}

int FindBuildingKindByName(std::string_view name) {
  for (int i = 0; i < kBuildingKindCount; ++i) {
    std::string_view kind = g_BuildingKinds[i].Name;
    if (kind.size() != name.size()) continue;
    bool same = true;
    for (size_t c = 0; c < kind.size() && same; ++c)
      same = std::toupper(static_cast<unsigned char>(kind[c])) == std::toupper(static_cast<unsigned char>(name[c]));
    if (same) return i;
  }
  return -1;
}

float QualityFactor(uint8_t quality) {
  if (quality == 0) return 1.0f;
  if (quality == 1) return 1.2f;
  // Quality 0 gives 1.0, quality 1 gives 1.2, and any other value gives 1.5.
  return 1.5f;
}

// Prestige 0 gives 1.0 and prestige 2 gives 2.0.
float PrestigeFactor(float prestige) { return prestige * 0.5f + 1.0f; }

// For example, 12 units give 12 * 0.6 + 0.8 = 8.0.
float AreaFactor(int32_t units) { return static_cast<float>(units) * 0.6f + 0.8f; }

// ---- Pool ----------------------------------------------------------------------

CBuilding* AllocBuilding() {
  // Scans from index 0, so the lowest free record wins. It does not set InUse, so two calls
  // without an InitBuilding between them return the same record.
  for (CBuilding& b : g_Buildings) {
    if (!b.InUse) return &b;
  }
  ReportError(1, 0, "Ran out of building objects");
  return nullptr;
}

CBuilding* GetSpareBuilding() { return &g_spareBuilding; }

CBuilding* GetBuilding(int32_t id) {
  // Records not in use are returned as well; callers check InUse themselves.
  return (id >= 0 && id < kBuildingPoolSize) ? &g_Buildings[id] : nullptr;
}

void ResetBuildings() {
  ClearBuildingRecord(g_spareBuilding, -1);
  for (int i = 0; i < kBuildingPoolSize; ++i) ClearBuildingRecord(g_Buildings[i], i);
}

void RefreshBuildingModel(CBuilding& b) {
  if (!b.Visual.Built) return;
  // Unbuilt buildings are plain boxes and are skipped, as are landscape buildings that hold a
  // business.
  if (b.BusinessIndex >= 0 && b.Kind == kKindLandscape) return;
  City().visuals->RebuildSigns(b);
}

// ---- Record ----------------------------------------------------------------------

void CBuilding::InitBuilding(int x1, int z1, int x2, int z2, int floors, float centreX, float centreZ,
                             int32_t seed, int32_t kind, uint8_t quality, float value) {
  // Lot and floor numbers are truncated to 8 bits; lots lie in 0..6.
  X1 = static_cast<uint8_t>(x1);
  Z1 = static_cast<uint8_t>(z1);
  X2 = static_cast<uint8_t>(x2);
  Z2 = static_cast<uint8_t>(z2);
  Floors = static_cast<uint8_t>(floors);
  CentreX = centreX;
  CentreZ = centreZ;
  ArchitectSeed = seed;
  Kind = kind;
  Quality = quality;
  Value = value;
  Status = kStatusPlaced;
  InUse = 1;
  BusinessIndex = -1;
  Owner = 0;
  // The kind's rent figure is copied here, so later changes to the kind's figures leave this
  // building's rent as it was. An out-of-range kind gets 0.
  RentPerUnit = (kind >= 0 && kind < kBuildingKindCount) ? g_BuildingKinds[kind].Figures[kFigureRent] : 0;
  // For example, decade 3 and year 4 give 34.
  BuiltYear = GameClock().decade * 10 + GameClock().yearInDecade;
  LocalBuildingMarks(Id) = BuildingRequestMarks{};
}

CPlayer* CBuilding::GetOwner() const { return PlayerTable().ByNumber(Owner); }

// 0, which is the city, when the building is not linked to a block.
int32_t CBuilding::GetBlockOwnerNumber() const { return Block ? Block->Owner : 0; }

CPlayer* CBuilding::GetBlockOwner() const {
  int32_t owner = GetBlockOwnerNumber();
  return PlayerTable().ByNumber(owner);
}

void CBuilding::SetOwner(uint8_t player) {
  Owner = player;
  StampOwnerChange();
  RefreshBuildingModel(*this);
}

// GetNoveltyPercent counts hours from this tick.
void CBuilding::StampOwnerChange() { OwnerChangeTick = static_cast<int32_t>(LogicTick()); }

void CBuilding::SendBuyoutRequest() const {
  Post(BuyoutMsg{BuildingId{Id}});
}

// Inclusive lot ranges. For example, lots 1..3 by 2..2 with 4 floors give 3 * 1 * 4 = 12 units.
int32_t CBuilding::VolumeUnits() const { return (X2 - X1 + 1) * (Z2 - Z1 + 1) * Floors; }

float CBuilding::PrestigeFactor() const { return ::PrestigeFactor(Block ? Block->Prestige : 0.0f); }

int32_t CBuilding::GetCapacity(int32_t businessType) const {
  // Adding 0.999 before truncating rounds up. For example, 12 units at density 0.55 give 6.6, then
  // 7.599, then 7.
  float c = static_cast<float>(VolumeUnits()) * BusinessTypeDensity(businessType) + 0.999f;
  return static_cast<int32_t>(c);
}

float CBuilding::GetBusinessSetupCost(int32_t businessType) const {
  return QualityFactor(Quality) * AreaFactor(VolumeUnits()) * PrestigeFactor() *
         BusinessTypeRefurbCost(businessType);
}

float CBuilding::GetRentalValue() const {
  // A kind outside 0..2 falls back to the row of kind 0.
  int k = (Kind >= 0 && Kind < kBuildingKindCount) ? Kind : 0;
  return static_cast<float>(VolumeUnits()) * PrestigeFactor() *
         static_cast<float>(g_BuildingKinds[k].Figures[kFigureCostToDemolish]);
}

namespace {

// The parts are booked one by one: in whole cents, what is taken is the
// shown sum to the cent.
float ToCents(float amount) { return std::round(amount * 100.0f) / 100.0f; }

BuildingCostEstimate InWholeCents(const BuildingCostEstimate& e) {
  return {ToCents(e.Construction), ToCents(e.StockCost), ToCents(e.RentEstimate), ToCents(e.UtilityCharge)};
}

bool BlockOwnerHasDistrictSet(const CBlock* block) {
  if (block == nullptr || block->Owner == 0) return false;
  // Falls back to the block's own index when DefIndex is out of range.
  int def = (block->DefIndex >= 0 && block->DefIndex < kBlockCount) ? block->DefIndex : block->Index;
  const CPlayer* owner = PlayerTable().ByNumber(block->Owner);
  return owner != nullptr && owner->OwnsDistrictSet(g_BlockDefs[def].District);
}

}  // namespace

int32_t CBuilding::GetNoveltyPercent() const {
  if (BlockOwnerHasDistrictSet(Block)) return 0;
  // Whole game hours since the last owner change. For example, 1875 ticks is 3 hours, which gives
  // 97 percent, and after 100 hours the result stays at 0.
  int32_t hours = (static_cast<int32_t>(LogicTick()) - OwnerChangeTick) / kLogicTicksPerHour;
  int32_t n = 100 - hours;
  return n < 0 ? 0 : n;
}

float CBuilding::GetBuyoutPrice() const {
  if (BusinessIndex < 0) return 0.0f;
  const CBusiness* business = GetBusinessInUse(BusinessIndex);
  float r = business ? business->GetRating() : 0.0f;
  float n = static_cast<float>(GetNoveltyPercent()) * 0.01f;
  // The price is rating plus novelty squared times rating times the prestige factor. For example,
  // rating 1000, novelty 50 and factor 1 give 1000 + 0.25 * 1000 = 1250, and 750 after the
  // district-set cut.
  float price = r + n * n * r * PrestigeFactor();
  if (BlockOwnerHasDistrictSet(Block)) price *= 0.6f;
  return price;
}

int32_t EstimateBuildingCost(int32_t block, int32_t units, int32_t kind, int32_t businessType, uint8_t quality,
                             int32_t player) {
  // Cleared first, so a rejected call leaves every part at zero.
  g_LastCostEstimate = BuildingCostEstimate{};
  const CBlock* b = GetBlock(block);
  if (b == nullptr || kind < 0 || kind >= kBuildingKindCount) {
    ReportError(1, 0, "EstimateBuildingCost: Invalid block or building kind.");
    return 0;
  }
  float qf = QualityFactor(quality);
  float pf = PrestigeFactor(b->Prestige);
  float af = AreaFactor(units);
  const BuildingKind& k = g_BuildingKinds[kind];
  float construction = qf * pf * static_cast<float>(k.Figures[kFigureCostPerUnit]) * af;
  // Landscape adds no refurbishment part.
  if (kind != kKindLandscape) construction += qf * BusinessTypeRefurbCost(businessType) * pf * af;
  BuildingCostEstimate& e = g_LastCostEstimate;
  e.Construction = construction;
  // Before hour 6 only the construction part is set, and it alone is returned.
  if (GameClock().hour < 6) {
    e = InWholeCents(e);
    return static_cast<int32_t>(construction);
  }

  if (kind == kKindRetail) e.StockCost = GetBusinessStockCost(businessType, units);
  float rentUnit = static_cast<float>(k.Figures[kFigureRent]) * pf * qf;
  // The rent part is stored for display but is not part of the returned total.
  e.RentEstimate = DampedAreaValue(units, rentUnit);
  // Utility blocks in order: telecoms, gas, water, electricity.
  for (int u = 0; u < 4; ++u) {
    // A player who owns a utility's block pays no charge for that utility.
    if (g_Blocks[kUtilityBlocks[u]].Owner == player) continue;
    e.UtilityCharge += static_cast<float>(units) * BusinessTypeUtilityNeed(businessType, u);
  }
  // Summed and truncated before the parts are rounded to cents.
  const int32_t whole = static_cast<int32_t>(construction + e.StockCost + e.UtilityCharge);
  e = InWholeCents(e);
  return whole;
}
