// The level report's judgements: which put-out players could have sold their
// way out, which levels are harder at hard, and each level's verdict.
#include "level_report.h"

#include <gtest/gtest.h>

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

}  // namespace
