/*
 * Turns texture words such as BRICK3 into texture numbers, keeps one list of textures for each
 * prestige level, and packs a design number and a chosen texture into one code. The
 * TEXTUREPRESTIGERANKING console command fills the lists through ParsePrestigeTextureWord and
 * Append, or empties them with RESET; PrestigeDesignCode then picks from one level's list. The
 * lists live in a function-local static that is created on first use.
 */
#include "city/prestige_textures.h"

#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/console.h"

namespace {

struct Material {
  const char* name;
  int32_t base;
};
// Each material owns a run of texture numbers starting at its base, with variants kVariantStride
// apart.
constexpr Material kMaterials[] = {{"STONE", 0}, {"BRICK", 80}, {"CONCRETE", 240}, {"TIMBER", 400}, {"GLASS", 560}};
constexpr int32_t kVariantStride = 16;

constexpr const char* kLevelWords[kPrestigeLevelCount] = {"LOW", "MEDIUM", "HIGH"};

// `RESET`, or `material+variant level`. A level word other than LOW, MEDIUM or
// HIGH ("NA" in the files) ranks the texture nowhere.
int TexturePrestigeRanking(const char* rest) {
  std::string word;
  if (!ReadConsoleWord(rest, word)) return 0;
  UpperCaseWord(word);
  // This is a prefix test, so any word beginning with RESET empties all three lists.
  if (word.starts_with("RESET")) {
    ResetPrestigeTextureLists();
    return 0;
  }
  int32_t texture = ParsePrestigeTextureWord(word.c_str());
  if (texture < 0) {
    ConsolePrintF(kConsoleError, "Error. Unrecognised texture %s", word.c_str());
    return 0;
  }
  std::string level;
  if (!ReadConsoleWord(rest, level)) {
    ConsoleMissingValue("TEXTUREPRESTIGERANKING", "a prestige level");
    return 0;
  }
  UpperCaseWord(level);
  // A level word that matches none of the three appends nothing and reports nothing.
  for (int i = 0; i < kPrestigeLevelCount; ++i) {
    if (level != kLevelWords[i]) continue;
    if (!PrestigeTextureLists()[i].Append(texture)) {
      ConsolePrintF(kConsoleError, "Error. Too many %s prestige textures, %s left out", level.c_str(), word.c_str());
    }
    break;
  }
  return 0;
}

}  // namespace

bool PrestigeTextureList::Append(int32_t texture) {
  if (Count >= kPrestigeTextureCapacity) return false;
  Textures[Count++] = texture;
  return true;
}

std::array<PrestigeTextureList, kPrestigeLevelCount>& PrestigeTextureLists() {
  static std::array<PrestigeTextureList, kPrestigeLevelCount> lists;
  return lists;
}

void ResetPrestigeTextureLists() {
  for (PrestigeTextureList& list : PrestigeTextureLists()) list = PrestigeTextureList{};
}

int32_t ParsePrestigeTextureWord(const char* word) {
  std::string_view text(word);
  for (const Material& m : kMaterials) {
    if (!text.starts_with(m.name)) continue;
    std::string_view digits = text.substr(std::strlen(m.name));
    // Only one to three digits are accepted, so the variant cannot overflow.
    if (digits.empty() || digits.size() > 3) return -1;
    int32_t variant = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return -1;
      variant = variant * 10 + (c - '0');
    }
    if (variant < 1 || variant > kMaxTextureVariant) return -1;
    // BRICK3 gives 80 + (3 - 1) * 16 = 112.
    return m.base + (variant - 1) * kVariantStride;
  }
  return -1;
}

int32_t PrestigeDesignCode(int level, int32_t design) {
  // An out-of-range level falls back to the low list, and a negative design counts as 0.
  if (level < 0 || level >= kPrestigeLevelCount) level = kPrestigeLow;
  if (design < 0) design = 0;
  const PrestigeTextureList& list = PrestigeTextureLists()[level];
  // The design half wraps like the 32-bit word it is stored in.
  if (list.Count == 0) return static_cast<int32_t>(static_cast<uint32_t>(design) << 16);
  // Design 7 on a list of 3 textures gives 7 / 3 = 2 in the high half and Textures[7 % 3], the
  // second texture, in the low half.
  uint32_t designs = static_cast<uint32_t>(design / list.Count);
  return static_cast<int32_t>((designs << 16) + static_cast<uint32_t>(list.Textures[design % list.Count]));
}

void RegisterPrestigeTextureCommand() { SetConsoleCommandHandler("TEXTUREPRESTIGERANKING", TexturePrestigeRanking); }
