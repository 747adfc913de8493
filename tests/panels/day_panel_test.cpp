// The day panel's texts in every language, on the panel as the program
// builds it for that language: each lies whole in its box, at no less than
// the size the panel allows, and no row lies over another.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "panels_fixture.h"
#include "text_in_box.h"
#include "ui/layout_model.h"

namespace {

class DayPanelTest : public PanelsTest {
 protected:
  void TearDown() override {
    HudPanels().day.Close();
    BuildFor("usa");
    PanelsTest::TearDown();
  }
  // The interface's texts in the language and the panels built again (each
  // panel built afresh), as the program's start builds them once it has
  // read them.
  static void BuildFor(const char* language, int32_t width = 640) {
    ASSERT_TRUE(LoadInterfaceFonts(language, width));
    CreateHudPanelSets();
  }
};

TEST_F(DayPanelTest, EveryTextLiesWholeInItsBoxInEveryLanguage) {
  constexpr float kLeastScale = 0.8f;  // the small bold face still reads at 640 by 480
  std::string table;
  for (const int32_t width : {640, 1024})
  for (const char* language : {"usa", "f", "ger", "hol", "spa", "swe", "nor", "dan", "fin"}) {
    const std::string where = std::string(language) + " " + std::to_string(width);
    SCOPED_TRACE(where);
    // The fonts of the screen's width: a larger screen's are baked larger,
    // and their letters take their own share of the same box.
    BuildFor(language, width);
    CDayPanel& day = HudPanels().day;
    day.Open();
    while (day.animating || day.settling) Step();
    const UIRect panel = day.ElementRect("DAY_BACKING");
    auto measure = [&](const std::string& what, CTextRect& t, const UIRect& box) {
      std::string why = WhyNotInBox(t, box);
      if (why.empty() && t.textScale < kLeastScale) why = "made smaller than the panel allows";
      table += BoxTableRow(where, what, t, why) + "\n";
      EXPECT_EQ(why, "") << what << ": \"" << Joined(t) << "\"";
    };
    measure("title", *day.title, day.titleRect);
    for (int32_t row = 0; row < kDayRows; ++row) {
      const UIRect label = day.labelRects[size_t(row)], box = day.boxRects[size_t(row)];
      measure("row " + std::to_string(row + 1) + " label", *day.labels[size_t(row)], label);
      measure("row " + std::to_string(row + 1) + " text", *day.boxes[size_t(row)], box);
      // Each row lies in the panel, below the title and the row before it.
      const float above = row == 0 ? day.titleRect.y2 : day.boxRects[size_t(row - 1)].y2;
      EXPECT_GE(label.y1, above) << "row " << row + 1;
      EXPECT_EQ(label.y1, box.y1) << "row " << row + 1;
      EXPECT_EQ(label.y2, box.y2) << "row " << row + 1;
      EXPECT_LE(box.y2, panel.y2) << "row " << row + 1;
    }
    day.Close();
  }
  std::cout << table;
}

}  // namespace
