// The computer player on the small test economy: its action lists, its
// timetables, its auction moves, its standings, its answers to the session's
// messages and its give-up rule.
#include <gtest/gtest.h>

#include <iterator>
#include <tuple>
#include <vector>

#include "ai/ai_development.h"
#include "ai/ai_strategy.h"
#include "ai/computer_player.h"
#include "ai/district_queries.h"
#include "ai/set_scores.h"
#include "ai_fixture.h"
#include "city/buildings.h"
#include "city/business.h"
#include "city/construction_jobs.h"
#include "city/person.h"
#include "engine/core/play_warning.h"
#include "session/game_clock.h"
#include "session/auction.h"
#include "session/game_messages.h"
#include "session/goals.h"
#include "session/session_services.h"
#include "session/session_state.h"
#include "session/tick_driver.h"

namespace {

// The whole computer player, with any auction a test opened closed again.
class ComputerPlayerTest : public ComputerPlayerAiTest {
 protected:
  void TearDown() override {
    EndAuction();
    ComputerPlayerAiTest::TearDown();
  }
};

TEST_F(ComputerPlayerTest, ActionListDuplicatesSerialsAndCounts) {
  const float before = cpu->committedCash;
  ASSERT_TRUE(AddAction_BuyBlock(*cpu, 12, 100));
  const float committed = cpu->committedCash;
  EXPECT_GE(committed - before, static_cast<int32_t>(GetBlock(12)->GetLeasePrice()));
  EXPECT_FALSE(AddAction_BuyBlock(*cpu, 12, 100));  // still ready: a duplicate
  EXPECT_EQ(cpu->committedCash, committed);
  EXPECT_TRUE(AddAction_SellBusiness(*cpu, 5, 12));
  EXPECT_EQ(cpu->committedCash, committed);  // selling sets nothing aside
  EXPECT_EQ(cpu->standardPending, 2);

  // A full list refuses the eleventh action.
  for (int32_t i = 0; i < 8; ++i) EXPECT_TRUE(AddAction_SellBusiness(*cpu, 10 + i, 12));
  EXPECT_FALSE(AddAction_SellBusiness(*cpu, 99, 12));
  EXPECT_EQ(cpu->standardPending, kActionSlots);

  // One serial for every computer player, back to 1 after 9000.
  SetActionSerial(8999);
  EXPECT_EQ(NextActionSerial(), 9000);
  EXPECT_EQ(NextActionSerial(), 1);

  // Popping an auction action lowers the auction count only.
  CActions a;
  a.player = cpu->index;
  a.block = 3;
  a.phase = AI_WAITING_FOR_SOMEONE_ELSE_TO_BID;
  ASSERT_TRUE(AddAuctionAction(*cpu, a));
  EXPECT_EQ(cpu->auctionPending, 1);
  cpu->auction[0].Pop();
  EXPECT_EQ(cpu->auctionPending, 0);
  EXPECT_EQ(cpu->standardPending, kActionSlots);
}

TEST_F(ComputerPlayerTest, TimetableEntriesAndTheFiftyFirst) {
  AiCharacter& c = *cpu->Character();
  ResetTimeTable(c, kTimetableHousekeeping);
  LoadTimeTable(c, kTimetableHousekeeping, 7, 30, TT_RENT);
  EXPECT_EQ(c.timetables[kTimetableHousekeeping][0].due, 4675);
  EXPECT_EQ(c.timetables[kTimetableHousekeeping][0].event, TT_RENT);
  for (int32_t i = 1; i < 51; ++i) LoadTimeTable(c, kTimetableHousekeeping, 8, i % 60, TT_SPOILAGE);
  EXPECT_EQ(c.counts[kTimetableHousekeeping], kTimetableSize);
  LoadTimeTable(c, 7, 1, 0, TT_RENT);  // no such table
}

TEST_F(ComputerPlayerTest, SimultaneousHousekeepingEventsAllRunInOneUpdate) {
  AiCharacter& c = *cpu->Character();
  ResetTimeTable(c, kTimetableHousekeeping);
  LoadTimeTable(c, kTimetableHousekeeping, 0, 0, TT_EOD_STOCK_AND_PRICE);
  LoadTimeTable(c, kTimetableHousekeeping, 0, 0, TT_BUSINESS_STATES);
  DayTick() = 0;
  cpu->mode = kAiRunStrategy;
  cpu->nextDecisionTick = LogicTick() + 1000;
  cpu->actionDelay = 5;
  for (int32_t event = 0; event < 2; ++event) {
    RunAiTimetables(*cpu);
    ProcessHousekeepingTimetable(*cpu);
  }
  EXPECT_EQ(cpu->workFlags & (kWorkEndOfDay | kWorkBusinessStates), kWorkEndOfDay | kWorkBusinessStates);
  const int32_t rounds = cpu->tally.priceRounds;
  cpu->Update();
  EXPECT_EQ(cpu->workFlags & (kWorkEndOfDay | kWorkBusinessStates), 0);
  EXPECT_EQ(cpu->tally.priceRounds, rounds + 1);
}

TEST_F(ComputerPlayerTest, CreditAllowanceBuysAtCashZero) {
  cpu->money = 0;
  GiveBlock(12, -1);
  ASSERT_TRUE(AddAction_BuyBlock(*cpu, 12, 100));
  ASSERT_LE(cpu->standard[0].committed, 10000.0f);
  cpu->RunPendingActions();
  EXPECT_EQ(cpu->standard[0].phase, AI_AWAITING_BLOCK_PURCHASE);
  EXPECT_EQ(cpu->standard[0].state, ACT_IN_PROGRESS);
}

TEST_F(ComputerPlayerTest, AuctionBidsAndPullOut) {
  GiveBlock(12, -1);
  ASSERT_TRUE(StartAuction(12, 0, 400));
  const CAuction& a = *CurrentAuction();
  const int32_t m = std::max(a.price, a.openingBid);
  // A ceiling of m + 60 always gives m + 50, whatever the step drawn.
  cpu->bidCeiling = static_cast<float>(m + 60);
  for (int32_t i = 0; i < 40; ++i) EXPECT_EQ(cpu->NextAuctionBid(), m + 50);

  // Valued at the opening bid: it joins and its first move is a pull-out.
  cpu->own.valuation = static_cast<float>(a.openingBid);
  PlayerMessage begins;
  begins.code = PLAYER_MESS_AUCTION_BEGINS;
  begins.body = AuctionNews{BlockId{12}};
  cpu->BeginAuctionBidding(nullptr, begins);
  EXPECT_EQ(cpu->auctionPending, 1);
  EXPECT_EQ(cpu->bidCeiling, 0.0f);
  EXPECT_EQ(cpu->NextAuctionBid(), 0);
}

// In the red it values nothing, before the midnight warning comes and
// whatever reserve its character keeps; nor, back in credit, until the
// midnight that lifts the warning.
TEST_F(ComputerPlayerTest, NoValueForABlockWhileInTheRedOrWarned) {
  // The character with the largest cash reserve, bound as the game binds
  // one, so that the player lets it go when it is deleted.
  UnbindAiCharacter(cpu->characterRow);
  cpu->characterRow = 3;
  ASSERT_TRUE(BindAiCharacter(3, cpu));
  GetAiScores().blk2_Rentopia = 60;
  GetAiScores().MaxScoreCap = 60;  // as the game's scripts set it
  GiveBlock(29, 1);
  GiveBlock(30, -1);
  P(0).money = 0.0f;
  cpu->plan.chosenBlock = 30;
  int32_t whole = 0;
  cpu->money = 3000.0f;
  cpu->GetScore(kScoreChosenBlock, whole);
  EXPECT_GT(whole, 0);
  cpu->money = -500.0f;
  ASSERT_EQ(cpu->warned24h, 0);
  cpu->GetScore(kScoreChosenBlock, whole);
  EXPECT_EQ(whole, 0);
  // The morning's rents put it back in credit (its own flag is clear) while
  // the midnight's warning stands.
  GameGoal().players[cpu->index].inDebt = 1;
  GameClock().hour = 19;
  cpu->money = 3000.0f;
  cpu->GetScore(kScoreChosenBlock, whole);
  EXPECT_EQ(whole, 0);
  GameGoal().players[cpu->index].inDebt = 0;
  cpu->GetScore(kScoreChosenBlock, whole);
  EXPECT_GT(whole, 0);
}

// A valuation belongs to the auction it was made for: the block valued in
// credit that morning leaves none once its auction is over. A warned
// player in the red declines every auction, and declining drops whatever
// valuation stands: were it kept, the morning's rents putting the player
// back in credit before the room opens would let it bid up to that figure.
TEST_F(ComputerPlayerTest, AWarnedPlayerInTheRedPullsOutWithAnEarlierValuationGone) {
  GetAiScores().blk2_Rentopia = 200;
  GetAiScores().MaxScoreCap = 200;
  GiveBlock(29, 1);
  GiveBlock(30, -1);
  cpu->money = 20000.0f;
  ASSERT_TRUE(StartAuction(30, 0, 100));
  cpu->OnGameEvent(0, nullptr);
  const float valued = cpu->own.valuation;
  ASSERT_GT(valued, 0.0f) << "valued in credit";
  EndAuction();
  PlayerMessage over;
  over.code = PLAYER_MESS_AUCTION_OVER;
  over.body = AuctionNews{BlockId{30}};
  ASSERT_TRUE(cpu->AddMessage(over));
  while (cpu->QueuedMessages() > 0) cpu->HandleMessage();
  EXPECT_EQ(cpu->own.valuation, 0.0f) << "after its auction";

  cpu->own.valuation = valued;  // however one came to stand as it falls into the red
  cpu->money = -500.0f;
  GameGoal().players[cpu->index].inDebt = 1;
  GiveBlock(12, -1);
  ASSERT_TRUE(StartAuction(12, 0, 100));
  cpu->OnGameEvent(0, nullptr);
  EXPECT_EQ(cpu->own.valuation, 0.0f) << "after declining";
  cpu->money = 3000.0f;
  PlayerMessage begins;
  begins.code = PLAYER_MESS_AUCTION_BEGINS;
  begins.body = AuctionNews{BlockId{12}};
  cpu->BeginAuctionBidding(nullptr, begins);
  EXPECT_EQ(cpu->bidCeiling, 0.0f);
  EXPECT_EQ(cpu->NextAuctionBid(), 0);
  GameGoal().players[cpu->index].inDebt = 0;
}

// However much a block is worth to it, a player bids no more than its cash
// above what it keeps to run its businesses: six days of a shop's rent,
// utilities and a whole restock, under the debt warning or not. A ceiling
// of its cash above the floor and a day of the shop's gross takings let it
// win the block with its restocking money, and the red at midnight put it
// under the warning.
TEST_F(ComputerPlayerTest, ItBidsNoMoreThanItsCashAboveWhatItKeepsToRunItsBusinesses) {
  DefineCommodity(1, 2.0f, 1.5f);
  DefineShopType(3, {1});
  const int32_t shop = Open(3, 2, Place(29, 0, 0, 1, 1, 1), true);
  CBusiness& b = g_Businesses[shop];
  b.GroundRent = 30;
  b.StockTarget[0] = 100;
  b.Slots[0].Stock = 100;
  b.PotentialIncome = 400.0f;
  cpu->AddBusinessToList(shop, 0);
  const float day = 30.0f + static_cast<float>(GetUtilityCosts(1, b)) + 100.0f * b.GetSlotCost(0);
  GiveBlock(12, -1);
  for (const bool warned : {false, true}) {
    GameGoal().players[cpu->index].inDebt = warned ? 1 : 0;
    cpu->money = 3000.0f;
    cpu->RefreshStandings(false);
    cpu->own.valuation = 50000.0f;
    cpu->own.valuationStale = false;
    ASSERT_TRUE(StartAuction(12, 0, 100));
    PlayerMessage begins;
    begins.code = PLAYER_MESS_AUCTION_BEGINS;
    begins.body = AuctionNews{BlockId{12}};
    cpu->BeginAuctionBidding(nullptr, begins);
    EXPECT_NEAR(cpu->bidCeiling, 3000.0f - 6.0f * day, 1.0f) << (warned ? "warned" : "not warned") << "; a day costs "
                                                              << day;
    EndAuction();
    ResetAuctionActions(*cpu);
  }
  GameGoal().players[cpu->index].inDebt = 0;
}

// Taken up again after a load, a player still in debt is under the warning
// the last midnight gave, though the message that told it came before the save.
TEST_F(ComputerPlayerTest, ResumedInDebtItIsStillWarned) {
  GameGoal().players[cpu->index].inDebt = 1;
  cpu->money = -50.0f;
  cpu->Resume();
  EXPECT_EQ(cpu->warned24h, 1);
  cpu->money = 10.0f;  // back in credit: the warning is its own no more
  cpu->Resume();
  EXPECT_EQ(cpu->warned24h, 0);
  GameGoal().players[cpu->index].inDebt = 0;
}

// The city's refusal of a request can arrive after the block's auction took
// the request over, or after an auction already settled it.
TEST_F(ComputerPlayerTest, LateRefusalsOfASettledRequest) {
  GiveBlock(12, -1);
  ASSERT_TRUE(AddAction_BuyBlock(*cpu, 12, 100));
  cpu->RunPendingActions();
  CActions* request = FindAwaitingPurchaseAction(*cpu, 12);
  ASSERT_NE(request, nullptr);
  const int32_t id = request->id;
  ASSERT_TRUE(StartAuction(12, 0, 400));
  cpu->own.valuation = 5000.0f;
  PlayerMessage begins;
  begins.code = PLAYER_MESS_AUCTION_BEGINS;
  begins.body = AuctionNews{BlockId{12}};
  cpu->BeginAuctionBidding(request, begins);
  ASSERT_EQ(cpu->auctionPending, 1);

  PlayerMessage refusal;
  refusal.code = PLAYER_MESS_REFUSED;
  refusal.body = BlockDeal{BlockId{12}, 0, id};
  const int32_t warnings = PlayWarningCount();
  cpu->currentRequestId = id;
  cpu->CheckBlockRejectEvent(refusal);
  EXPECT_EQ(PlayWarningCount(), warnings) << "the auction answers for the request";
  EXPECT_EQ(cpu->auctionPending, 1);
  EXPECT_EQ(cpu->currentRequestId, -1);
  // A refusal whose request is gone altogether is a warning on the console.
  refusal.body = BlockDeal{BlockId{12}, 0, id + 500};
  cpu->CheckBlockRejectEvent(refusal);
  EXPECT_EQ(PlayWarningCount(), warnings + 1);
}

// A request taken over by the block's auction hands its set-aside money to
// the bid. Won or lost, the player has that money back once the room closes,
// and only once: money left set aside for good once put a rich player out.
TEST_F(ComputerPlayerTest, ARequestsMoneyComesBackWhenItsAuctionCloses) {
  for (const bool won : {false, true}) {
    SCOPED_TRACE(won ? "won" : "lost");
    const int32_t block = won ? 13 : 12;
    GiveBlock(block, -1);
    const float before = cpu->committedCash;
    ASSERT_TRUE(AddAction_BuyBlock(*cpu, block, 100));
    cpu->RunPendingActions();
    CActions* request = FindAwaitingPurchaseAction(*cpu, block);
    ASSERT_NE(request, nullptr);
    ASSERT_TRUE(StartAuction(block, 0, 400));
    cpu->own.valuation = 5000.0f;
    PlayerMessage begins;
    begins.code = PLAYER_MESS_AUCTION_BEGINS;
    begins.body = AuctionNews{BlockId{block}};
    cpu->BeginAuctionBidding(request, begins);
    ASSERT_EQ(cpu->auctionPending, 1);
    ASSERT_GT(cpu->committedCash, before);

    PlayerMessage settled;
    settled.code = PLAYER_MESS_PURCHASE_SETTLED;
    settled.body = AuctionSettled{BlockId{block}, PlayerIndex{won ? cpu->index : 0}, 700};
    ASSERT_TRUE(cpu->AddMessage(settled));
    cpu->HandleMessage();
    EndAuction();
    cpu->RunPendingActions();  // the room is gone: the bid is done
    PlayerMessage over;
    over.code = PLAYER_MESS_AUCTION_OVER;
    over.body = AuctionNews{BlockId{block}};
    ASSERT_TRUE(cpu->AddMessage(over));
    while (cpu->QueuedMessages() > 0) cpu->HandleMessage();
    EXPECT_EQ(cpu->auctionPending, 0);
    EXPECT_EQ(cpu->committedCash, before);
  }
}

// An auction of the block settled the request and is over when the city's
// refusal of it comes: no news, no warning.
TEST_F(ComputerPlayerTest, ARefusalAfterTheAuctionThatSettledTheRequest) {
  GiveBlock(13, -1);
  ASSERT_TRUE(AddAction_BuyBlock(*cpu, 13, 100));
  cpu->RunPendingActions();
  const CActions* request = FindAwaitingPurchaseAction(*cpu, 13);
  ASSERT_NE(request, nullptr);
  PlayerMessage refusal;
  refusal.code = PLAYER_MESS_REFUSED;
  refusal.body = BlockDeal{BlockId{13}, 0, request->id};
  PlayerMessage ended;
  ended.code = PLAYER_MESS_AUCTION_ENDED;
  ended.body = AuctionNews{BlockId{13}};
  ASSERT_TRUE(cpu->AddMessage(ended));
  cpu->HandleMessage();
  cpu->RunPendingActions();
  ASSERT_EQ(FindActionById(*cpu, refusal.As<BlockDeal>().requestId), nullptr);
  const int32_t warnings = PlayWarningCount();
  cpu->CheckBlockRejectEvent(refusal);
  EXPECT_EQ(PlayWarningCount(), warnings);
}

// Alone in the game, a player buys from the city without an auction: the city
// accepts at once. Each accepted request must end there, its record freed and
// its money no longer set aside, and the block readied for building as a won
// auction readies it; such records once waited for good, and after ten
// purchases the player could ask for nothing more.
TEST_F(ComputerPlayerTest, AloneItsAcceptedRequestsEndAndTheBlockIsReadied) {
  PlayerTable().DeleteAllPlayers();
  ASSERT_TRUE(PlayerTable().CreatePlayer(kPlayerInactive, 0, "Off"));
  ASSERT_TRUE(PlayerTable().CreatePlayer(kPlayerComputer, 4, "Cpu"));
  ASSERT_EQ(PlayerTable().ActiveCount(), 1);
  cpu = ComputerPlayer(1);
  ASSERT_NE(cpu, nullptr);
  cpu->Resume();
  cpu->money = 20000.0f;
  const float before = cpu->committedCash;
  std::vector<int32_t> bought;
  for (int32_t block = 0; block < kBlockCount && bought.size() <= static_cast<size_t>(kActionSlots); ++block) {
    const int32_t district = BlockDistrict(block);  // a street's block: the city readies it
    if (district < 1 || district > 9) continue;
    GiveBlock(block, -1);
    SCOPED_TRACE(block);
    ASSERT_TRUE(AddAction_BuyBlock(*cpu, block, 100));
    cpu->RunPendingActions();
    ASSERT_EQ(cpu->QueuedMessages(), 1u);
    cpu->HandleMessage();
    cpu->RunPendingActions();
    EXPECT_EQ(cpu->standardPending, 0);
    EXPECT_EQ(cpu->committedCash, before);
    bought.push_back(block);
  }
  ASSERT_EQ(bought.size(), static_cast<size_t>(kActionSlots + 1));
  // The sales and the readying are game messages, applied at their delivery tick.
  for (int32_t tick = 0; tick < 50 && GetBlock(bought.back())->BuildingRights != kRightsPreparing; ++tick)
    RunLogicTicks();
  for (const int32_t block : bought) {
    SCOPED_TRACE(block);
    EXPECT_EQ(GetBlock(block)->Owner, cpu->index + 1);
    EXPECT_EQ(GetBlock(block)->BuildingRights, kRightsPreparing);
    EXPECT_TRUE(cpu->purchases[block].bought);
  }
}

// A player that has given up takes no decisions, but on its turn in the
// auction room it pulls out, so the room does not wait for it for ever.
TEST_F(ComputerPlayerTest, AGivenUpPlayerPullsOutOnItsTurn) {
  GiveBlock(12, -1);
  ASSERT_TRUE(StartAuction(12, 0, 400));
  OpenAuctionScreen();
  ApplyAuctionMessage(AuctionStepMsg{kAuctionMoveStage, PlayerIndex{kStageBidding}, 0});
  ASSERT_TRUE(CurrentAuction()->active);
  ASSERT_EQ(CurrentAuction()->turn, 1);
  cpu->GiveUp();
  cpu->Update();
  EXPECT_EQ(CurrentAuction()->rows[1].stillIn, 0);
  EXPECT_EQ(CurrentAuction()->rows[1].pulledOut, 1);
}

// The quick auction answers on the next tick, and draws from the player's
// stream as the slow one does: the switch never moves the stream.
TEST_F(ComputerPlayerTest, TheQuickAuctionAnswersAtOnceWithTheSameDraws) {
  GiveBlock(12, -1);
  ASSERT_TRUE(StartAuction(12, 0, 400));
  OpenAuctionScreen();
  ASSERT_EQ(CurrentAuction()->turn, 1);
  CActions a;
  a.player = cpu->index;
  a.block = 12;
  a.phase = AI_WAITING_FOR_SOMEONE_ELSE_TO_BID;
  ASSERT_TRUE(AddAuctionAction(*cpu, a));
  const uint32_t state = cpu->Random().GetState();
  uint32_t after[2] = {};
  for (bool quick : {false, true}) {
    cpu->Random().SetState(state);
    cpu->auction[0].phase = AI_WAITING_FOR_SOMEONE_ELSE_TO_BID;
    SetQuickAuction(quick);
    cpu->RunAction(&cpu->auction[0]);
    after[quick] = cpu->Random().GetState();
    EXPECT_EQ(cpu->auction[0].phase, AI_READY_TO_BID);
    if (quick) EXPECT_EQ(cpu->actionDelay, 1);
    else EXPECT_GE(cpu->actionDelay, 5);
  }
  SetQuickAuction(false);
  EXPECT_EQ(after[0], after[1]);
}

TEST_F(ComputerPlayerTest, EqualWorthSharesARank) {
  for (int32_t p = 0; p < 2; ++p) {
    CPlayer& player = P(p);
    for (float& entry : player.ledgers[player.currentLedger ^ 1]) entry = 0;
    player.ledgers[player.currentLedger ^ 1][0] = 500.0f;
  }
  cpu->RefreshStandings(false);
  EXPECT_EQ(cpu->own.worthRank, 1);
  EXPECT_EQ(cpu->standings[0].worthRank, cpu->standings[1].worthRank);
}

TEST_F(ComputerPlayerTest, PurchaseSettledWithoutItsActionIsARejection) {
  PlayerMessage settled;
  settled.code = PLAYER_MESS_PURCHASE_SETTLED;
  settled.body = AuctionSettled{BlockId{12}, PlayerIndex{0}, 700};  // the human won
  ASSERT_TRUE(cpu->AddMessage(settled));
  cpu->HandleMessage();
  int32_t who = -1;
  float value = 0;
  EXPECT_TRUE(cpu->HasStandingRejection(12, &who, &value));
  EXPECT_EQ(who, 0);
  EXPECT_TRUE(cpu->plan.rejected);
}

TEST_F(ComputerPlayerTest, ReplansEvery125TicksAndGivesUpWithNothingLeft) {
  LogicTick() = 1000;
  cpu->money = 5000;
  cpu->nextDecisionTick = 1000;
  cpu->Update();
  EXPECT_EQ(cpu->nextDecisionTick, 1125u);
  LogicTick() = 1100;
  cpu->Update();
  EXPECT_EQ(cpu->nextDecisionTick, 1125u);

  // No money and nothing open yet, but a shop of its own going up: it is
  // still in the game.
  ConstructionJob& job = ConstructionJobs().Jobs[0];
  job = ConstructionJob{};
  job.Kind = kJobBuild, job.Player = cpu->index + 1, job.OpenType = 3;
  cpu->money = 0;
  cpu->mode = kAiNewStrategy;
  LogicTick() = 1125;
  cpu->Update();
  EXPECT_FALSE(cpu->disabled);
  job = ConstructionJob{};

  // No money, no block, no business: no strategy can be found.
  cpu->mode = kAiNewStrategy;
  LogicTick() = cpu->nextDecisionTick;
  cpu->Update();
  EXPECT_TRUE(cpu->disabled);
  EXPECT_EQ(GetAiCharacter(4)->inUse, 0);
  EXPECT_EQ(GetAiCharacter(4)->bound, nullptr);
}

// A failing business is refurbished (or cleared) once, on the review where
// its run of bad grades reaches the character's patience, not before and
// not again on the reviews after.
TEST_F(ComputerPlayerTest, RefurbishmentFiresOnceAtThePatienceValue) {
  DefineShopType(3, {0});
  GiveBlock(29, 1);
  g_Blocks[29].BuildingRights = kRightsGranted;
  const int32_t shop = Open(3, 2, Place(29, 0, 0, 1, 1, 1), true);
  // The city wants what four other shops sell: more than the character
  // picks among, so a replacement is always found.
  for (int32_t i = 0; i < 4; ++i) {
    DefineShopType(4 + i, {1 + i});
    CityWideDemand().Rows[static_cast<size_t>(i)] = CityWideDemandRow{1 + i, 50 - i, {}};
  }
  for (AiBuildTimes& t : cpu->Character()->buildTimes) t = AiBuildTimes{0, 8, 18, 22, 4};
  cpu->money = 50000;
  cpu->AddBusinessToList(shop, 0);
  ASSERT_EQ(cpu->ownBusinesses.size(), 1u);
  const int32_t patience = 4;
  cpu->Character()->difficulty[0].bytes[12 - 7] = patience;
  cpu->SetDifficulty(0);
  AiBusinessEntry& entry = cpu->ownBusinesses[0];
  entry.band = 5;
  for (int32_t repeats : {patience - 1, patience, patience + 1}) {
    entry.repeats = repeats;
    const uint8_t before = cpu->standardPending;
    RunRefurbishmentReview(*cpu);
    EXPECT_EQ(cpu->standardPending, before + (repeats == patience ? 1 : 0)) << repeats;
  }
}

// A player whose rented-land allowance is full and whose cash is below what
// it keeps to run its businesses can neither build nor bid: it sells the
// business that lost most once that has lost for two days, long before its
// character's patience, one a review. With cash above its keep it waits for
// its patience.
TEST_F(ComputerPlayerTest, AStuckPlayerClosesItsWorstLoserWithinDays) {
  DefineShopType(3, {0});
  AiCharacter& c = *cpu->Character();
  c.businessLimit = 12;  // four businesses on rented land at most
  c.difficulty[0].bytes[10 - 7] = 20;  // the demolition patience
  c.difficulty[0].cashFloor = 100;
  cpu->SetDifficulty(0);
  GiveBlock(29, -1);
  std::vector<int32_t> shops;
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t shop = Open(3, cpu->index + 1, Place(29, i, 0, i, 0, 1), true);
    // The second loses most.
    std::fill(std::begin(g_Businesses[shop].ProfitRing), std::end(g_Businesses[shop].ProfitRing),
              i == 1 ? -40.0f : -10.0f);
    cpu->AddBusinessToList(shop, 0);
    shops.push_back(shop);
  }
  ASSERT_EQ(cpu->ownBusinesses.size(), 4u);
  for (AiBusinessEntry& e : cpu->ownBusinesses) e.band = 5, e.repeats = 2;
  for (const auto& [money, closes] : {std::pair{50.0f, true}, std::pair{50000.0f, false}}) {
    SCOPED_TRACE(money);
    cpu->money = money;
    for (CActions& a : cpu->standard) a = CActions{};
    cpu->standardPending = 0;
    RunDemolitionReview(*cpu);
    ASSERT_EQ(cpu->standardPending, closes ? 1 : 0);
    if (closes) {
      EXPECT_EQ(cpu->standard[0].phase, AI_SELL_BUSINESS);
      EXPECT_EQ(cpu->standard[0].item, shops[1]);
    }
  }
}

