/*
 * Tests of the business records: opening hours, rounded prices, stocking and restock, stock
 * targets, selling, day close, daily settlement, owner changes and rating, residents, record
 * reuse, events, price messages and save chunks. The Businesses fixture builds on EconomyTest: it
 * defines two commodities and a bakery type selling both, and places one shop building, so each
 * test opens businesses through Open or OpenShop. It then drives the hourly, daily and day-close
 * steps and checks record fields and player ledgers. An owner's edits go to a draft and reach the
 * record only when a price message is applied, after DecodeRecord has checked it. BusinessSaves
 * adds save hooks and a per-process save file that TearDown removes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "city/blocks.h"
#include "city/buildings.h"
#include "city/local_drafts.h"
#include "economy_fixture.h"
#include "session/save_chunks.h"

namespace {

// Indices the fixture uses: type 0 is set up as the bakery, commodities 3 and 5 as its bread and
// drinks, and block 10 holds the shop's building.
constexpr int32_t kBakery = 0;
constexpr int32_t kBread = 3;
constexpr int32_t kDrinks = 5;
constexpr int kShopBlock = 10;

// Every test starts with both commodities at value 1.0, the bakery selling them, and the shop
// building placed but no business open in it.
class Businesses : public EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    // Value 1.0 and markup 1.5 give bread a price of 1.5; drinks at markup 1.23 come to 1.3, so
    // the margins are 0.5 and 0.3 a unit.
    DefineCommodity(kBread, 1.0f, 1.5f);
    DefineCommodity(kDrinks, 1.0f, 1.23f);
    DefineShopType(kBakery, {kBread, kDrinks});
    shopBuilding = Place(kShopBlock, 0, 0, 1, 1, 1);  // 2 x 2 lots, one floor: 4 units, 40 stock
  }
  // Returns a reference into g_Businesses at the index Open hands back; the default owner is
  // player 1.
  CBusiness& OpenShop(int32_t owner = 1) { return g_Businesses[Open(kBakery, owner, shopBuilding)]; }

  // A residence (type 42) of `floors` floors on one lot.
  int32_t OpenResidence(int block, int x, int z, int floors, float density, int32_t owner = 1, uint8_t quality = 0) {
    // The residence type must be made available before Open accepts it; with one floor, density 4
    // gives a capacity of 4 and density 2 room for two residents, as the tests below show.
    g_BusinessTypes[kTypeApartments].Available = 1;
    g_BusinessTypes[kTypeApartments].Density = density;
    int32_t building = Place(block, x, z, x, z, floors, kKindResidential, quality);
    return Open(kTypeApartments, owner, building);
  }

  // Bakeries use gas; player 2 owns the gasworks, which pays out in full.
  static void RunGasworksForPlayer2() {
    // Only a gas need on the bakery type makes opening a shop charge gas to the gasworks' owner.
    g_BusinessTypes[kBakery].GasNeed = 1.0f;
    g_Blocks[kUtilitySlotBlocks[kUtilityGas]].Owner = 2;
    GetUtilityIncome().incomeMultiplier = 4.0f;
  }

  // Stays -1 until SetUp places the building.
  int32_t shopBuilding = -1;
};

// Close is exclusive (9-17 is closed at 17), a close before the open wraps over midnight (18-2 is
// open at 23, closed at 1), and equal hours or 0-24 mean open all day.
TEST(HourRule, Table) {
  struct Case {
    int open, close, hour, state;
  } cases[] = {
      {9, 17, 8, kClosed}, {9, 17, 9, kOpen},   {9, 17, 16, kOpen},  {9, 17, 17, kClosed}, {9, 17, 23, kClosed},
      {18, 2, 17, kClosed}, {18, 2, 18, kOpen}, {18, 2, 23, kOpen},  {18, 2, 1, kClosed},  {9, 9, 9, kOpen},
      {9, 9, 23, kOpen},   {0, 0, 0, kOpen},    {0, 24, 23, kOpen},  {6, 0, 5, kClosed},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HourRuleState(c.open, c.close, c.hour), c.state) << c.open << "-" << c.close << " at " << c.hour;
}

// The hourly update sets the state from the hours, but a held-closed state survives it; a
// residence stays open whatever it is asked, even at 3.
TEST_F(Businesses, OpenStateFollowsHoursUnlessHeldAndResidencesStayOpen) {
  CBusiness& shop = OpenShop();
  GameClock().hour = 8;
  UpdateBusinessesHourly();
  EXPECT_EQ(shop.OpenState, kClosed);
  GameClock().hour = 10;
  UpdateBusinessesHourly();
  EXPECT_EQ(shop.OpenState, kOpen);
  shop.UpdateOpenState(kHeldClosed);
  UpdateBusinessesHourly();
  EXPECT_EQ(shop.OpenState, kHeldClosed);
  shop.UpdateOpenState(7);  // not a state: ignored
  EXPECT_EQ(shop.OpenState, kHeldClosed);

  // Block 11 keeps the residence apart from the shop's block 10.
  CBusiness& home = g_Businesses[OpenResidence(11, 0, 0, 2, 1.0f)];
  GameClock().hour = 3;
  home.UpdateOpenState(-1);
  EXPECT_EQ(home.OpenState, kOpen);
  home.UpdateOpenState(kHeldClosed);
  EXPECT_EQ(home.OpenState, kOpen);
}

// Each price is value times markup plus 0.09, cut to tenths: 1.23 + 0.09 = 1.32 gives 1.3, 0.33 +
// 0.09 = 0.42 gives 0.4, and 1.5 + 0.09 = 1.59 gives 1.5.
TEST_F(Businesses, PricesRoundToTenthsAfterAddingNineHundredths) {
  struct Case {
    float value, markup, price;
  } cases[] = {{1.0f, 1.5f, 1.5f}, {1.0f, 1.23f, 1.3f}, {2.0f, 1.0f, 2.0f}, {0.33f, 1.0f, 0.4f}, {0.0f, 3.0f, 0.0f}};
  // Each case opens a fresh shop after redefining the commodity and closes it again, so the next
  // case starts from a free record.
  for (const Case& c : cases) {
    DefineCommodity(kBread, c.value, c.markup);
    CBusiness& shop = OpenShop();
    EXPECT_NEAR(shop.GetCommodityPrice(kBread), c.price, 1e-5f) << c.value << " x " << c.markup;
    // The saved copy of the price is set together with the price at opening.
    EXPECT_EQ(shop.PriceCopy[0], shop.Price[0]);
    CloseBusiness(shop.Index);
  }
}

TEST_F(Businesses, OpenedInTheDayIsStockedAndPaysForIt) {
  GameClock().hour = 9;
  RunGasworksForPlayer2();
  CBusiness& shop = OpenShop();
  EXPECT_EQ(shop.Slots[0].Stock, 20);
  EXPECT_EQ(shop.Slots[1].Stock, 20);
  EXPECT_EQ(shop.StockTarget[0], 20);
  EXPECT_EQ(shop.TotalStock, 40);
  EXPECT_FLOAT_EQ(shop.Accounts[kLineStock], -40.0f);
  EXPECT_FLOAT_EQ(players.MoneyIn(17), -40.0f);
  // Margin of the full stock at the rounded prices: 20 x 0.5 + 20 x 0.3.
  EXPECT_NEAR(shop.PotentialIncome, 16.0f, 1e-4f);
  // The first day's gas charge reaches the gasworks' owner at once.
  EXPECT_GT(players.MoneyIn(int32_t(kLedgerUtilityFirst) + kUtilityGas), 0.0f);
  // Nothing is left waiting in the gasworks' takings, since the charge was already handed out.
  EXPECT_FLOAT_EQ(GetUtilityIncome().takings[kUtilityGas], 0.0f);
  // Opening also binds the building to the business, completes it, and marks both commodities on
  // the block.
  EXPECT_EQ(g_Buildings[shopBuilding].BusinessIndex, shop.Index);
  EXPECT_EQ(g_Buildings[shopBuilding].Status, kStatusComplete);
  EXPECT_EQ(g_Blocks[kShopBlock].CommodityMask, (1u << kBread) | (1u << kDrinks));
}

// At hour 3 the targets are set but nothing is delivered or charged; the daily settlement at 6
// does the first delivery.
TEST_F(Businesses, OpenedBeforeSixGetsTargetsButNoStockUntilTheRestock) {
  GameClock().hour = 3;
  RunGasworksForPlayer2();
  CBusiness& shop = OpenShop();
  EXPECT_EQ(shop.StockTarget[0], 20);
  EXPECT_EQ(shop.Slots[0].Stock, 0);
  EXPECT_EQ(shop.TotalStock, 0);
  EXPECT_FLOAT_EQ(shop.Accounts[kLineStock], 0.0f);
  EXPECT_FLOAT_EQ(players.LedgerTotal(), 0.0f);  // no stock, rent or utilities yet
  EXPECT_TRUE(IsEarlyHour());

  GameClock().hour = 6;
  SettleBusinessesDaily();
  EXPECT_EQ(shop.Slots[0].Stock, 20);
  EXPECT_EQ(shop.Slots[1].Stock, 20);
  EXPECT_FLOAT_EQ(shop.Accounts[kLineStock], -40.0f);
}

// After selling 10 bread, the slots hold 10 bread and 20 drinks.
TEST_F(Businesses, RestockDiscardsHalfAndRefillsOnlyWhenTheWholeShortfallFits) {
  CBusiness& shop = OpenShop();
  EXPECT_EQ(shop.Sell(kBread, 10), 10);
  // Clearing the stock line and the ledgers leaves only what this restock adds.
  shop.Accounts[kLineStock] = 0;
  players.ClearLedgers();
  // Restock first discards half of each slot (5 bread, 10 drinks) and then refills to 20: 15 + 10
  // = 25 units delivered.
  shop.Restock(false);
  EXPECT_EQ(shop.Slots[0].DiscardedPerDay[0], 5);
  EXPECT_EQ(shop.Slots[1].DiscardedPerDay[0], 10);
  EXPECT_EQ(shop.Slots[0].Stock, 20);
  EXPECT_EQ(shop.Slots[1].Stock, 20);
  EXPECT_FLOAT_EQ(shop.Accounts[kLineStock], -25.0f);  // 15 + 10 delivered at 1.0
  EXPECT_FLOAT_EQ(players.MoneyIn(19), -15.0f);  // 5 bread and 10 drinks discarded at 1.0
  EXPECT_EQ(shop.InStockMask, g_BusinessTypes[kBakery].CommodityMask);

  // A target beyond the free space: nothing is delivered at all.
  shop.StockTarget[0] = 40;
  shop.Accounts[kLineStock] = 0;
  shop.Restock(false);
  EXPECT_EQ(shop.Slots[0].Stock, 10);
  EXPECT_EQ(shop.Slots[1].Stock, 10);
  EXPECT_FLOAT_EQ(shop.Accounts[kLineStock], 0.0f);
}

// With 60 in each slot, over the capacity of 40, the restock still halves each slot to 30 and
// delivers nothing, instead of cutting stock to the targets.
TEST_F(Businesses, OverfilledShopDeliversNothingRatherThanTakingStockAway) {
  CBusiness& shop = OpenShop();
  shop.Slots[0].Stock = 60;
  shop.Slots[1].Stock = 60;
  shop.StockTarget[0] = shop.StockTarget[1] = 40;
  shop.Restock(true);
  EXPECT_EQ(shop.Slots[0].Stock, 30);
  EXPECT_EQ(shop.Slots[1].Stock, 30);
}

// cardEffect 2 halves the delivery: 10 a slot, 20 units at 1.0.
TEST_F(Businesses, SupplyStatesHalveDeliveriesOrCost) {
  CBusiness& shop = OpenShop();
  shop.ClearStock();
  EXPECT_EQ(shop.TotalStock, 0);
  PlayerBooks::Of(1).cardEffect = 2;
  shop.Accounts[kLineStock] = 0;
  shop.Restock(false);
  EXPECT_EQ(shop.Slots[0].Stock, 10);
  EXPECT_FLOAT_EQ(shop.Accounts[kLineStock], -20.0f);

  shop.ClearStock();
  // cardEffect 1 delivers in full but charges half, 40 units for 20.
  PlayerBooks::Of(1).cardEffect = 1;
  shop.Accounts[kLineStock] = 0;
  shop.Restock(false);
  EXPECT_EQ(shop.Slots[0].Stock, 20);
  EXPECT_FLOAT_EQ(shop.Accounts[kLineStock], -20.0f);  // 40 units at half cost

  shop.Accounts[kLineStock] = 0;
  shop.ClearStock();
  shop.Restock(true);  // chance card: free
  EXPECT_EQ(shop.Slots[0].Stock, 20);
  EXPECT_FLOAT_EQ(shop.Accounts[kLineStock], 0.0f);
}

// SetStockTarget only edits the owner's draft; the record keeps its targets until a price message
// applies them.
TEST_F(Businesses, StockTargetsStayWithinTheSlotShareAndTheFreeRoom) {
  CBusiness& shop = OpenShop();
  // With the other slot's target at 20 of the capacity 40, asking 30 leaves the draft at 20, so it
  // is not marked changed.
  shop.SetStockTarget(0, 30);  // no room left: both slots hold 20 of 40
  EXPECT_EQ(BusinessDraftOf(shop).StockTarget[0], 20);
  EXPECT_FALSE(BusinessDraftChanged(shop.Index));
  shop.SetStockTarget(1, 5);
  EXPECT_EQ(BusinessDraftOf(shop).StockTarget[1], 5);
  EXPECT_TRUE(BusinessDraftChanged(shop.Index));
  // The 35 granted is the capacity 40 less slot 1's new target of 5.
  shop.SetStockTarget(0, 100);  // room 15, share 40 - 20
  EXPECT_EQ(BusinessDraftOf(shop).StockTarget[0], 35);
  // A negative target and a slot index past the slots are both ignored.
  shop.SetStockTarget(0, -1);
  shop.SetStockTarget(7, 1);
  EXPECT_EQ(BusinessDraftOf(shop).StockTarget[0], 35);
  EXPECT_EQ(shop.StockTarget[0], 20);  // applied only by the price message
  EXPECT_EQ(shop.StockTargetCopy[0], 20);

  // With half weights a slot's share is half the capacity.
  CloseBusiness(shop.Index);
  // Weights of 50 each give each slot half the capacity of 40, so even with slot 1 at 0, slot 0
  // gets no more than 20.
  ClearBusinessTypeCommodities();
  AddBusinessTypeCommodity(kBakery, kBread, 50);
  AddBusinessTypeCommodity(kBakery, kDrinks, 50);
  CBusiness& half = OpenShop();
  half.SetStockTarget(1, 0);
  half.SetStockTarget(0, 100);
  EXPECT_EQ(BusinessDraftOf(half).StockTarget[0], 20);
}

// A sale takes at most what the slot holds: of the 20 bread, 15 then 5 are sold, and the third
// sale gets none.
TEST_F(Businesses, SellingNeverTakesMoreThanTheSlotHolds) {
  CBusiness& shop = OpenShop();
  LogicTick() = 5000;
  EXPECT_EQ(shop.Sell(kBread, 15), 15);
  EXPECT_EQ(shop.Sell(kBread, 10), 5);
  EXPECT_EQ(shop.Slots[0].Stock, 0);
  EXPECT_EQ(shop.Sell(kBread, 3), 0);
  EXPECT_EQ(shop.Slots[0].Stock, 0);
  // Only the drinks' 20 remain, and bread drops out of the in-stock mask.
  EXPECT_EQ(shop.TotalStock, 20);
  EXPECT_EQ(shop.InStockMask & (1u << kBread), 0u);
  EXPECT_EQ(shop.Slots[0].SoldPerDay[0], 20);
  // Takings are 20 x 1.5 = 30 and the margin 20 x 0.5 = 10, both counted to the shop and to ledger
  // 35.
  EXPECT_NEAR(shop.Slots[0].TakingsToday, 30.0f, 1e-4f);
  EXPECT_NEAR(shop.Slots[0].MarginToday, 10.0f, 1e-4f);
  EXPECT_NEAR(shop.Accounts[kLineSales], 30.0f, 1e-4f);
  EXPECT_NEAR(players.MoneyIn(35), 30.0f, 1e-4f);
  EXPECT_EQ(players.Sales(1), 400);
  EXPECT_EQ(players.Units(1), 20);
  // The sale stamps the current logic tick on the record.
  EXPECT_EQ(shop.LastActivityTick, 5000);
  // A negative quantity and a commodity the type does not sell both sell nothing.
  EXPECT_EQ(shop.Sell(kDrinks, -4), 0);
  EXPECT_EQ(shop.Sell(0, 1), 0);  // a commodity it does not sell
}

// Four bread sold at 1.5 make yesterday's takings 6 after the close.
TEST_F(Businesses, DayCloseKeepsFourDaysOfProfitAndClearsTheNewDay) {
  CBusiness& shop = OpenShop();
  shop.OpenHour = 8;
  shop.CloseHour = 18;
  shop.Sell(kBread, 4);
  float profit = shop.GetProfit();
  // Closing the day moves Day on, puts the day's profit into the ring and clears today's figures.
  CloseBusinessDay();
  EXPECT_EQ(shop.Day, 1);
  EXPECT_FLOAT_EQ(shop.ProfitRing[0], profit);
  EXPECT_FLOAT_EQ(shop.GetLastDayProfit(), profit);
  EXPECT_FLOAT_EQ(shop.GetProfit(), 0.0f);
  EXPECT_NEAR(shop.Slots[0].TakingsYesterday, 6.0f, 1e-5f);
  EXPECT_FLOAT_EQ(shop.Slots[0].TakingsToday, 0.0f);
  EXPECT_EQ(shop.GetLastDaySales(), 4);
  EXPECT_EQ(shop.GetTodaySales(), 0);
  // Open 8 to 18, the shop is closed when the new day begins.
  EXPECT_EQ(shop.OpenState, kClosed);
  // Open round the clock (a hotel): open through the new day's first hour.
  shop.OpenHour = 0;
  shop.CloseHour = 24;
  CloseBusinessDay();
  EXPECT_EQ(shop.OpenState, kOpen);
  // Four closes in all bring Day back to 0, so the ring holds four days and a reused day starts
  // cleared.
  for (int d = 0; d < 2; ++d) CloseBusinessDay();
  EXPECT_EQ(shop.Day, 0);
  EXPECT_EQ(shop.Slots[0].SoldPerDay[0], 0);  // the old day's count is cleared on reuse
  EXPECT_FLOAT_EQ(shop.ProfitRing[1], 0.0f);
}

// Type 20 has no commodities, so the day close leaves its slots as they are but still moves Day
// on.
TEST_F(Businesses, DayCloseLeavesSlotsAloneWithoutCommodities) {
  g_BusinessTypes[20].Available = 1;
  int32_t building = Place(12, 0, 0, 0, 0, 1);
  CBusiness& cinema = g_Businesses[Open(20, 1, building)];
  cinema.Slots[0].TakingsToday = 9.0f;
  CloseBusinessDay();
  EXPECT_FLOAT_EQ(cinema.Slots[0].TakingsToday, 9.0f);
  EXPECT_EQ(cinema.Day, 1);
}

// Block 11 belongs to player 2, so player 1's residence owes it ground rent.
TEST_F(Businesses, DailySettlementCollectsRentGroundRentAndUtilities) {
  g_Blocks[11].Owner = 2;
  g_Blocks[11].Prestige = 0;
  g_BusinessTypes[kTypeApartments].TelecomNeed = 1;
  g_BusinessTypes[kTypeApartments].WaterNeed = 2;
  // The residence's owner runs the water works, so water costs it nothing.
  g_Blocks[kUtilitySlotBlocks[kUtilityWater]].Owner = 1;  // the owner runs the water works: no water charge
  int32_t b = OpenResidence(11, 0, 0, 1, 4.0f);
  CBusiness& home = g_Businesses[b];
  EXPECT_EQ(home.Capacity, 4);
  EXPECT_EQ(home.GroundRent, 10);  // one unit at rent 10, prestige 0, quality 0
  EXPECT_FLOAT_EQ(home.RentPerPlace, 60.0f);
  CPerson& a = NewPerson();
  CPerson& c = NewPerson();
  House(a, b);
  House(c, b);
  g_Households[a.Household].Money = 100;
  g_Households[c.Household].Money = 100;
  // Zeroing the accounts and ledgers leaves only the settlement's own amounts.
  std::fill(std::begin(home.Accounts), std::end(home.Accounts), 0.0f);
  players.ClearLedgers();

  // Each of the two residents pays the rent of 60 out of 100, leaving 40; the owner receives 120
  // in its rent line and ledger 33.
  SettleBusinessesDaily();
  EXPECT_FLOAT_EQ(g_Households[a.Household].Money, 40.0f);
  EXPECT_FLOAT_EQ(home.Accounts[kLineRentReceived], 120.0f);
  EXPECT_FLOAT_EQ(players.MoneyIn(33), 120.0f);
  EXPECT_EQ(home.OccupantsAtSettlement, 2);
  // The ground rent of 10 leaves the owner through ledger 14 and arrives in ledger 34.
  EXPECT_FLOAT_EQ(home.Accounts[kLineGroundRent], -10.0f);
  EXPECT_FLOAT_EQ(players.MoneyIn(14), -10.0f);
  EXPECT_FLOAT_EQ(players.MoneyIn(34), 10.0f);
  // The telephone need of 1 costs 1; water stays at 0 as above.
  EXPECT_FLOAT_EQ(home.Accounts[kLineTelephone], -1.0f);
  EXPECT_FLOAT_EQ(home.Accounts[kLineWater], 0.0f);
  // Paid out to the telephone company's owner at opening; today's charge waits for the payout.
  EXPECT_FLOAT_EQ(GetUtilityIncome().takings[kUtilityTelephone], 1.0f);
  // The day close turns the settled rent into yesterday's rent, and the residence stays open.
  CloseBusinessDay();
  EXPECT_FLOAT_EQ(home.LastDayRent, 120.0f);
  EXPECT_EQ(home.OpenState, kOpen);
}

// A quality-2 retail building of four units rates 40 points, and a change of owner moves them all.
TEST_F(Businesses, OwnerChangeMovesRatingPoints) {
  int32_t fine = Place(13, 0, 0, 1, 1, 1, kKindRetail, 2);
  int32_t shop = Open(kBakery, 1, fine);
  EXPECT_EQ(players.Rating(1), 40);  // 4 units x 10 for quality 2
  g_Businesses[shop].SetOwner(2);
  EXPECT_EQ(players.Rating(1), 0);
  EXPECT_EQ(players.Rating(2), 40);
  EXPECT_EQ(g_Businesses[shop].Owner, 2);

  // A landscape gives 100 points and adds 0.1 to the block's prestige; closing it takes both back.
  g_BusinessTypes[kTypeLandscape].Available = 1;
  int32_t park = Place(13, 4, 4, 4, 4, 1, kKindLandscape);
  float prestige = g_Blocks[13].Prestige;
  int32_t p = Open(kTypeLandscape, 1, park);
  EXPECT_EQ(players.Rating(1), 100);
  EXPECT_NEAR(g_Blocks[13].Prestige, prestige + 0.1f, 1e-5f);
  CloseBusiness(p);
  EXPECT_EQ(players.Rating(1), 0);
  EXPECT_NEAR(g_Blocks[13].Prestige, prestige, 1e-5f);

  // Outside a game, a change of owner moves no points: player 2 keeps its 40.
  Session().inGame = false;
  g_Businesses[shop].SetOwner(1);
  EXPECT_EQ(players.Rating(2), 40);
}

// Density 2 on one floor gives two places, so the third person is refused.
TEST_F(Businesses, ResidentsComeAndGoWithRatingAndVacancies) {
  int32_t b = OpenResidence(11, 0, 0, 1, 2.0f);
  CBusiness& home = g_Businesses[b];
  EXPECT_TRUE(HasVacancy(b));
  CPerson& a = NewPerson();
  CPerson& c = NewPerson();
  CPerson& d = NewPerson();
  House(a, b);
  House(c, b);
  EXPECT_FALSE(HasVacancy(b));
  EXPECT_FALSE(home.AddPerson(d));
  EXPECT_EQ(players.Rating(1), 0);  // a new resident gives no points
  // Residents form a list from FirstResident through NextResident in the order they came.
  EXPECT_EQ(home.FirstResident, a.Index);
  EXPECT_EQ(a.NextResident, c.Index);
  // Removing someone who is not a resident fails; removing a resident costs the owner 50 points
  // and moves the list head on.
  EXPECT_FALSE(home.RemovePerson(d));
  EXPECT_TRUE(home.RemovePerson(a));
  EXPECT_EQ(players.Rating(1), -50);
  EXPECT_EQ(home.FirstResident, c.Index);
  EXPECT_EQ(home.Occupants, 1);
  EXPECT_TRUE(HasVacancy(b));

  // Closing evicts the rest, who plan anew.
  CloseBusiness(b);
  EXPECT_FALSE(c.IsHoused());
  EXPECT_EQ(c.HomeBlock, kNoBlock);
  EXPECT_TRUE(Replanned(c));
  EXPECT_FALSE(HasVacancy(b));
  EXPECT_EQ(VacancyCount(), 0);
}

// Opening a second business in a building closes the first and unbinds it, and the building points
// to the new one.
TEST_F(Businesses, ASecondBusinessInABuildingClosesTheFirst) {
  int32_t first = Open(kBakery, 1, shopBuilding);
  int32_t second = Open(kBakery, 2, shopBuilding);
  EXPECT_NE(first, second);
  EXPECT_FALSE(g_Businesses[first].InUse);
  EXPECT_EQ(g_Businesses[first].Building, -1);
  EXPECT_EQ(g_Buildings[shopBuilding].BusinessIndex, second);
}

TEST_F(Businesses, AReusedRecordKeepsNothingOfTheOldBusiness) {
  CBusiness& shop = OpenShop();
  shop.Sell(kBread, 5);
  shop.StartEvent(2);
  shop.UpdateOpenState(kHeldClosed);
  int32_t index = shop.Index;
  CloseBusiness(index);
  EXPECT_FALSE(shop.InUse);
  g_BusinessTypes[20].Available = 1;
  // The freed index is handed out again, so `shop` now refers to the new business; the checks
  // below need that, hence ASSERT.
  int32_t again = AllocBusiness(20, 1, -1);
  ASSERT_EQ(again, index);
  EXPECT_FLOAT_EQ(shop.Slots[0].TakingsToday, 0.0f);
  EXPECT_FLOAT_EQ(shop.GetTodayTakings(), 0.0f);
  EXPECT_FLOAT_EQ(shop.DayTotal, 0.0f);
  EXPECT_EQ(shop.EventKind, 0);
  EXPECT_FLOAT_EQ(shop.EventFactor, 0.0f);
  EXPECT_EQ(shop.OpenState, kClosed);
  EXPECT_EQ(shop.Type, 20);
  EXPECT_EQ(shop.Index, index);
}

// Records are handed out in index order until all kMaxBusinesses are taken; then -1, and type 99
// also gets -1 with every record taken.
TEST_F(Businesses, AllocationFailsWhenEveryRecordIsUsed) {
  for (int i = 0; i < kMaxBusinesses; ++i) ASSERT_EQ(AllocBusiness(kBakery, 0, -1), i);
  EXPECT_EQ(AllocBusiness(kBakery, 0, -1), -1);
  EXPECT_EQ(AllocBusiness(99, 0, -1), -1);
}

// StartEvent(3) returns 2 and runs 24 hours at factor 2, and each hourly update counts an hour
// down.
TEST_F(Businesses, EventsAndSoldOut) {
  CBusiness& shop = OpenShop();
  EXPECT_EQ(shop.StartEvent(3), 2);
  EXPECT_EQ(shop.EventHours, 24);
  EXPECT_FLOAT_EQ(shop.EventFactor, 2.0f);
  UpdateBusinessesHourly();
  EXPECT_EQ(shop.EventHours, 23);
  CPerson& p = NewPerson();
  // StartEvent(4) returns 1, sets the block in a person's memory to 1 and ends the running event;
  // StartEvent(5) is refused with -1.
  EXPECT_EQ(shop.StartEvent(4), 1);
  EXPECT_EQ(p.GetBlockMemory(kShopBlock), 1);
  EXPECT_EQ(shop.EventHours, 0);
  EXPECT_EQ(shop.StartEvent(5), -1);

  // With stock left nothing is sold out; after all 40 units are sold it is, and a check without
  // discards keeps the mark.
  GameClock().hour = 10;
  shop.CheckSoldOut(true);
  EXPECT_EQ(shop.SoldOut, 0);
  shop.Sell(kBread, 20);
  shop.Sell(kDrinks, 20);
  shop.CheckSoldOut(true);
  EXPECT_EQ(shop.SoldOut, 1);
  shop.CheckSoldOut(false);  // no discards today
  EXPECT_EQ(shop.SoldOut, 1);
}

// ---- Price message ----

std::vector<uint8_t> PriceBytes(int32_t business, float price, float rent, int16_t target = 10) {
  // Every slot gets the same price and target, so one bad value reaches all slots.
  PriceMessage m;
  m.Business = BusinessId{business};
  for (int i = 0; i < kSlotsPerBusiness; ++i) {
    m.Prices[i] = price;
    m.StockTargets[i] = target;
  }
  m.Rent = rent;
  return EncodeRecord(m);
}

// As the game takes a received price message: decoded and checked, then applied.
bool ApplyPriceBytes(int32_t sender, std::span<const uint8_t> bytes) {
  PriceMessage m;
  return DecodeRecord(bytes, m) && ApplyBusinessPriceMessage(sender, m);
}

// After the draft edits, sending for player index 1 posts nothing, since the shop belongs to owner
// 2's counterpart, player 1.
TEST_F(Businesses, PriceMessagesTravelAndApply) {
  CBusiness& shop = OpenShop();
  EditBusinessDraft(shop).Price[0] = 2.5f;
  shop.SetStockTarget(1, 4);
  SendBusinessPriceMessages(1);  // player index 1 is owner 2: nothing
  EXPECT_TRUE(PostedMessages().empty());
  SendBusinessPriceMessages(0);
  const std::vector<std::vector<int32_t>> sent = PostedMessages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0][0], 22);
  EXPECT_EQ(sent[0][1], 64);
  EXPECT_EQ(EventQueue().LogicList()[0].message.Sender(), 1);  // sent for its owner
  // Sending clears the draft's changed mark but leaves the record as it was.
  EXPECT_FALSE(BusinessDraftChanged(shop.Index));
  EXPECT_EQ(shop.Price[0], shop.PriceCopy[0]);  // sent, not yet applied
  // Words 2 to 12 of the posted message, stored as eleven little-endian 32-bit words, make the
  // 44-byte payload that ApplyPriceBytes decodes.
  std::vector<uint8_t> payload(44);
  for (int i = 0; i < 11; ++i) StoreLeI32(&payload[4 * i], sent[0][2 + i]);
  ASSERT_TRUE(ApplyPriceBytes(1, payload));
  EXPECT_FLOAT_EQ(shop.Price[0], 2.5f);
  EXPECT_EQ(shop.StockTarget[1], 4);
  // The saved copies follow what is applied.
  EXPECT_FLOAT_EQ(shop.PriceCopy[0], 2.5f);
  EXPECT_EQ(shop.StockTargetCopy[1], 4);
}

// Each bad payload must be refused whole: one byte short, a business index out of range or not in
// use, a NaN, infinite or negative price, a negative or NaN rent, or a negative target.
TEST_F(Businesses, BadPriceMessagesChangeNothing) {
  CBusiness& shop = OpenShop();
  float nan = std::numeric_limits<float>::quiet_NaN();
  float inf = std::numeric_limits<float>::infinity();
  std::vector<std::vector<uint8_t>> bad = {
      std::vector<uint8_t>(43),
      PriceBytes(-1, 2.0f, 1.0f),  PriceBytes(600, 2.0f, 1.0f),      PriceBytes(599, 2.0f, 1.0f),
      PriceBytes(shop.Index, nan, 1.0f), PriceBytes(shop.Index, inf, 1.0f), PriceBytes(shop.Index, -1.0f, 1.0f),
      PriceBytes(shop.Index, 2.0f, -5.0f), PriceBytes(shop.Index, 2.0f, nan),
      PriceBytes(shop.Index, 2.0f, 1.0f, -3),
  };
  // A byte copy of the whole record, compared after every attempt, shows that not even part of a
  // refused message is applied.
  std::vector<uint8_t> before(sizeof(CBusiness));
  std::memcpy(before.data(), &shop, sizeof(CBusiness));
  for (const auto& payload : bad) EXPECT_FALSE(ApplyPriceBytes(1, payload));
  // A message is only taken from the business's owner, and owner 0 sends none.
  EXPECT_FALSE(ApplyPriceBytes(2, PriceBytes(shop.Index, 2.0f, 1.0f)));  // not the owner
  shop.Owner = 0;
  EXPECT_FALSE(ApplyPriceBytes(0, PriceBytes(shop.Index, 2.0f, 1.0f)));  // the city sends none
  shop.Owner = 1;
  EXPECT_EQ(std::memcmp(before.data(), &shop, sizeof(CBusiness)), 0);
}

TEST_F(Businesses, RaisingTheRentSendsResidentsHuntingAndCuttingItDoesNot) {
  // Two residences at rent 60; the second's block is far more prestigious.
  SetClassIncome(kAdult, 0, 200.0f);  // affordable up to 96
  // Block 12's prestige of 5 makes the second residence the better choice once the first costs
  // more.
  g_Blocks[11].Prestige = 0;
  g_Blocks[12].Prestige = 5;
  int32_t here = OpenResidence(11, 0, 0, 1, 4.0f);
  int32_t there = OpenResidence(12, 0, 0, 1, 4.0f);
  CPerson& p = NewPerson();
  House(p, here);

  // A cut to 50 leaves the resident where it is and without a new plan.
  g_Businesses[here].ApplyPriceMessage(PriceMessage{BusinessId{here}, {}, {}, 50.0f});  // a cut: no hunt
  EXPECT_EQ(p.HomeBuilding, g_Businesses[here].Building);
  EXPECT_FALSE(Replanned(p));

  // A rise to 70 sends the resident hunting; it moves to block 12, leaving the first residence
  // empty.
  g_Businesses[here].ApplyPriceMessage(PriceMessage{BusinessId{here}, {}, {}, 70.0f});  // a rise: it hunts and moves
  EXPECT_EQ(p.HomeBuilding, g_Businesses[there].Building);
  EXPECT_EQ(p.HomeBlock, 12);
  EXPECT_EQ(g_Businesses[here].Occupants, 0);
  EXPECT_EQ(g_Businesses[there].FirstResident, p.Index);
  EXPECT_TRUE(Replanned(p));
}

// ---- Types and planning figures ----

TEST_F(Businesses, TypeTablesAndLookups) {
  // Names are looked up in the type, empty-building and commodity tables; unknown names give -1.
  EXPECT_EQ(FindBusinessTypeByName("Fish_Market"), 4);
  EXPECT_EQ(FindBusinessTypeByName("hotel"), kTypeHotel);
  EXPECT_EQ(FindBusinessTypeByName("castle"), -1);
  EXPECT_EQ(g_BusinessTypes[0].NameTextId, 866);
  EXPECT_EQ(g_BusinessTypes[4].NameTextId, 867);
  EXPECT_EQ(g_BusinessTypes[26].NameTextId, 890);
  EXPECT_EQ(g_BusinessTypes[44].NameTextId, 909);
  EXPECT_EQ(g_BusinessTypes[25].DescriptionTextId, 935);
  EXPECT_EQ(g_BusinessTypes[42].DescriptionTextId, 954);
  EXPECT_EQ(g_BusinessTypes[kTypeApartments].Kind, kBusinessResidence);
  EXPECT_EQ(g_BusinessTypes[kTypeLandscape].Kind, kBusinessLandscape);
  EXPECT_EQ(ScriptConstantOfBusinessType(3), "CHEESE_STORE");
  EXPECT_EQ(ScriptConstantOfBusinessType(2), "DELI");
  EXPECT_EQ(FindEmptyBuildingKindByName("residential_empty"), kKindResidential);
  EXPECT_EQ(FindEmptyBuildingKindByName("RETAIL"), -1);
  EXPECT_EQ(FindCommodityByKey("stay_over"), 31);
  EXPECT_EQ(g_Commodities[1].NameTextId, 1052);

  // The commodity list: duplicates ignored, a seventh refused.
  EXPECT_TRUE(AddBusinessTypeCommodity(kBakery, kBread));
  EXPECT_EQ(g_BusinessTypes[kBakery].CommodityCount, 2);
  // Four more at weight 25 fill the six places, each weight stored as a fraction (25 gives 0.25);
  // a seventh is refused and no mask bit is set.
  for (int c = 10; c < 14; ++c) EXPECT_TRUE(AddBusinessTypeCommodity(kBakery, c, 25));
  EXPECT_FALSE(AddBusinessTypeCommodity(kBakery, 20));
  EXPECT_EQ(g_BusinessTypes[kBakery].CommodityCount, 6);
  EXPECT_FLOAT_EQ(g_TypeCommodities[kBakery][2].Weight, 0.25f);
  EXPECT_EQ(g_BusinessTypes[kBakery].CommodityMask & (1u << 20), 0u);
  // Commodity 32 is refused as well, with the list already full.
  EXPECT_FALSE(AddBusinessTypeCommodity(kBakery, 32));
}

TEST_F(Businesses, StockCostAndFit) {
  // Four units of bakery stock cost 40 at value 1.0, and an area of 3 holds 30 units.
  EXPECT_FLOAT_EQ(GetBusinessStockCost(kBakery, 4), 40.0f);
  EXPECT_FLOAT_EQ(GetBusinessStockCost(20, 4), 0.0f);  // no commodities
  EXPECT_EQ(GetStockCapacityForArea(3, kBakery), 30);
  // The shop building is 2 x 2 lots of one floor, so a longest side of 2 fits and of 1 does not.
  BusinessType& t = g_BusinessTypes[kBakery];
  t.MinArea = 2;
  t.MaxArea = 4;
  t.MinHeight = 1;
  t.MaxHeight = 2;
  t.MaxSide = 2;
  EXPECT_TRUE(FitsBusinessType(kBakery, g_Buildings[shopBuilding]));
  t.MaxSide = 1;
  EXPECT_FALSE(FitsBusinessType(kBakery, g_Buildings[shopBuilding]));
  // An unavailable type fits no area, and an area of 1 is below the minimum of 2.
  t.Available = 0;
  EXPECT_FALSE(BusinessTypeFitsArea(kBakery, 3));
  t.Available = 1;
  EXPECT_TRUE(BusinessTypeFitsArea(kBakery, 3));
  EXPECT_FALSE(BusinessTypeFitsArea(kBakery, 1));
}

// ---- Save chunks ----

class BusinessSaves : public Businesses {
 protected:
  // The hooks are cleared and registered anew so only the economy's chunks are written; the file
  // name carries the process id.
  void SetUp() override {
    Businesses::SetUp();
    ClearSaveHooks();
    RegisterEconomySaveHooks();
    path = (std::filesystem::temp_directory_path() / ("econ_save_" + std::to_string(::getpid()) + ".sav")).string();
  }
  void TearDown() override {
    ClearSaveHooks();
    std::filesystem::remove(path);
    Businesses::TearDown();
  }
  static constexpr uint32_t kMask = kSaveBusinesses | kSaveBusinessKinds | kSaveCommodities | kSaveHouseholds;
  std::string path;
};

TEST_F(BusinessSaves, ChunksRoundTrip) {
  CBusiness& shop = OpenShop();
  shop.Sell(kBread, 3);
  int32_t home = OpenResidence(11, 0, 0, 1, 4.0f);
  CPerson& p = NewPerson();
  House(p, home);
  g_Households[p.Household].Money = 77.5f;
  g_BusinessTypes[7].Density = 3.25f;

  // Snapshots taken before the saved-copy fields are changed: the load must give back these, not
  // the changed copies.
  auto businesses = g_Businesses;
  auto types = g_BusinessTypes;
  auto commodities = g_Commodities;
  auto households = g_Households;
  // As an older save held its machine's unsent edits: a load takes only the
  // applied values.
  shop.PriceCopy[0] += 1.0f;
  shop.StockTargetCopy[1] = 3;
  shop.ChangedPad = 1;
  SaveGameFile out;
  out.path = path;
  ASSERT_TRUE(WriteSaveGame(out, kMask));

  // Resetting the tables, and type 7's density, shows that each chunk restores what it holds.
  ResetBusinessRecords();
  ResetCommodities();
  ResetHouseholds();
  g_BusinessTypes[7].Density = 0;
  EXPECT_EQ(VacancyCount(), 0);

  SaveGameFile in;
  in.path = path;
  ASSERT_TRUE(LoadGameFile(in, kMask));
  EXPECT_EQ(std::memcmp(&businesses, &g_Businesses, sizeof(businesses)), 0);
  EXPECT_EQ(std::memcmp(&types, &g_BusinessTypes, sizeof(types)), 0);
  EXPECT_EQ(std::memcmp(&commodities, &g_Commodities, sizeof(commodities)), 0);
  EXPECT_EQ(std::memcmp(&households, &g_Households, sizeof(households)), 0);
  // The vacancy is rebuilt from the loaded records, since the reset left none.
  EXPECT_TRUE(HasVacancy(home));  // rebuilt from the records
}

// The load's check of a table chunk: decoded through the rows' visits.
template <class Table>
bool Decodes(std::span<const uint8_t> bytes) {
  // Decodes into a fresh table on the heap, leaving the game's tables as they are.
  auto staged = std::make_unique<Table>();
  return DecodeRecord(bytes, *staged);
}

TEST_F(BusinessSaves, DamagedChunksAreRefusedBeforeAnythingChanges) {
  OpenShop();
  // The chunk's bytes are the first kBusinessesChunkLength bytes of the business table; `damaged`
  // changes only record 0.
  std::vector<uint8_t> bytes(kBusinessesChunkLength);
  std::memcpy(bytes.data(), g_Businesses.data(), bytes.size());
  EXPECT_TRUE(Decodes<BusinessTable>(bytes));
  auto damaged = [&](auto change) {
    std::vector<uint8_t> copy = bytes;
    CBusiness b;
    std::memcpy(static_cast<void*>(&b), copy.data(), sizeof(b));
    change(b);
    std::memcpy(copy.data(), &b, sizeof(b));
    return copy;
  };
  // Each damage must be refused: type 45, building 600, Day 4 (past the four-day ring), resident
  // 2000, an index not matching record 0, a NaN price, or one byte missing.
  EXPECT_FALSE(Decodes<BusinessTable>(damaged([](CBusiness& b) { b.Type = 45; })));
  EXPECT_FALSE(Decodes<BusinessTable>(damaged([](CBusiness& b) { b.Building = 600; })));
  EXPECT_FALSE(Decodes<BusinessTable>(damaged([](CBusiness& b) { b.Day = 4; })));
  EXPECT_FALSE(Decodes<BusinessTable>(damaged([](CBusiness& b) { b.FirstResident = 2000; })));
  EXPECT_FALSE(Decodes<BusinessTable>(damaged([](CBusiness& b) { b.Index = 3; })));
  EXPECT_FALSE(Decodes<BusinessTable>(damaged([](CBusiness& b) { b.Price[2] = std::nanf(""); })));
  EXPECT_FALSE(Decodes<BusinessTable>(std::span(bytes).first(bytes.size() - 1)));

  std::vector<uint8_t> types(kBusinessTypesChunkLength);
  std::memcpy(types.data(), g_BusinessTypes.data(), types.size());
  EXPECT_TRUE(Decodes<BusinessTypeTable>(types));
  // A commodity count of 7 exceeds the six places a type holds.
  types[offsetof(BusinessType, CommodityCount)] = 7;
  EXPECT_FALSE(Decodes<BusinessTypeTable>(types));

  // Through the file: a damaged business chunk fails the load and keeps the game.
  SaveGameFile out;
  out.path = path;
  ASSERT_TRUE(WriteSaveGame(out, kMask));
  std::vector<uint8_t> file(std::filesystem::file_size(path));
  {
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_EQ(std::fread(file.data(), 1, file.size(), f), file.size());
    std::fclose(f);
  }
  // Chunks start after the 48-byte version chunk and the 16-byte promise of
  // a check: type, length, then record 0.
  size_t typeAt = 8 + kSaveVersionLength + 16;
  int32_t type;
  std::memcpy(&type, file.data() + typeAt, 4);
  ASSERT_EQ(type, kChunkBusinesses);
  int32_t badType = 77;
  std::memcpy(file.data() + typeAt + 8 + offsetof(CBusiness, Type), &badType, 4);
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
  }
  // A sale after the save makes the table differ from the file; the refused load must keep that
  // sale.
  g_Businesses[0].Sell(kBread, 1);
  auto before = g_Businesses;
  SaveGameFile in;
  in.path = path;
  EXPECT_FALSE(LoadGameFile(in, kMask));
  EXPECT_EQ(std::memcmp(&before, &g_Businesses, sizeof(before)), 0);
}

}  // namespace

// The owner's edits stay on its own machine until its price message is
// applied everywhere: neither the saved record nor the sync checksum holds
// them, but the checksum sees the prices themselves.
TEST_F(Businesses, TheOwnersDraftStaysOutOfTheRecordAndTheChecksum) {
  // Draft edits to price, target and rent leave both the checksum and the record's bytes
  // unchanged.
  CBusiness& shop = OpenShop();
  const uint32_t before = BusinessChecksum();
  const CBusiness record = shop;
  BusinessDraft& draft = EditBusinessDraft(shop);
  draft.Price[0] += 0.3f;
  draft.StockTarget[0] += 2;
  draft.Rent += 5.0f;
  draft.Changed = true;
  EXPECT_EQ(BusinessChecksum(), before);
  EXPECT_EQ(std::memcmp(&record, &shop, sizeof record), 0);
  // A new owner does not inherit the old one's draft.
  shop.SetOwner(2);
  EXPECT_FALSE(BusinessDraftChanged(shop.Index));
  EXPECT_EQ(BusinessDraftOf(shop).Price[0], shop.Price[0]);
  // A change to the record's own price does change the checksum.
  shop.Price[0] += 0.3f;
  EXPECT_NE(BusinessChecksum(), before);
}
