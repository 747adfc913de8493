#pragma once
// The judgements of bench_ai_game's reports, apart from the games they
// judge, so that a test can put cases to them: whether a player put out for
// debt could have sold its way out, and whether each difficulty of a level
// is harder than the one below.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// What a player held at the last hour's turn: its cash, its paper wealth
// (which counts that cash), its blocks and businesses, and the buildings
// under way where its money went.
struct Holdings {
  float money = 0, paper = 0;
  int32_t blocks = 0, businesses = 0, underway = 0;
};

// Put out holding more besides its cash than its debt: it could have sold
// its way out.
inline bool RichOnPaper(const Holdings& h) {
  const float debt = std::max(-h.money, 0.0f);
  return h.paper - h.money > debt;
}

// The seat's result in one play of a level: out, or the player that met the
// objective first (-1 nobody) and on which day; its best figure towards the
// objective; and its share: of the players' paper wealth at the last day's
// end before the objective was decided, or on a level decided by the vote,
// its mean share of the vote over the days played.
struct LevelResult {
  bool seatOut = false;
  int32_t winner = -1, day = 0;
  float best = 0, share = 0;
};

inline bool SeatWon(const LevelResult& r) { return r.winner == 0 && !r.seatOut; }

// The seat's tries at one level, seed and difficulty, each by another strong
// character in turn: the first win stands and ends the tries, since every
// judgement of the report asks first whether the seat won (a later try could
// only have won sooner, and playing it cost as much again). With no win the
// highest figure of all the tries stands, the figure a target is set from.
struct SeatTries {
  LevelResult result;
  bool any = false;

  bool Decided() const { return any && SeatWon(result); }
  void Add(const LevelResult& r) {
    if (!any || SeatWon(r) || r.best > result.best) result = r;
    any = true;
  }
};

// One level on one seed at one difficulty: the seat's tries, the first win
// standing (SeatTries).
struct LevelRow {
  int32_t id = 0, objective = 0, rivals = 0, warnings = 0;
  float targets[3] = {};
  LevelResult results[3];
};

// A worker's result travels as one line: id, seed, difficulty, objective,
// rivals, warnings, the three targets, then the difficulty's result: its
// kind (W won, R a rival won first, O the seat out, N not met), day,
// winner, best figure and share of the players' wealth. The best figure
// goes whole (as many digits as a float holds): rounded, a figure just
// under the target read as reaching it.
inline std::string RowLine(const LevelRow& row, uint32_t seed, int32_t d) {
  const LevelResult& r = row.results[d];
  const char kind = r.seatOut ? 'O' : r.winner == 0 ? 'W' : r.winner > 0 ? 'R' : 'N';
  char line[256];
  std::snprintf(line, sizeof line, "ROW %d %u %d %d %d %d %.0f %.0f %.0f %c %d %d %.9g %.4f\n", row.id, seed, d,
                row.objective, row.rivals, row.warnings, row.targets[0], row.targets[1], row.targets[2], kind, r.day,
                r.winner, r.best, r.share);
  return line;
}

// A worker's line into the row's fields and the result of its difficulty.
inline bool ReadRow(const char* line, LevelRow& row, uint32_t& seed, int32_t& d) {
  LevelResult r;
  char kind = 0;
  int32_t warnings = 0;
  if (std::sscanf(line, "ROW %d %u %d %d %d %d %f %f %f %c %d %d %f %f", &row.id, &seed, &d, &row.objective,
                  &row.rivals, &warnings, &row.targets[0], &row.targets[1], &row.targets[2], &kind, &r.day, &r.winner,
                  &r.best, &r.share) != 14 ||
      d < 0 || d > 2)
    return false;
  r.seatOut = kind == 'O';
  row.results[d] = r;
  row.warnings += warnings;
  return true;
}

// One seed's result in a cell: the day won; a rival's win (r2@14); the seat
// out (x@9); or not met, with the seat's best figure in brackets, rounded
// down, so that a figure short of the target never reads as the target
// itself. A by-date level's win or loss adds the seat's share of the
// players' wealth (14:52%), a level decided by the vote its share of the
// vote.
inline std::string ResultText(const LevelResult& r, bool withShare) {
  char text[32];
  if (r.seatOut) std::snprintf(text, sizeof text, "x@%d", r.day);
  else if (r.winner == 0) std::snprintf(text, sizeof text, "%d", r.day);
  else if (r.winner > 0) std::snprintf(text, sizeof text, "r%d@%d", r.winner, r.day);
  else std::snprintf(text, sizeof text, "(%.0f)", std::floor(r.best));
  std::string cell = text;
  if (withShare && !r.seatOut && r.winner >= 0) cell += ":" + std::to_string(std::lround(100.0f * r.share)) + "%";
  return cell;
}

