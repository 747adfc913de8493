#include "session/crash_save_pace.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/run_state.h"
#include "engine/files/save_game.h"
#include "session/game_clock.h"
#include "session/save_chunks.h"
#include "session/wall_clock.h"
#include "session_fixture.h"

namespace {

int64_t g_nowMs = 0;
int64_t TestNow() { return g_nowMs; }

// The game runs with the crash save kept, as under the program's fatal-signal
// handlers, on a clock the test moves; it started at 9 o'clock.
class CrashSavePaceTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    MakePlayers();
    g_nowMs = 50'000;
    SetWallClock(TestNow);
    KeepCrashSaves(true);
    RunState().gameRunning = true;
    CopyGameForCrashSave();
  }
  void TearDown() override {
    ForgetCrashSaveCopy();
    KeepCrashSaves(false);
    RunState().gameRunning = false;
    SetWallClock(nullptr);
    SessionTest::TearDown();
  }

  void RunHours(int hours) { RunTicks(hours * static_cast<int>(kTicksPerHour)); }

  // The hour of the game a fatal signal would write now (-1: none written).
  int32_t CrashSaveHour() {
    if (!WritePreparedCrashSave()) return -1;
    std::ifstream in(root_ / "profiles" / "test" / "__crash.sav", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto word = [&](size_t at) {
      int32_t v = 0;
      std::memcpy(&v, bytes.data() + at, 4);
      return v;
    };
    for (size_t at = 0; at + 12 <= bytes.size() && word(at) != -1; at += 8 + static_cast<uint32_t>(word(at + 4)))
      if (word(at) == kChunkClock) return word(at + 8);  // the record's first field
    return -1;
  }
};

TEST_F(CrashSavePaceTest, InPlayEachHoursEndIsCopiedAsItComes) {
  EXPECT_EQ(CrashSaveHour(), 9);
  for (const int32_t hour : {10, 11, 12}) {
    g_nowMs += 25'000;  // a game hour at play speed
    RunHours(1);
    EXPECT_EQ(CrashSaveHour(), hour);
  }
  // Mid-hour, with nothing owed, the hour's end stays the copy.
  RunTicks(100);
  g_nowMs += 25'000;
  CatchUpCrashSave();
  EXPECT_EQ(CrashSaveHour(), 12);
}

// At full speed hours end quicker than one a second: the copies are a second
// apart, and the hours owed are caught up between ticks once it has passed,
// in play or paused.
TEST_F(CrashSavePaceTest, AtFullSpeedCopiesAreASecondApartAndNoHourIsOwedLonger) {
  RunHours(3);
  EXPECT_EQ(CrashSaveHour(), 9);
  g_nowMs += kCrashSaveSpacingMs - 1;
  CatchUpCrashSave();
  EXPECT_EQ(CrashSaveHour(), 9);
  g_nowMs += 1;
  CatchUpCrashSave();
  EXPECT_EQ(CrashSaveHour(), 12);

  g_nowMs += kCrashSaveSpacingMs / 2;
  RunHours(1);
  EXPECT_EQ(CrashSaveHour(), 12);
  g_nowMs += kCrashSaveSpacingMs / 2;  // no tick since: the game is paused
  CatchUpCrashSave();
  EXPECT_EQ(CrashSaveHour(), 13);

  // A second after the last copy the hour's end is copied as it comes.
  g_nowMs += kCrashSaveSpacingMs;
  RunHours(1);
  EXPECT_EQ(CrashSaveHour(), 14);
}

}  // namespace
