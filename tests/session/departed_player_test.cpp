// What a change posted for a player brings when that player has left the
// game before the change's tick: what would have been its (a block, money,
// a business) goes to the city, and what it asked for lapses. The auction's
// winner who leaves between the hammer and the hand-over is the case seen
// in play; the others go through the same rule where messages apply.
#include <functional>
#include <ostream>
#include <string>

#include "city/economy_fixture.h"
#include "engine/core/console.h"
#include "session/chance_cards.h"
#include "session/game_messages.h"
#include "session_fixture.h"

namespace {

constexpr int32_t kBlock = 12;

CPlayer& P(int32_t i) { return *PlayerTable().Get(i); }

class DepartedPlayerTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    MakePlayers(2);
    sink_ = SetConsoleSink([this](std::string_view text, int) { console_ += std::string(text) + "\n"; });
  }
  void TearDown() override {
    SetConsoleSink(std::move(sink_));
    ResetBusinessRecords();
    SessionTest::TearDown();
  }
  bool RunUntil(const std::function<bool()>& done, int limit = 5000) {
    for (int i = 0; i < limit && !done(); ++i) RunLogicTicks();
    return done();
  }
  // Player 2 (slot 1) leaves: its removal is applied a delivery lead on.
  static void Leave() { ASSERT_TRUE(Post(RemovePlayerMsg{PlayerIndex{1}})); }

  std::string console_;
  ConsoleSink sink_;
};

// The city's sale: player 2 outbids the others and leaves once the hammer
// has fallen, before the block is handed over. The block stays the city's,
// player 2 pays nothing, the console says so with the tick, and the block
// can be leased again.
TEST_F(DepartedPlayerTest, AWinnerWhoLeavesBeforeTheHandOverLeavesTheBlockToTheCity) {
  ASSERT_TRUE(Post(StartAuctionMsg{BlockId{kBlock}, PlayerIndex{-1}, 500, {}}));
  ASSERT_TRUE(RunUntil([] { return CurrentAuction() && CurrentAuction()->stage == kStageBidding; }));
  const float before = P(1).money;
  PostAuctionBid(0, 600);
  PostAuctionBid(1, 700);
  PostAuctionPass(2);
  PostAuctionPass(0);
  ASSERT_EQ(CurrentAuction()->winner, 1);
  Leave();
  ASSERT_TRUE(RunUntil([] { return CurrentAuction() == nullptr; }, 400));
  RunTicks(int(kMessageDeliveryLead) + 1);
  EXPECT_EQ(g_Blocks[kBlock].Owner, 0);
  EXPECT_EQ(P(1).ownedBlocks[kBlock], 0);
  EXPECT_FLOAT_EQ(P(1).money, before);
  EXPECT_NE(console_.find("Block 12 goes back to the city at tick "), std::string::npos) << console_;
  EXPECT_NE(console_.find(": player 2 has left the game"), std::string::npos) << console_;
  EXPECT_EQ(console_.find("Block 12 leased"), std::string::npos) << console_;
  // Player 1 leases it from the city at once (one rival left: by auction).
  P(0).RequestBuyBlock(kBlock, 500.0f, -1);
  ASSERT_TRUE(RunUntil([] { return CurrentAuction() && CurrentAuction()->stage == kStageBidding; }));
  PostAuctionPass(2);
  ASSERT_TRUE(RunUntil([] { return g_Blocks[kBlock].Owner == 1; }, 1000));
}

