/*
 * Holds the rules behind the smaller front-end pages: which statistic to show and how to step
 * between them, gathering each player slot's history samples into chart lines, and keeping a
 * profile's option fields in range while applying volumes. It also decides what a typed profile or
 * save name leads to. The functions keep no state of their own; the statistics functions read the
 * player table and the statistics history, and the rest work on the profile or list they are
 * given.
 */
#include "frontend/page_rules.h"

#include <algorithm>

#include "frontend/profile_list.h"
#include "frontend/save_slots.h"
#include "script/profiles.h"
#include "session/goals.h"
#include "session/player.h"
#include "session/stats_history.h"

namespace {

// Indexed by statistic n; the array has exactly kStatisticCount entries.
constexpr int32_t kStatisticNames[kStatisticCount] = {1386, 1382, 1381, 1383, 1387, 1538};

bool VoteObjective(int32_t objective) {
  return objective == OBJECTIVE_FIRST_TO_BE_MAYOR || objective == OBJECTIVE_WEAKEST_LINK;
}

// Reports whether the clamp moved the value, so ClampProfileOptions can tell a caller that
// anything changed.
bool ClampField(int32_t& field, int32_t low, int32_t high) {
  const int32_t clamped = std::clamp(field, low, high);
  const bool changed = clamped != field;
  field = clamped;
  return changed;
}

}  // namespace

// An out-of-range n is pinned to an end: -1 gives the first name and 9 the last.
int32_t StatisticNameText(int32_t n) { return kStatisticNames[std::clamp(n, 0, kStatisticCount - 1)]; }

int32_t FirstStatistic(int32_t objective, bool gameRunning) {
  switch (objective) {
    case OBJECTIVE_PROFIT: return 4;
    case OBJECTIVE_PAPERWEALTH_BY_DATE:
    case OBJECTIVE_PAPERWEALTH_BY_AMOUNT: return 1;
    case OBJECTIVE_SALES: return 0;
    case OBJECTIVE_FIRST_TO_BE_MAYOR:
    // Statistic 5 is offered only after a vote game, so the page can open on it only then.
    case OBJECTIVE_WEAKEST_LINK: return gameRunning ? 2 : 5;
    default: return 2;
  }
}

bool AllStatisticsOffered(int32_t objective, bool gameRunning) { return !gameRunning && VoteObjective(objective); }

int32_t StepStatistic(int32_t n, int32_t step, bool allOffered) {
  const int32_t count = allOffered ? kStatisticCount : kStatisticCount - 1;
  // The second modulo keeps a negative sum in range. For example, n = 0, step -1, count 5: -1 % 5
  // is -1, plus 5 is 4, and 4 % 5 is 4.
  return ((n + step) % count + count) % count;
}

int32_t StatisticLabelKind(int32_t n) {
  // Statistics 1, 2 and 4 are money, 5 is a percentage, and 0 and 3 are counts.
  if (n == 1 || n == 2 || n == 4) return kChartMoney;
  return n == 5 ? kChartPercent : kChartNumber;
}

StatisticLines CollectStatisticLines(int32_t n, float nowHours) {
  constexpr int32_t kMostSamples = 512;  // more than the history holds
  StatisticLines out;
  for (int32_t player = 0; player < kMaxPlayers; ++player) {
    if (!PlayerOnStatistics(player)) continue;
    std::vector<float> values;
    float v = 0;
    // Samples are read from index 0 until the history reports no more.
    for (int32_t k = 0; k < kMostSamples && GetStatsHistorySample(v, player, n, k); ++k) values.push_back(v);
    std::vector<ChartPoint>& line = out.lines[size_t(player)];
    const int32_t count = int32_t(values.size());
    for (int32_t k = 0; k < count; ++k) {
      // The newest sample sits at nowHours and each older one an hour earlier. For example, 3
      // samples at hour 10 give x = 8, 9 and 10.
      line.push_back({nowHours - float(count - 1 - k), values[size_t(k)]});
      // minY and maxY start at 0, so the y range always includes 0.
      out.minY = std::min(out.minY, values[size_t(k)]);
      out.maxY = std::max(out.maxY, values[size_t(k)]);
    }
    out.longest = std::max(out.longest, count);
  }
  out.maxX = nowHours;
  // Lines of 0 or 1 samples still give one hour: nowHours - 1 to nowHours.
  out.minX = nowHours - float(std::max(out.longest - 1, 1));
  return out;
}

