/*
 * Holds the people's daily schedules as plain arrays: 100 timetables of 24 hourly activity codes,
 * and six per-class lists of timetable numbers. The lookup functions turn the parameter file's
 * keywords into codes, which SetTimetableEntry and AddDailyObjective store. At run time a person's
 * kind and housing pick a class, DrawDailyObjective picks one of that class's timetables with the
 * people's random stream, and GetTimetableActivity reads the hour. ClassesWithoutADay names the
 * classes that have nothing to draw.
 */
#include "city/timetables.h"

#include <algorithm>

#include "engine/core/random_stream.h"

std::array<std::array<int32_t, kTimetableHours>, kTimetableCount> g_Timetables;
std::array<ObjectiveList, kObjectiveClassCount> g_ObjectiveLists;

namespace {

struct ActivityKeyword {
  std::string_view Keyword;
  int32_t Code;
};

// Matched by exact text, in order; several keywords share a code, so "GO_TO_UNI" reads as going to
// school and "AT_SCHOOL" and "AT_UNI" read as at work.
constexpr ActivityKeyword kActivities[] = {
    {"SLEEP", kActSleep},
    {"STROLL", kActStroll},
    {"GO_HOME", kActGoHome},
    {"GO_TO_WORK", kActGoToWork},
    {"GO_TO_SCHOOL", kActGoToSchool},
    {"GO_TO_UNI", kActGoToSchool},
    {"LOOK_FOR_A_HOUSE", kActLookForHouse},
    {"LOOK_FOR_A_JOB", kActLookForJob},
    {"COLLECT_WELFARE", kActCollectWelfare},
    {"COLLECT_PENSION", kActCollectPension},
    {"SNACK_TIME", kActSnackTime},
    {"MEAL_TIME", kActMealTime},
    {"ENTERTAINMENT", kActEntertainment},
    {"MAIN_SHOPPING", kActMainShopping},
    {"STAY_OVER", kActStayOver},
    {"AT_HOME", kActAtHome},
    {"AT_WORK", kActAtWork},
    {"AT_SCHOOL", kActAtWork},
    {"AT_UNI", kActAtWork},
    {"UNDEFINED", kActUndefined},
};

constexpr std::string_view kObjectiveClasses[kObjectiveClassCount] = {
    "ADULT", "UNHOUSED", "SENIOR_CITIZENS", "CHILDREN_SCHOOL", "TEENAGER_UNI", "TOURIST",
};

bool IsTimetable(int32_t timetable) { return timetable >= 0 && timetable < kTimetableCount; }

}  // namespace

CRandomStream& PeopleRandom() {
  static CRandomStream stream;
  return stream;
}

void ResetTimetables() {
  for (auto& t : g_Timetables) t.fill(kNoActivity);
  for (ObjectiveList& l : g_ObjectiveLists) {
    for (int32_t& e : l.Timetables) e = -1;
    l.Count = 0;
  }
}

int HourSlotFromKeyword(std::string_view keyword) {
  if (keyword == "HOUR24") return 0;
  // Only "HOUR" followed by one or two characters gets past here, so the digits below are never
  // empty.
  if (keyword.size() < 5 || keyword.size() > 6 || keyword.substr(0, 4) != "HOUR") return -1;
  std::string_view digits = keyword.substr(4);
  if (digits[0] == '0') return -1;  // no leading zeros: "HOUR01" is not a slot
  int value = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return -1;
    value = value * 10 + (ch - '0');
  }
  // "HOUR7" gives 7 and "HOUR07" was refused above; "HOUR30" gives 30 and is refused here.
  return (value >= 1 && value <= 23) ? value : -1;
}

int32_t ActivityFromKeyword(std::string_view keyword) {
  for (const ActivityKeyword& a : kActivities) {
    if (a.Keyword == keyword) return a.Code;
  }
  return -1;
}

int ObjectiveClassFromKeyword(std::string_view keyword) {
  for (int i = 0; i < kObjectiveClassCount; ++i) {
    if (kObjectiveClasses[i] == keyword) return i;
  }
  return -1;
}

bool SetTimetableEntry(int32_t timetable, std::string_view hour, std::string_view activity) {
  int slot = HourSlotFromKeyword(hour);
  int32_t code = ActivityFromKeyword(activity);
  // Both lookups run first, and nothing is written unless the timetable, hour and activity are all
  // valid; a later entry for the same hour overwrites the earlier one.
  if (!IsTimetable(timetable) || slot < 0 || code < 0) return false;
  g_Timetables[timetable][slot] = code;
  return true;
}

bool AddDailyObjective(std::string_view objectiveClass, int32_t timetable) {
  int c = ObjectiveClassFromKeyword(objectiveClass);
  if (c < 0 || !IsTimetable(timetable)) return false;
  ObjectiveList& l = g_ObjectiveLists[c];
  // Duplicates are kept, so a timetable added twice is drawn twice as often; the 33rd add to a
  // class is refused.
  if (l.Count >= kMaxObjectives) return false;
  l.Timetables[l.Count++] = timetable;
  return true;
}

int32_t DrawDailyObjective(int32_t objectiveClass) {
  if (objectiveClass < 0 || objectiveClass >= kObjectiveClassCount) return -1;
  const ObjectiveList& l = g_ObjectiveLists[objectiveClass];
  if (l.Count <= 0) return -1;
  // Picks by remainder: with 3 entries and a draw of 10, entry 1 is returned.
  return l.Timetables[PeopleRandom().Rand() % static_cast<uint32_t>(l.Count)];
}

std::string ClassesWithoutADay() {
  std::string classes;
  for (int c = 0; c < kObjectiveClassCount; ++c) {
    const ObjectiveList& l = g_ObjectiveLists[c];
    // A class has a day when at least one of its listed timetables names an activity at some hour;
    // an empty list never does.
    const bool anyDay = std::any_of(l.Timetables, l.Timetables + l.Count, [](int32_t t) {
      return IsTimetable(t) && std::any_of(g_Timetables[t].begin(), g_Timetables[t].end(),
                                           [](int32_t code) { return code != kNoActivity; });
    });
    if (anyDay) continue;
    if (!classes.empty()) classes += ", ";
    classes += kObjectiveClasses[c];
  }
  return classes;
}

int32_t GetTimetableActivity(int32_t timetable, int32_t hour) {
  if (!IsTimetable(timetable) || hour < 0 || hour > kTimetableHours) return kNoActivity;
  // Hour 24 passes the check and reads slot 0, where "HOUR24" is stored.
  return g_Timetables[timetable][hour % kTimetableHours];
}

int32_t ObjectiveClassForPerson(int32_t kind, bool housed) {
  static constexpr int32_t kByKind[5] = {kObjectiveChildrenSchool, kObjectiveTeenagerUni, kObjectiveAdult,
                                         kObjectiveSeniorCitizens, kObjectiveTourist};
  // Tourists are matched before housing is looked at, so an unhoused tourist still draws a tourist
  // day; kind 0 housed gives the school children's list, and an unknown kind that is housed falls
  // back to adults.
  if (kind == 4) return kObjectiveTourist;
  if (!housed) return kObjectiveUnhoused;
  return (kind >= 0 && kind < 5) ? kByKind[kind] : kObjectiveAdult;
}
