#include "frontend/save_slots.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

#include "engine/core/system_settings.h"
#include "platform/paths.h"
#include "session/goals.h"
#include "session/save_chunks.h"
#include "session/scenarios.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSaveExtension = ".sav";

// The real folder of the current profile's saves.
fs::path SaveFolder() { return fs::path(ResolveSavePath(SaveGamePath("x.sav"))).parent_path(); }

// How each language writes a clock time and a short date (strftime
// patterns); a language not listed writes them as English does.
struct SaveTimeStyle {
  std::string_view language;
  const char* pattern;
};
constexpr SaveTimeStyle kSaveTimeStyles[] = {
    {"dan", "%H.%M %d.%m.%y"}, {"f", "%H:%M %d/%m/%y"},   {"fin", "%H.%M %d.%m.%Y"},
    {"ger", "%H:%M %d.%m.%y"}, {"hol", "%H:%M %d-%m-%y"}, {"nor", "%H:%M %d.%m.%y"},
    {"spa", "%H:%M %d/%m/%y"}, {"swe", "%H:%M %Y-%m-%d"},
};

std::string Strftime(const char* pattern, const std::tm& t) {
  char text[64];
  if (std::strftime(text, sizeof text, pattern, &t) == 0) text[0] = '\0';
  return text;
}

}  // namespace

bool HasSaveExtension(std::string_view name) {
  if (name.size() <= kSaveExtension.size()) return false;
  const std::string_view ext = name.substr(name.size() - kSaveExtension.size());
  return std::equal(ext.begin(), ext.end(), kSaveExtension.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

int32_t TwelveHour(int32_t hour24, const char** suffix) {
  *suffix = hour24 >= 12 ? "pm" : "am";
  const int32_t h = hour24 % 12;
  return h == 0 ? 12 : h;
}

std::string FormatSaveTime(const std::tm& local, std::string_view language) {
  for (const SaveTimeStyle& style : kSaveTimeStyles)
    if (style.language == language) return Strftime(style.pattern, local);
  const char* suffix = "am";
  const int32_t hour = TwelveHour(local.tm_hour, &suffix);
  char text[96];
  std::snprintf(text, sizeof text, "%d:%02d%s %s", hour, local.tm_min, suffix, Strftime("%m/%d/%y", local).c_str());
  return text;
}

SaveNameCheck CheckSaveName(std::string_view typed) {
  if (typed.empty()) return SaveNameCheck::kNameEmpty;
  if (typed.find_first_not_of(' ') == std::string_view::npos) return SaveNameCheck::kNameBlank;
  if (platform::HasDotOrSpaceAtAnEnd(typed)) return SaveNameCheck::kNameDotOrSpaceAtAnEnd;
  if (typed.find_first_of("/\\:*?\"<>|") != std::string_view::npos ||
      std::any_of(typed.begin(), typed.end(), [](char c) { return static_cast<unsigned char>(c) < 32; })) {
    return SaveNameCheck::kNameNotPlain;
  }
  if (SaveGamePath(SaveFileName(typed)).size() > kSavePathMax) return SaveNameCheck::kNameTooLong;
  if (!PlayerSaveName(SaveFileName(typed))) return SaveNameCheck::kNameNotPlain;  // hidden, or the recorder's
  return SaveNameCheck::kNameOk;
}

std::string SaveFileName(std::string_view typed) { return std::string(typed) + std::string(kSaveExtension); }

std::string ShownSaveName(std::string_view fileName) {
  const std::string_view name =
      HasSaveExtension(fileName) ? fileName.substr(0, fileName.size() - kSaveExtension.size()) : fileName;
  // A save named before the pages refused a dot or a space at either end
  // would read like its neighbour without them: it shows its whole file name.
  return std::string(platform::HasDotOrSpaceAtAnEnd(name) ? fileName : name);
}

void SaveSlotList::Clear() {
  slots_.clear();
  highlighted_ = -1;
}

void SaveSlotList::Fill() {
  Clear();
  std::error_code ec;
  for (fs::directory_iterator it(SaveFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    const std::string name = it->path().filename().string();
    if (!HasSaveExtension(name)) continue;
    SaveSlot slot{name, ShownSaveName(name), {}};
    // Hour, minute and date all from the one local time of the last write.
    struct stat info {};
    std::tm local{};
    if (::stat(it->path().c_str(), &info) == 0 && localtime_r(&info.st_mtime, &local) != nullptr) {
      slot.timeText = FormatSaveTime(local, g_StartupOptions.languageName);
    }
    slots_.push_back(std::move(slot));
  }
  std::sort(slots_.begin(), slots_.end(), [](const SaveSlot& a, const SaveSlot& b) { return a.fileName < b.fileName; });
}

void SaveSlotList::Highlight(int32_t index) {
  if (index < -1 || index >= static_cast<int32_t>(slots_.size())) return;
  highlighted_ = index;
}

const SaveSlot* SaveSlotList::HighlightedSlot() const {
  return highlighted_ >= 0 ? &slots_[static_cast<size_t>(highlighted_)] : nullptr;
}

bool SaveSlotList::FindSave(std::string_view fileName) {
  // The file the writer would open for the name: the one of the same case,
  // else the first (in byte order, as the list is) of any case.
  const auto same = [fileName](const SaveSlot& s) { return s.fileName == fileName; };
  const auto sameNoCase = [fileName](const SaveSlot& s) { return platform::SameGameName(s.fileName, fileName); };
  auto it = std::find_if(slots_.begin(), slots_.end(), same);
  if (it == slots_.end()) it = std::find_if(slots_.begin(), slots_.end(), sameNoCase);
  if (it == slots_.end()) return false;
  highlighted_ = static_cast<int32_t>(it - slots_.begin());
  return true;
}

std::optional<SaveInfo> SaveSlotList::HighlightedInfo() const {
  const SaveSlot* slot = HighlightedSlot();
  if (slot == nullptr) return std::nullopt;
  return ReadSaveInfo(slot->fileName);
}

bool SaveSlotList::DeleteHighlighted(std::string* why) {
  const SaveSlot* slot = HighlightedSlot();
  if (slot == nullptr) return false;
  std::error_code ec;
  const fs::path file = SaveFolder() / slot->fileName;
  // Only a file of this folder: the name came from the folder itself.
  const bool plain = fs::is_regular_file(fs::symlink_status(file, ec));
  const bool removed = plain && fs::remove(file, ec) && !ec;
  if (!removed && why != nullptr) *why = ec ? ec.message() : plain ? "it is no longer there" : "it is not a plain file";
  Fill();
  return removed;
}

std::optional<SaveInfo> ReadSaveInfo(std::string_view fileName) {
  // The header and goals records are also the running game's: a summary
  // read for the page must leave them as they were.
  const SaveGameHeader running = CurrentSaveHeader();
  const CGameGoal runningGoal = GameGoal();
  const bool read = ReadSaveChunks(fileName, kChunkHeader | kChunkGoals);
  const SaveGameHeader header = CurrentSaveHeader();
  const CGameGoal goal = GameGoal();
  CurrentSaveHeader() = running;
  GameGoal() = runningGoal;
  if (!read) return std::nullopt;
  SaveInfo info;
  info.shownName = ShownSaveName(fileName);
  info.scenario = ScenarioManager().FindById(header.scenarioId);
  info.year = header.year;
  info.money = header.money;
  info.difficulty = header.difficulty;
  if (goal.kind != OBJECTIVE_NONE && goal.target > 0 && goal.target < 2e9f) info.goalTarget = int32_t(goal.target);
  return info;
}
