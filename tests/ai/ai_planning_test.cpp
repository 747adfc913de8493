// The computer player's planning on the small test economy: day and night
// blocks, lot placement against the edges, the business a centre gets
// next, the block chooser, the strategy choice by the clock and the update
// count, the raise-cash limit, the landscaping draw and the development
// planner's give-up when every footprint is too dear, and the night trader's
// day trade and its last night shop, the own block a builder of homes
// chooses once its shops fill their share, and the homes it holds back while
// one of its homes stands empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "ai/ai_actions.h"
#include "ai/ai_development.h"
#include "ai/business_valuation.h"
#include "ai/ai_scores.h"
#include "ai/ai_sites.h"
#include "ai/ai_strategy.h"
#include "ai/computer_player.h"
#include "ai/district_queries.h"
#include "ai_fixture.h"
#include "city/block_footprints.h"
#include "city/buildings.h"
#include "city/business.h"
#include "city/local_drafts.h"
#include "city/person.h"
#include "session/auction.h"
#include "session/game_clock.h"
#include "session/goals.h"
#include "session/session_services.h"
#include "session/session_state.h"

namespace {

constexpr int32_t kBlock = 29;
constexpr int32_t kDayShop = 3;
constexpr int32_t kNightShop = 5;

class AiPlanningTest : public ComputerPlayerAiTest {
 protected:
  void SetUp() override {
    ComputerPlayerAiTest::SetUp();
    if (HasFatalFailure()) return;
    // Shops by day from 8 to 18, the night trade until 22.
    for (AiBuildTimes& t : cpu->Character()->buildTimes) t = AiBuildTimes{0, 8, 18, 22, 4};
    DefineShopType(kDayShop, {0});
    DefineShopType(kNightShop, {1}, 10.0f, 19, 23);
    GameClock().hour = 10;
    GameClock().decade = 1;
  }
  // A player that finds no site with the given business limit, then opens
  // its first shop: the shop's index.
  int32_t FirstShopAfterNoSite(int32_t limit) {
    cpu->Character()->businessLimit = limit;
    cpu->money = 5000;
    cpu->oneOffAttempts = 2;  // it weighs building, not a one-off purchase
    SelectStrategy(*cpu);
    EXPECT_EQ(cpu->plan.strategy, 6);
    return Open(kDayShop, 2, Place(kBlock, 0, 0, 1, 1, 1), true);
  }
  // It consolidates, at its limit or for want of room, still at `lastHour`
  // hours of it and no longer after one more.
  void ExpectConsolidatingUntil(int32_t lastHour, bool withoutRoom) {
    for (const int32_t hours : {lastHour, lastHour + 1}) {
      cpu->oneOffAttempts = 2;
      SetTacticForStrategy(*cpu);
      ASSERT_EQ(cpu->plan.strategy, 1);
      EXPECT_EQ(cpu->plan.tactic, 4);
      EXPECT_EQ(cpu->plan.holdingWithoutRoom, withoutRoom);
      cpu->mode = kAiRunStrategy;
      cpu->plan.hoursConsolidating = hours;
      RunTacticProgressCheck(*cpu);
      EXPECT_EQ(cpu->mode, hours > lastHour ? kAiNewStrategy : kAiRunStrategy) << hours;
    }
  }
  void TearDown() override {
    GameClock() = CGameClock{};
    ComputerPlayerAiTest::TearDown();
  }