// The winner is handed the block before its departure reaches the host:
// the block goes back at the departure, and the console says so as it does
// when the departure comes first.
TEST_F(DepartedPlayerTest, AWinnerWhoLeavesAfterTheHandOverGivesTheBlockBackWithALine) {
  ASSERT_TRUE(Post(StartAuctionMsg{BlockId{kBlock}, PlayerIndex{-1}, 500, {}}));
  ASSERT_TRUE(RunUntil([] { return CurrentAuction() && CurrentAuction()->stage == kStageBidding; }));
  PostAuctionBid(0, 600);
  PostAuctionBid(1, 700);
  PostAuctionPass(2);
  PostAuctionPass(0);
  ASSERT_TRUE(RunUntil([] { return g_Blocks[kBlock].Owner == 2; }, 400));
  console_.clear();
  Leave();
  RunTicks(int(kMessageDeliveryLead) + 1);
  EXPECT_EQ(g_Blocks[kBlock].Owner, 0);
  const size_t left = console_.find("Cpu has left the game at tick ");
  const size_t back = console_.find("Block 12 goes back to the city at tick ");
  ASSERT_NE(back, std::string::npos) << console_;
  EXPECT_NE(console_.find(": player 2 has left the game", back), std::string::npos) << console_;
  EXPECT_LT(left, back) << console_;
}

// The seller leaves once the hammer has fallen on its block's sale, before
// the hand-over: the sale is called off, the winner neither pays nor gets
// the block, which is the city's, and the console says why.
TEST_F(DepartedPlayerTest, ASellerWhoLeavesAfterTheHammerCallsTheSaleOffAndSaysWhy) {
  P(1).TakeBlock(kBlock, 0.0f);
  ASSERT_TRUE(Post(StartAuctionMsg{BlockId{kBlock}, PlayerIndex{-1}, 500, {}}));
  ASSERT_TRUE(RunUntil([] { return CurrentAuction() && CurrentAuction()->stage == kStageBidding; }));
  const float before = P(0).money;
  ASSERT_EQ(CurrentAuction()->turn, 2);  // the seller never bids
  PostAuctionPass(2);
  PostAuctionBid(0, 600);
  PostAuctionPass(2);
  ASSERT_EQ(CurrentAuction()->winner, 0);
  Leave();
  ASSERT_TRUE(RunUntil([] { return CurrentAuction() == nullptr; }, 400));
  RunTicks(int(kMessageDeliveryLead) + 1);
  EXPECT_EQ(g_Blocks[kBlock].Owner, 0);
  EXPECT_EQ(P(0).ownedBlocks[kBlock], 0);
  EXPECT_FLOAT_EQ(P(0).money, before);
  const size_t off = console_.find("Auction of block 12 called off at tick ");
  ASSERT_NE(off, std::string::npos) << console_;
  EXPECT_NE(console_.find(": its seller, player 2, has left the game", off), std::string::npos) << console_;
  EXPECT_NE(console_.find("Block 12 goes back to the city at tick "), std::string::npos) << console_;
  EXPECT_EQ(console_.find("Block 12 leased"), std::string::npos) << console_;
}

// Changes posted for player 2 whose tick comes after its departure.
struct Change {
  const char* name;
  std::function<void()> before;  // before the departure and the change are posted
  std::function<void()> post;
  std::function<void(float money1, float money2)> check;  // the players' money before
};
// A failing row is named by its name.
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

// A shop building on the block, of player 2's: going up, or open with a
// business of its own.
constexpr int32_t kShopType = 0;
int32_t g_Shop = -1;
float g_Price = 0.0f;
CBuilding& Shop() { return *GetBuilding(g_Shop); }
CBusiness* ShopBusiness() { return GetBusinessInUse(Shop().GetBusiness()); }
void PlaceShopOfPlayer2(int32_t status) {
  ResetEconomyTables();
  EconomyTest::DefineCommodity(3, 1.0f, 1.5f);
  EconomyTest::DefineShopType(kShopType, {3});
  g_Shop = EconomyTest::Place(kBlock, 0, 0, 1, 1, 1);
  Shop().Status = status;
  Shop().SetOwner(2);
}

class DepartedPlayerChangeTest : public DepartedPlayerTest, public testing::WithParamInterface<Change> {};

