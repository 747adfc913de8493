#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "city/fixture_city.h"
#include "city/people.h"
#include "city/traffic.h"
#include "engine/core/error.h"
#include "platform/temp_dir.h"

namespace {

constexpr int32_t kTicks = 3000;  // from 7 o'clock: hourly jobs and a busy morning

FixtureCityOptions Options(uint32_t seed) {
  FixtureCityOptions o;
  o.Seed = seed;
  o.People = 600;
  return o;
}

}  // namespace

TEST(CityDeterminism, SameSeedGivesTheSameChecksums) {
  ThrowOnFatalError();
  BuildFixtureCity(Options(99));
  RunFixtureCity(kTicks);
  SimChecksums first = FixtureChecksums();
  BuildFixtureCity(Options(99));
  RunFixtureCity(kTicks);
  EXPECT_EQ(FixtureChecksums(), first);
  EXPECT_NE(first.People, 0);
  EXPECT_NE(first.Traffic, 0);
  BuildFixtureCity(Options(100));
  RunFixtureCity(kTicks);
  EXPECT_NE(FixtureChecksums().People, first.People);
}

// Traffic is not saved: a loaded game starts with empty roads (ResetTraffic),
// while people, households, businesses, the clock and every random stream
// carry on exactly. So the reference run here is "uninterrupted" only for
// those: at the save point it too resets the traffic and re-makes the
// junction claims of the people crossing a street, which is what the load
// does. The loaded run must then match it checksum for checksum. A run that
// keeps its traffic through the midpoint is a different simulation, and the
// last check shows it.
TEST(CityDeterminism, SaveMidwayLoadAndRunOnMatchesARunWithTrafficResetMidway) {
  ThrowOnFatalError();
  const TempDir scratch;  // its own: other runs of the suite may be under way
  const std::string path = scratch / "midway.sav";
  BuildFixtureCity(Options(7));
  RunFixtureCity(kTicks / 2);
  ASSERT_TRUE(SaveFixtureCity(path));
  ResetTraffic();
  RestorePeopleCrossings();
  RunFixtureCity(kTicks / 2);
  SimChecksums resetMidway = FixtureChecksums();

  // A different city state in memory, then the load and the rest of the run.
  BuildFixtureCity(Options(8));
  RunFixtureCity(500);
  ASSERT_TRUE(LoadFixtureCity(path));
  RunFixtureCity(kTicks / 2);
  SimChecksums loaded = FixtureChecksums();
  EXPECT_EQ(loaded.People, resetMidway.People);
  EXPECT_EQ(loaded.Traffic, resetMidway.Traffic);
  EXPECT_EQ(loaded.Businesses, resetMidway.Businesses);

  // Without the reset the traffic (and through the junctions the people)
  // take another course: vehicles are genuinely not carried over.
  BuildFixtureCity(Options(7));
  RunFixtureCity(kTicks);
  EXPECT_NE(FixtureChecksums().Traffic, resetMidway.Traffic);
}
