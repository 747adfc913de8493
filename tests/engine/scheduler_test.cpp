/*
 * Drives the scheduler, the floating-point mode helpers, the stopwatch and the profiler from fake
 * time, so each result can be checked exactly. The global counter g_now stands in for the system
 * clock: fixtures hand TestClock or Clock to the object under test, then advance g_now before each
 * Run or section call. Four task procedures count their calls in g_calls and log their index in
 * g_order. Tasks are added by rate per second, so a rate of 25 means a 40 ms period, and the tests
 * trace calls and leftover time from that.
 */
#include "engine/core/scheduler.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/box_capture.h"
#include "engine/core/fpu_control.h"
#include "engine/core/profiler.h"
#include "engine/core/stopwatch.h"
#include "platform/temp_dir.h"

namespace {

// Test time: the scheduler reads this counter instead of the system's.
uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

// Indexed by task procedure. SchedulerTest::SetUp clears it, and the task-record test clears it by
// hand because it uses no fixture.
int g_calls[4];
std::vector<int> g_order;
void Task0() { ++g_calls[0], g_order.push_back(0); }
void Task1() { ++g_calls[1], g_order.push_back(1); }
void Task2() { ++g_calls[2], g_order.push_back(2); }
void Task3() { ++g_calls[3], g_order.push_back(3); }

class SchedulerTest : public ::testing::Test {
 protected:
  // Installs TestClock and reinitialises the scheduler for each test, so no task or leftover time
  // carries over from an earlier test.
  void SetUp() override {
    g_now = 100000;
    std::fill(std::begin(g_calls), std::end(g_calls), 0);
    g_order.clear();
    scheduler.SetClock(TestClock);
    scheduler.Init();
  }
  // Advances fake time, then runs one pass. Passing false for realTime selects the paced step that
  // the pace tests exercise.
  void RunAfter(uint32_t ms, bool realTime = true) {
    g_now += ms;
    scheduler.Run(realTime);
  }
  CScheduler scheduler;
};

// Rate 25 gives a 40 ms period, so 45 ms make one call and leave 5 ms over; Fraction reports 5 /
// 40 = 0.125.
TEST_F(SchedulerTest, FortyFiveMillisecondsGiveOneLogicTick) {
  int32_t tick = scheduler.AddTask(25, Task0, 2, true);
  ASSERT_EQ(tick, 0);
  RunAfter(45);
  EXPECT_EQ(g_calls[0], 1);
  EXPECT_FLOAT_EQ(scheduler.Task(tick).accumulated, 5.0f);
  EXPECT_FLOAT_EQ(scheduler.Fraction(tick), 0.125f);

  // Nothing elapsed: no call, the fraction stands.
  RunAfter(0);
  EXPECT_EQ(g_calls[0], 1);
  EXPECT_FLOAT_EQ(scheduler.Fraction(tick), 0.125f);
}

// The periods are 20 ms and 10 ms, so one 20 ms pass calls Task0 once and then Task1 twice. Each
// task finishes its calls before the next index starts.
TEST_F(SchedulerTest, TasksRunInIndexOrderWithinAStep) {
  scheduler.AddTask(50, Task0, 1, true);
  scheduler.AddTask(100, Task1, 1, true);  // period 10: twice per step
  RunAfter(20);
  EXPECT_EQ(g_order, (std::vector<int>{0, 1, 1}));
}

// With a 20 ms period, 200 ms spent disabled leave accumulated at 0. After enabling, 30 ms make
// one call and leave 10 ms over, a fraction of 0.5.
TEST_F(SchedulerTest, DisabledTaskAccumulatesNothingUntilEnabled) {
  int32_t task = scheduler.AddTask(50, Task0, 4, false);
  RunAfter(200);
  EXPECT_EQ(g_calls[0], 0);
  EXPECT_EQ(scheduler.Task(task).accumulated, 0.0f);
  scheduler.EnableTask(task);
  RunAfter(30);
  EXPECT_EQ(g_calls[0], 1);
  EXPECT_FLOAT_EQ(scheduler.Fraction(task), 0.5f);
}

// Groups are bit masks. DisableGroup(4) reaches a through its 4 bit while b, in group 8, keeps
// running, and EnableGroup(2) turns a back on through its other bit.
TEST_F(SchedulerTest, GroupsAndRates) {
  int32_t a = scheduler.AddTask(50, Task0, 2 | 4, true);
  int32_t b = scheduler.AddTask(50, Task1, 8, true);
  scheduler.DisableGroup(4);
  EXPECT_EQ(scheduler.Task(a).enabled, 0);
  EXPECT_EQ(scheduler.Task(b).enabled, 1);
  scheduler.EnableGroup(2);
  EXPECT_EQ(scheduler.Task(a).enabled, 1);

  RunAfter(30);
  // Changing the rate recomputes the period (10 per second gives 100 ms) and clears the
  // accumulated time, but keeps the procedure.
  scheduler.SetTaskRate(b, 10);
  EXPECT_FLOAT_EQ(scheduler.Task(b).period, 100.0f);
  EXPECT_EQ(scheduler.Task(b).accumulated, 0.0f);
  EXPECT_EQ(scheduler.Task(b).procedure, &Task1);
  scheduler.ResetTaskTimes();
  EXPECT_EQ(scheduler.Task(a).accumulated, 0.0f);
}

// Forty paced passes of 39 ms make 1560 ms: 78 calls at the 20 ms period and 39 at the 40 ms
// period, whatever the clock says.
TEST_F(SchedulerTest, FixedPaceCoversThirtyNineMillisecondsPerRun) {
  scheduler.SetFixedPace(true);
  scheduler.AddTask(50, Task0, 1, true);
  scheduler.AddTask(25, Task1, 1, true);
  for (int i = 0; i < 40; ++i) RunAfter(0, false);  // the clock does not matter
  EXPECT_EQ(g_calls[0], 78);
  EXPECT_EQ(g_calls[1], 39);
}

// Each 100 ms frame is cut to 39 ms, which gives the same 1560 ms as the fixed pace.
TEST_F(SchedulerTest, DefaultPaceFollowsTheClockButNeverExceedsOnePass) {
  scheduler.AddTask(50, Task0, 1, true);
  scheduler.AddTask(25, Task1, 1, true);
  // A slow machine: 100 ms per frame still gives 39 ms per pass.
  for (int i = 0; i < 40; ++i) RunAfter(100, false);
  EXPECT_EQ(g_calls[0], 78);
  EXPECT_EQ(g_calls[1], 39);
  EXPECT_EQ(scheduler.LastElapsed(), 39);

  // A fast machine: 10 ms frames give 10 ms each, not 39.
  std::fill(std::begin(g_calls), std::end(g_calls), 0);
  // These frames add up to 1000 ms. The first loop left no remainder, because 1560 divides by both
  // 20 and 40, so the counts come out at exactly 50 and 25.
  for (int i = 0; i < 100; ++i) RunAfter(10, false);
  EXPECT_EQ(g_calls[0], 50);
  EXPECT_EQ(g_calls[1], 25);
}

// Real time is not capped, so 1000 ms at a 20 ms period make 50 calls in a single pass.
TEST_F(SchedulerTest, RealTimeCatchesUpInFull) {
  scheduler.AddTask(50, Task0, 1, true);
  RunAfter(1000, true);
  EXPECT_EQ(g_calls[0], 50);
  EXPECT_EQ(scheduler.LastElapsed(), 1000);
}

// After ResetClock, the 5000 ms that passed before it are not counted. Only the 45 ms after it
// reach the task, giving one call at the 40 ms period.
TEST_F(SchedulerTest, ResetClockDropsTheBacklog) {
  scheduler.AddTask(25, Task0, 1, true);
  g_now += 5000;
  scheduler.ResetClock();
  RunAfter(45);
  EXPECT_EQ(g_calls[0], 1);
  EXPECT_EQ(scheduler.LastElapsed(), 45);
}

// Rate 1 means a 1000 ms period, so the 2 s skip makes two calls to each enabled task whatever its
// group, and LastElapsed reads 2000.
TEST_F(SchedulerTest, TimeSkipReachesEveryEnabledTask) {
  scheduler.AddTask(1, Task0, 8, true);
  scheduler.AddTask(1, Task1, 2, true);  // not in the skip's group: still skipped
  scheduler.AddTask(1, Task2, 8, false);
  scheduler.SetTimeSkip(2.0f, 8);
  RunAfter(0);
  EXPECT_EQ(g_calls[0], 2);
  EXPECT_EQ(g_calls[1], 2);
  EXPECT_EQ(g_calls[2], 0);
  EXPECT_EQ(scheduler.LastElapsed(), 2000);
  RunAfter(0);  // the skip is used once
  EXPECT_EQ(g_calls[0], 2);

  // ApplyTimeSkip only feeds the group, without calling anything.
  scheduler.SetTimeSkip(0.5f, 2);
  scheduler.ApplyTimeSkip();
  EXPECT_EQ(scheduler.Task(0).accumulated, 0.0f);
  // 500 ms is half of Task1's period, so the run that follows makes no further call.
  EXPECT_FLOAT_EQ(scheduler.Task(1).accumulated, 500.0f);
  RunAfter(0);
  EXPECT_EQ(g_calls[1], 2);

  // A negative skip never makes a negative step.
  scheduler.SetTimeSkip(-3.0f, 8);
  // The negative skip stands in for the 20 ms the clock moved, and the step is held at zero.
  RunAfter(20);
  EXPECT_EQ(scheduler.LastElapsed(), 0);
}

TEST_F(SchedulerTest, ClockWrapAndBackwardsClock) {
  scheduler.AddTask(50, Task0, 1, true);
  g_now = 0xFFFFFFF0u;
  scheduler.ResetClock();
  RunAfter(0x30);  // wraps to 0x20
  // 0x30 is 48 ms across the wrap: two calls at the 20 ms period, with 8 ms left over.
  EXPECT_EQ(scheduler.LastElapsed(), 0x30);
  EXPECT_EQ(g_calls[0], 2);

  g_now -= 1000;  // a counter that went backwards hands out nothing
  scheduler.Run(true);
  EXPECT_EQ(scheduler.LastElapsed(), 0);
  EXPECT_EQ(g_calls[0], 2);
}

// Five warning boxes are expected: the 101st task, the three rates 0, -5 and 1e9, and enabling a
// task that does not exist. The Init between them empties the table, so TaskCount goes back to 0.
TEST_F(SchedulerTest, RefusesAHundredAndFirstTaskAndBadRates) {
  BoxCapture boxes;
  for (int i = 0; i < CScheduler::kMaxTasks; ++i) ASSERT_EQ(scheduler.AddTask(1, Task0, 1, true), i);
  EXPECT_EQ(scheduler.AddTask(1, Task0, 1, true), -1);
  EXPECT_EQ(scheduler.TaskCount(), 100u);
  scheduler.Init();
  EXPECT_EQ(scheduler.AddTask(0, Task0, 1, true), -1);
  EXPECT_EQ(scheduler.AddTask(-5, Task0, 1, true), -1);
  EXPECT_EQ(scheduler.AddTask(1e9f, Task0, 1, true), -1);
  EXPECT_EQ(scheduler.TaskCount(), 0u);
  scheduler.EnableTask(3);  // no such task: warned, nothing touched
  EXPECT_EQ(boxes.boxes.size(), 5u);
}

// Twenty frames of 25 ms each: 1000 / 25 = 40 frames per second.
TEST_F(SchedulerTest, MeasuresFramesPerSecond) {
  for (int i = 0; i < 20; ++i) RunAfter(25, false);
  EXPECT_FLOAT_EQ(scheduler.FramesPerSecond(), 40.0f);
}

// Init with rate 10 gives a 100 ms period, so AddTime(250) runs the procedure twice and keeps the
// 50 ms remainder.
TEST(SchedulerTaskRecord, InitAndAddTime) {
  std::fill(std::begin(g_calls), std::end(g_calls), 0);
  SchedulerTask task{};
  task.Init(10, Task3);
  EXPECT_EQ(task.enabled, 1);
  EXPECT_FLOAT_EQ(task.period, 100.0f);
  task.AddTime(250);
  EXPECT_EQ(g_calls[3], 2);
  EXPECT_FLOAT_EQ(task.accumulated, 50.0f);
  // The fake clock's ticks are milliseconds, which is why every rate above turns into a period in
  // milliseconds.
  EXPECT_EQ(TimerTicksPerSecond(), 1000.0f);
}

// Restores round-to-nearest whatever a test leaves behind.
class FpuModesTest : public ::testing::Test {
 protected:
  void TearDown() override { FpuSetFullPrecision(); }
};

// The volatile operands make the division run under whatever mode is set at that moment, rather
// than come out as a constant worked out in advance.
float Third() {
  volatile float one = 1.0f, three = 3.0f;
  return one / three;
}

TEST_F(FpuModesTest, SetAndGetModes) {
  FpuSetFullPrecision();
  int32_t precision = -1, rounding = -1;
  // Precision 3 and rounding 0 are what FpuSetFullPrecision sets, and TearDown restores the same
  // modes after every test.
  EXPECT_TRUE(FpuGetMode(precision, rounding));
  EXPECT_EQ(precision, 3);
  EXPECT_EQ(rounding, 0);
  EXPECT_EQ(std::bit_cast<uint32_t>(Third()), 0x3EAAAAABu);  // nearest rounds up here

  // An out-of-range precision (1, 4 or -1) or rounding (4) makes FpuSetMode return false and leave
  // the current mode unchanged, as the read-back below confirms.
  EXPECT_FALSE(FpuSetMode(1, 0));
  EXPECT_FALSE(FpuSetMode(4, 0));
  EXPECT_FALSE(FpuSetMode(3, 4));
  EXPECT_FALSE(FpuSetMode(-1, 0));
  FpuGetMode(precision, rounding);
  EXPECT_EQ(precision, 3);
  EXPECT_EQ(rounding, 0);

  ASSERT_TRUE(FpuSetMode(3, 1));
  FpuGetMode(precision, rounding);
  EXPECT_EQ(rounding, 1);
  EXPECT_EQ(std::bit_cast<uint32_t>(Third()), 0x3EAAAAAAu);  // the arithmetic really rounds down

  ASSERT_TRUE(FpuSetMode(2, 3));
  FpuGetMode(precision, rounding);
  EXPECT_EQ(precision, 2);
  EXPECT_EQ(rounding, 3);
  EXPECT_TRUE(DebugTrace("tick"));
}

// Calibrate stores the stopwatch's own cost in overhead. The volatile sink keeps the loop from
// being dropped, so the measured elapsed time must be positive.
TEST(Stopwatch, MeasuresWithoutItsOwnOverhead) {
  CStopwatch watch;
  watch.Calibrate();
  EXPECT_GE(watch.overhead, 0);
  watch.Start();
  volatile int sink = 0;
  for (int i = 0; i < 100000; ++i) sink = sink ^ i;
  watch.Stop();
  EXPECT_GT(watch.elapsed, 0);
}

class ProfilerTest : public ::testing::Test {
 protected:
  static uint32_t Clock() { return g_now; }
  // Each test gets its own scratch directory and restarts fake time at 0.
  void SetUp() override {
    g_now = 0;
    path = scratch / "profile_test.txt";
    profiler.SetClock(Clock);
  }
  // Stops the profiler so that its report is finished, then reads the whole file back as one
  // string.
  std::string Report() {
    profiler.Stop();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  TempDir scratch;  // its own: other runs of the suite may be under way
  std::string path;
  CProfiler profiler;
};

// Two 500 ms frames make one second, which triggers a report. Outer runs 300 ms, 100 of them
// inside inner, so its own share is 200 / 500 = 40% and inner's is 100 / 500 = 20%; the dash marks
// inner as nested.
TEST_F(ProfilerTest, ReportsOwnSharesOnceASecond) {
  ASSERT_TRUE(profiler.Start(path.c_str()));
  for (int frame = 0; frame < 2; ++frame) {
    profiler.BeginFrame();
    profiler.BeginSection("outer");
    g_now += 100;
    profiler.BeginSection("inner");
    g_now += 100;
    EXPECT_TRUE(profiler.EndSection("inner"));
    g_now += 100;
    EXPECT_TRUE(profiler.EndSection("outer"));
    g_now += 200;  // 500 ms frames
    profiler.EndFrame();
  }
  std::string text = Report();
  EXPECT_EQ(text,
            "\n=====================================\n"
            " avg      count\n"
            "=====================================\n"
            "Frame: 2\n"
            " 40.00   0001 : outer\n"
            " 20.00   0001 : -inner\n");
}

// EndSection fails both for a name that was never begun and for one that is not the section begun
// last.
TEST_F(ProfilerTest, MismatchedEndsAndFullTableAreRefused) {
  profiler.BeginFrame();
  EXPECT_FALSE(profiler.EndSection("never"));
  ASSERT_TRUE(profiler.BeginSection("a"));
  EXPECT_FALSE(profiler.EndSection("b"));
  EXPECT_TRUE(profiler.EndSection("a"));

  // Names that share a home slot still get slots of their own, up to 53.
  int accepted = 0;
  for (int i = 0; i < 60; ++i) {
    std::string name = "section" + std::to_string(i);
    if (profiler.BeginSection(name.c_str())) {
      ++accepted;
      profiler.EndSection(name.c_str());
    }
  }
  EXPECT_EQ(accepted, CProfiler::kSlots - 1);
  // For one and two characters, the slot is the first character XORed with the second shifted left
  // by 5, taken modulo 53.
  EXPECT_EQ(CProfiler::HashSlot("a"), 97u % 53u);
  EXPECT_EQ(CProfiler::HashSlot("ab"), (97u ^ (98u << 5)) % 53u);
}

}  // namespace
