// Every button label of every page of the menus lies on its button's face
// in every language the game ships, at 640 and 1024: measured from the
// glyphs each button hands the renderer as its page draws it, on the pages
// as the program builds them once it has read the language's texts. A
// button found in English and not in another language fails its row. The
// table of every measure is printed.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "button_labels.h"
#include "frontend_fixture.h"

namespace {

class FrontEndButtonLabelsTest : public FrontEndPagesTest {
 protected:
  void SetUp() override {
    LoadPages();
    MakeProfile("Alice");
    ASSERT_FALSE(HasFatalFailure());
    FrontEndScreens().CreatePanels();
  }
  void TearDown() override {
    ASSERT_TRUE(LoadInterfaceFonts("usa", 640));
    Ui().screenWidth = 640;
    BuildPagesAgain();
    FrontEndPagesTest::TearDown();
  }
};

TEST_F(FrontEndButtonLabelsTest, EveryButtonLabelOfTheMenusLiesOnItsFaceInEveryLanguage) {
  const std::vector<std::string> expected = MeasureButtonLabelsInEveryLanguage(
      [](const char* language, int32_t width) {
        ASSERT_TRUE(LoadInterfaceFonts(language, width));
        Ui().screenWidth = width;
        BuildPagesAgain();
      },
      [] { return FrontEndScreens().Panels(); });
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GT(expected.size(), 20u) << "the pages' buttons";
  // Every label the menus have fits its face at full size today; a longer
  // one is made smaller, then cut: the three longest as one label on the
  // widest face, at 640, show it in every language.
  std::string table = ButtonLabelTableHead();
  for (const char* language : {"usa", "f", "ger", "hol", "spa", "swe", "nor", "dan", "fin"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(LoadInterfaceFonts(language, 640));
    Ui().screenWidth = 640;
    BuildPagesAgain();
    table += MeasureALongLabelOnTheWidestButton(std::string(language) + " 640", FrontEndScreens().Panels());
  }
  std::cout << table;
}

}  // namespace