// A business that loses every day with nothing left that could turn it is
// pulled down on its seventh losing day, long before the character's
// patience: a home nobody has lived in all week, let already at what a
// place costs to keep, so the rent review lowers it no further, and a shop
// that sold nothing. A landlord's empty home lost money every day for forty
// days; sold, such a business passed to the city and lost for good. A home
// with a tenant and a shop that sells wait for the patience, and so does a
// home let all week whose tenant moved out on the day of the review:
// residents move between homes every few days, and such homes, let five
// places in six, were pulled down on the hour they stood empty.
TEST_F(ComputerPlayerTest, ABusinessLosingWithNoWayOutIsPulledDownInAWeek) {
  DefineShopType(3, {0});
  g_BusinessTypes[kTypeApartments].Available = 1;
  ReviewLosersAtMidnight();
  GiveBlock(29, 1);
  cpu->money = 50000;
  constexpr int32_t kStays = 99;
  const struct {
    const char* what;
    bool home, used;     // a tenant, or a sale every day
    int32_t tenantLeft;  // the day a home's tenant moves out before midnight
    int32_t closedOn;
  } cases[] = {{"empty home", true, false, 0, 7},
               {"home with a tenant", true, true, kStays, 0},
               {"home its tenant left on the seventh day", true, true, 7, 0},
               {"shop that sold nothing", false, false, 0, 7},
               {"shop that sells", false, true, 0, 0}};
  std::vector<int32_t> ids;
  std::vector<CPerson*> tenants;
  for (const auto& c : cases) {
    const int32_t x = static_cast<int32_t>(ids.size()) * 2;
    const int32_t id = c.home ? Open(kTypeApartments, 2, Place(29, x, 0, x, 0, 2, kKindResidential), true)
                              : Open(3, 2, Place(29, x, 0, x, 0, 1), true);
    CBusiness& b = g_Businesses[id];
    std::fill(std::begin(b.ProfitRing), std::end(b.ProfitRing), -20.0f);
    CPerson* tenant = nullptr;
    if (c.home) {
      b.Capacity = 6;
      b.RentPerPlace = RunningCostPerPlace(b);
      if (c.used) {
        tenant = &NewPerson();
        House(*tenant, id);
      }
    } else if (c.used) {
      for (auto& sold : b.Slots[0].SoldPerDay) sold = 3;
    }
    cpu->AddBusinessToList(id, 0);
    ids.push_back(id);
    tenants.push_back(tenant);
  }
  for (AiBusinessEntry& e : cpu->ownBusinesses) e.ageDays = 2;  // every review a whole day of trade
  int32_t closedOn[std::size(cases)] = {};
  for (int32_t day = 1; day <= 10; ++day) {
    for (size_t i = 0; i < ids.size(); ++i) {
      CBusiness& b = g_Businesses[ids[i]];
      if (!cases[i].home || !b.InUse) continue;
      if (day == cases[i].tenantLeft) tenants[i]->LeaveHome();
      // The midnight settlement's rent, from those living there then.
      b.LastDayRent = static_cast<float>(b.Occupants) * b.RentPerPlace;
    }
    RunMidnight();
    for (size_t i = 0; i < ids.size(); ++i) {
      if (closedOn[i] != 0 || ClosingPhase(ids[i]) < 0) continue;
      closedOn[i] = day;
      EXPECT_EQ(ClosingPhase(ids[i]), AI_DEMOLISH_BUILDING) << cases[i].what;
    }
  }
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(closedOn[i], cases[i].closedOn) << cases[i].what;
}

