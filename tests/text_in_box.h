#pragma once
// Whether a text lies whole in its box, as it is laid out to be drawn: all
// its lines shown, none running out of the box at a side, the top or the
// bottom; and a line for a table of texts measured that way.
#include <algorithm>
#include <cstdio>
#include <string>

#include "ui/text_rect.h"
#include "ui/ui_rect.h"

// Empty when the text lies whole in `box` (in the text's own coordinates);
// else what runs out of it.
inline std::string WhyNotInBox(CTextRect& t, const UIRect& box) {
  t.Layout();
  const int32_t count = t.LineCount();
  if (count > t.visibleLines)
    return "shows " + std::to_string(t.visibleLines) + " of its " + std::to_string(count) + " lines";
  const float top = float(t.lineTop), bottom = float(t.lineTop + count * t.lineHeight - t.lineSpacing);
  if (count > 0 && (top < box.y1 || bottom > box.y2))
    return "its lines take y " + std::to_string(int(top)) + ".." + std::to_string(int(bottom)) + " in a box of y " +
           std::to_string(int(box.y1)) + ".." + std::to_string(int(box.y2));
  for (int32_t i = 0; i < count; ++i) {
    const float x = float(t.lineX[size_t(i)]), w = float(t.ShownLineWidth(i));
    if (x < box.x1 || x + w > box.x2)
      return "line " + std::to_string(i + 1) + " takes x " + std::to_string(int(x)) + ".." + std::to_string(int(x + w)) +
             " in a box of x " + std::to_string(int(box.x1)) + ".." + std::to_string(int(box.x2));
  }
  return "";
}

// A table row: the language, what the text is, its lines and size, and
// "fits" or why not.
inline std::string BoxTableRow(const std::string& language, const std::string& what, CTextRect& t,
                               const std::string& why) {
  float right = 0;
  for (int32_t i = 0; i < t.LineCount(); ++i)
    right = std::max(right, float(t.lineX[size_t(i)] + t.ShownLineWidth(i)));
  char row[200];
  std::snprintf(row, sizeof row, "%-9s %-22s %d line(s) at %3d%%, to x %3d of %3d  ", language.c_str(), what.c_str(),
                t.LineCount(), int(t.textScale * 100.0f + 0.5f), int(right), int(t.x2));
  return row + (why.empty() ? std::string("fits") : why);
}
