// The one rule for a player's name from another machine: what the fonts
// draw without the blanks round it, a default for nothing, at most 31 bytes
// and a number after a name another seat shows, whatever its length. Names
// the rule gave pass it again unchanged, so machines that apply it to the
// same rows agree.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "session/seat_names.h"

namespace {

TEST(SeatNamesTest, ANameFromOutsideIsShownPrintableWholeAndDistinct) {
  const std::string full31 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde";
  // 28 letters, a blank, two more: numbered, the cut ends at the blank.
  const std::string blankAtCut = std::string(28, 'b') + " xy";
  struct Case {
    std::string sent;
    std::vector<std::string> held;
    std::string seated;
  };
  const Case cases[] = {
      {"Ann", {}, "Ann"},
      {"Tester", {"Tester"}, "Tester 2"},  // the host's own name
      {"Tester\x01", {"Tester", "Tester 2"}, "Tester 3"},
      {"Tester\nconsole: Seat 1: Tester,", {"Tester"}, "Testerconsole: Seat 1: Tester,"},
      {"\x9b" "31mRed\x85Mallory\x07\x1b", {}, "31mRedMallory"},
      {"", {}, "Player"},
      {" \x01\x7f\xa0 ", {"Player"}, "Player 2"},
      {full31, {}, full31},
      {full31 + "fgh", {full31}, full31.substr(0, 29) + " 2"},
      {blankAtCut, {blankAtCut}, std::string(28, 'b') + " 2"},
      {"  Bob  ", {"Bob", "Bob 2", "Bob 3", "Bob 4", "Bob 5"}, "Bob 6"},
  };
  for (const Case& c : cases) {
    const std::string seated = SeatName(c.sent, c.held);
    EXPECT_EQ(seated, c.seated) << c.sent;
    EXPECT_LE(seated.size(), kSeatNameBytes);
    std::vector<std::string> others = c.held;
    std::erase(others, seated);
    EXPECT_EQ(SeatName(seated, others), seated) << "seated again: " << seated;
  }
}

TEST(SeatNamesTest, ARowOfSeatsIsNamedInOrderAndASeatedRowStaysAsItIs) {
  std::array<std::string, 6> names{"Tester", "Tester", "Computer 3", "left", "Computer 3", "\x1b"};
  const std::array<bool, 6> used{true, true, true, false, true, true};
  SeatNames(names, used);
  const std::array<std::string, 6> seated{"Tester", "Tester 2", "Computer 3", "", "Computer 3 2", "Player"};
  EXPECT_EQ(names, seated);
  SeatNames(names, used);
  EXPECT_EQ(names, seated);
}

}  // namespace
