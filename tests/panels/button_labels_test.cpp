// Every button label of every panel of play (the HUD's set and the auction
// room's) lies on its button's face in every language the game ships, at
// 640 and 1024: measured from the glyphs each button hands the renderer as
// its panel's frame draws it, on the panels as the program builds them once
// it has read the language's texts. A button found in English and not in
// another language fails its row. The table of every measure is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "button_labels.h"
#include "panels_fixture.h"

#include "ui/game_panels.h"

namespace {

class ButtonLabelsTest : public PanelsTest {
 protected:
  void TearDown() override {
    BuildFor("usa", 640);
    PanelsTest::TearDown();
  }
  // The interface's texts and fonts, and the panels built again (each
  // panel afresh), as the program's start builds them once it has read them.
  static void BuildFor(const char* language, int32_t width) {
    ASSERT_TRUE(LoadInterfaceFonts(language, width));
    Ui().screenWidth = width;
    CreateHudPanelSets();
  }
};

TEST_F(ButtonLabelsTest, EveryButtonLabelOfPlayLiesOnItsFaceInEveryLanguage) {
  const std::vector<std::string> expected = MeasureButtonLabelsInEveryLanguage(BuildFor, [] {
    std::vector<CPanel*> panels = GamePanels().Panels();
    for (CPanel* p : AuctionPanels().Panels()) panels.push_back(p);
    return panels;
  });
  // The button the testers saw run out of its face in German is among them.
  EXPECT_NE(std::find_if(expected.begin(), expected.end(),
                         [](const std::string& name) { return name.starts_with("CChatPanel"); }),
            expected.end());
}

}  // namespace
