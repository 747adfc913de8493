// The console and parameter-file commands that fill the people's tables:
// timetables, daily objectives, walking speeds, class weightings, block class
// scores and the class score lists.
#include <string>

#include "city/blocks.h"
#include "city/economy.h"
#include "city/population_classes.h"
#include "city/timetables.h"
#include "engine/core/command_script.h"
#include "engine/core/console.h"
#include "engine/core/maths.h"
#include "platform/paths.h"

namespace {

// What the parameter files' numbers may be: a walking speed (world units a
// tick; a block is about 70 across), a class weighting (1 is neutral), a
// class score, a distance in world units, a daily rent and a rent change in
// per cent.
constexpr float kMaxWalkingSpeed = 10;
constexpr float kMaxClassWeighting = 100;
constexpr int32_t kMaxScore = 100;
constexpr int32_t kMaxDistance = 100000;
constexpr int32_t kMaxRent = 100000;
constexpr int32_t kMinRentChange = -100, kMaxRentChange = 100;

bool IsIntegerWord(const std::string& w) {
  size_t i = (!w.empty() && (w[0] == '-' || w[0] == '+')) ? 1 : 0;
  if (i >= w.size()) return false;
  for (; i < w.size(); ++i) {
    if (w[i] < '0' || w[i] > '9') return false;
  }
  return true;
}

// Reads the class word and looks it up; -1 (after the error) when unknown,
// -2 when the word is missing.
int ReadClassWord(const char*& cursor) {
  std::string word;
  if (!ReadConsoleWord(cursor, word)) return -2;
  UpperCaseWord(word);
  int cls = FindClassByName(word);
  if (cls < 0) ConsolePrintF(kConsoleError, "Error. Unrecognised quality type %s", word.c_str());
  return cls;
}

int TimetableCommand(const char* rest) {
  std::string number, slot, activity;
  ReadConsoleWord(rest, number) && ReadConsoleWord(rest, slot) && ReadConsoleWord(rest, activity);
  UpperCaseWord(slot);
  UpperCaseWord(activity);
  // A number that is not one would read as timetable 0 and overwrite it.
  int32_t n = 0;
  if (!ConsoleNumberInRange("TIMETABLE", number, 0, kTimetableCount - 1, n)) return 0;
  if (activity.empty()) {
    ConsolePrintF(kConsoleError, "Error. TIMETABLE %i is missing %s; nothing changed", n,
                  slot.empty() ? "its hour and activity" : "its activity");
    return 0;
  }
  if (!SetTimetableEntry(n, slot, activity))
    ConsolePrintF(kConsoleError, "Invalid timetable entry %i %s %s", n, slot.c_str(), activity.c_str());
  return 0;
}

// The number may come before the class word or after it.
int AddDailyObjectiveCommand(const char* rest) {
  std::string first, second;
  ReadConsoleWord(rest, first) && ReadConsoleWord(rest, second);
  bool numberFirst = IsIntegerWord(first) && !IsIntegerWord(second);
  std::string cls = numberFirst ? second : first;
  const std::string& number = numberFirst ? first : second;
  UpperCaseWord(cls);
  int32_t n = 0;
  if (!ConsoleNumberInRange("ADD_DAILY_OBJECTIVE", number, 0, kTimetableCount - 1, n)) return 0;
  if (cls.empty()) {
    ConsolePrint("Error. ADD_DAILY_OBJECTIVE is missing its class; nothing changed", kConsoleError);
    return 0;
  }
  if (!AddDailyObjective(cls, n)) ConsolePrintF(kConsoleError, "Invalid daily objective %s %i", cls.c_str(), n);
  return 0;
}

int PeopleSpeedCommand(const char* rest) {
  std::string chassis, speed;
  if (!ReadConsoleWord(rest, chassis)) return 0;
  ReadConsoleWord(rest, speed);
  UpperCaseWord(chassis);
  int i = FindChassisByName(chassis);
  if (i < 0) {
    ConsolePrintF(kConsoleError, "Invalid chassis type %s", chassis.c_str());
    return 0;
  }
  ConsoleNumberInRange("PEOPLESPEED", speed, 0.0f, kMaxWalkingSpeed, g_PeopleSpeeds[i]);
  return 0;
}

int ClassWeightingCommand(const char* rest) {
  std::string cls, weighting;
  if (!ReadConsoleWord(rest, cls) || !ReadConsoleWord(rest, weighting)) return 0;
  UpperCaseWord(cls);
  UpperCaseWord(weighting);
  int c = FindClassByName(cls);
  if (c < 0) {
    ConsolePrintF(kConsoleError, "Error. Unrecognised quality type %s", cls.c_str());
    return 0;
  }
  float* w = FindClassWeighting(c, weighting);
  if (w == nullptr) {
    ConsolePrintF(kConsoleError, "Error. Unrecognised weighting type %s", weighting.c_str());
    return 0;
  }
  ReadConsoleNumber(rest, "CLASSWEIGHTING", 0.0f, kMaxClassWeighting, *w);
  // The reply shows the weighting as a whole number, cut toward zero.
  ConsolePrintF(kConsoleReply, "Class Weighting : %s %d", weighting.c_str(), TruncToInt32(*w));
  return 0;
}

int BlockClassScoreCommand(const char* rest) {
  std::string block;
  if (!ReadConsoleWord(rest, block)) return 0;
  UpperCaseWord(block);
  int b = FindBlockByKey(block);
  if (b < 0) {
    ConsolePrintF(kConsoleError, "Error. Unidentifiable block %s", block.c_str());
    return 0;
  }
  int cls = ReadClassWord(rest);
  if (cls < 0) return 0;
  ReadConsoleNumber(rest, "BLOCKCLASSSCORE", 0, kMaxScore, g_BlockDefs[b].ClassScore[cls]);
  ConsolePrintF(kConsoleReply, "Current block class score: %i", g_BlockDefs[b].ClassScore[cls]);
  return 0;
}

void ReportFullList() { ConsolePrint("Error. Score list full", kConsoleError); }

int ProximityScoreCommand(const char* rest) {
  int32_t distance = 0, score = 0;
  if (!ReadConsoleNumber(rest, "PROXIMITYSCORE", 0, kMaxDistance, distance) ||
      !ReadConsoleNumber(rest, "PROXIMITYSCORE", 0, kMaxScore, score))
    return 0;
  bool full = false;
  for (ClassPairLists& l : g_ClassPairLists) full |= !l.Proximity.Append(distance, score);
  if (full) ReportFullList();
  return 0;
}

// The range of each number of a class's pair.
struct PairRanges {
  const char* command;
  int32_t firstMin, firstMax, secondMin, secondMax;
};

int AppendClassPair(const char* rest, ClassPairList ClassPairLists::*list, const PairRanges& r) {
  int cls = ReadClassWord(rest);
  if (cls < 0) return 0;
  int32_t a = 0, b = 0;
  if (!ReadConsoleNumber(rest, r.command, r.firstMin, r.firstMax, a) ||
      !ReadConsoleNumber(rest, r.command, r.secondMin, r.secondMax, b))
    return 0;
  if (!(g_ClassPairLists[cls].*list).Append(a, b)) ReportFullList();
  return 0;
}

int BlockRentScoreCommand(const char* rest) {
  return AppendClassPair(rest, &ClassPairLists::RentScore, {"BLOCKRENTSCORE", 0, kMaxRent, 0, kMaxScore});
}
int ApartmentRentAdjustCommand(const char* rest) {
  return AppendClassPair(rest, &ClassPairLists::ApartmentRent,
                         {"APARTMENTRENTADJUST", 0, kMaxScore, kMinRentChange, kMaxRentChange});
}

}  // namespace

void RegisterEconomyConsoleCommands() {
  SetConsoleCommandHandler("TIMETABLE", TimetableCommand);
  SetConsoleCommandHandler("ADD_DAILY_OBJECTIVE", AddDailyObjectiveCommand);
  SetConsoleCommandHandler("PEOPLESPEED", PeopleSpeedCommand);
  SetConsoleCommandHandler("CLASSWEIGHTING", ClassWeightingCommand);
  SetConsoleCommandHandler("BLOCKCLASSSCORE", BlockClassScoreCommand);
  SetConsoleCommandHandler("PROXIMITYSCORE", ProximityScoreCommand);
  SetConsoleCommandHandler("BLOCKRENTSCORE", BlockRentScoreCommand);
  SetConsoleCommandHandler("APARTMENTRENTADJUST", ApartmentRentAdjustCommand);
}

std::string ClassesWithoutADayInTimetableText(std::string text) {
  ResetTimetables();
  if (FindConsoleCommand("TIMETABLE") < 0) RegisterConsoleCommands();
  RegisterEconomyConsoleCommands();
  RunCommandScript(std::move(text), platform::kTimetablesFile);
  return ClassesWithoutADay();
}
