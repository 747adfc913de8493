#pragma once
// A small economy on the built-in city with two players in the player
// table (slot 0 human, slot 1 a computer player of character 4) and the
// computer player's scoring state on a seeded stream.
#include <optional>

#include "ai/ai_player_state.h"
#include "ai/ai_scores.h"
#include "ai/ai_actions.h"
#include "ai/ai_strategy.h"
#include "ai/business_valuation.h"
#include "ai/computer_player.h"
#include "ai/planned_businesses.h"
#include "city/city_demand.h"
#include "city/economy_fixture.h"
#include "engine/core/random_stream.h"
#include "session/ai_characters.h"
#include "session/player.h"
#include "session/session_services.h"
#include "session/session_state.h"

inline constexpr int32_t kTwoBlockDistrict = 7;  // blocks 29 and 30
inline constexpr int32_t kThreeBlockDistrict = 1;  // blocks 1, 0 and 6

class AiTest : public EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    // As the program starts each game's characters: no plans of an earlier game.
    ForgetPlannedBusinesses();
    PlayerTable().DeleteAllPlayers();
    ASSERT_TRUE(PlayerTable().CreatePlayer(kPlayerHuman, 0, "Me"));
    ASSERT_TRUE(PlayerTable().CreatePlayer(kPlayerComputer, 4, "Cpu"));
    PlayerTable().SetLocal(PlayerTable().Get(0));
    random.SetState(4242);
    InitAiPlayerState(ai, 1, 4, &random);
    ResetAiScores();
    GetAiGameFacts() = AiGameFacts{};
    ClearCityWideDemand();
  }
  void TearDown() override {
    PlayerTable().DeleteAllPlayers();
    EconomyTest::TearDown();
  }

  static CPlayer& P(int32_t i) { return *PlayerTable().Get(i); }
  // Gives a block to a player slot (or the city with -1), lease hours as given.
  static void GiveBlock(int32_t block, int32_t player, int32_t leaseHours = 100) {
    for (int32_t p = 0; p < 2; ++p) P(p).ownedBlocks[block] = p == player;
    g_Blocks[block].Owner = static_cast<uint8_t>(player + 1);
    g_Blocks[block].LeaseHours = player >= 0 ? leaseHours : 0;
    g_Blocks[block].BuildingRights = player >= 0 ? kRightsPreparing : kRightsGranted;
  }

  CRandomStream random;
  AiPlayerState ai;
};

// The same table with slot 1 a whole computer player, made by the game's
// factory as a game makes it, and running.
class ComputerPlayerAiTest : public AiTest {
 protected:
  struct Factory : SessionGameServices {
    CPlayer* CreateComputerPlayer(int32_t row) override { return ::CreateComputerPlayer(row); }
  };

  void SetUp() override {
    AiTest::SetUp();
    PlayerTable().DeleteAllPlayers();
    // The character table outlives a test; what a test changes in its row
    // is put back at its end, however the test ends.
    character_ = *GetAiCharacter(kCharacterRow);
    SetSessionGameServices(&factory_);
    ASSERT_TRUE(PlayerTable().CreatePlayer(kPlayerHuman, 0, "Me"));
    ASSERT_TRUE(PlayerTable().CreatePlayer(kPlayerComputer, kCharacterRow, "Cpu"));
    PlayerTable().SetLocal(PlayerTable().Get(0));
    cpu = ComputerPlayer(1);
    ASSERT_NE(cpu, nullptr);
    cpu->Resume();
  }
  void TearDown() override {
    PlayerTable().DeleteAllPlayers();
    if (character_) *GetAiCharacter(kCharacterRow) = *character_;
    RestoreDefaultSessionServices();
    AiTest::TearDown();
  }

  // The character's day as the game runs it: its businesses' states graded
  // and its demolition review, both at midnight on its housekeeping
  // timetable, with a demolition patience of twenty days.
  void ReviewLosersAtMidnight() {
    AiCharacter& c = *cpu->Character();
    c.difficulty[0].bytes[10 - 7] = 20;
    cpu->SetDifficulty(0);
    ResetTimeTable(c, kTimetableHousekeeping);
    LoadTimeTable(c, kTimetableHousekeeping, 0, 0, TT_BUSINESS_STATES);
    LoadTimeTable(c, kTimetableHousekeeping, 0, 0, TT_DEMOLISH);
  }
  // The game's midnight: its businesses a day older, then the timetable's
  // events of the hour, run by the player's update.
  void RunMidnight() {
    cpu->DayRollover();
    DayTick() = 0;
    for (int32_t i = 0; i < cpu->Character()->counts[kTimetableHousekeeping]; ++i) {
      RunAiTimetables(*cpu);
      ProcessHousekeepingTimetable(*cpu);
    }
    cpu->mode = kAiRunStrategy;
    cpu->nextDecisionTick = LogicTick() + 1000;
    cpu->actionDelay = 5;
    cpu->Update();
  }
  // The sale or demolition queued for the business, or -1.
  int32_t ClosingPhase(int32_t business) const {
    for (const CActions& a : cpu->standard)
      if (a.state != ACT_NOT_READY && a.item == business &&
          (a.phase == AI_SELL_BUSINESS || a.phase == AI_DEMOLISH_BUILDING))
        return a.phase;
    return -1;
  }

  static constexpr int32_t kCharacterRow = 4;
  Factory factory_;
  std::optional<AiCharacter> character_;
  CPlayerAI* cpu = nullptr;
};
