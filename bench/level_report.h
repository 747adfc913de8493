#pragma once
// The judgements of bench_ai_game's reports, apart from the games they
// judge, so that a test can put cases to them: whether a player put out for
// debt could have sold its way out, and whether a level is harder at hard.
#include <algorithm>
#include <cstdint>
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
// objective; and its share of the players' paper wealth at the last day's
// end before the objective was decided.
struct LevelResult {
  bool seatOut = false;
  int32_t winner = -1, day = 0;
  float best = 0, share = 0;
};

inline bool SeatWon(const LevelResult& r) { return r.winner == 0 && !r.seatOut; }

// Whether hard is harder than easy over the same seeds: fewer wins, or as
// many won later on average. A by-date level is decided on its date, and
// hard's date is earlier, so there a seat that wins as often wins sooner by
// itself: as many wins are harder when the seat's share of the players'
// wealth is smaller. A share, not a lead in money: everyone is poorer at the
// earlier date, so a lead shrinks with the date alone. A level not won at
// all is not harder, only lost.
inline bool HarderAtHard(const std::vector<LevelResult>& easy, const std::vector<LevelResult>& hard, bool byDate) {
  int32_t easyWins = 0, hardWins = 0, easyDays = 0, hardDays = 0;
  float easyShare = 0, hardShare = 0;
  for (const LevelResult& r : easy) easyWins += SeatWon(r), easyDays += SeatWon(r) ? r.day : 0, easyShare += r.share;
  for (const LevelResult& r : hard) hardWins += SeatWon(r), hardDays += SeatWon(r) ? r.day : 0, hardShare += r.share;
  if (hardWins != easyWins) return hardWins < easyWins;
  if (hardWins == 0) return false;
  // The same seeds at both difficulties, so sums compare as means do.
  return byDate ? hardShare < easyShare : hardDays > easyDays;
}
