/*
 * Keeps the one game clock and moves it an hour at a time. AdvanceGameHour bumps the hour and runs
 * the hourly update, then rolls the day, year and decade, autosaves and notes the hour for the
 * crash save. RunHourlyUpdate gives the city's and the players' work to fixed hours of the day. A
 * new decade reads every parameter file up to that decade, then starts its music and business
 * intro.
 */
#include "session/game_clock.h"

#include <algorithm>

#include "session/chance_cards.h"
#include "session/crash_save_pace.h"
#include "session/goals.h"
#include "session/scenarios.h"

#include <cstdio>

#include "city/animated_scenery.h"
#include "city/blocks.h"
#include "city/business.h"
#include "city/city_services.h"
#include "city/house_hunt.h"
#include "city/people.h"
#include "city/traffic.h"
#include "engine/core/byte_io.h"
#include "session/game_events.h"
#include "session/player.h"
#include "session/player_data.h"
#include "session/session_services.h"
#include "session/session_state.h"
#include "session/stats_history.h"
#include "session/utility_income.h"
#include "engine/core/command_script.h"
#include "engine/core/run_state.h"
#include "engine/files/save_game.h"
#include "session/save_chunks.h"

CGameClock& GameClock() {
  static CGameClock clock;
  return clock;
}

void ResetGameClock() {
  GameClock() = CGameClock{};
  Session().tickInHour = 0;
}

// Hours since the clock's start, with 24 per year step and 240 per decade: hour 5, year 3, decade
// 2 gives 5 + 72 + 480 = 557.
int32_t GetAbsoluteGameHour(const CGameClock& c) { return c.hour + 24 * c.yearInDecade + 240 * c.decade; }

void AdvanceGameHour() {
  CGameClock& c = GameClock();
  SessionGameServices& game = *Services().game;
  Session().tickInHour = 0;
  ++c.hour;
  // This runs with the hour already raised, so it sees 1..24 and never 0. Hour 24 is midnight's
  // update, before the wrap below.
  RunHourlyUpdate();
  if (c.hour > 23) {
    DayTick() = 0;
    c.hour = 0;
    // A script's years per day outside 0..10 would skip decades or run back.
    c.yearInDecade += std::clamp(Tweaks().yearsPerDay, 0, 10);
    // Stops at INT32_MAX instead of overflowing.
    if (c.dayCounter < INT32_MAX) ++c.dayCounter;
    if (!game.CutSceneRunning() && !ScenarioManager().IsTutorialRunning() && Tweaks().aiDayRollover) game.RunAiDayRollover();
    // In the last decade the year stays at 9 and the clock goes no further. Otherwise it wraps:
    // year 8 plus 3 years per day makes 11, which is year 1 of the next decade.
    if (c.yearInDecade > 9 && c.decade >= kLastDecade) {
      c.yearInDecade = 9;
    } else if (c.yearInDecade > 9) {
      c.yearInDecade %= 10;
      ++c.decade;
      if (c.decade < kDecadeCount) LoadDecadeParameters(c.decade);
    }
    // Network games skip the autosave.
    if (!Session().networkSession) SaveGame(kAutosaveName);
  }
  c.absoluteHour = GetAbsoluteGameHour(c);
  // What a fatal signal saves: the game as it stands at the end of each game
  // hour (625 ticks), where the autosave is taken too, at most one a second
  // (session/crash_save_pace.h). Every tick would cost a copy's build each
  // tick; each game day would lose a day's play.
  CrashSaveHourEnded();
}

void RunHourlyUpdate() {
  SessionGameServices& game = *Services().game;
  // Cut scenes and the tutorial freeze all hourly work, including AI and statistics.
  if (game.CutSceneRunning() || ScenarioManager().IsTutorialRunning()) return;
  CPlayerTable& players = PlayerTable();
  const int32_t hour = GameClock().hour;

  game.CatchEvent("HourlyUpdate", hour);
  if (hour == 18) RunDailyVote();
  CheckDebtsHourly(hour);
  if (Session().shellGameMode != 3) ScheduleSceneryForHour(hour);
  UpdateBusinessesHourly();
  UpdateBlockLeasesHourly();
  // 24 is the hour AdvanceGameHour passes before it wraps to 0, so this closes the day.
  if (hour == 24) {
    CloseBusinessDay();
    players.SwapLedgers();
  }
  if (hour == 6) {
    PostGameEvent(StopSoundEvent{kPreSixSample});
    game.CatchEvent("EndOfDay", 0);
    SettleBusinessesDaily();
    players.ClearCardEffects();
    PayDailyRailUtilityIncome();
  }
  if (hour == 10) game.CatchEvent("BlockUnlock", GameClock().dayCounter);
  if (hour == 5) UpdatePeopleDaily();
  if (hour == 17) {
    // The house hunt weighs rents against today's city average.
    PlayerData().MarkAveragesStale();
    UpdateHouseHuntDaily();
  }
  // Only seats in use get the chance-card tick; empty or departed seats are skipped.
  for (int i = 0; i < kMaxPlayers; ++i) {
    CPlayer* p = players.Get(i);
    if (p == nullptr || !p->inUse) continue;
    ChanceHourlyTick(*p);
  }
  game.RunAiHourlyUpdate();
  RecordStatsHistorySample();
}

void SaveGameClock() { WriteRecordChunk(kChunkClock, GameClock()); }

void ReadDecadeParameterFiles(int32_t decade) {
  // Reads the files oldest first, from the first decade up to the given one: decade 2 reads three
  // files. The bound also stops at kDecadeCount.
  for (int32_t i = 0; i <= decade && i < kDecadeCount; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "parameters\\%d.prm", 1930 + 10 * i);
    ReadParameterFile(name);
  }
}

void LoadDecadeParameters(int32_t decade) {
  ReadDecadeParameterFiles(decade);
  UpdateTrafficForDecade(decade);
  const CGameClock& c = GameClock();
  // True on the rollover from AdvanceGameHour, where the hour is 0. The business intro plays only
  // then.
  bool startOfDay = c.hour < 2;
  static const char* const kIntroEvents[] = {nullptr,             "BusinessIntro1940", "BusinessIntro1950",
                                             "BusinessIntro1960", "BusinessIntro1970", "BusinessIntro1980"};
  if (c.decade >= 0 && c.decade <= 6) {
    PostGameEvent(MusicEvent{c.decade});
    // Only decades 1..5 index the table, so its empty first slot is never read.
    if (c.decade >= 1 && c.decade <= 5 && startOfDay)
      Services().game->TriggerEvent(kIntroEvents[c.decade], 1250, 0);
  }
}