TEST_P(DepartedPlayerChangeTest, GoesToTheCityOrLapses) {
  const Change& c = GetParam();
  if (c.before) c.before();
  RunTicks(int(kMessageDeliveryLead) + 1);
  const float money1 = P(0).money, money2 = P(1).money;
  Leave();
  c.post();
  RunTicks(int(kMessageDeliveryLead) + 1);
  ASSERT_FALSE(P(1).inUse);
  c.check(money1, money2);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DepartedPlayerChangeTest,
    testing::Values(
        // The city's lease granted to player 2 at once (nobody to bid against).
        Change{"LeaseGranted", nullptr, [] { Post(BlockTransferMsg{500, BlockId{kBlock}, PlayerNumber{2}}); },
               [](float money1, float money2) {
                 EXPECT_EQ(g_Blocks[kBlock].Owner, 0);
                 EXPECT_FLOAT_EQ(P(0).money, money1);
                 EXPECT_FLOAT_EQ(P(1).money, money2);
               }},
        // Player 1's block sold to player 2: the city takes the buyer's place
        // and pays the seller.
        Change{"BlockSoldToIt", [] { P(0).TakeBlock(kBlock, 0.0f); },
               [] { Post(BlockTransferMsg{700, BlockId{kBlock}, PlayerNumber{2}}); },
               [](float money1, float money2) {
                 EXPECT_EQ(g_Blocks[kBlock].Owner, 0);
                 EXPECT_EQ(P(0).ownedBlocks[kBlock], 0);
                 EXPECT_FLOAT_EQ(P(0).money, money1 + 700.0f);
                 EXPECT_FLOAT_EQ(P(1).money, money2);
               }},
        // A card of player 2's (every other player pays it a birthday
        // present) played just before it left: nobody pays.
        Change{"CardPlayed", [] { P(1).Chance().PostChanceMessage(16); },
               [] { ASSERT_TRUE(P(1).Chance().PlayHeldCard()); },
               [](float money1, float money2) {
                 EXPECT_FLOAT_EQ(P(0).money, money1);
                 EXPECT_FLOAT_EQ(P(1).money, money2);
                 EXPECT_FALSE(ChanceDeck().IsDrawn(16));
               }},
        // A building of player 2's still going up on its block: the city's
        // at the departure, and so is the business it opens when finished.
        Change{"BuildingGoingUp",
               [] {
                 P(1).TakeBlock(kBlock, 0.0f);
                 PlaceShopOfPlayer2(kStatusPhase1);
               },
               [] {},
               [](float, float) {
                 EXPECT_EQ(g_Blocks[kBlock].Owner, 0);
                 EXPECT_EQ(Shop().Owner, 0);
               }},
        // Its building finishes after it left: the business opened is the city's.
        Change{"BusinessOpenedForIt",
               [] {
                 P(1).TakeBlock(kBlock, 0.0f);
                 PlaceShopOfPlayer2(kStatusComplete);
               },
               [] { Post(OpenBusinessMsg{BuildingId{g_Shop}, kShopType, PlayerNumber{2}, 1}); },
               [](float, float money2) {
                 ASSERT_NE(ShopBusiness(), nullptr);
                 EXPECT_EQ(ShopBusiness()->Owner, 0);
                 EXPECT_FLOAT_EQ(P(1).money, money2);
               }},
        // Player 1 buys out a business on its block that is still player
        // 2's when the buy-out comes (a level's script may hand a business
        // to any seat): the price goes to nobody.
        Change{"BoughtOutFromIt",
               [] {
                 P(0).TakeBlock(kBlock, 0.0f);
                 PlaceShopOfPlayer2(kStatusComplete);
                 EconomyTest::Open(kShopType, 2, g_Shop, true);
               },
               [] {
                 for (uint32_t i = 0; i <= kMessageDeliveryLead; ++i) RunLogicTicks();  // the departure
                 ShopBusiness()->SetOwner(2);
                 Shop().SetOwner(2);
                 g_Price = Shop().GetBuyoutPrice();
                 ASSERT_GT(g_Price, 0.0f);
                 Post(BuyoutMsg{BuildingId{g_Shop}});
               },
               [](float money1, float money2) {
                 ASSERT_NE(ShopBusiness(), nullptr);
                 EXPECT_EQ(ShopBusiness()->Owner, 1);
                 EXPECT_FLOAT_EQ(P(0).money, money1 - g_Price);
                 EXPECT_FLOAT_EQ(P(1).money, money2);
               }}),
    [](const testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

}  // namespace
