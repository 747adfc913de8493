// The level report's judgements: which put-out players could have sold their
// way out, which levels are harder at hard, and each level's verdict.
#include "level_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Paper wealth counts the cash: the holdings besides it are paper - cash.
TEST(LevelReportTest, RichOnPaperWhenItsHoldingsBesidesCashExceedItsDebt) {
  const struct {
    float money, paper;
    bool rich;
  } cases[] = {
      {-1000, 500, true},    // holds 1,500 against a debt of 1,000
      {-1000, 2500, true},   // holds 3,500
      {-1000, 0, false},     // holds exactly its debt
      {-1000, -200, false},  // holds 800
      {200, 200, false},     // no debt, holds nothing
      {200, 700, true},      // no debt an hour before, holds 500
  };
  for (const auto& c : cases)
    EXPECT_EQ(RichOnPaper(Holdings{c.money, c.paper}), c.rich) << "cash " << c.money << " paper " << c.paper;
}

LevelResult Won(int32_t day, float share) { return LevelResult{false, 0, day, 0, share}; }
LevelResult Lost(int32_t day, float share) { return LevelResult{false, 2, day, 0, share}; }

// Two seeds at an easier difficulty and at hard. A level decided on a date
// (by-date, or the weakest link's first vote) comes sooner at hard, so its
// wins come sooner by themselves: there the seat's share tells the
// difficulties apart, as it does for wins on the same days.
TEST(LevelReportTest, HardIsHarderByFewerWinsOrLaterOnesOrASmallerShare) {
  const struct {
    const char* what;
    bool onADate;
    std::vector<LevelResult> easier, hard;
    bool harder;
  } cases[] = {
      {"by date, won sooner with a smaller share", true, {Won(9, 0.6f), Won(9, 0.7f)}, {Won(6, 0.4f), Won(6, 0.5f)},
       true},
      {"by date, won sooner with a larger share", true, {Won(9, 0.4f), Won(9, 0.5f)}, {Won(6, 0.6f), Won(6, 0.5f)},
       false},
      {"by date, fewer wins", true, {Won(9, 0.4f), Won(9, 0.5f)}, {Won(6, 0.6f), Lost(6, 0.3f)}, true},
      {"by date, never won", true, {Lost(9, 0.4f), Lost(9, 0.3f)}, {Lost(6, 0.2f), Lost(6, 0.1f)}, false},
      {"by amount, won later", false, {Won(5, 0), Won(7, 0)}, {Won(8, 0), Won(7, 0)}, true},
      {"by amount, won sooner", false, {Won(5, 0), Won(7, 0)}, {Won(4, 0), Won(7, 0)}, false},
      {"by amount, fewer wins", false, {Won(5, 0), Won(7, 0)}, {Won(4, 0), LevelResult{true, -1, 3, 0, 0}}, true},
      {"by the vote, the same days with a smaller share", false, {Won(7, 0.4f), Won(7, 0.4f)},
       {Won(7, 0.3f), Won(7, 0.35f)}, true},
      {"by the vote, the same days with as large a share", false, {Won(7, 0.3f), Won(7, 0.3f)},
       {Won(7, 0.3f), Won(7, 0.3f)}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Harder(c.easier, c.hard, c.onADate), c.harder) << c.what;
}

// The verdict names every failing judgement: a level must be won at easy on
// every seed, met at hard on some seed, and be harder at medium than at easy
// and at hard than at medium.
TEST(LevelReportTest, TheVerdictWantsEasyWonHardMetAndEachDifficultyHarderThanTheOneBelow) {
  const std::vector<LevelResult> wonEarly = {Won(5, 0), Won(6, 0)}, wonLater = {Won(8, 0), Lost(9, 0)},
                                 neverWon = {Lost(9, 0), Lost(9, 0)}, onceEarly = {Won(4, 0), Lost(9, 0)},
                                 wonLatest = {Won(9, 0), Lost(9, 0)};
  const struct {
    std::vector<LevelResult> easy, medium, hard;
    const char* verdict;
  } cases[] = {
      {wonEarly, wonLater, wonLatest, "ok"},
      {wonEarly, wonLater, neverWon, "HARD NEVER MET"},
      {wonEarly, wonLater, wonEarly, "NOT HARDER AT HARD THAN AT MEDIUM"},
      {wonEarly, onceEarly, wonEarly, "NOT HARDER AT HARD THAN AT MEDIUM"},
      {onceEarly, wonEarly, wonLater, "NOT WON AT EASY"},
      {neverWon, neverWon, neverWon, "NOT WON AT EASY, HARD NEVER MET"},
      // Medium won as often and as soon as easy: the level's two lower
      // difficulties are one.
      {wonEarly, wonEarly, wonLater, "NOT HARDER AT MEDIUM THAN AT EASY"},
      // Medium won sooner than easy.
      {{Won(7, 0), Won(8, 0)}, wonEarly, wonLater, "NOT HARDER AT MEDIUM THAN AT EASY"},
      {wonEarly, wonEarly, wonEarly, "NOT HARDER AT MEDIUM THAN AT EASY, NOT HARDER AT HARD THAN AT MEDIUM"},
  };
  for (const auto& c : cases) EXPECT_EQ(LevelVerdict(c.easy, c.medium, c.hard, false), c.verdict);
}

// The seat's tries on one seed: the first win stands and no try follows it;
// without a win every try is played and the highest figure stands, which
// is what the verdict and the proposed targets read.
TEST(LevelReportTest, TheFirstWinEndsTheSeatsTriesElseTheHighestFigureStands) {
  const LevelResult rivalFirst{false, 2, 12, 900, 0.3f}, notMet{false, -1, 30, 1400, 0.4f}, out{true, -1, 8, 700, 0},
      won{false, 0, 20, 1200, 0.5f};
  const struct {
    const char* what;
    std::vector<LevelResult> tries;
    size_t played;
    LevelResult stands;
  } cases[] = {
      {"won at once", {won, notMet, notMet}, 1, won},
      {"won at the second", {notMet, won, rivalFirst}, 2, won},
      {"won at the third", {rivalFirst, out, won}, 3, won},
      {"never won: the highest figure", {rivalFirst, notMet, out}, 3, notMet},
      {"never won, the first highest", {notMet, rivalFirst, out}, 3, notMet},
  };
  for (const auto& c : cases) {
    SeatTries tries;
    size_t played = 0;
    for (const LevelResult& r : c.tries) {
      if (tries.Decided()) break;
      tries.Add(r), ++played;
    }
    EXPECT_EQ(played, c.played) << c.what;
    EXPECT_EQ(tries.result.winner, c.stands.winner) << c.what;
    EXPECT_EQ(tries.result.best, c.stands.best) << c.what;
    EXPECT_EQ(tries.result.day, c.stands.day) << c.what;
  }
}

// Round figures a player reads at a glance: two significant digits.
TEST(LevelReportTest, TargetsAreRoundFigures) {
  const struct {
    float x, down, up;
  } cases[] = {{5470, 5400, 5500}, {41600, 41000, 42000}, {7, 7, 8}, {99, 99, 100}, {100, 100, 110},
               {3839, 3800, 3900}, {123456, 120000, 130000}, {0.5f, 0, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(RoundDownForPlayer(c.x), c.down) << c.x;
    EXPECT_EQ(RoundUpForPlayer(c.x), c.up) << c.x;
  }
}

// The rule of levels.lua on eight seeds: easy reached on every seed, medium
// on half (not all), hard on a quarter and on fewer seeds than medium, none
// below the one below; a win counts as at least the target it met.
TEST(LevelReportTest, ProposedTargetsFollowTheRule) {
  const std::vector<float> figures[3] = {{2100, 3000, 2500, 4200, 2900, 3100, 2300, 2600},
                                         {2600, 3000, 3100, 2900, 3600, 2500, 3300, 2800},
                                         {3000, 3450, 2900, 3500, 3100, 3300, 3200, 3480}};
  const ProposedTargets p = ProposeTargets(figures);
  EXPECT_EQ(p.target[0], 2100);
  EXPECT_EQ(p.target[1], 3000);
  EXPECT_EQ(p.target[2], 3400);
  EXPECT_EQ(p.reaching[0], 8);
  EXPECT_EQ(p.reaching[1], 4);
  EXPECT_EQ(p.reaching[2], 3);
  // Every seed at medium alike: the next round figure above, met on none,
  // rather than a medium no harder than easy.
  const std::vector<float> flat[3] = {{5, 5, 5, 5}, {8, 8, 8, 8}, {9, 5, 5, 5}};
  const ProposedTargets q = ProposeTargets(flat);
  EXPECT_EQ(q.target[1], 9);
  EXPECT_EQ(q.reaching[1], 0);
  EXPECT_EQ(q.target[2], 9);
  EXPECT_EQ(q.reaching[2], 1);
  // Hard's figures below medium's target: hard asks no less than medium.
  const std::vector<float> poorer[3] = {{50, 60, 70, 80}, {40, 45, 50, 55}, {20, 30, 41, 42}};
  const ProposedTargets r = ProposeTargets(poorer);
  EXPECT_EQ(r.target[0], 50);
  EXPECT_EQ(r.target[1], 50);
  EXPECT_EQ(r.target[2], 50);
  EXPECT_EQ(r.reaching[1], 2);
  EXPECT_EQ(r.reaching[2], 0);
  EXPECT_EQ(ReachedFigure(LevelResult{false, 0, 5, 1311, 0}, 2400), 2400);
  EXPECT_EQ(ReachedFigure(LevelResult{false, 2, 5, 1311, 0}, 2400), 1311);
}

// A seat short of its target by a fraction: its row, read back as the
// report reads its workers' rows, keeps it short, and its cell does not
// read as the target (a figure of 4,099.6 was "(4100)" against 4,100).
TEST(LevelReportTest, AFigureJustShortOfTheTargetStaysShortInTheRowAndTheCell) {
  for (const float best : {4099.6f, 4099.99f, 2399.5f}) {
    SCOPED_TRACE(best);
    const float target = std::ceil(best);
    LevelRow row;
    row.id = 200001, row.objective = 3, row.rivals = 2;
    row.targets[0] = row.targets[1] = row.targets[2] = target;
    row.results[2] = LevelResult{false, -1, 30, best, 0.25f};
    LevelRow read;
    uint32_t seed = 0;
    int32_t d = -1;
    ASSERT_TRUE(ReadRow(RowLine(row, 8110, 2).c_str(), read, seed, d));
    EXPECT_EQ(seed, 8110u);
    EXPECT_EQ(d, 2);
    EXPECT_EQ(read.results[2].best, best);
    EXPECT_EQ(SeedsReaching({ReachedFigure(read.results[2], target)}, target), 0);
    const std::string cell = ResultText(read.results[2], false);
    ASSERT_EQ(cell.front(), '(');
    EXPECT_LT(std::stof(cell.substr(1)), target) << cell;
  }
  // A whole figure, met or not, reads as it is.
  EXPECT_EQ(ResultText(LevelResult{false, -1, 30, 4100, 0}, false), "(4100)");
  EXPECT_EQ(ResultText(LevelResult{false, 0, 12, 4100, 0.5f}, true), "12:50%");
}

}  // namespace
