#pragma once
// The judgements of bench_ai_game's reports, apart from the games they
// judge, so that a test can put cases to them: whether a player put out for
// debt could have sold its way out, and whether each difficulty of a level
// is harder than the one below.
#include <algorithm>
#include <cstdint>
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