// A shop just stocked to its targets has nothing to restock this hour, but
// a day at its expected sales empties its shelves. What the player may spend
// leaves it six days of the shop's ground rent, utilities and a whole
// restock: six days of the rent alone let a player sink its money into a
// second shop and be out in its second week.
TEST_F(ComputerPlayerTest, ANewlyStockedShopKeepsSixDaysOfItsWholeCostToRun) {
  DefineCommodity(1, 2.0f, 1.5f);
  DefineShopType(3, {1});
  AiDifficultyRow& row = cpu->Character()->difficulty[0];
  row = AiDifficultyRow{};
  row.cashFloor = 50;
  cpu->SetDifficulty(0);
  const int32_t shop = Open(3, 2, Place(29, 0, 0, 1, 1, 1), true);
  CBusiness& b = g_Businesses[shop];
  b.GroundRent = 30;
  b.StockTarget[0] = 100;
  b.Slots[0].Stock = 100;
  cpu->AddBusinessToList(shop, 0);
  cpu->money = 3000;
  const float day = 30.0f + static_cast<float>(GetUtilityCosts(1, b)) + 100.0f * b.GetSlotCost(0);
  ASSERT_GT(100.0f * b.GetSlotCost(0), 0.0f);
  EXPECT_FALSE(CanSpend(*cpu, cpu->money - 5.0f * day)) << "a day costs " << day;
  EXPECT_TRUE(CanSpend(*cpu, cpu->money - 7.0f * day)) << "a day costs " << day;
}

