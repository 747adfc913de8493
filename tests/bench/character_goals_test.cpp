// The six-player bench's goals lines, judged on the game as it was played:
// the days played (a game decided early plays fewer than it was given) and
// the seats' records from before the win took the others' holdings back.
#include "character_goals.h"

#include <gtest/gtest.h>

namespace {

// A seat's days: homes rising from `firstHomes` by one every `every` days,
// with `businesses` (of them `nightShops` at night) at `floors` floors.
SeatRecord Seat(int32_t character, int32_t days, int32_t firstHomes, int32_t every, int32_t businesses,
                int32_t nightShops, double floors) {
  SeatRecord seat;
  seat.character = character;
  for (int32_t day = 1; day <= days; ++day)
    seat.days.push_back({firstHomes + day / every, businesses, nightShops, floors, 1000.0 * day});
  return seat;
}

// The homes by thirds come from the days played: 79 of 120 are read at
// days 26, 52 and 79, not at 40, 80 and 120 (two of which never came).
TEST(CharacterGoalsTest, TheThirdsAreThoseOfTheDaysPlayed) {
  const SeatRecord landlord = Seat(kLandlordRow, 79, 1, 20, 4, 0, 2);
  EXPECT_EQ(HomesByThirds(landlord.days), (std::array<int32_t, 3>{2, 3, 4}));
  const SeatRecord full = Seat(kLandlordRow, 120, 0, 10, 4, 0, 2);
  EXPECT_EQ(HomesByThirds(full.days), (std::array<int32_t, 3>{4, 8, 12}));
  EXPECT_EQ(HomesByThirds(Seat(kLandlordRow, 2, 5, 1, 1, 0, 1).days), (std::array<int32_t, 3>{6, 6, 7}));
  EXPECT_EQ(HomesByThirds({}), (std::array<int32_t, 3>{}));
}

// Six characters in a game decided on day 79 of 120: the records stop at
// the day before the win, as the game was played, and every trait that
// showed there is judged held.
TEST(CharacterGoalsTest, AGameDecidedEarlyIsJudgedOnTheDaysItPlayed) {
  std::vector<SeatRecord> seats = {
      Seat(kLandlordRow, 78, 1, 15, 5, 0, 2.0),  // homes 1 .. 6
      Seat(1, 78, 0, 100, 14, 0, 2.5),
      Seat(2, 78, 0, 100, 8, 1, 1.5),
      Seat(kTowersRow, 78, 0, 100, 6, 0, 7.0),
      Seat(kNightOwlRow, 78, 0, 100, 4, 3, 2.0),
      Seat(4, 78, 0, 100, 12, 0, 3.0),
  };
  TraitVerdicts v = JudgeTraits(seats);
  EXPECT_STREQ(TraitWord(v.landlordGrows), "yes");
  EXPECT_STREQ(TraitWord(v.owlTrades), "yes");
  EXPECT_STREQ(TraitWord(v.towersTallest), "yes");

  // What the traits need, each taken away in turn.
  seats[0] = Seat(kLandlordRow, 78, 3, 1000, 5, 0, 2.0);  // homes flat
  seats[4] = Seat(kNightOwlRow, 78, 0, 100, 2, 2, 2.0);   // two businesses
  seats[5] = Seat(4, 78, 0, 100, 12, 0, 7.5);             // taller than the towers
  v = JudgeTraits(seats);
  EXPECT_STREQ(TraitWord(v.landlordGrows), "NO");
  EXPECT_STREQ(TraitWord(v.owlTrades), "NO");
  EXPECT_STREQ(TraitWord(v.towersTallest), "NO");

  // Characters not seated are not judged.
  v = JudgeTraits({Seat(1, 10, 0, 1, 3, 0, 2), Seat(2, 10, 0, 1, 3, 1, 3)});
  EXPECT_STREQ(TraitWord(v.landlordGrows), "not in play");
  EXPECT_STREQ(TraitWord(v.owlTrades), "not in play");
  EXPECT_STREQ(TraitWord(v.towersTallest), "not in play");
}

}  // namespace
