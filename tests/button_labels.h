#pragma once
// Every labelled button of a set of panels, found by walking their widget
// trees, and its label as the button draws it, measured from the glyphs the
// drawing hands the renderer against the button's face: inside the face
// (inside a tinted face's frame), its letters no smaller than the size at
// which its font still reads (half its size, its capitals no smaller than
// the panels' small text). A table of the measures, a row a button, and a check that
// every button found in one language is found in every other.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "drawn_names.h"
#include "ui/buttons.h"
#include "ui/draw_2d.h"
#include "ui/interface_assets.h"
#include "ui/panel.h"
#include "ui/rich_text.h"

// A panel's class name, as the table names it.
inline std::string PanelName(const CWidget& panel) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(panel).name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : typeid(panel).name();
  std::free(name);
  return out;
}

// The panel's icon buttons in the order its tree holds them (the same in
// every language), each named by its panel and place in that order. A
// list's line links are left out: a list makes one per line it holds, and
// how many lines a text wraps to differs from language to language.
inline void CollectButtons(CWidget& root, const std::string& panel, int32_t& order,
                           std::map<std::string, CIconButton*>& out) {
  for (CWidget* w = root.firstChild; w; w = w->nextSibling) {
    if (dynamic_cast<CRichTextLink*>(w)) continue;
    if (auto* b = dynamic_cast<CIconButton*>(w)) out[panel + " #" + std::to_string(order++)] = b;
    CollectButtons(*w, panel, order, out);
  }
}

inline std::map<std::string, CIconButton*> ButtonsOf(const std::vector<CPanel*>& panels) {
  std::map<std::string, CIconButton*> out;
  for (CPanel* p : panels) {
    int32_t order = 0;
    CollectButtons(*p, PanelName(*p), order, out);
  }
  return out;
}

inline std::string LabelText(const CTextRect& t) {
  std::string all;
  for (int32_t i = 0; i < t.LineCount(); ++i) all += (i ? " / " : "") + t.LineText(i);
  return all;
}

// A button with a label and a face to draw it on (a prompt's spare buttons
// have none until a prompt places them).
inline bool HasLabel(const CIconButton& b) {
  return b.x2 > b.x1 && LabelText(b.label).find_first_not_of(" /") != std::string::npos;
}

// The button drawn as its panel's frame draws it; its label's glyphs (the
// quads not on the face's own images) measured against its face. Empty
// when the label lies on the face readably, else what is wrong; `row` gets
// the table's row.
// Where the button's label is drawn (its glyphs' extent; x1 > x2 when
// nothing is) and its tallest glyph's height.
inline UIRect DrawnLabelExtent(CIconButton& b, float& height) {
  const std::vector<DrawnGlyph> drawn = GlyphsDrawnBy([&] {
    b.Update();
    b.DrawSelf();
  });
  // The face's own images are the quads that cover the face or its overlay.
  const UIRect onScreen = MovedRect(b.Rect(), b.OwnerModel());
  const UIRect overlay = MovedRect(b.overlayRect, b.OwnerModel());
  auto same = [](const UIRect& a, const UIRect& c) {
    return std::abs(a.x1 - c.x1) < 0.01f && std::abs(a.y1 - c.y1) < 0.01f && std::abs(a.x2 - c.x2) < 0.01f &&
           std::abs(a.y2 - c.y2) < 0.01f;
  };
  UIRect extent{1e9f, 1e9f, -1e9f, -1e9f, 0.5f};
  height = 0;
  for (const DrawnGlyph& g : drawn) {
    if (same(g.rect, onScreen) || (b.overlayImage >= 0 && same(g.rect, overlay))) continue;
    extent.x1 = std::min(extent.x1, g.rect.x1), extent.y1 = std::min(extent.y1, g.rect.y1);
    extent.x2 = std::max(extent.x2, g.rect.x2), extent.y2 = std::max(extent.y2, g.rect.y2);
    height = std::max(height, g.rect.y2 - g.rect.y1);
  }
  return extent;
}

