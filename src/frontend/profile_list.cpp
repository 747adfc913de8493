/*
 * Keeps the names listed from the profiles folder and the index of the highlighted one, -1 for
 * none. Refresh clears the list and refills it through AddProfileName, which picks the highlight
 * as the names arrive.
 */
#include "frontend/profile_list.h"

#include <algorithm>

#include "platform/paths.h"
#include "script/profiles.h"

void ProfileList::Clear() {
  names_.clear();
  highlighted_ = -1;
}

void ProfileList::Refresh(std::string_view current) {
  Clear();
  for (const std::string& name : ListProfiles()) AddProfileName(name, current);
}

void ProfileList::AddProfileName(std::string_view name, std::string_view current) {
  if (name.size() > kProfileNameMax) return;
  names_.emplace_back(name);
  // An exact match always takes the highlight, even over an earlier SameGameName match; a
  // SameGameName match is taken only while nothing is highlighted.
  if (name == current || (highlighted_ < 0 && platform::SameGameName(name, current)))
    Highlight(static_cast<int32_t>(names_.size()) - 1);
}

bool ProfileList::HasProfileName(std::string_view name) const { return !ListedName(name).empty(); }

std::string ProfileList::ListedName(std::string_view name) const {
  const auto listed = std::find_if(names_.begin(), names_.end(),
                                   [name](const std::string& n) { return platform::SameGameName(n, name); });
  // Returns a copy in the listed spelling, or an empty string when nothing matches.
  return listed == names_.end() ? std::string() : *listed;
}

void ProfileList::Highlight(int32_t index) {
  // -1 is accepted as clearing; any other out-of-range index leaves the highlight unchanged.
  if (index < -1 || index >= static_cast<int32_t>(names_.size())) return;
  highlighted_ = index;
}

std::string ProfileList::HighlightedName() const {
  return highlighted_ >= 0 ? names_[static_cast<size_t>(highlighted_)] : std::string();
}