bool PlayerOnStatistics(int32_t player) {
  const CPlayer* p = PlayerTable().Get(player);
  if (p == nullptr) return false;
  float sample = 0;
  // A slot in use always shows; an empty one shows only if some series holds a first sample.
  if (p->inUse) return true;
  for (int32_t series = 0; series < kHistorySeries; ++series)
    if (GetStatsHistorySample(sample, player, series, 0)) return true;
  return false;
}

bool InGameSaveAllowed(bool tutorial, bool networkGame) { return !tutorial && !networkGame; }

bool OptionsNeedNoGame(int32_t buttonId) { return buttonId == 3 || buttonId == 4 || buttonId == 6; }

bool ClampProfileOptions(CPlayerProfile& p) {
  bool changed = ClampField(p.DetailLevel, 0, 2);
  // `|=` evaluates every clamp, so all fields are fixed even after one has changed.
  changed |= ClampField(p.FilteringLevel, 0, 1);
  changed |= ClampField(p.GammaLevel, 0, 100);
  changed |= ClampField(p.MouseSensitivity, 0, 100);
  changed |= ClampField(p.MusicVolume, 0, 100);
  changed |= ClampField(p.SoundVolume, 0, 100);
  return changed;
}

void SetMusicVolumeOption(CPlayerProfile& p, int32_t value) {
  p.MusicVolume = std::clamp(value, 0, 100);
  // Both volumes are passed on each change, so the other keeps its stored value.
  ProfileHooks().SetVolumes(p.MusicVolume, p.SoundVolume);
}

void SetEffectsVolumeOption(CPlayerProfile& p, int32_t value) {
  p.SoundVolume = std::clamp(value, 0, 100);
  ProfileHooks().SetVolumes(p.MusicVolume, p.SoundVolume);
}

void RestoreDefaultOptions(CPlayerProfile& p) {
  // The defaults are applied immediately, not only stored.
  p.SetDefaults();
  p.Apply();
}

bool NameEntryOkEnabled(std::string_view typed) { return !typed.empty(); }

NameAnswer AnswerNewProfile(std::string_view typed, const ProfileList& profiles) {
  if (typed.empty()) return NameAnswer::kKeepEditing;
  // Validity is checked before duplicates, so a malformed name is refused rather than reported as
  // taken.
  if (!IsValidProfileName(typed)) return NameAnswer::kRefuse;
  // A name equal to a listed one but for case would open that player's
  // folder and write a new player's settings over it: it is the same name.
  // The folder itself decides too (it may have changed since the list).
  if (profiles.HasProfileName(typed) || ProfileExists(typed)) return NameAnswer::kDuplicate;
  return NameAnswer::kCreate;
}

NameAnswer AnswerSaveName(std::string_view typed, SaveSlotList& saves) {
  switch (CheckSaveName(typed)) {
    case SaveNameCheck::kNameEmpty: return NameAnswer::kKeepEditing;
    case SaveNameCheck::kNameBlank:
    case SaveNameCheck::kNameDotOrSpaceAtAnEnd:
    case SaveNameCheck::kNameNotPlain:
    case SaveNameCheck::kNameTooLong: return NameAnswer::kRefuse;
    // Only a name that passes all checks goes on to the overwrite lookup.
    case SaveNameCheck::kNameOk: break;
  }
  // A save replaced without a question is lost with one click.
  if (saves.FindSave(SaveFileName(typed))) return NameAnswer::kAskOverwrite;
  return NameAnswer::kSave;
}
