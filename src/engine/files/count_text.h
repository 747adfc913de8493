#pragma once
// A text that tells a count may have a second wording for exactly one ("1
// second" beside "%d seconds"): the one text for one, the other for every
// other count, zero included.
#include <cstdint>

inline int32_t CountText(int32_t count, int32_t oneText, int32_t manyText) {
  return count == 1 ? oneText : manyText;
}
