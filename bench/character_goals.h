#pragma once
// The six-player bench's goals lines: whether each character showed its
// trait in the game as it was played. They are judged on the seats' records
// at each day's end up to the last one before the game was decided: a win
// takes every other player's holdings back to the city, and a game decided
// early (the richest in the last year of the decades, day 79) played fewer
// days than it was given.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

// What a seat ran at a day's end.
struct SeatDay {
  int32_t homes = 0, businesses = 0, nightShops = 0;
  double meanFloors = 0, wealth = 0;
};

// A seat's character row (the AI script's) and its days as played.
struct SeatRecord {
  int32_t character = -1;
  std::vector<SeatDay> days;

  // The last day's record (all nought before the first day's end).
  SeatDay Last() const { return days.empty() ? SeatDay{} : days.back(); }
};

// The homes at the end of each third of the days played.
inline std::array<int32_t, 3> HomesByThirds(const std::vector<SeatDay>& days) {
  std::array<int32_t, 3> homes{};
  const size_t n = days.size();
  if (n == 0) return homes;
  for (size_t third = 0; third < 3; ++third) homes[third] = days[std::max<size_t>((third + 1) * n / 3, 1) - 1].homes;
  return homes;
}

// The characters whose traits the lines judge, by row.
inline constexpr int32_t kLandlordRow = 0, kTowersRow = 3, kNightOwlRow = 5;

// Each trait: not seen (no such seat), held, or not.
enum class Trait { kNotInPlay, kHeld, kNotHeld };

struct TraitVerdicts {
  Trait landlordGrows = Trait::kNotInPlay, owlTrades = Trait::kNotInPlay, towersTallest = Trait::kNotInPlay;
};

// The landlord's homes grew from the first third to the last; the night
// owl runs night shops and at least three businesses; the tower builder's
// mean floors stand above every other character's but the landlord's and
// the night owl's (whose buildings follow their trades, not height).
inline TraitVerdicts JudgeTraits(const std::vector<SeatRecord>& seats) {
  TraitVerdicts v;
  const auto note = [](Trait& trait, bool held) {
    trait = trait == Trait::kNotHeld || !held ? Trait::kNotHeld : Trait::kHeld;
  };
  bool towersSeen = false;
  double towersFloors = 0, othersFloors = 0;
  for (const SeatRecord& seat : seats) {
    const SeatDay last = seat.Last();
    switch (seat.character) {
      case kLandlordRow: {
        const std::array<int32_t, 3> homes = HomesByThirds(seat.days);
        note(v.landlordGrows, homes[2] > homes[0]);
        break;
      }
      case kNightOwlRow: note(v.owlTrades, last.nightShops > 0 && last.businesses >= 3); break;
      case kTowersRow: towersSeen = true, towersFloors = last.meanFloors; break;
      default:
        if (seat.character >= 0) othersFloors = std::max(othersFloors, last.meanFloors);
        break;
    }
  }
  if (towersSeen) v.towersTallest = towersFloors > othersFloors ? Trait::kHeld : Trait::kNotHeld;
  return v;
}

inline const char* TraitWord(Trait t) { return t == Trait::kNotInPlay ? "not in play" : t == Trait::kHeld ? "yes" : "NO"; }
