#pragma once
// The login page's list of profiles: the names as the profiles folder gave
// them (every one short enough for the list), which one is
// highlighted and which buttons the highlight enables (the page's list box
// scrolls to it). The page draws it; the profile record and folder stay with
// script/profiles.h.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ProfileList {
 public:
  // Empties the list and fills it from the profiles folder, highlighting
  // `current`.
  void Refresh(std::string_view current);
  // Appends one name; a name of 32 characters or more is left out.
  // Highlights it when it is `current`: the same name, else (when nothing
  // is highlighted yet) one the folder would take for it, in another case.
  void AddProfileName(std::string_view name, std::string_view current);
  void Clear();
  // True when a listed name is `name` in any case (the same folder).
  bool HasProfileName(std::string_view name) const;
  // The listed name that is `name` in any case, as the folder spells it;
  // empty when none is.
  std::string ListedName(std::string_view name) const;
  // -1 clears the highlight; an index outside the list is ignored.
  void Highlight(int32_t index);

  const std::vector<std::string>& Names() const { return names_; }
  int32_t Highlighted() const { return highlighted_; }
  // Delete, OK and Cancel act on the highlight and are enabled with it.
  bool ButtonsEnabled() const { return highlighted_ >= 0; }
  // The highlighted name; empty without a highlight.
  std::string HighlightedName() const;

 private:
  std::vector<std::string> names_;
  int32_t highlighted_ = -1;
};
