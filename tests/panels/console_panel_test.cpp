// The console: its history ring, the colours of its kinds, typed lines
// through the command table, and lines kept as text.
#include "panels_fixture.h"

#include "white_text_backing.h"
#include "frame_words.h"

#include <algorithm>

#include "ui/edit_box.h"
#include "ui/game_panels.h"
#include "ui/layout_model.h"

namespace {

// The console's history is the program's and outlives games: each test
// reads only what it printed itself.
class ConsolePanelTest : public PanelsTest {
 protected:
  CConsolePanel& console() { return Hud().console; }
  // The last n entries, oldest first.
  std::vector<std::string> Last(size_t n) {
    const std::vector<std::string>& h = console().History();
    return {h.end() - std::ptrdiff_t(std::min(n, h.size())), h.end()};
  }
};

TEST_F(ConsolePanelTest, TheThirtyFirstLineDropsTheFirstAndTheNewestStaysLast) {
  for (int i = 1; i <= 30; ++i) ConsolePrint("line " + std::to_string(i), kConsoleReply);
  ASSERT_EQ(console().History().size(), 30u);
  EXPECT_EQ(console().History().front(), "line 1");
  ConsolePrint("line 31", kConsoleError);
  ASSERT_EQ(console().History().size(), 30u);
  EXPECT_EQ(console().History().front(), "line 2");
  EXPECT_EQ(console().History().back(), "line 31");
  for (int i = 32; i <= 75; ++i) ConsolePrint("line " + std::to_string(i), kConsoleReply);
  EXPECT_EQ(console().History().front(), "line 46");
  EXPECT_EQ(console().History().back(), "line 75");
  // The newest line is in view.
  const CTextRect& h = console().history;
  EXPECT_GE(h.firstLine + h.visibleLines, h.LineCount());
}

TEST_F(ConsolePanelTest, ATypedLineIsEchoedBeforeItsRepliesAndKeptAsText) {
  // A full ring first, so the new lines push old ones out.
  for (int i = 0; i < kConsoleHistoryLines; ++i) ConsolePrint("old", kConsoleReply);
  console().Open();
  console().input->SetText("nosuch%u %s");
  console().OnEvent(kNotifyEditEnter, 0, 0);
  const std::vector<std::string> expected = {"nosuch%u %s", "Error. Unrecognised command NOSUCH%U"};
  ASSERT_EQ(Last(2), expected);
  // The echo in colour 4, the error in colour 6; the box is empty again.
  const CTextRect& h = console().history;
  const int32_t echo = h.LineCount() - 2;
  EXPECT_EQ(h.lineColour[size_t(echo)], 4);
  EXPECT_EQ(h.lineColour[size_t(echo + 1)], 6);
  EXPECT_EQ(h.LineText(echo), "nosuch%u %s");
  std::string left;
  console().input->GetText(left);
  EXPECT_EQ(left, "");
  // An empty reply is kept as one blank, a reply in colour 5.
  ConsolePrint("", kConsoleReply);
  EXPECT_EQ(console().History().back(), " ");
  EXPECT_EQ(h.lineColour[size_t(h.LineCount() - 1)], 5);
}

TEST_F(ConsolePanelTest, LinesTypedQuicklyOneAfterAnotherAllRun) {
  for (int i = 0; i < kConsoleHistoryLines; ++i) ConsolePrint("old", kConsoleReply);
  ToggleConsole();
  for (char c : std::string("x1\rx2\r")) Ui().chars.push_back(uint8_t(c));
  for (int i = 0; i < 10; ++i) Step();
  const std::vector<std::string> lines = Last(4);
  EXPECT_EQ(lines[0], "x1");
  EXPECT_EQ(lines[2], "x2");
  ToggleConsole();
}

// A second console bound over the HUD's and gone again hands the replies
// back to the HUD's, and building a console twice binds it once.
TEST_F(ConsolePanelTest, AConsoleThatGoesHandsTheRepliesBack) {
  {
    std::vector<LayoutModel> models;
    ASSERT_TRUE(LoadLayoutModels(kHudLayoutFiles, models));
    CGamePanelManager set;
    set.SetLayoutModels(std::move(models));
    CConsolePanel other;
    set.InstallHudPanel(kHudConsole, &other);
    set.CreatePanels();
    other.Build();
    ConsolePrint("to both", kConsoleReply);
    EXPECT_EQ(other.History(), std::vector<std::string>{"to both"});
    EXPECT_EQ(Last(1), std::vector<std::string>{"to both"});
  }
  ConsolePrint("after", kConsoleReply);
  EXPECT_EQ(Last(2), (std::vector<std::string>{"to both", "after"}));
}

TEST_F(ConsolePanelTest, OpeningMakesItModalAndSetsTheOpenFlag) {
  ToggleConsole();
  EXPECT_TRUE(console().modal);
  EXPECT_TRUE(IsConsoleOpen());
  EXPECT_EQ(GamePanels().modalCount, 1);
  EXPECT_EQ(GamePanels().focusedEditBox, console().input);
  ToggleConsole();
  EXPECT_FALSE(console().modal);
  EXPECT_FALSE(IsConsoleOpen());
  EXPECT_EQ(GamePanels().modalCount, 0);
}

// The open console is drawn over every panel of the game view: an auction's
// countdown and a message that come up after it (each raising itself at its
// next frame) go behind it, as does the news ticker that stays over the
// rest. The set draws its panels from the back to the front one.
TEST_F(ConsolePanelTest, TheOpenConsoleStaysInFrontOfPanelsThatComeUpLater) {
  const auto frontPanels = [] {
    const std::vector<CPanel*> order = GamePanels().Panels();
    return std::vector<CPanel*>(order.begin(), order.begin() + 2);
  };
  ToggleConsole();
  Step();
  ASSERT_EQ(GamePanels().Panels().front(), &console());
  int32_t block = 0;
  while (block + 1 < kBlockCount && !g_Blocks[size_t(block)].InUse) ++block;
  Hud().auctionCountdown.SetAuction(block, -1, 500);
  Hud().auctionCountdown.Open();
  Step();
  EXPECT_EQ(frontPanels(), (std::vector<CPanel*>{&console(), &Hud().ticker}));
  CurrentPrompt().Open();
  Step();
  EXPECT_EQ(frontPanels(), (std::vector<CPanel*>{&console(), &Hud().ticker}));
  Hud().auctionCountdown.Close();
  CurrentPrompt().Close();
  ToggleConsole();
}

// The console is see-through, and the build stamp at its right lies over
// the game's own panels (the player's name, the options button): its lines
// are read over a box of their own that no word under the console shows
// through, on either renderer. Measured as the hardware renderer blends the
// rectangles handed over, over a white and a black screen alike.
TEST_F(ConsolePanelTest, TheBuildStampReadsOverItsOwnBoxNotOverThePanelsUnderTheConsole) {
  ToggleConsole();
  for (int step = 0; step < 100 && console().animating; ++step) Step();
  RectRecorder recorder;
  DrawnInto(recorder, [&] { console().DrawSelf(); });
  const UIRect lines = LinesRect(console().buildStamp);
  ASSERT_GT(lines.x2, lines.x1);
  for (const float fy : {0.1f, 0.5f, 0.9f})
    for (const float fx : {0.05f, 0.5f, 0.95f}) {
      const float x = lines.x1 + fx * (lines.x2 - lines.x1), y = lines.y1 + fy * (lines.y2 - lines.y1);
      uint32_t overWhite = 0, overBlack = 0;
      HardwareColourAt(recorder.rects, x, y, overWhite, 0xFFFFFFFFu);
      HardwareColourAt(recorder.rects, x, y, overBlack, 0xFF000000u);
      EXPECT_LE(ContrastRatio(overWhite, overBlack), 1.2) << "at " << x << ", " << y << std::hex << ": " << overWhite
                                                          << " over white, " << overBlack << " over black";
      EXPECT_GE(ContrastRatio(overWhite, 0xFFFFFFFFu), kReadableContrast) << "at " << x << ", " << y;
    }
  ToggleConsole();
}

// The stamp's box covers no word of the game's panels under the open
// console (the options button's label showed half under it): the HUD as a
// level starts it, drawn by the interface's own frame, in English and
// Swedish at both screen sizes.
class BuildStampFrameTest : public ConsolePanelTest, public testing::WithParamInterface<InterfaceScreen> {};

TEST_P(BuildStampFrameTest, TheStampsBoxCoversNoWordOfThePanelsUnderIt) {
  const OnScreen screen(GetParam());
  ASSERT_TRUE(screen.loaded);
  AddPlayer("\xe5sa \xf6" "berg", 0);
  for (CPanel* p : {static_cast<CPanel*>(&Hud().time), static_cast<CPanel*>(&Hud().stats),
                    static_cast<CPanel*>(&Hud().selection), static_cast<CPanel*>(&Hud().viewButtons)})
    p->Open();
  ToggleConsole();
  const auto moving = [] {
    const std::vector<CPanel*> panels = GamePanels().Panels();
    return std::any_of(panels.begin(), panels.end(), [](const CPanel* p) { return p->animating; });
  };
  for (int step = 0; step < 1000 && moving(); ++step) Step();
  ASSERT_FALSE(moving());
  ASSERT_TRUE(console().open);
  const BoxOverWords frame = DrawFrameWatching(kBuildStampBacking);
  ToggleConsole();
  ExpectBoxCoversNoLetter(frame, "the stamp's box");
}

INSTANTIATE_TEST_SUITE_P(Screens, BuildStampFrameTest, testing::ValuesIn(kInterfaceScreens), ScreenName);

}  // namespace
