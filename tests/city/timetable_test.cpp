/*
 * Tests the economy parameter commands read from scripts or the console: timetables, daily
 * objectives, people speeds, class weightings and score lists, plus the keyword helpers and
 * objective drawing. PeopleCommands builds on EconomyTest, re-registers the console and economy
 * commands, and prefixes each captured line with "E:" for the error kind and "R:" for any other.
 * Expected vectors therefore check both the text and whether the line was an error. TearDown
 * restores the sink and clears the table before EconomyTest cleans up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy_fixture.h"
#include "engine/core/command_script.h"
#include "engine/core/console.h"

namespace {

class PeopleCommands : public EconomyTest {
 protected:
  void SetUp() override {
    EconomyTest::SetUp();
    ClearConsoleCommandTable();
    RegisterConsoleCommands();
    RegisterEconomyConsoleCommands();
    oldSink = SetConsoleSink([this](std::string_view text, int kind) {
      lines.push_back((kind == kConsoleError ? "E:" : "R:") + std::string(text));
    });
  }
  void TearDown() override {
    SetConsoleSink(oldSink);
    ClearConsoleCommandTable();
    EconomyTest::TearDown();
  }
  std::vector<std::string> lines;
  ConsoleSink oldSink;
};

TEST_F(PeopleCommands, TimetableScriptFillsHoursWithActivityCodes) {
  // The comment line and the CRLF ending are read without complaint. GO_TO_UNI stores the same
  // code as GO_TO_SCHOOL, and AT_SCHOOL the same as AT_WORK. HOUR24 fills slot 0.
  RunCommandScript(
      "// a parameter file\n"
      "TIMETABLE 3 HOUR24 SLEEP\n"
      "timetable 3 hour1 go_to_uni\n"
      "TIMETABLE 3 HOUR23 AT_SCHOOL\n"
      "TIMETABLE 99 HOUR12 MAIN_SHOPPING\r\n"
      "TIMETABLE 4 HOUR7\n"
      "TIMETABLE 4\n"
      "TIMETABLE\n");
  // A word left out is named, and nothing is set.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "E:Error. TIMETABLE 4 is missing its activity; nothing changed",
                       "E:Error. TIMETABLE 4 is missing its hour and activity; nothing changed",
                       "E:Error. TIMETABLE is missing a number from 0 to 99; nothing changed",
                   }));
  EXPECT_EQ(g_Timetables[3][0], kActSleep);
  EXPECT_EQ(g_Timetables[3][1], kActGoToSchool);
  EXPECT_EQ(g_Timetables[3][23], kActAtWork);
  EXPECT_EQ(g_Timetables[99][12], kActMainShopping);
  EXPECT_EQ(g_Timetables[4][7], kNoActivity);
  EXPECT_EQ(g_Timetables[3][2], kNoActivity);
  // Hour 24 reads slot 0, like hour 0. Timetable numbers outside 0..99 give kNoActivity rather
  // than an error.
  EXPECT_EQ(GetTimetableActivity(3, 24), kActSleep);
  EXPECT_EQ(GetTimetableActivity(3, 0), kActSleep);
  EXPECT_EQ(GetTimetableActivity(-1, 3), kNoActivity);
  EXPECT_EQ(GetTimetableActivity(100, 3), kNoActivity);
}

TEST_F(PeopleCommands, KeywordsAndTheirCodes) {
  struct Case {
    const char* keyword;
    int32_t code;
  } cases[] = {{"SLEEP", 0},           {"STROLL", 1},         {"GO_HOME", 2},         {"GO_TO_WORK", 3},
               {"GO_TO_SCHOOL", 4},    {"GO_TO_UNI", 4},      {"LOOK_FOR_A_HOUSE", 5}, {"LOOK_FOR_A_JOB", 6},
               {"COLLECT_WELFARE", 7}, {"COLLECT_PENSION", 8}, {"SNACK_TIME", 9},      {"MEAL_TIME", 10},
               {"ENTERTAINMENT", 11},  {"MAIN_SHOPPING", 12}, {"STAY_OVER", 13},      {"AT_HOME", 14},
               {"AT_WORK", 15},        {"AT_SCHOOL", 15},     {"AT_UNI", 15},         {"UNDEFINED", 17},
               {"sleep", -1},          {"NAP", -1}};
  // Keywords must match exactly in upper case. Several keywords share a code, and unknown or
  // lower-case words give -1.
  for (const Case& c : cases) EXPECT_EQ(ActivityFromKeyword(c.keyword), c.code) << c.keyword;
  // Hour words run HOUR1 to HOUR24 with no leading zero, and HOUR24 folds to slot 0. Anything else
  // gives -1.
  EXPECT_EQ(HourSlotFromKeyword("HOUR24"), 0);
  EXPECT_EQ(HourSlotFromKeyword("HOUR9"), 9);
  EXPECT_EQ(HourSlotFromKeyword("HOUR23"), 23);
  for (const char* bad : {"HOUR0", "HOUR25", "HOUR09", "hour9", "HOUR", "HOUR1X", "HOURS"})
    EXPECT_EQ(HourSlotFromKeyword(bad), -1) << bad;
}

TEST_F(PeopleCommands, InvalidTimetableEntriesAreReportedAndChangeNothing) {
  RunCommandScript(
      "TIMETABLE 100 HOUR1 SLEEP\n"
      "TIMETABLE -1 HOUR1 SLEEP\n"
      "TIMETABLE 5 HOUR0 SLEEP\n"
      "TIMETABLE 5 HOUR2 DANCE\n"
      "TIMETABLE SIX HOUR1 SLEEP\n"
      "TIMETABLE 2X HOUR1 SLEEP\n");
  // A bad timetable number uses the shared number message. A bad hour or activity gives "Invalid
  // timetable entry" with the words echoed.
  std::vector<std::string> expected = {
      "E:Error. TIMETABLE takes a number from 0 to 99, not 100; nothing changed",
      "E:Error. TIMETABLE takes a number from 0 to 99, not -1; nothing changed",
      "E:Invalid timetable entry 5 HOUR0 SLEEP",
      "E:Invalid timetable entry 5 HOUR2 DANCE",
      "E:Error. TIMETABLE takes a number from 0 to 99, not SIX; nothing changed",
      "E:Error. TIMETABLE takes a number from 0 to 99, not 2X; nothing changed",
  };
  EXPECT_EQ(lines, expected);
  // No refused line set any slot of any timetable.
  for (const auto& t : g_Timetables)
    for (int32_t code : t) ASSERT_EQ(code, kNoActivity);
}

TEST_F(PeopleCommands, DailyObjectivesTakeEitherArgumentOrder) {
  // Class and number may come in either order, and the class word may be lower case. A number with
  // no class, an unknown class and out-of-range numbers each give one error. UNHOUSED alone names
  // its missing number.
  RunCommandScript(
      "ADD_DAILY_OBJECTIVE ADULT 7\n"
      "ADD_DAILY_OBJECTIVE 8 tourist\n"
      "ADD_DAILY_OBJECTIVE UNHOUSED\n"
      "ADD_DAILY_OBJECTIVE WORKERS 3\n"
      "ADD_DAILY_OBJECTIVE ADULT 100\n"
      "ADD_DAILY_OBJECTIVE -2 ADULT\n"
      "ADD_DAILY_OBJECTIVE ADULT seven\n"
      "ADD_DAILY_OBJECTIVE 9\n");
  EXPECT_EQ(g_ObjectiveLists[kObjectiveAdult].Count, 1);
  EXPECT_EQ(g_ObjectiveLists[kObjectiveAdult].Timetables[0], 7);
  EXPECT_EQ(g_ObjectiveLists[kObjectiveTourist].Count, 1);
  EXPECT_EQ(g_ObjectiveLists[kObjectiveTourist].Timetables[0], 8);
  EXPECT_EQ(g_ObjectiveLists[kObjectiveUnhoused].Count, 0);
  std::vector<std::string> expected = {
      "E:Error. ADD_DAILY_OBJECTIVE is missing a number from 0 to 99; nothing changed",
      "E:Invalid daily objective WORKERS 3",
      "E:Error. ADD_DAILY_OBJECTIVE takes a number from 0 to 99, not 100; nothing changed",
      "E:Error. ADD_DAILY_OBJECTIVE takes a number from 0 to 99, not -2; nothing changed",
      "E:Error. ADD_DAILY_OBJECTIVE takes a number from 0 to 99, not seven; nothing changed",
      "E:Error. ADD_DAILY_OBJECTIVE is missing its class; nothing changed",
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(PeopleCommands, TheThirtyThirdObjectiveIsRefused) {
  std::string script;
  // Numbers 0 to 32 are added, but the list holds 32. Only the last is refused, with one line, and
  // AddDailyObjective then returns false.
  for (int i = 0; i < 33; ++i) script += "ADD_DAILY_OBJECTIVE SENIOR_CITIZENS " + std::to_string(i) + "\n";
  RunCommandScript(script);
  EXPECT_EQ(g_ObjectiveLists[kObjectiveSeniorCitizens].Count, 32);
  EXPECT_EQ(lines, std::vector<std::string>{"E:Invalid daily objective SENIOR_CITIZENS 32"});
  EXPECT_FALSE(AddDailyObjective("SENIOR_CITIZENS", 1));
}

TEST_F(PeopleCommands, DrawingFollowsThePeopleStream) {
  // Drawing from an empty list gives -1.
  EXPECT_EQ(DrawDailyObjective(kObjectiveAdult), -1);  // empty list
  AddDailyObjective("ADULT", 10);
  AddDailyObjective("ADULT", 11);
  AddDailyObjective("ADULT", 11);  // twice: twice the chance
  // The people stream is reseeded, and the loop reproduces its steps. Each step is state * 214013
  // + 2531011, and bits 16 to 30 are taken modulo the list size. From 777 the first state is
  // 168819112, which gives 2575, and 2575 % 3 = 1, so Timetables[1] = 11 is drawn. The duplicate
  // 11 fills two of the three slots.
  PeopleRandom().SetState(777);
  uint32_t state = 777;
  for (int i = 0; i < 20; ++i) {
    state = state * 214013u + 2531011u;
    int32_t expected = g_ObjectiveLists[kObjectiveAdult].Timetables[((state >> 16) & 0x7FFF) % 3];
    EXPECT_EQ(DrawDailyObjective(kObjectiveAdult), expected);
  }
  EXPECT_EQ(DrawDailyObjective(6), -1);
  // A tourist maps to the tourist list and a child with false to the unhoused list. A pensioner
  // with true maps to senior citizens.
  EXPECT_EQ(ObjectiveClassForPerson(kTourist, false), kObjectiveTourist);
  EXPECT_EQ(ObjectiveClassForPerson(kChild, false), kObjectiveUnhoused);
  EXPECT_EQ(ObjectiveClassForPerson(kPensioner, true), kObjectiveSeniorCitizens);
}

TEST_F(PeopleCommands, PeopleSpeedClassWeightingAndScores) {
  // PEOPLESPEED OAP sets slot 3. HORSE is refused, and CHILD without a value keeps 0.4.
  // CLASSWEIGHTING stores 2.5 but echoes 2, and a missing value echoes the kept 1. PROXIMITYSCORE
  // 10 20 goes into every class pair list, while BLOCKRENTSCORE HIGH goes only to list 2.
  RunCommandScript(
      "PEOPLESPEED oap 0.75\n"
      "PEOPLESPEED DISPLACEMENT 0.3\n"
      "PEOPLESPEED HORSE 2\n"
      "PEOPLESPEED CHILD\n"
      "CLASSWEIGHTING medium prestige 2.5\n"
      "CLASSWEIGHTING HIGH MICRODISTANCE\n"
      "CLASSWEIGHTING upper VALUE 3\n"
      "CLASSWEIGHTING LOW COLOUR 3\n"
      "BLOCKCLASSSCORE NOWHERE LOW 5\n"
      "PROXIMITYSCORE 10 20\n"
      "PROXIMITYSCORE 30\n"
      "BLOCKRENTSCORE HIGH 1 2\n"
      "APARTMENTRENTADJUST middle 1 2\n");
  EXPECT_FLOAT_EQ(g_PeopleSpeeds[3], 0.75f);
  EXPECT_FLOAT_EQ(g_PeopleSpeeds[kChassisDisplacement], 0.3f);
  EXPECT_FLOAT_EQ(g_PeopleSpeeds[0], 0.4f);
  EXPECT_FLOAT_EQ(g_SocialClasses[1].PrestigeWeight, 2.5f);
  EXPECT_FLOAT_EQ(g_SocialClasses[2].TripDistanceWeight, 1.0f);
  // A value left out is named; a command that shows its value shows the one
  // it keeps.
  std::vector<std::string> expected = {
      "E:Invalid chassis type HORSE",
      "E:Error. PEOPLESPEED is missing a number from 0 to 10; nothing changed",
      "R:Class Weighting : PRESTIGE 2",  // the reply cuts to a whole number
      "E:Error. CLASSWEIGHTING is missing a number from 0 to 100; nothing changed",
      "R:Class Weighting : MICRODISTANCE 1",
      "E:Error. Unrecognised quality type UPPER",
      "E:Error. Unrecognised weighting type COLOUR",
      "E:Error. Unidentifiable block NOWHERE",
      "E:Error. PROXIMITYSCORE is missing a number from 0 to 100; nothing changed",
      "E:Error. Unrecognised quality type MIDDLE",
  };
  EXPECT_EQ(lines, expected);
  for (const ClassPairLists& l : g_ClassPairLists) {
    ASSERT_EQ(l.Proximity.Count, 1);
    EXPECT_EQ(l.Proximity.First[0], 10);
    EXPECT_EQ(l.Proximity.Second[0], 20);
  }
  EXPECT_EQ(g_ClassPairLists[2].RentScore.Count, 1);
  EXPECT_EQ(g_ClassPairLists[0].RentScore.Count, 0);

  lines.clear();
  // A real block key is taken from definition 5. The second command, lacking a number, reports
  // that and then repeats the kept 42.
  std::string key = g_BlockDefs[5].Key;
  ExecuteConsoleCommand(("BLOCKCLASSSCORE " + key + " high 42").c_str());
  ExecuteConsoleCommand(("BLOCKCLASSSCORE " + key + " HIGH").c_str());
  EXPECT_EQ(g_BlockDefs[5].ClassScore[2], 42);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "R:Current block class score: 42",
                       "E:Error. BLOCKCLASSSCORE is missing a number from 0 to 100; nothing changed",
                       "R:Current block class score: 42",
                   }));
}

// A number no table can hold (not a number, infinite, far out of range, not
// written in decimal) is refused with a line naming the command and the
// word; the value stays.
TEST_F(PeopleCommands, OutOfRangeValuesAreRefusedAndTheValueBeforeKept) {
  const std::string block = g_BlockDefs[5].Key;
  // Baseline values are set first, so after every refused case the same values can be checked.
  // CLASSWEIGHTING and BLOCKCLASSSCORE echo their kept value after the error, while PEOPLESPEED
  // and the list commands say only the error. PROXIMITYSCORE's first number allows 0 to 100000 and
  // its second 0 to 100.
  RunCommandScript("PEOPLESPEED ADULT 0.5\nCLASSWEIGHTING LOW VALUE 1.5\nBLOCKCLASSSCORE " + block + " LOW 40\n");
  const std::string speed = "E:Error. PEOPLESPEED takes a number from 0 to 10, not ";
  const std::string score = "E:Error. BLOCKCLASSSCORE takes a number from 0 to 100, not ";
  const std::string kept = "; nothing changed";
  const struct {
    std::string line;
    std::vector<std::string> said;
  } cases[] = {
      {"PEOPLESPEED ADULT nan", {speed + "nan" + kept}},
      {"PEOPLESPEED ADULT inf", {speed + "inf" + kept}},
      {"PEOPLESPEED ADULT abc", {speed + "abc" + kept}},
      {"PEOPLESPEED ADULT -1000000", {speed + "-1000000" + kept}},
      {"PEOPLESPEED ADULT 1e308", {speed + "1e308" + kept}},
      {"PEOPLESPEED ADULT 1e999", {speed + "1e999" + kept}},
      {"PEOPLESPEED ADULT 0.4km", {speed + "0.4km" + kept}},
      {"CLASSWEIGHTING LOW VALUE -2",
       {"E:Error. CLASSWEIGHTING takes a number from 0 to 100, not -2" + kept, "R:Class Weighting : VALUE 1"}},
      {"BLOCKCLASSSCORE " + block + " LOW 99999", {score + "99999" + kept, "R:Current block class score: 40"}},
      {"BLOCKCLASSSCORE " + block + " LOW 0x10", {score + "0x10" + kept, "R:Current block class score: 40"}},
      {"PEOPLESPEED ADULT 0x1p3", {speed + "0x1p3" + kept}},
      {"PEOPLESPEED ADULT 1e0", {speed + "1e0" + kept}},
      {"PEOPLESPEED ADULT .", {speed + "." + kept}},
      {"BLOCKCLASSSCORE " + block + " LOW 99999999999", {score + "99999999999" + kept, "R:Current block class score: 40"}},
      {"PROXIMITYSCORE -5 20", {"E:Error. PROXIMITYSCORE takes a number from 0 to 100000, not -5" + kept}},
      {"PROXIMITYSCORE 10 101", {"E:Error. PROXIMITYSCORE takes a number from 0 to 100, not 101" + kept}},
      {"BLOCKRENTSCORE LOW 6 abc", {"E:Error. BLOCKRENTSCORE takes a number from 0 to 100, not abc" + kept}},
      {"APARTMENTRENTADJUST HIGH 40 -101",
       {"E:Error. APARTMENTRENTADJUST takes a number from -100 to 100, not -101" + kept}},
  };
  for (const auto& c : cases) {
    lines.clear();
    RunCommandScript(c.line + "\n");
    EXPECT_EQ(lines, c.said) << c.line;
  }
  EXPECT_FLOAT_EQ(g_PeopleSpeeds[2], 0.5f);
  EXPECT_FLOAT_EQ(g_SocialClasses[0].PriceWeight, 1.5f);
  EXPECT_EQ(g_BlockDefs[5].ClassScore[0], 40);
  // No refused line added a pair to any list.
  for (const ClassPairLists& l : g_ClassPairLists)
    EXPECT_EQ(l.Proximity.Count + l.RentScore.Count + l.ApartmentRent.Count, 0);
}

// Every command reads its numbers alike: decimal, with an optional sign and
// fraction; a whole number's value is the number cut toward zero.
TEST_F(PeopleCommands, EveryCommandReadsDecimalNumbersAlike) {
  const std::string block = g_BlockDefs[5].Key;
  // A leading plus and a missing integer part are accepted, as in "+.25". For whole-number fields,
  // 50.9 is stored as 50, and -0.5 is accepted and stored as 0. Only CLASSWEIGHTING and
  // BLOCKCLASSSCORE reply on success.
  RunCommandScript("PEOPLESPEED ADULT 5.5\nPEOPLESPEED CHILD +.25\nCLASSWEIGHTING LOW VALUE 2.75\n"
                   "BLOCKCLASSSCORE " + block + " LOW 50.9\nPROXIMITYSCORE 10.5 -0.5\n");
  EXPECT_FLOAT_EQ(g_PeopleSpeeds[2], 5.5f);
  EXPECT_FLOAT_EQ(g_PeopleSpeeds[0], 0.25f);
  EXPECT_FLOAT_EQ(g_SocialClasses[0].PriceWeight, 2.75f);
  EXPECT_EQ(g_BlockDefs[5].ClassScore[0], 50);
  EXPECT_EQ(g_ClassPairLists[0].Proximity.First[0], 10);
  EXPECT_EQ(g_ClassPairLists[0].Proximity.Second[0], 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"R:Class Weighting : VALUE 2", "R:Current block class score: 50"}));
}

TEST_F(PeopleCommands, ScoreListsHoldFifteenPairs) {
  // Each list holds 15 pairs, so only the sixteenth command is refused, with a single "Score list
  // full" line.
  for (int i = 0; i < 16; ++i) ExecuteConsoleCommand("BLOCKRENTSCORE LOW 1 1");
  EXPECT_EQ(g_ClassPairLists[0].RentScore.Count, 15);
  EXPECT_EQ(lines, std::vector<std::string>{"E:Error. Score list full"});
}

}  // namespace