// Whether `harder` (a difficulty's results) is harder than `easier` (the
// difficulty below's) over the same seeds: fewer wins, or as many won later
// on average, or on the same days with a smaller share. A level decided on a
// date (richest by a year, or the weakest link's first vote day) comes
// sooner at the harder difficulty, so there a seat that wins as often wins
// sooner by itself: as many wins are harder when the seat's share is
// smaller. A share, not a lead in money: everyone is poorer at the earlier
// date, so a lead shrinks with the date alone. A level not won at all is not
// harder, only lost.
inline bool Harder(const std::vector<LevelResult>& easier, const std::vector<LevelResult>& hard,
                   bool decidedOnADate) {
  int32_t easierWins = 0, hardWins = 0, easierDays = 0, hardDays = 0;
  float easierShare = 0, hardShare = 0;
  for (const LevelResult& r : easier)
    easierWins += SeatWon(r), easierDays += SeatWon(r) ? r.day : 0, easierShare += r.share;
  for (const LevelResult& r : hard) hardWins += SeatWon(r), hardDays += SeatWon(r) ? r.day : 0, hardShare += r.share;
  if (hardWins != easierWins) return hardWins < easierWins;
  if (hardWins == 0) return false;
  // The same seeds at both difficulties, so sums compare as means do.
  if (decidedOnADate || hardDays == easierDays) return hardShare < easierShare;
  return hardDays > easierDays;
}

// The report's verdict on a level from its results per seed at easy, medium
// and hard: won at easy on every seed, hard's target met on some seed, and
// each difficulty harder than the one below. "ok" when all hold, else what
// fails.
inline std::string LevelVerdict(const std::vector<LevelResult>& easy, const std::vector<LevelResult>& medium,
                                const std::vector<LevelResult>& hard, bool decidedOnADate) {
  std::string verdict;
  const auto fails = [&verdict](const char* what) { verdict += (verdict.empty() ? "" : ", ") + std::string(what); };
  if (!std::all_of(easy.begin(), easy.end(), SeatWon)) fails("NOT WON AT EASY");
  else if (!Harder(easy, medium, decidedOnADate)) fails("NOT HARDER AT MEDIUM THAN AT EASY");
  if (std::none_of(hard.begin(), hard.end(), SeatWon)) fails("HARD NEVER MET");
  else if (!Harder(medium, hard, decidedOnADate)) fails("NOT HARDER AT HARD THAN AT MEDIUM");
  return verdict.empty() ? "ok" : verdict;
}

// ---- Proposed targets ---------------------------------------------------------
// The report's --targets: each level's easy, medium and hard targets as the
// rule in levels.lua sets them from a run's figures, so tuning is repeated
// the same way on a new sample. For levels whose target is a count the seat
// raises (a day's profit, goods sold, paper wealth, days at the head of the
// vote), not those decided on a date.

// A figure a player takes in at a glance: rounded down to two significant
// digits (5,470 is 5,400; 41,600 is 41,000; 7 is 7).
inline float RoundDownForPlayer(float x) {
  if (x < 1) return 0;
  float step = 1;
  while (x / step >= 100) step *= 10;
  return std::floor(x / step) * step;
}

// The next such figure above x (5,400 gives 5,500).
inline float RoundUpForPlayer(float x) {
  float step = 1;
  while ((x + step) / step >= 100) step *= 10;
  return (std::floor(x / step) + 1) * step;
}

// The figure the seat reached on a seed: its best, and where it won at
// least the target it met (it stopped there, so more is not known).
inline float ReachedFigure(const LevelResult& r, float target) {
  return SeatWon(r) ? std::max(r.best, target) : r.best;
}

// The seeds whose figure reaches the target.
inline int32_t SeedsReaching(const std::vector<float>& figures, float target) {
  return static_cast<int32_t>(std::count_if(figures.begin(), figures.end(), [target](float f) { return f >= target; }));
}

// The highest round target that at least `seeds` of the figures reach.
inline float TargetReachedOn(std::vector<float> figures, size_t seeds) {
  if (figures.empty() || seeds == 0) return 0;
  std::sort(figures.begin(), figures.end(), std::greater<float>());
  return RoundDownForPlayer(figures[std::min(seeds, figures.size()) - 1]);
}

struct ProposedTargets {
  float target[3] = {};
  int32_t reaching[3] = {};  // the seeds whose figure reaches each
};

// The rule: easy is reached on every seed; medium on half of them (and not
// on every one, else it is no harder than easy: then the next round figure
// above the lowest); hard on a quarter or more, and on fewer than medium
// (else the next round figure above, while a quarter still reach it). A
// player reads a higher difficulty's target as at least the one below's, so
// none is set lower than the one below (its money and rivals make it
// harder; the counts then say whether a quarter still reach hard's).
// figures[d] are the seat's figures at difficulty d, one a seed.
inline ProposedTargets ProposeTargets(const std::vector<float> (&figures)[3]) {
  ProposedTargets p;
  const size_t n = figures[0].size();
  if (n == 0) return p;
  p.target[0] = TargetReachedOn(figures[0], n);
  p.target[1] = TargetReachedOn(figures[1], (n + 1) / 2);
  if (SeedsReaching(figures[1], p.target[1]) >= static_cast<int32_t>(n))
    p.target[1] = RoundUpForPlayer(*std::min_element(figures[1].begin(), figures[1].end()));
  const size_t quarter = (n + 3) / 4;
  p.target[2] = TargetReachedOn(figures[2], quarter);
  for (int32_t i = 0; i < 20 && SeedsReaching(figures[2], p.target[2]) >= SeedsReaching(figures[1], p.target[1]); ++i) {
    const float higher = RoundUpForPlayer(p.target[2]);
    if (SeedsReaching(figures[2], higher) < static_cast<int32_t>(quarter)) break;
    p.target[2] = higher;
  }
  p.target[1] = std::max(p.target[1], p.target[0]);
  p.target[2] = std::max(p.target[2], p.target[1]);
  for (int32_t d = 0; d < 3; ++d) p.reaching[d] = SeedsReaching(figures[d], p.target[d]);
  return p;
}