  void OwnBlock(int32_t block) {
    GiveBlock(block, 1);
    g_Blocks[block].BuildingRights = kRightsGranted;
  }
  // Homes of six to twelve lots, and a character that builds them on six.
  void DefineHomes() {
    BusinessType& homes = g_BusinessTypes[kCentreMarkerType];
    homes.Kind = kBusinessResidence;
    homes.Available = 1;
    homes.MinArea = 6;
    homes.MaxArea = 12;
    homes.MinHeight = 1;
    homes.MaxHeight = 4;
    homes.ClosingTime = 24;
    for (AiFootprintRow& row : cpu->Character()->footprints)
      row.preferences[0] = row.preferences[1] = row.preferences[2] = 6;
  }
};

TEST_F(AiPlanningTest, DayAndNightBlocks) {
  EXPECT_TRUE(IsDayBlock(kBlock));  // empty: both
  EXPECT_TRUE(IsNightBlock(kBlock));
  // Homes open round the clock are neither day nor night trade: a block of
  // homes, however big, stays open to a night centre as to a day one.
  constexpr int32_t kHomesType = 7;
  DefineShopType(kHomesType, {0}, 10.0f, 0, 24);
  Open(kHomesType, 2, Place(kBlock + 1, 0, 0, 2, 3, 4, kKindResidential), true);
  EXPECT_TRUE(IsNightBlock(kBlock + 1));
  EXPECT_TRUE(IsDayBlock(kBlock + 1));
  for (int32_t x = 0; x < 7; ++x) Open(kDayShop, 2, Place(kBlock, x, 6, x, 6, 1), true);
  Open(kDayShop, 2, Place(kBlock, 6, 0, 6, 0, 1), true);
  Open(kDayShop, 2, Place(kBlock, 6, 2, 6, 2, 1), true);
  EXPECT_TRUE(IsDayBlock(kBlock));
  EXPECT_FALSE(IsNightBlock(kBlock));
  // Nine day shops and one night business on 9 lots: 90 % day, still not a day block.
  Open(kNightShop, 2, Place(kBlock, 0, 0, 2, 2, 1), true);
  EXPECT_FALSE(IsDayBlock(kBlock));
}

TEST_F(AiPlanningTest, EdgesAndFootprints) {
  int32_t order[5];
  EdgeOrder(3, false, order);
  EXPECT_EQ(std::vector<int32_t>(order, order + 5), (std::vector<int32_t>{3, 2, 1, 4, 3}));
  EdgeOrder(1, true, order);
  EXPECT_EQ(std::vector<int32_t>(order, order + 5), (std::vector<int32_t>{1, 2, 3, 4, 1}));

  for (const auto& [w, d] : {std::pair{0, 3}, std::pair{3, 0}, std::pair{0, 0}}) EXPECT_FALSE(FitsOnBlockEdges(kBlock, w, d));
  EXPECT_TRUE(FitsOnBlockEdges(kBlock, 2, 6));
  EXPECT_FALSE(FitsOnBlockEdges(kBlock, 2, 8));

  EXPECT_EQ(GetFootprintArea(4, 9), 24);
  EXPECT_EQ(GetFootprintArea(2, 3), -1);
  std::vector<LotShape> shapes = GetFootprintShapes(kLandscapeType);
  EXPECT_EQ(shapes.size(), 21u);
  RemoveFootprintShape(30, shapes);  // 6 x 5 first
  ASSERT_FALSE(shapes.empty());
  EXPECT_EQ(shapes.front().width * shapes.front().depth, 30);
  RemoveFootprintShape(7, shapes);  // no 7-lot shape
  EXPECT_TRUE(shapes.empty());

  // A footprint found against an edge touches it.
  int32_t x, y, w = 2, d = 3;
  ASSERT_TRUE(FindLotOnBlockEdge(*cpu, kBlock, x, y, w, d));
  EXPECT_TRUE(x == 0 || y == 0 || x + w == 7 || y + d == 7);
  EXPECT_EQ(w * d, 6);
}

// A block whose edge lots are all taken is never a building site, however
// much room its middle has.
TEST_F(AiPlanningTest, NoFreeEdgeLotNoCandidate) {
  OwnBlock(kBlock);
  Place(kBlock, 0, 0, 6, 0, 1);
  Place(kBlock, 0, 6, 6, 6, 1);
  Place(kBlock, 0, 1, 0, 5, 1);
  Place(kBlock, 6, 1, 6, 5, 1);
  EXPECT_EQ(CountFreeEdgeLots(kBlock), 0);
  EXPECT_EQ(GetScoreForAdjacentBlockToBuildOn(*cpu, kBlock), 0);
  for (int32_t i = 0; i < 30; ++i) {
    int32_t kind = 0;
    EXPECT_NE(ChooseBusinessBlock(*cpu, kind), kBlock);
  }
}

// With a single candidate and a choice limit above one, the draw may land
// past the end of the list: no business this time.
TEST_F(AiPlanningTest, CentreChoiceMayReturnNone) {
  OwnBlock(kBlock);
  cpu->money = 50000;
  cpu->plan.chosenBlock = kBlock;
  cpu->plan.dayCentre = true;
  CityWideDemand().Rows[0] = CityWideDemandRow{0, 50, {}};
  bool some = false, none = false;
  for (int32_t i = 0; i < 40; ++i) {
    const int32_t type = ChooseBusinessForCentre(*cpu, -1);
    EXPECT_TRUE(type == kDayShop || type == -1) << type;
    some |= type == kDayShop;
    none |= type == -1;
  }
  EXPECT_TRUE(some);
  EXPECT_TRUE(none);
}

TEST_F(AiPlanningTest, StrategyByTheClockAndTheUpdateCount) {
  cpu->money = 5000;
  for (const auto& [hour, text] : {std::pair{5, "Wait for 6am"}, std::pair{6, "No Strategy!"}}) {
    GameClock().hour = hour;
    SelectStrategy(*cpu);
    EXPECT_STREQ(StrategyText(*cpu), text) << hour;
  }
  // A one-off purchase is weighed only once the player has run 20 updates.
  GameClock().hour = 10;
  for (const int32_t updates : {19, 20}) {
    cpu->updateCount = updates;
    int32_t tries = 0;
    for (int32_t i = 0; i < 30; ++i) {
      cpu->oneOffAttempts = 0;
      SelectStrategy(*cpu);
      tries += cpu->oneOffAttempts;
    }
    if (updates < 20)
      EXPECT_EQ(tries, 0);
    else
      EXPECT_GT(tries, 0);
  }
}

// Four hours before its debt deadline a player sells what the debt needs
// and keeps the rest. Three shops of different types each sell for 400,
// none near a debt of 500 alone, so none scores above 0 for sale: it still
// sells two. Four shops of one type all score above 0: against a debt of
// 700 it sells three, not all four. A shop that lost 2,000 yesterday would
// cost its owner 800 to sell, however well its loss scores it: it is kept.
TEST_F(AiPlanningTest, UnderTheDebtDeadlineItSellsWhatItsDebtNeeds) {
  for (AiDifficultyRow& row : cpu->Character()->difficulty) row.panicHours = 12, row.cashFloor = 100;
  DefineShopType(4, {0});
  GameGoal().players[cpu->index].inDebt = 1;
  GameClock().hour = 20;
  struct Case {
    int32_t block;
    std::vector<int32_t> types;
    float money;
    int32_t sold;
    int32_t losing = -1;  // the shop that lost money yesterday
  };
  for (const Case& k : {Case{kBlock, {kDayShop, kNightShop, 4}, -500.0f, 2},
                        Case{30, {kDayShop, kDayShop, kDayShop, kDayShop}, -700.0f, 3},
                        Case{kBlock, {kDayShop, kNightShop, 4}, -500.0f, 2, 0}}) {
    std::vector<int32_t> shops;
    for (int32_t x = 0; x < static_cast<int32_t>(k.types.size()); ++x) {
      const int32_t building = Place(k.block, x, 0, x, 0, 1);
      const bool losing = x == k.losing;
      GetBuilding(building)->Value = losing ? 0.0f : 1000.0f;
      shops.push_back(Open(k.types[static_cast<size_t>(x)], 2, building, true));
      CBusiness* shop = GetBusinessInUse(shops.back());
      shop->PotentialIncome = 0;
      if (losing) std::fill(std::begin(shop->ProfitRing), std::end(shop->ProfitRing), -2000.0f);
      ASSERT_EQ(shop->GetSellValue(), losing ? -800.0f : 400.0f);
    }
    cpu->money = k.money;
    cpu->warned24h = 1;
    SetTacticForStrategy(*cpu);
    ASSERT_EQ(cpu->plan.strategy, 4) << "it panics";
    ExecuteTactic(*cpu);
    RunTacticProgressCheck(*cpu);
    int32_t sales = 0;
    bool losingSold = false;
    for (const CActions& a : cpu->standard) {
      const bool sale = a.state != ACT_NOT_READY && a.phase == AI_SELL_BUSINESS;
      sales += sale;
      losingSold |= sale && k.losing >= 0 && a.item == shops[static_cast<size_t>(k.losing)];
    }
    EXPECT_EQ(sales, k.sold) << k.types.size() << " shops, cash " << k.money;
    EXPECT_FALSE(losingSold) << "a sale that costs money";
    ResetStandardActions(*cpu);
    for (int32_t shop : shops) CloseBusiness(shop);
  }
  GameGoal().players[cpu->index].inDebt = 0;
}

TEST_F(AiPlanningTest, RaisingCashEndsAfter48Hours) {
  cpu->money = 100;
  cpu->own.worth = 100000;
  for (const int32_t hours : {48, 49}) {
    cpu->mode = kAiRunStrategy;
    cpu->plan.strategy = 1;
    cpu->plan.tactic = 4;
    cpu->plan.cashGoal = 5000;
    cpu->plan.hoursConsolidating = hours;
    RunTacticProgressCheck(*cpu);
    EXPECT_EQ(cpu->mode, hours > 48 ? kAiNewStrategy : kAiRunStrategy) << hours;
  }
}

// A player that runs all the businesses its character allows consolidates
// instead of waiting for a site it may not build on, until a business
// closes or a day has passed; at its limit it still wants the railroads and
// utilities, which earn without a business, and no other block.
TEST_F(AiPlanningTest, AtItsBusinessLimitAPlayerConsolidates) {
  const int32_t shop = FirstShopAfterNoSite(1);
  ExpectConsolidatingUntil(24, false);
  cpu->oneOffAttempts = 2;
  SetTacticForStrategy(*cpu);
  cpu->mode = kAiRunStrategy;
  cpu->Character()->businessLimit = 2;  // room for one more
  RunTacticProgressCheck(*cpu);
  EXPECT_EQ(cpu->mode, kAiNewStrategy);
  EXPECT_GE(shop, 0);
  EXPECT_TRUE(WantedAtBusinessLimit(*cpu, g_Districts[10].Blocks[0]));
  EXPECT_TRUE(WantedAtBusinessLimit(*cpu, kUtilityBlocks[0]));
  EXPECT_FALSE(WantedAtBusinessLimit(*cpu, kBlock));
}

// At its business limit a player still bids for a block that earns without
// a business of its own, for the ground rent the others' businesses on it
// pay while its lease runs (its score at most). Where leases run out the
// block goes back to the city for nothing, so its lease price is no worth:
// a bare block is worth no bid. Where they never run out the lease price
// stays in paper wealth and counts, with ten days of the rent.
TEST_F(AiPlanningTest, AtItsBusinessLimitABlockThatEarnsIsStillWorthABid) {
  constexpr int32_t kAuctioned = 0;  // a district of three, none of them its
  GetAiScores().blk2_1left_city_owned = 200;
  GetAiScores().blk3_1left_city_owned = 200;
  GetAiScores().blk3_2left_city_owned = 200;
  GetAiScores().MaxScoreCap = 200;
  cpu->money = 20000;
  ASSERT_GE(Open(kDayShop, 2, Place(kBlock, 0, 0, 1, 1, 1), true), 0);  // its one business
  const float lease = g_Blocks[kAuctioned].GetLeasePrice();
  const GameTweaks saved = Tweaks();
  for (const bool rented : {false, true}) {
    SCOPED_TRACE(rented ? "the human's shop pays ground rent" : "bare");
    GiveBlock(kAuctioned, -1);
    if (rented) {
      ASSERT_GE(Open(kDayShop, 1, Place(kAuctioned, 0, 0, 1, 1, 1), true), 0);
    }
    const int32_t rent = GetRivalsGroundRentForBlock(kAuctioned, cpu->index);
    ASSERT_EQ(rent > 0, rented);
    // Five days, ten and twenty: the rent earned follows the lease's length.
    for (const int32_t leaseHours : {0, 120, 240, 480}) {
      SCOPED_TRACE(leaseHours ? "leases run out after " + std::to_string(leaseHours) + " hours"
                              : std::string("leases never run out"));
      Tweaks().blockLeaseLength = leaseHours;
      float valuation[2] = {};
      for (const int32_t limit : {10, 1}) {
        cpu->Character()->businessLimit = limit;
        ASSERT_TRUE(StartAuction(kAuctioned, 0, 100));
        cpu->auctionConsidered = false;
        cpu->OnGameEvent(0, nullptr);
        valuation[limit == 1] = cpu->own.valuation;
        EndAuction();
      }
      ASSERT_TRUE(AtBusinessLimit(*cpu));
      ASSERT_GT(valuation[0], lease) << "worth a bid below the limit";
      const float earned = leaseHours ? static_cast<float>(rent * leaseHours / 24)
                                      : lease + 10.0f * static_cast<float>(rent);
      EXPECT_EQ(valuation[1], std::min(valuation[0], earned));
    }
  }
  Tweaks() = saved;
}

// A player whose rented-land allowance is used up and that owns no block
// with a free place can build nothing anywhere: it bids for a block at its
// whole worth, above the script's cap, which is there to keep the money it
// needs to build. One more place to build, of its own or on rented land,
// and the cap binds again.
TEST_F(AiPlanningTest, APlayerThatCanBuildNowhereBidsTheBlocksWholeWorth) {
  constexpr int32_t kAuctioned = 0;
  GetAiScores().blk2_1left_city_owned = 200;
  GetAiScores().blk3_1left_city_owned = 200;
  GetAiScores().blk3_2left_city_owned = 200;
  GetAiScores().MaxScoreCap = 60;
  cpu->money = 20000;
  cpu->Character()->businessLimit = 14;  // at most four on rented land
  GiveBlock(kAuctioned, -1);
  ASSERT_GE(Open(kDayShop, 1, Place(kAuctioned, 0, 0, 2, 2, 3), true), 0);  // the human's shop: worth a bid
  for (int32_t x = 0; x < 3; ++x) ASSERT_GE(Open(kDayShop, 2, Place(kBlock, x, 0, x, 0, 1), true), 0);
  cpu->SyncOwnershipLists();
  auto valuation = [&] {
    ComputeAllBlockFreeFootprints();
    EXPECT_TRUE(StartAuction(kAuctioned, 0, 100));
    cpu->auctionConsidered = false;
    cpu->OnGameEvent(0, nullptr);
    const float v = cpu->own.valuation;
    EndAuction();
    return v;
  };
  const float capped = valuation();
  ASSERT_FALSE(BuildsNowhere(*cpu)) << "room for a fourth on rented land";
  ASSERT_GE(Open(kDayShop, 2, Place(kBlock, 3, 0, 3, 0, 1), true), 0);
  cpu->SyncOwnershipLists();
  const float whole = valuation();
  ASSERT_TRUE(BuildsNowhere(*cpu));
  EXPECT_NEAR(whole, capped * 100.0f / 60.0f, 2.0f);
  // A block of its own with one free lot, too small for a home: a character
  // that builds only homes still has nowhere to build; one that builds
  // shops has room for one.
  constexpr int32_t kHomes = 7, kCramped = kBlock + 1;
  DefineShopType(kHomes, {0}, 10.0f, 0, 24);
  g_BusinessTypes[kHomes].Kind = kBusinessResidence;
  g_BusinessTypes[kHomes].FootprintBand = 2;  // two by two at least
  OwnBlock(kCramped);
  for (int32_t x = 0; x < 7; ++x)
    for (int32_t z = 0; z < 7; ++z)
      if (x != 3 || z != 0) Place(kCramped, x, z, x, z, 1);
  cpu->SyncOwnershipLists();
  ComputeAllBlockFreeFootprints();
  ASSERT_GT(GetBlockFreeFootprint(kCramped).largest, 0);
  cpu->Character()->traits[1] = 0;  // no liking for shops
  EXPECT_TRUE(BuildsNowhere(*cpu)) << "a free lot too small for a home";
  cpu->Character()->traits[1] = 10;
  EXPECT_FALSE(BuildsNowhere(*cpu)) << "a free lot a shop fits";
  OwnBlock(kBlock - 1);  // an empty block of its own
  const float owning = valuation();
  EXPECT_FALSE(BuildsNowhere(*cpu));
  EXPECT_LT(owning, whole);
}

// A player that finds no block it may build on with room for the period's
// trade consolidates for four hours when it runs businesses, and searches
// again after them; with no business it has nothing to tend and finds no
// strategy.
TEST_F(AiPlanningTest, WithNowhereToBuildAPlayerConsolidatesForFourHours) {
  EXPECT_GE(FirstShopAfterNoSite(5), 0);
  EXPECT_FALSE(cpu->plan.holdingWithoutRoom);
  ExpectConsolidatingUntil(3, true);
}

// A centre that ends because its own block has no room left marks the block
// for landscaping; one that ends for another reason (its business limit),
// or on a block it does not own, leaves it unmarked.
TEST_F(AiPlanningTest, AFullCentreBlockIsMarkedForLandscaping) {
  OwnBlock(kBlock);
  cpu->money = 10000;
  const struct {
    int32_t block;
    bool full, marked;
  } cases[] = {{kBlock, true, true}, {kBlock, false, false}, {kBlock + 1, true, false}};
  for (const auto& c : cases) {
    cpu->markedBlocks = 0;
    cpu->mode = kAiRunStrategy;
    cpu->plan.tactic = 0;
    cpu->plan.chosenBlock = c.block;
    cpu->plan.nothingToBuild = true;
    cpu->plan.blockFull = c.full;
    RunTacticProgressCheck(*cpu);
    EXPECT_EQ(cpu->mode, kAiNewStrategy);
    EXPECT_EQ(((cpu->markedBlocks >> c.block) & 1u) != 0, c.marked) << c.block << " full " << c.full;
  }
}

TEST_F(AiPlanningTest, LandscapingDrawFollowsTheBuiltShare) {
  const int32_t empty = 30;
  Place(kBlock, 0, 0, 6, 6, 1);  // every lot built over
  for (int32_t i = 0; i < 200; ++i) {
    EXPECT_TRUE(PassesLandscapeShare(*cpu, kBlock));
    EXPECT_FALSE(PassesLandscapeShare(*cpu, empty));
  }
}

TEST_F(AiPlanningTest, EveryFootprintTooDearGivesUp) {
  OwnBlock(kBlock);
  cpu->money = 10;
  cpu->plan.chosenBlock = kBlock;
  cpu->plan.businessType = kDayShop;
  const uint8_t before = cpu->standardPending;
  DevelopmentResult result;
  EXPECT_FALSE(PlanBlockDevelopment(*cpu, true, result));
  EXPECT_TRUE(result.found);
  EXPECT_GT(result.cost, 10);
  EXPECT_EQ(cpu->standardPending, before);
  // With the money it queues the building.
  cpu->money = 100000;
  EXPECT_TRUE(PlanBlockDevelopment(*cpu, true, result));
  EXPECT_EQ(cpu->standardPending, before + 1);
}

// A builder of towers short of cash gives up ground, down to the least the
// type allows and below its own smallest footprint, before it gives up a
// floor, and plans nothing lower than three floors: with too little money
// for that it plans nothing.
TEST_F(AiPlanningTest, ATowerBuilderGivesUpGroundBeforeFloors) {
  OwnBlock(kBlock);
  AiCharacter& c = *cpu->Character();
  BusinessType& shop = g_BusinessTypes[kDayShop];
  const BusinessType savedShop = shop;  // put back for the tests that follow
  for (int32_t i = 0; i < 10; ++i) c.floors[i] = static_cast<uint8_t>(3 + i);
  ASSERT_TRUE(c.BuildsTall());
  c.businessLimit = 50;
  shop.MinArea = 1, shop.MaxArea = 16, shop.MinHeight = 1, shop.MaxHeight = 6;
  c.footprints[shop.FootprintBand] = AiFootprintRow{{6, 7, 8}};
  cpu->plan.chosenBlock = kBlock;
  cpu->plan.businessType = kDayShop;
  int32_t smallest = 99;
  for (const float money : {100000.0f, 20000.0f, 8000.0f, 4000.0f, 2000.0f, 1000.0f, 500.0f, 10.0f}) {
    for (CActions& a : cpu->standard) a = CActions{};
    cpu->standardPending = 0;
    cpu->money = money;
    DevelopmentResult result;
    const bool planned = PlanBlockDevelopment(*cpu, true, result, true, 0);
    for (const CActions& a : cpu->standard)
      if (a.phase == AI_CONSTRUCT_BUILDING) {
        EXPECT_GE(a.flag, 3) << money;  // floors
        smallest = std::min(smallest, a.lot[2] * a.lot[3]);
      }
    if (money == 10.0f) {
      EXPECT_FALSE(planned);
    }
  }
  EXPECT_LT(smallest, 6);
  for (CActions& a : cpu->standard) a = CActions{};
  cpu->standardPending = 0;
  shop = savedShop;
}

// The rent review: a residence with empty places is let cheaper, never below
// what a place costs to keep, cents and all; a full one dearer by the
// character's step, whatever the cents of its rent.
TEST_F(AiPlanningTest, RentReviewFollowsTheVacancies) {
  OwnBlock(kBlock);
  g_BusinessTypes[kTypeApartments].Available = 1;
  CBusiness& home = g_Businesses[Open(kTypeApartments, 2, Place(kBlock, 0, 0, 0, 0, 2, kKindResidential), true)];
  const int32_t shop = Open(kDayShop, 2, Place(kBlock, 3, 3, 3, 3, 1), true);
  for (AiDifficultyRow& row : cpu->Character()->difficulty) row.priceStep = 0.5f;
  home.Capacity = 10;
  const float shopPrice = BusinessDraftOf(g_Businesses[shop]).Price[0];
  const struct {
    uint16_t occupants;
    float rent, after;
  } cases[] = {{5, 20.0f, 17.5f}, {10, 20.7f, 21.2f}, {10, 1.5f, 2.0f}, {0, 3.0f, -1}};  // -1: down to the keep
  const float keep = static_cast<float>(GetBusinessRunningCost(home)) / static_cast<float>(home.Capacity);
  ASSERT_LT(keep, 3.0f);
  ASSERT_NE(keep, std::floor(keep));  // a keep with cents, which whole dollars would undercut
  for (const auto& c : cases) {
    home.Occupants = c.occupants;
    ForgetBusinessDraft(home.Index);
    EditBusinessDraft(home).Rent = c.rent;
    RepriceBusinesses(*cpu);
    EXPECT_FLOAT_EQ(BusinessDraftOf(home).Rent, c.after < 0 ? keep : c.after) << c.occupants;
  }
  EXPECT_EQ(BusinessDraftOf(g_Businesses[shop]).Price[0], shopPrice);  // shops are priced at the day's end
}

// Too dear or no room: a footprint steps down to the next area the
// character's row offers, not below its smallest preference.
TEST_F(AiPlanningTest, FootprintStepsDownThroughTheRowsAreas) {
  g_BusinessTypes[kDayShop].FootprintBand = 3;
  AiFootprintRow& row = cpu->Character()->footprints[3];
  row = AiFootprintRow{};
  row.preferences[0] = 8;
  for (int32_t j = 0; j < 10; ++j) {
    const int32_t area = GetFootprintArea(3, j);
    row.entries[j][0] = area > 0;
    row.entries[j][1] = static_cast<uint8_t>(std::max(area, 0));
  }
  const struct {
    int32_t type, from, to;
  } cases[] = {{kDayShop, 14, 12}, {kDayShop, 12, 10}, {kDayShop, 9, 8}, {kDayShop, 8, 8},
               {kDayShop, 5, 5},   {kLandscapeType, 14, 14}};
  for (const auto& c : cases) {
    int32_t index = c.from;
    StepDownFootprintIndex(*cpu, c.type, index);
    EXPECT_EQ(index, c.to) << c.type << " " << c.from;
  }
}

// A block it bought goes to auction only for more than five times its price.
// A nomination considers every ownable block that is not the player's and
// has no standing refusal: the railroads, the utilities and the rivals'
// blocks too. A one-off purchase considers the city's blocks, its railroads
// and utilities included.
TEST_F(AiPlanningTest, NominationsAndOneOffPurchasesConsiderTheWholeCity) {
  const int32_t railroad = g_Districts[10].Blocks[0], utility = kUtilityBlocks[0];
  const int32_t rivals = g_Districts[kTwoBlockDistrict].Blocks[0], mine = g_Districts[kTwoBlockDistrict].Blocks[1];
  const int32_t refused = g_Districts[kThreeBlockDistrict].Blocks[0];
  for (int32_t b : {railroad, utility, rivals, mine, refused}) g_Blocks[size_t(b)].Ownable = 1;
  GiveBlock(railroad, -1);
  GiveBlock(utility, -1);
  GiveBlock(rivals, 0);
  GiveBlock(mine, 1);
  GiveBlock(refused, -1);
  cpu->ownedBlocks[mine] = true;
  cpu->rejections[0][refused].hours = 5;
  cpu->rejections[0][refused].value = 900.0f;
  const struct {
    int32_t block;
    bool nominate, oneOff;
  } cases[] = {{railroad, true, true}, {utility, true, true}, {rivals, true, false}, {mine, false, false},
               {refused, false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(CanNominateForAuction(*cpu, c.block), c.nominate) << c.block;
    EXPECT_EQ(IsOneOffCandidate(*cpu, c.block), c.oneOff) << c.block;
  }
  g_Blocks[size_t(railroad)].Ownable = 0;  // a block the level keeps closed
  EXPECT_FALSE(CanNominateForAuction(*cpu, railroad));
  EXPECT_FALSE(IsOneOffCandidate(*cpu, railroad));
}

TEST_F(AiPlanningTest, SellsABoughtBlockOnlyForOverFiveTimesItsPrice) {
  cpu->purchases[kBlock] = AiBlockPurchase{1, 100.9f, 5};
  const struct {
    int32_t block, amount;
    bool sells;
  } cases[] = {{kBlock, 500, false}, {kBlock, 501, true}, {kBlock + 1, 100000, false}, {-1, 100000, false},
               {kBlockCount, 100000, false}};
  for (const auto& c : cases) EXPECT_EQ(ShouldBidOnDistrict(*cpu, c.block, c.amount), c.sells) << c.block << " " << c.amount;
}

// On a completed set with no room left for a hotel it pulls down the first
// finished business building of at least 3 by 3 that it can pay for; with
// room it leaves the block alone.
TEST_F(AiPlanningTest, SetBuildingClearsRoomForAHotel) {
  for (int32_t block : {kBlock, kBlock + 1}) OwnBlock(block);
  const int32_t small = Place(kBlock, 0, 0, 1, 2, 1);  // 2 by 3: too narrow
  const int32_t big = Place(kBlock, 2, 0, 4, 2, 1);
  Place(kBlock, 5, 0, 6, 6, 1);
  Place(kBlock, 0, 3, 4, 6, 1);
  for (int32_t id : {small, big}) {
    GetBuilding(id)->Status = kStatusComplete;
    Open(kDayShop, 1, id, true);
  }
  ComputeAllBlockFreeFootprints();
  ASSERT_LT(GetBlockFreeFootprint(kBlock).largest, 6);

  auto demolitions = [&] {
    std::vector<int32_t> ids;
    for (const CActions& a : cpu->standard)
      if (a.phase == AI_DEMOLISH_BUILDING) ids.push_back(a.building);
    return ids;
  };
  cpu->money = 10;  // the rental value and 100 more are out of reach
  RunSetBuilding(*cpu);
  EXPECT_TRUE(demolitions().empty());
  cpu->money = 100000;
  RunSetBuilding(*cpu);
  EXPECT_EQ(demolitions(), std::vector<int32_t>{big});
}

// With a completed set, room on its block and homeless people in the city
// it queues a hotel; with too few homeless it builds none.
TEST_F(AiPlanningTest, SetExpansionHousesTheHomeless) {
  BusinessType& hotel = g_BusinessTypes[kTypeHotel];
  hotel.Available = 1;
  hotel.Kind = kBusinessResidence;
  hotel.MinArea = 6;
  hotel.MaxArea = 16;
  hotel.MaxSide = 5;
  hotel.MinHeight = 2;
  hotel.MaxHeight = 6;
  hotel.FootprintBand = 2;
  for (int32_t block : {kBlock, kBlock + 1}) OwnBlock(block);
  PlayerData().MarkBlocksStale();
  ComputeAllBlockFreeFootprints();
  cpu->money = 1000000;
  auto hotels = [&] {
    int32_t n = 0;
    for (const CActions& a : cpu->standard) n += a.phase == AI_CONSTRUCT_BUILDING && a.target == kTypeHotel;
    return n;
  };
  for (int i = 0; i < 29; ++i) NewPerson();
  ASSERT_EQ(GetHomelessCount(), 29);
  RunSetExpansion(*cpu);
  EXPECT_EQ(hotels(), 0);
  NewPerson();
  RunSetExpansion(*cpu);
  ASSERT_EQ(hotels(), 1);
  for (const CActions& a : cpu->standard)
    if (a.phase == AI_CONSTRUCT_BUILDING) {
      EXPECT_EQ(a.kind, kKindResidential);
      EXPECT_GE(a.flag, 2);  // floors
      EXPECT_GE(a.lot[2] * a.lot[3], 6);
    }
}

}  // namespace

// A night trader's centres hold night trade first. In its day window, on a
// block where the night's trade has nothing more to open (nobody wants what
// its night shops sell), it opens the day's trade instead of nothing; in its
// night window it opens night trade only.
TEST_F(AiPlanningTest, ANightTraderOpensTheDaysTradeWhereTheNightsHasNothingLeft) {
  for (AiBuildTimes& t : cpu->Character()->buildTimes) t = AiBuildTimes{0, 6, 10, 23, 4};
  ASSERT_TRUE(cpu->TradesAtNight());
  cpu->Character()->traits[2] = 0;  // no homes: only shops are weighed
  OwnBlock(kBlock);
  cpu->money = 50000;
  cpu->plan.chosenBlock = kBlock;
  cpu->plan.dayCentre = false;
  CityWideDemand().Rows[0] = CityWideDemandRow{0, 50, {}};
  struct Case {
    int32_t hour, tactic;
    bool nightWanted;
    int32_t expected;
  };
  for (const Case& k : {Case{8, 0, false, kDayShop}, Case{8, 0, true, kNightShop}, Case{20, 1, false, -1}}) {
    GameClock().hour = k.hour;
    cpu->plan.tactic = k.tactic;
    CityWideDemand().Rows[1] = CityWideDemandRow{1, k.nightWanted ? 60 : 0, {}};
    bool opened = false;
    for (int32_t i = 0; i < 40; ++i) {
      const int32_t type = GetNextBusinessForDayOrNightCentre(*cpu);
      EXPECT_TRUE(type == k.expected || type == -1) << "hour " << k.hour << ": " << type;
      opened |= type == k.expected;
      EXPECT_FALSE(cpu->plan.dayCentre) << "the centre still holds night trade first";
    }
    EXPECT_TRUE(k.expected < 0 || opened) << "hour " << k.hour;
  }
}

// A night trader's losing night shops close at the character's patience,
// all but its last, which it keeps while its cash is above what it keeps
// to run its businesses; short of that, the last closes too. Another
// character closes every loser.
TEST_F(AiPlanningTest, ANightTraderKeepsItsLastLosingNightShopWhileItCanCarryIt) {
  constexpr int32_t kPatience = 2;
  cpu->Character()->difficulty[0].bytes[10 - 7] = kPatience;
  cpu->SetDifficulty(0);
  struct Case {
    bool nightTrader;
    int32_t nightShops;
    float money;
    int32_t closed;
  };
  for (const Case& k : {Case{true, 2, 50000.0f, 1}, Case{true, 1, 50000.0f, 0}, Case{true, 1, 0.0f, 1},
                        Case{false, 2, 50000.0f, 2}}) {
    for (AiBuildTimes& t : cpu->Character()->buildTimes)
      t = k.nightTrader ? AiBuildTimes{0, 6, 10, 23, 4} : AiBuildTimes{0, 8, 18, 22, 4};
    std::vector<int32_t> shops;
    for (int32_t x = 0; x < k.nightShops; ++x) {
      shops.push_back(Open(kNightShop, 2, Place(kBlock, 2 * x, 0, 2 * x, 0, 1), true));
      cpu->AddBusinessToList(shops.back(), 0);
    }
    for (AiBusinessEntry& e : cpu->ownBusinesses) e.band = 5, e.repeats = kPatience;
    cpu->money = k.money;
    RunDemolitionReview(*cpu);
    EXPECT_EQ(cpu->standardPending, k.closed) << k.nightShops << " night shops, cash " << k.money;
    ResetStandardActions(*cpu);
    for (int32_t shop : shops) {
      cpu->RemoveBusinessFromList(shop, 0);
      CloseBusiness(shop);
    }
  }
}

// A losing shop comes up for a refit on the day its run of bad grades
// reaches the character's patience, in the player's own housekeeping: the
// morning grades, the afternoon's refit review. A night shop in a building
// larger than the player now builds costs more to refit than the player
// holds, though a new shop is within its means: the review clears it, but
// a night trader keeps its last night shop while it can carry it.
TEST_F(AiPlanningTest, ARefitBeyondANightTradersCashLeavesItsLastNightShopStanding) {
  constexpr int32_t kPatience = 2;
  AiCharacter& c = *cpu->Character();
  c.difficulty[0].bytes[12 - 7] = kPatience;
  cpu->SetDifficulty(0);
  ResetTimeTable(c, kTimetableHousekeeping);
  LoadTimeTable(c, kTimetableHousekeeping, 7, 30, TT_BUSINESS_STATES);
  LoadTimeTable(c, kTimetableHousekeeping, 14, 0, TT_REFURBISH_BUS);
  // The night's other trades are wanted, more of them than the character
  // picks among: a replacement is always found. Each costs 1000 a unit of
  // building to fit out.
  for (int32_t i = 0; i < 4; ++i) {
    DefineShopType(6 + i, {2 + i}, 10.0f, 19, 23);
    g_BusinessTypes[6 + i].RefurbCost = 1000;
    CityWideDemand().Rows[static_cast<size_t>(i)] = CityWideDemandRow{2 + i, 50 - i, {}};
  }
  OwnBlock(kBlock);
  struct Case {
    bool nightTrader;
    int32_t nightShops;
    int32_t cleared;
  };
  for (const Case& k : {Case{true, 1, 0}, Case{true, 2, 1}, Case{false, 1, 1}}) {
    SCOPED_TRACE(std::to_string(k.nightShops) + " night shops, night trader " + (k.nightTrader ? "yes" : "no"));
    for (AiBuildTimes& t : c.buildTimes)
      t = k.nightTrader ? AiBuildTimes{0, 6, 10, 23, 4} : AiBuildTimes{0, 8, 18, 22, 4};
    ASSERT_EQ(cpu->TradesAtNight(), k.nightTrader);
    std::vector<int32_t> shops;
    for (int32_t x = 0; x < k.nightShops; ++x) {
      // Four lots, six floors: a refit costs 15200.
      shops.push_back(Open(kNightShop, 2, Place(kBlock, 2 * x, 0, 2 * x + 1, 1, 6), true));
      std::fill(std::begin(g_Businesses[shops.back()].ProfitRing), std::end(g_Businesses[shops.back()].ProfitRing),
                -10.0f);
      cpu->AddBusinessToList(shops.back(), 0);
    }
    cpu->money = 8000.0f;
    cpu->nextDecisionTick = LogicTick() + 100000;  // no strategy of its own meanwhile
    cpu->actionDelay = 1000;                          // what it queues stays queued
    // Two days to trade a whole day, the patience's days of losing after it.
    for (int32_t day = 0; day < 2 + kPatience + 2; ++day) {
      DayTick() = 0;
      GameClock().hour = 0;
      RunAiDayRollover();
      RunAiTick();
      cpu->Update();
      for (int32_t i = 0; i < c.counts[kTimetableHousekeeping]; ++i) {
        DayTick() = static_cast<uint32_t>(c.timetables[kTimetableHousekeeping][i].due);
        GameClock().hour = static_cast<int32_t>(DayTick() / kTicksPerHour);
        RunAiTick();
        cpu->Update();
      }
    }
    int32_t cleared = 0, refitted = 0;
    for (const CActions& a : cpu->standard) {
      cleared += a.state != ACT_NOT_READY && a.phase == AI_DEMOLISH_BUILDING;
      refitted += a.state != ACT_NOT_READY && a.phase == AI_REFURB_BUILDING;
    }
    EXPECT_EQ(cleared, k.cleared);
    EXPECT_EQ(refitted, 0);
    ResetStandardActions(*cpu);
    for (int32_t shop : shops) {
      cpu->RemoveBusinessFromList(shop, 0);
      CloseBusiness(shop);
    }
  }
}

namespace {

// A player whose shops fill their share of its business limit builds only
// homes from then on. Among its own blocks it passes over one with room for
// a shop but none for homes: chosen, that block was chosen again every hour
// and nothing was built, however much money the player held. A player that
// still opens shops takes that block. The homes' room is only looked at:
// the choice draws nothing from the player's stream, so a block tried
// changes nothing the player does next.
TEST_F(AiPlanningTest, APlayerThatOpensNoMoreShopsChoosesAnOwnBlockWithRoomForHomes) {
  constexpr int32_t kShopsOnly = kBlock + 1;  // the higher block is tried first
  constexpr int32_t kElsewhere = 20;
  DefineHomes();
  AiCharacter& c = *cpu->Character();
  c.businessLimit = 6;
  c.traits[1] = 1;  // shops take one in ten of the limit: one shop
  c.traits[2] = 9;
  cpu->money = 50000;
  OwnBlock(kBlock);
  OwnBlock(kShopsOnly);
  // All but one corner lot built: room for a one-lot shop, none for homes.
  Place(kShopsOnly, 1, 0, 6, 6, 1);
  Place(kShopsOnly, 0, 1, 0, 6, 1);
  ASSERT_TRUE(CanPlacePeriodBusiness(*cpu, kShopsOnly));
  for (const bool shopsFilled : {false, true}) {
    if (shopsFilled) Open(kDayShop, 2, Place(kElsewhere, 0, 0, 0, 0, 1), true);
    ASSERT_EQ(ShopsFillTheirShare(*cpu), shopsFilled);
    cpu->plan.chosenBlock = -1;
    const uint32_t stream = cpu->Random().GetState();
    ASSERT_TRUE(ChooseOwnBlockForCentre(*cpu));
    EXPECT_EQ(cpu->plan.chosenBlock, shopsFilled ? kBlock : kShopsOnly) << "shops filled: " << shopsFilled;
    EXPECT_EQ(cpu->Random().GetState(), stream) << "shops filled: " << shopsFilled;
  }
}

// The city's people are all housed, so a new home fills only from the
// others. A builder of homes with a home that stood empty over its last
// whole day, and nobody in it now, builds no more homes until one moves in:
// a landlord built home after home that nobody moved into, pulled each down
// a week later and sold its let homes to pay for the next. A home just
// opened has had no whole day yet, and one with a tenant is no sign.
TEST_F(AiPlanningTest, ABuilderOfHomesBuildsNoMoreWhileOneOfItsHomesStandsEmpty) {
  DefineHomes();
  AiCharacter& c = *cpu->Character();
  c.businessLimit = 12;
  c.traits[1] = 0;  // no shops: homes or nothing
  c.traits[2] = 10;
  ReviewLosersAtMidnight();
  cpu->money = 50000;
  OwnBlock(kBlock);
  const int32_t home = Open(kCentreMarkerType, 2, Place(kBlock, 0, 0, 0, 0, 2, kKindResidential), true);
  g_Businesses[home].Capacity = 6;
  cpu->AddBusinessToList(home, 0);
  auto buildsHomes = [&] {
    GameClock().hour = 10;
    cpu->plan.chosenBlock = kBlock;
    cpu->plan.tactic = 0;
    cpu->plan.businessType = -1;
    return ChooseNextBusinessForChosenBlock(*cpu) && cpu->plan.businessType == kCentreMarkerType;
  };
  // A hotel houses the homeless, and stands empty while there are none.
  g_BusinessTypes[kTypeHotel].Kind = kBusinessResidence;
  g_BusinessTypes[kTypeHotel].Available = 1;
  const int32_t hotel = Open(kTypeHotel, 2, Place(kBlock, 6, 6, 6, 6, 2, kKindResidential), true);
  cpu->AddBusinessToList(hotel, 0);
  EXPECT_TRUE(buildsHomes()) << "opened today, no whole day yet";
  RunMidnight();
  RunMidnight();  // its first whole day, and nobody came
  EXPECT_FALSE(buildsHomes()) << "empty over its last whole day";
  CPerson& tenant = NewPerson();
  House(tenant, home);
  EXPECT_TRUE(buildsHomes()) << "a tenant moved in, the hotel still empty";
  tenant.LeaveHome();
  EXPECT_FALSE(buildsHomes()) << "empty again";
}

}  // namespace