// A tenant's take-over needs a score of 800: 799 is turned down.
TEST_F(ComputerPlayerTest, TakeOverNeedsAScoreOf800) {
  DefineShopType(3, {0});
  GiveBlock(29, 1);
  GameClock().decade = 1;
  const int32_t building = Place(29, 0, 0, 1, 1, 1);
  const int32_t tenant = Open(3, 1, building, true);  // the human's shop on the computer's block
  CBuilding& b = *GetBuilding(building);
  CBusiness& business = *GetBusinessInUse(tenant);
  business.PotentialIncome = 0;
  b.OwnerChangeTick = -1000000;  // long past the owner change: no novelty premium
  cpu->money = 5000;
  cpu->SyncOwnershipLists();
  for (const auto& [value, score, taken] : {std::tuple{301.0f, 799, false}, std::tuple{300.0f, 800, true}}) {
    b.Value = value;
    ASSERT_EQ(TakeOverScore(business, false), score);
    RunTakeOverReview(*cpu);
    EXPECT_EQ(cpu->BusinessInList(tenant, 0), taken) << score;
  }
  GameClock().decade = 0;
}

// A character that likes homes more than shops keeps its business limit for
// homes but for the shops' share of its liking (2 of 12 for a limit of 12):
// with its shops at that share it buys out no tenant shop, however good the
// score, and with one shop fewer it does. A tenant home it buys out with its
// shops at their share.
TEST_F(ComputerPlayerTest, AHomeLikerBuysOutNoShopPastItsShopsShare) {
  DefineShopType(3, {0});
  GiveBlock(29, 1);
  GameClock().decade = 1;
  AiCharacter& c = *cpu->Character();
  c.traits[1] = 2, c.traits[2] = 10, c.businessLimit = 12;
  const int32_t building = Place(29, 0, 0, 1, 1, 1);
  const int32_t tenant = Open(3, 1, building, true);  // the human's shop on the computer's block
  GetBuilding(building)->Value = 300.0f;
  GetBuilding(building)->OwnerChangeTick = -1000000;
  GetBusinessInUse(tenant)->PotentialIncome = 0;
  cpu->money = 5000;
  // Its own shops stand on a block it rents, away from the tenant's.
  Open(3, 2, Place(30, 0, 0, 0, 0, 1), true);
  cpu->SyncOwnershipLists();
  ASSERT_EQ(TakeOverScore(*GetBusinessInUse(tenant), false), 800);
  for (const auto& [ownShops, taken] : {std::pair{2, false}, std::pair{1, true}}) {
    const int32_t second = ownShops == 2 ? Open(3, 2, Place(30, 2, 0, 2, 0, 1), true) : -1;
    RunTakeOverReview(*cpu);
    EXPECT_EQ(cpu->BusinessInList(tenant, 0), taken) << ownShops << " shops of its own";
    if (second >= 0) CloseBusiness(second);
  }
  CloseBusiness(tenant);
  Open(3, 2, Place(30, 2, 0, 2, 0, 1), true);  // its shops at their share again
  g_BusinessTypes[kTypeApartments].Available = 1;
  const int32_t house = Place(29, 0, 0, 1, 1, 1, kKindResidential);
  const int32_t home = Open(kTypeApartments, 1, house, true);
  GetBuilding(house)->Value = 300.0f;
  GetBuilding(house)->OwnerChangeTick = -1000000;
  cpu->SyncOwnershipLists();
  ASSERT_GE(TakeOverScore(*GetBusinessInUse(home), false), 800);
  RunTakeOverReview(*cpu);
  EXPECT_TRUE(cpu->BusinessInList(home, 0));
  GameClock().decade = 0;
}

}  // namespace
