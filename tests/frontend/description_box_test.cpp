// The level page's description box in every language, with the fonts of a
// 640 and a 1024 wide screen: every level description the scripts may give,
// chosen in the list as a player chooses it, is wrapped so that its letters,
// as the page hands them to the renderer, end clear of the scroll bar
// beside the box.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "drawn_names.h"
#include "frontend_fixture.h"

#include "frontend/front_end.h"
#include "frontend/front_end_page.h"
#include "script/interface_bindings.h"
#include "session/scenarios.h"
#include "ui/buttons.h"
#include "ui/interface_assets.h"
#include "ui/list_box.h"
#include "ui/rich_text.h"
#include "ui/scroll_bar.h"

namespace {

class DescriptionBoxTest : public FrontEndPagesTest {
 protected:
  void SetUp() override {
    LoadPages();
    ASSERT_FALSE(HasFatalFailure());
    FrontEndScreens().CreatePanels();
    MakeProfile("Tester");
  }
  void TearDown() override {
    ResetFrontEnd();
    ScenarioManager().Clear();
    EXPECT_TRUE(LoadInterfaceImages(640));
    EXPECT_TRUE(LoadInterfaceFonts("usa", 640));
    Ui().screenWidth = 640;
    BuildPagesAgain();
    FrontEndPagesTest::TearDown();
  }
  static void Settle() {
    for (CPanel* q : FrontEndScreens().Panels())
      while (q->animating) q->StepAnimation();
  }
};

// Where a widget and its children are drawn, left edge.
float LeftmostDrawn(CWidget& w) {
  float left = MovedRect(w.Rect(), w.OwnerModel()).x1;
  for (CWidget* c = w.firstChild; c; c = c->nextSibling)
    if (c->visible) left = std::min(left, LeftmostDrawn(*c));
  return left;
}

TEST_F(DescriptionBoxTest, ALevelsDescriptionEndsClearOfTheScrollBarInEveryLanguage) {
  // Between the last letter and the bar: a line that ran up to the bar's
  // edge reads as running into it.
  constexpr float kLeastClearance = 6.0f;
  std::string table;
  for (const int32_t width : {640, 1024})
  for (const char* language : {"usa", "f", "ger", "hol", "spa", "swe", "nor", "dan", "fin"}) {
    const std::string where = std::string(language) + " " + std::to_string(width);
    SCOPED_TRACE(where);
    ASSERT_TRUE(LoadInterfaceImages(width));
    ASSERT_TRUE(LoadInterfaceFonts(language, width));
    Ui().screenWidth = width;
    BuildPagesAgain();
    // A level for each description the scripts may name, all open.
    ScenarioManager().Clear();
    int32_t level = 200001;
    for (const auto& [name, id] : ScriptTextIdConstants()) {
      const std::string constant = name;
      if (constant.find("SCENARIO") == std::string::npos || !constant.ends_with("_DESC")) continue;
      ScenarioManager().RegisterLevel(level, "Level", "corner_shop", std::to_string(id).c_str());
      ScenarioManager().UnlockById(level++);
    }
    ResetFrontEnd();
    EnterFrontEnd();
    Click(kPageMainMenu, "MAIN_BUTT03");
    Click(kPageTitle, "MAIN_BUTT02");
    Settle();
    ASSERT_TRUE(FrontEndScreens().IsOpen(kPageScenarios));
    CRichTextRect3* box = Child<CRichTextRect3>(kPageScenarios, 14);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->scrollBar, nullptr);
    const float barLeft = LeftmostDrawn(*box->scrollBar);
    const UIRect area = MovedRect(box->Rect(), box->OwnerModel());
    const float top = float(box->left.lineTop) + (box->OwnerModel() ? box->OwnerModel()->y : 0.0f);
    const FontLetters letters(box->left.font);
    float closest = 1e9f;
    std::string closestLine;
    for (int32_t line = 0; line < level - 200001; ++line) {
      Page(kPageScenarios)->OnEvent(kNotifyListItem, 2, line);
      ASSERT_GT(box->left.LineCount(), 0) << "level " << line << " shows no description";
      // Every line of it in view in turn.
      for (int32_t first = 0; first < box->left.LineCount(); first += std::max(1, box->left.visibleLines)) {
        box->ScrollTo(first);
        const std::vector<DrawnGlyph> drawn = GlyphsDrawnBy([] { FrontEndScreens().Draw(); });
        int32_t shown = 0;
        for (const DrawnGlyph& g : drawn) {
          const float middleY = (g.rect.y1 + g.rect.y2) / 2;
          if (!letters.Drew(g) || middleY < area.y1 || middleY > area.y2 || g.rect.x1 < area.x1 ||
              g.rect.x1 > barLeft + 20)
            continue;
          ++shown;
          if (barLeft - g.rect.x2 < closest) {
            closest = barLeft - g.rect.x2;
            const int32_t row = int32_t((middleY - top) / float(box->left.lineHeight));
            closestLine = box->left.LineText(std::clamp(first + row, 0, box->left.LineCount() - 1));
          }
        }
        EXPECT_GT(shown, 0) << "level " << line << ": no letter drawn in the box";
      }
    }
    EXPECT_GE(closest, kLeastClearance) << "\"" << closestLine << "\" ends " << closest << " before the bar";
    table += where + ": the closest line ends " + std::to_string(closest) + " before the bar (\"" + closestLine + "\")\n";
  }
  std::cout << table;
}

}  // namespace
