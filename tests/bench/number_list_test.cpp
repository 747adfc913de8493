// bench_ai_game's lists of seeds, level ids and character rows: read whole,
// or refused with the item that is wrong named.
#include "number_list.h"

#include <gtest/gtest.h>

namespace {

const NumberListRules kSeeds{"seed", 0, UINT32_MAX, true};

TEST(NumberListTest, SeedsComeAsNumbersAndRangesInTheirOrder) {
  const struct {
    const char* text;
    std::vector<uint32_t> seeds;
  } cases[] = {
      {"8101", {8101}},
      {"8101..8104", {8101, 8102, 8103, 8104}},
      {"5100..5102,5200..5201", {5100, 5101, 5102, 5200, 5201}},
      {"9,3,7..7", {9, 3, 7}},
      {"0..1,4294967295", {0, 1, 4294967295u}},
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> seeds;
    const std::optional<std::string> error = ParseNumberList(c.text, kSeeds, seeds);
    EXPECT_FALSE(error) << c.text << ": " << *error;
    EXPECT_EQ(seeds, c.seeds) << c.text;
  }
}

// Anything else is refused with the item named, and the list given is not
// touched: nothing is played on a part of it.
TEST(NumberListTest, WhatIsNotAListIsRefusedNamingTheItem) {
  const struct {
    const char* text;
    NumberListRules rules;
    const char* named;
  } cases[] = {
      {"8101..8112", {"level id", 1, INT32_MAX}, "\"8101..8112\""},  // no ranges of levels
      {"8101-8112", kSeeds, "\"8101-8112\""},
      {"8101...8112", kSeeds, "\"8101...8112\""},
      {"8101..", kSeeds, "\"8101..\""},
      {"8101,,8103", kSeeds, "\"\""},
      {"8101,", kSeeds, "\"\""},
      {"", kSeeds, "no seed given"},
      {"-5", kSeeds, "\"-5\""},
      {" 5", kSeeds, "\" 5\""},
      {"4294967296", kSeeds, "\"4294967296\""},
      {"8112..8101", kSeeds, "runs backwards"},
      {"1..20000", kSeeds, "more than 10000 seeds"},
      {"8101,8100..8102", kSeeds, "seed 8101 is given twice"},
      {"3,10", {"character row", 0, 9, false, 6}, "\"10\" is out of bounds"},
      {"1,2,3,4,5,6,7", {"character row", 0, 9, false, 6}, "more than 6 character rows"},
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> list = {42};
    const std::optional<std::string> error = ParseNumberList(c.text, c.rules, list);
    ASSERT_TRUE(error) << c.text;
    EXPECT_NE(error->find(c.named), std::string::npos) << c.text << ": " << *error;
    EXPECT_EQ(list, std::vector<uint32_t>{42}) << c.text;
  }
}

}  // namespace