inline std::string WhyLabelOffFace(CIconButton& b, const std::string& where, std::string& row) {
  float height = 0;
  const UIRect extent = DrawnLabelExtent(b, height);
  const UIRect onScreen = MovedRect(b.Rect(), b.OwnerModel());
  // A tinted face's frame is 4 units wide: the label stands inside it.
  const float frame = b.tinted ? 4.0f : 0.0f;
  const UIRect face = UIRect{onScreen.x1 + frame, onScreen.y1, onScreen.x2 - frame, onScreen.y2, onScreen.depth};
  const float full = GlyphOf(b.label.font, 'W').rect.y2 - GlyphOf(b.label.font, 'W').rect.y1;
  // Half its size, never below the panels' small text, and never more than its size.
  const float least = std::min(full, std::max(kLeastNameScale * full, float(kLeastNameHeight)));
  constexpr float kSlack = 1.0f;  // a glyph's corners sit on the half pixel
  std::string why;
  if (extent.x1 > extent.x2) why = "nothing drawn";
  else if (extent.x1 < face.x1 - kSlack || extent.x2 > face.x2 + kSlack)
    why = "runs " + std::to_string(int(std::max(0.0f, face.x1 - extent.x1) + 0.5f)) + " left and " +
          std::to_string(int(std::max(0.0f, extent.x2 - face.x2) + 0.5f)) + " right of its face";
  else if (extent.y1 < face.y1 - kSlack || extent.y2 > face.y2 + kSlack)
    why = "runs above or below its face";
  else if (height < least - kSlack)
    why = "letters " + std::to_string(int(height)) + " high, least " + std::to_string(int(least));
  char line[320];
  std::snprintf(line, sizeof line, "| %s | %s | %d line(s) at %d%% | %.0f..%.0f | %.0f..%.0f | %s |\n", where.c_str(),
                LabelText(b.label).c_str(), b.label.LineCount(), full > 0 ? int(100 * height / full + 0.5f) : 0,
                face.x1, face.x2, extent.x1, extent.x2, why.empty() ? "fits" : why.c_str());
  row = line;
  return why;
}

inline const char* ButtonLabelTableHead() {
  return "| language, screen | button | label | lines, size | face | drawn | |\n|---|---|---|---|---|---|---|\n";
}

// Measures every labelled button of `panels` in one language and screen
// width: `expected` (the buttons the first language found, filled by it)
// must each be found again. Returns the table's rows.
inline std::string MeasureButtonLabels(const std::string& where, const std::vector<CPanel*>& panels,
                                       std::vector<std::string>& expected) {
  const std::map<std::string, CIconButton*> buttons = ButtonsOf(panels);
  const bool first = expected.empty();
  std::string table;
  for (const auto& [name, b] : buttons) {
    if (!HasLabel(*b)) continue;
    if (first) expected.push_back(name);
    std::string row;
    const std::string why = WhyLabelOffFace(*b, where + " | " + name, row);
    table += row;
    EXPECT_EQ(why, "") << where << " " << name << " \"" << LabelText(b->label) << "\"";
  }
  for (const std::string& name : expected) {
    const auto it = buttons.find(name);
    if (it == buttons.end() || !HasLabel(*it->second)) {
      table += "| " + where + " | " + name + " | | | | | not found |\n";
      ADD_FAILURE() << where << " " << name << ": not found";
    }
  }
  return table;
}

// Measures every labelled button of the panels in each language the game
// ships, at 640 and 1024: `build` reads the language's texts and fonts for
// the width and builds the panels again, `panels` lists them. Prints the
// table; returns the buttons the first language found (each looked for in
// the others), or those found until `build` failed.
inline std::vector<std::string> MeasureButtonLabelsInEveryLanguage(
    const std::function<void(const char* language, int32_t width)>& build,
    const std::function<std::vector<CPanel*>()>& panels) {
  std::vector<std::string> expected;
  std::string table = ButtonLabelTableHead();
  for (const int32_t width : {640, 1024})
    for (const char* language : {"usa", "f", "ger", "hol", "spa", "swe", "nor", "dan", "fin"}) {
      const std::string where = std::string(language) + " " + std::to_string(width);
      SCOPED_TRACE(where);
      build(language, width);
      if (::testing::Test::HasFatalFailure()) return expected;
      table += MeasureButtonLabels(where, panels(), expected);
    }
  std::cout << table;
  return expected;
}

// The panels' three longest labels as one label on their widest labelled
// button, as a longer word (a new text, another language's) would stand on
// a face: measured as the table measures it, it must lie on the face with
// some of its letters, made smaller or cut (the menus' own labels all fit
// whole today). The panels are built again before they are used further.
// Returns the row.
inline std::string MeasureALongLabelOnTheWidestButton(const std::string& where, const std::vector<CPanel*>& panels) {
  std::vector<std::pair<float, std::string>> labels;
  CIconButton* widest = nullptr;
  float height = 0;
  for (const auto& [name, b] : ButtonsOf(panels)) {
    if (!HasLabel(*b)) continue;
    if (widest == nullptr || b->x2 - b->x1 > widest->x2 - widest->x1) widest = b;
    const UIRect drawn = DrawnLabelExtent(*b, height);
    labels.emplace_back(drawn.x2 - drawn.x1, LabelText(b->label));
  }
  if (labels.size() < 3) {
    ADD_FAILURE() << where << ": fewer than three labelled buttons";
    return "";
  }
  std::sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  widest->SetLabel(labels[0].second + " " + labels[1].second + " " + labels[2].second);
  std::string row;
  const std::string why = WhyLabelOffFace(*widest, where + " | a long label on the widest button", row);
  EXPECT_EQ(why, "") << row;
  EXPECT_EQ(row.find(" at 100% "), std::string::npos) << "the long label needs no fit: " << row;
  EXPECT_NE(LabelText(widest->label).find_first_not_of(". /"), std::string::npos) << "no letter shown: " << row;
  return row;
}
