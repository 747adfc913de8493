#pragma once
// Texts that tell a count come in two wordings: one for exactly one ("1
// second") and one for every other count ("0 seconds", "2 seconds").
#include <cstdint>

inline int32_t CountText(int32_t count, int32_t oneText, int32_t manyText) {
  return count == 1 ? oneText : manyText;
}
