#include <algorithm>
#include <string>
#include <vector>

#include "city/blocks.h"
#include "engine/input/input_device.h"
#include "input_hand.h"
#include "city/buildings.h"
#include "city/business_types.h"
#include "engine/scene/entity.h"
#include "panels/panel_links.h"
#include "session/tick_driver.h"
#include "panels_fixture.h"
#include "frame_words.h"
#include "white_text_backing.h"
#include "platform/input.h"
#include "ui/buttons.h"
#include "ui/list_box.h"
#include "ui/money_format.h"
#include "ui/scroll_bar.h"
#include "ui/rich_text.h"
#include "visuals/camera/city_picking.h"
#include "visuals/overlay/interface_task.h"
#include "ui/interface_frame.h"
#include "ui/hover_info.h"

namespace {

class ConstructionPanelTest : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    ResetBusinessTypes();
    CurrentInfoSelection() = InfoSelection{};
    LotDragState() = LotDrag{};
  }
  void TearDown() override {
    if (panel().open) panel().Close();
    ResetBusinessTypes();
    PanelsTest::TearDown();
  }
  CConstructionPanel& panel() { return Hud().construction; }

  // An ownable block of a district, leased by the local player with its
  // building rights granted, selected.
  int32_t OwnedBlock() {
    AddPlayer("Ada", 0, 1e6f);
    for (int32_t i = 0; i < kBlockCount; ++i) {
      CBlock& b = g_Blocks[size_t(i)];
      if (!b.InUse || g_BlockDefs[size_t(b.DefIndex)].District == 0 || b.FirstBuilding) continue;
      b.Ownable = 1;
      b.Owner = 1;
      b.BuildingRights = kRightsGranted;
      CurrentInfoSelection().block = i;
      return i;
    }
    ADD_FAILURE() << "no empty block";
    return -1;
  }
  static void MakeUse(int32_t type, int32_t openingTime) {
    BusinessType& t = g_BusinessTypes[size_t(type)];
    t.Available = 1;
    t.OpeningTime = uint8_t(openingTime);
    t.MinArea = 1, t.MaxArea = 36, t.MaxSide = 6, t.MinHeight = 1, t.MaxHeight = 3;
  }
  static std::vector<int32_t> UseLines(const CRichTextRect3& list) {
    std::vector<int32_t> v;
    for (int32_t l = 0; l < list.LongerColumn(); ++l) v.push_back(list.GetLineValue(l));
    return v;
  }
  void PickType(int32_t item) { panel().OnEvent(kNotifyListItem, panel().typeList->id, item); }
  void PickUse(int32_t line) { panel().OnEvent(kNotifyLineChosen, panel().useList->id, line); }
  // The plot picking releases a rectangle of lots; the panel reacts at its next event.
  void ReleasePlot(int32_t lotA, int32_t lotB) {
    LotDragState().startCell = lotA;
    LotDragState().currentCell = lotB;
    panel().PlotReleased();
    panel().OnEvent(kMsgFrameTick, 0, 0);
  }
  int32_t BuildingsOn(int32_t block) {
    int32_t n = 0;
    for (const CBuilding* b = g_Blocks[size_t(block)].FirstBuilding; b; b = b->Next) ++n;
    return n;
  }
  // Type, use and plot chosen: the design step with its preview.
  void ToDesignStep() {
    panel().Open();
    PickType(kBuildBusiness);
    ASSERT_EQ(panel().step, kStepUse);
    PickUse(1);
    ASSERT_EQ(panel().step, kStepPlot);
    ReleasePlot(0, 8);  // rows 0-1, columns 0-1
    ASSERT_EQ(panel().step, kStepDesign);
  }
};

TEST_F(ConstructionPanelTest, BusinessUsesListByOpeningTimeUnderTheirHeadings) {
  OwnedBlock();
  MakeUse(1, 9);    // delicatessen, a day shop
  MakeUse(16, 18);  // an evening business
  MakeUse(3, 12);   // opens at noon: never listed
  panel().Open();
  PickType(kBuildBusiness);
  const std::vector<int32_t> lines = UseLines(*panel().useList);
  const std::vector<int32_t> expected = {-1, 1, -1, -1, 16};  // heading, use, blank, heading, use
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(panel().useList->left.LineText(0), "Open by day");
  // A heading or the blank line chosen does nothing.
  PickUse(2);
  EXPECT_EQ(panel().step, kStepUse);
}

TEST_F(ConstructionPanelTest, TypeListAndTheSingleUseShortCut) {
  OwnedBlock();
  g_Blocks[size_t(CurrentInfoSelection().block)].Owner = 0;  // not the player's: business only
  panel().Open();
  EXPECT_EQ(panel().typeList->count, 1);
  panel().Close();
  g_Blocks[size_t(CurrentInfoSelection().block)].Owner = 1;
  MakeUse(kTypeApartments, 0);
  panel().Open();
  EXPECT_EQ(panel().typeList->count, 2);
  PickType(kBuildResidential);
  EXPECT_EQ(panel().step, kStepPlot) << "the only residential use is taken at once";
  EXPECT_EQ(panel().use, kTypeApartments);
  EXPECT_EQ(panel().plotSize->LineText(0), "0 x 0");
  panel().OnEvent(kMsgFrameTick, 0, 0);
  EXPECT_EQ(panel().plotSize->LineText(0), "1 x 1") << "both lots at 0 from the plot step's first event";
}

// The arrow keys move the camera over the city. A list that shows all it
// holds has no bar to scroll and takes none of them: the mouse resting on
// the type list while the player looks round leaves the type unchosen.
TEST_F(ConstructionPanelTest, TheArrowKeysLeaveTheTypeListUnderTheMouseAlone) {
  OwnedBlock();
  MakeUse(kTypeApartments, 0);
  panel().Open();
  const CListBox& list = *panel().typeList;
  ASSERT_EQ(list.count, 2);
  ASSERT_EQ(list.scrollBar, nullptr);
  const UIRect r = MovedRect(list.Rect(), list.OwnerModel());
  Mouse(int32_t(r.x1 + r.x2) / 2, int32_t(r.y1) + 3);
  Step();
  ASSERT_TRUE(GamePanels().IsMouseOverPanels());
  const int32_t chosen = list.selected;
  for (uint8_t key : {platform::key::kDown, platform::key::kPageDown, platform::key::kUp}) {
    Step(key);
    Step();
    EXPECT_EQ(list.selected, chosen) << int(key);
    EXPECT_EQ(panel().step, kStepType) << int(key);
  }
}

// At the plot step a plot is marked in the city, not on the panel: the
// greyed Build and the plot's step icon, with the pointer resting on them,
// say how; a click on Build there does nothing. Once a plot is marked the
// lit Build says nothing of it. The pointer and the clicks go in as the
// window's mouse messages.
TEST_F(ConstructionPanelTest, AtThePlotStepTheGreyedBuildAndThePlotIconSayHowToMarkAPlot) {
  const int32_t block = OwnedBlock();
  MakeUse(1, 9);
  const int32_t before = BuildingsOn(block);
  panel().Open();
  PickType(kBuildBusiness);
  PickUse(1);
  ASSERT_EQ(panel().step, kStepPlot);
  CTextRect expected;
  expected.SetRect(0, 0, 150, 480);
  expected.AddTextId(3971);
  ASSERT_NE(Joined(expected), "");
  PanelsHand hand;
  const auto restOn = [&](const CWidget* w) {
    const UIRect r = MovedRect(w->Rect(), w->OwnerModel());
    hand.hand.MoveTo(0, 0);
    hand.hand.MoveTo((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    hand.hand.MoveTo((r.x1 + r.x2) / 2 + 1, (r.y1 + r.y2) / 2);
    return HoverInfo().shown && HoverInfo().tooltipWidget == w ? Joined(HoverInfo().text) : std::string();
  };
  EXPECT_TRUE(panel().buildButton->disabled);
  EXPECT_EQ(restOn(panel().buildButton), Joined(expected)) << "the greyed Build";
  EXPECT_EQ(restOn(panel().stepIcons[2]), Joined(expected)) << "the plot's icon";
  const UIRect build = MovedRect(panel().buildButton->Rect(), panel().buildButton->OwnerModel());
  hand.hand.ClickAt((build.x1 + build.x2) / 2, (build.y1 + build.y2) / 2);
  EXPECT_EQ(panel().step, kStepPlot);
  EXPECT_EQ(BuildingsOn(block), before);

  ReleasePlot(0, 8);
  ASSERT_EQ(panel().step, kStepDesign);
  EXPECT_FALSE(panel().buildButton->disabled);
  EXPECT_EQ(restOn(panel().buildButton), "") << "the lit Build";
  hand.hand.MoveTo(0, 0);
}

// The greyed Build's tooltip, which says how to mark a plot, keeps off
// every word of the frame, the button's own label among them ("Bygg"
// showed between its words), in English and Swedish at both screen sizes.
class GreyedBuildTooltipTest : public ConstructionPanelTest, public testing::WithParamInterface<InterfaceScreen> {};

TEST_P(GreyedBuildTooltipTest, KeepsOffTheButtonsOwnLabel) {
  const OnScreen screen(GetParam());
  ASSERT_TRUE(screen.loaded);
  OwnedBlock();
  MakeUse(1, 9);
  panel().Open();
  for (int step = 0; panel().animating && step < 1000; ++step) panel().StepAnimation();
  PickType(kBuildBusiness);
  PickUse(1);
  ASSERT_EQ(panel().step, kStepPlot);
  CIconButton& build = *panel().buildButton;
  ASSERT_TRUE(build.disabled);
  ASSERT_GT(build.label.LineCount(), 0);
  PanelsHand hand;
  const BoxOverWords frame = RestAndDrawFrame(hand, build);
  hand.hand.MoveTo(0, 0);
  const UIRect label = LinesRect(build.label);
  ASSERT_TRUE(std::any_of(frame.letters.begin(), frame.letters.end(), [&](const UIRect& l) { return Overlap(l, label); }))
      << "the label is not drawn";
  ExpectBoxCoversNoLetter(frame, "the tooltip");
}

INSTANTIATE_TEST_SUITE_P(Screens, GreyedBuildTooltipTest, testing::ValuesIn(kInterfaceScreens), ScreenName);

TEST_F(ConstructionPanelTest, DesignCodesWrapTheMaterialListAndAnEmptyListCountsOne) {
  const int32_t list[3] = {96, 17, 40};
  const struct { int32_t design, code; } cases[] = {{0, 96}, {2, 40}, {3, 96 + 65536}, {7, 17 + 2 * 65536}};
  for (const auto& c : cases) EXPECT_EQ(ConstructionDesignCode(list, 3, c.design), c.code) << c.design;
  EXPECT_EQ(ConstructionDesignCode(list, 0, 2), 2 * 65536);
  EXPECT_EQ(ConstructionDesignCode(nullptr, 0, 0), 0);
}

TEST_F(ConstructionPanelTest, SevenLotSideIsNeverAValidPlot) {
  const int32_t block = OwnedBlock();
  MakeUse(1, 9);
  panel().Open();
  PickType(kBuildBusiness);
  PickUse(1);
  g_BusinessTypes[1].MaxArea = 49, g_BusinessTypes[1].MaxSide = 7;
  CEntity entity{};
  entity.objectKind = kPickBlock;
  entity.index = block;
  SelectedObject() = &entity;
  LotDrag& d = LotDragState();
  d.startCell = 0;
  d.currentCell = 6;  // row 0, columns 0 to 6
  ComputeLotDragRectangle();
  EXPECT_FALSE(d.valid);
  d.currentCell = 5;
  ComputeLotDragRectangle();
  EXPECT_TRUE(d.valid);
  SelectedObject() = nullptr;
}

TEST_F(ConstructionPanelTest, PreviewIsRemovedOnEveryWayOutButBuild) {
  const int32_t block = OwnedBlock();
  MakeUse(1, 9);
  const int32_t before = BuildingsOn(block);

  ToDesignStep();
  ASSERT_NE(panel().preview, nullptr);
  EXPECT_EQ(BuildingsOn(block), before + 1);
  EXPECT_EQ(panel().designIndex[0], 0) << "drawn modulo count + 1, then held to the bar";
  panel().OnEvent(kNotifyClicked, panel().cancelButton->id, 0);
  EXPECT_FALSE(panel().open);
  EXPECT_EQ(BuildingsOn(block), before);

  ToDesignStep();
  panel().OnEvent(kNotifyClicked, panel().backButtons[1]->id, 0);
  EXPECT_EQ(panel().step, kStepUse);
  EXPECT_EQ(BuildingsOn(block), before);
  panel().Close();

  ToDesignStep();
  g_Blocks[size_t(block)].BuildingRights = kRightsNone;  // no longer to be built on
  panel().OnEvent(kMsgFrameTick, 0, 0);
  EXPECT_FALSE(panel().open);
  EXPECT_EQ(BuildingsOn(block), before);
  g_Blocks[size_t(block)].BuildingRights = kRightsGranted;

  ToDesignStep();
  EventQueue().Clear();
  panel().OnEvent(kNotifyClicked, panel().buildButton->id, 0);
  EXPECT_FALSE(panel().open);
  EXPECT_EQ(BuildingsOn(block), before) << "the real building comes with the message";
  ASSERT_EQ(PostedMessages().size(), 1u);
  EXPECT_EQ(PostedMessages()[0][0], 13);
  EXPECT_TRUE(Hud().selection.open);
  EXPECT_EQ(Hud().selection.page, kInfoBlockPage);
}

// The block picked on the navigator while it is being built on: its page
// opens and the construction is left (its preview goes), never standing
// behind the page; the rights view opens the construction again.
TEST_F(ConstructionPanelTest, APagePickedOverItLeavesItAndTheRightsViewBringsItBack) {
  const int32_t block = OwnedBlock();
  MakeUse(1, 9);
  ToDesignStep();
  ASSERT_EQ(BuildingsOn(block), 1);
  CSelectionInfoPanel& info = Hud().selection;
  ASSERT_FALSE(info.open);
  GoToBlock(block);
  info.layoutModel->frame = 9;
  info.OnEvent(kMsgFrameTick, 0, 0);
  EXPECT_TRUE(info.open);
  EXPECT_FALSE(panel().open);
  EXPECT_EQ(BuildingsOn(block), 0) << "the preview is left standing";
  info.ModeButton(2)->SetPressed(true);
  info.OnEvent(kNotifyClicked, info.ModeButton(2)->id, 0);
  EXPECT_TRUE(panel().open);
  EXPECT_FALSE(info.open);
}

// Building takes the stock, the first rent and the utilities' charges with
// the building work: the cost shown is all of it, to the cent.
TEST_F(ConstructionPanelTest, TheCostShownIsWhatBuildingTakes) {
  OwnedBlock();
  MakeUse(1, 9);
  CPlayer* local = PlayerTable().Local();
  local->money = 10000.0f;
  ToDesignStep();
  ASSERT_GT(g_LastCostEstimate.RentEstimate, 0.0f);
  const std::string shown = panel().costValue->LineText(0);
  EventQueue().Clear();
  panel().OnEvent(kNotifyClicked, panel().buildButton->id, 0);
  for (int i = 0; i < 100 && local->money == 10000.0f; ++i) RunLogicTicks();
  EXPECT_EQ(FormatMoneyDecimal(10000.0f - local->money), shown);
}

// The quality words ("Niedrig", "Mittel", "Hoch") stand whole within their
// row at 640 in every language the game ships, each clear of the next button.
// (The fonts are the same in every language: only the texts change.)
TEST_F(ConstructionPanelTest, TheQualityRowFitsThePanelInEveryLanguage) {
  struct EnglishAfter {
    CConstructionPanel& panel;
    ~EnglishAfter() {
      LoadInterfaceTexts("usa");
      panel.PackQualityRow();
    }
  } english{panel()};
  const UIRect row = panel().qualityCaption->Rect();
  for (const char* language : {"usa", "ger", "f", "hol", "spa", "swe", "nor", "dan", "fin"}) {
    ASSERT_TRUE(LoadInterfaceTexts(language));
    panel().PackQualityRow();
    for (int32_t q = 0; q < 3; ++q) {
      CTextRect& label = *panel().qualityLabels[size_t(q)];
      const UIRect r = label.Rect();
      const float end = q < 2 ? panel().qualityButtons[size_t(q) + 1]->Rect().x1 : row.x2 - 3;
      EXPECT_LE(r.x2, end) << language << " " << Joined(label);
      EXPECT_LE(float(label.ShownLineWidth(0)), r.x2 - r.x1) << language << " " << Joined(label);
    }
  }
}

// A quality is chosen by a click on its circle or on its word, through the
// window's mouse messages, one after another as a player changes their mind;
// the chosen circle alone wears the mark every page gives its chosen radio.
TEST_F(ConstructionPanelTest, AClickOnAQualitysWordOrCircleChoosesIt) {
  OwnedBlock();
  MakeUse(1, 9);
  ToDesignStep();
  PanelsHand hand;
  const struct {
    int32_t quality;
    bool onWord;
  } clicks[] = {{2, false}, {1, true}, {0, true}, {2, true}, {1, false}, {0, false}, {1, true}};
  for (const auto& c : clicks) {
    const std::string what = std::string(c.onWord ? "the word " : "the circle of ") +
                             Joined(*panel().qualityLabels[size_t(c.quality)]);
    SCOPED_TRACE(what);
    const CWidget& target = c.onWord ? static_cast<const CWidget&>(*panel().qualityLabels[size_t(c.quality)])
                                     : *panel().qualityButtons[size_t(c.quality)];
    const UIRect r = MovedRect(target.Rect(), panel().LayoutEntity());
    hand.hand.ClickAt((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    EXPECT_EQ(panel().quality, c.quality);
    for (int32_t q = 0; q < 3; ++q) {
      const CIconButton& circle = *panel().qualityButtons[size_t(q)];
      EXPECT_EQ(circle.imageNormal, q == c.quality ? kRadioOnImage : kRadioOffImage) << "circle " << q;
      EXPECT_EQ(panel().qualitySelected[size_t(q)], q == c.quality) << "circle " << q;
    }
  }
  hand.hand.MoveTo(0, 0);
}

TEST_F(ConstructionPanelTest, FloorsAtTheSameValueKeepThePreview) {
  OwnedBlock();
  MakeUse(1, 9);
  ToDesignStep();
  const CBuilding* preview = panel().preview;
  const int32_t seed = preview->ArchitectSeed;
  panel().OnEvent(kNotifyScrollPosition, panel().floorsBar->id, 0);
  EXPECT_EQ(panel().floors, 1);
  panel().OnEvent(kNotifyScrollPosition, panel().floorsBar->id, 2);
  EXPECT_EQ(panel().floors, 3);
  ASSERT_NE(panel().preview, nullptr);
  EXPECT_EQ(panel().preview->Floors, 3);
  EXPECT_EQ(panel().floorsValue->LineText(0), "3 of 3");
  (void)seed;
}

// A click on a line of the type list, then of the use list, picks it however
// short the click: pressed and released between two frames (a tap, a slow
// frame), over two frames, or held. By the program's own input path: the
// window's messages into an input device, polled, and the interface's step.
TEST_F(ConstructionPanelTest, AClickPicksATypeAndAUseHoweverShort) {
  OwnedBlock();
  MakeUse(1, 9);  // a day shop: the use list's second line, under its heading
  CInputDevice device;
  device.Create(nullptr);
  device.InitDevice(nullptr, kInputMouse, false);
  device.InitDevice(nullptr, kInputKeyboard, true);
  CInputDeviceMessages messages(&device);
  platform::InputMessageSink* oldSink = platform::GetInputMessageSink();
  platform::SetInputMessageSink(&messages);
  InputHand hand([&device] {
    device.Poll(kInputMouse);
    device.Poll(kInputKeyboard);
    RunInterfaceInput(&device);
  });
  const CLayoutEntity* at = panel().LayoutEntity();
  for (InputHand::Click timing : InputHand::kClicks) {
    SCOPED_TRACE(InputHand::Name(timing));
    panel().Open();
    ASSERT_EQ(panel().step, kStepType);
    const CListBox* types = panel().typeList;
    const UIRect t = MovedRect(types->Rect(), at);
    hand.ClickAt((t.x1 + t.x2) / 2, t.y1 + 1 + 0.5f * float(types->text.lineHeight), timing);
    EXPECT_EQ(panel().buildType, kBuildBusiness);
    ASSERT_EQ(panel().step, kStepUse);
    const CRichTextRect3* uses = panel().useList;
    const UIRect u = MovedRect(uses->Rect(), at);
    hand.ClickAt((u.x1 + u.x2) / 2, u.y1 + 3 + 1.5f * float(uses->left.lineHeight), timing);
    EXPECT_EQ(panel().use, 1);
    EXPECT_EQ(panel().step, kStepPlot);
    panel().Close();
  }
  platform::SetInputMessageSink(oldSink);
}

}  // namespace

namespace {

// A plot released inside the block, off its street edges, is refused with
// the reason shown on the plot step; a plot taken clears it.
TEST_F(ConstructionPanelTest, APlotOffTheStreetIsRefusedWithItsReason) {
  OwnedBlock();
  MakeUse(kTypeApartments, 0);
  panel().Open();
  PickType(kBuildResidential);
  ASSERT_EQ(panel().step, kStepPlot);
  EXPECT_FALSE(panel().plotNote->visible);
  CurrentPickPanels().PlotOffStreet();  // as the picking reports the release
  EXPECT_TRUE(panel().plotNote->visible);
  std::string reason;
  InterfaceTextSystem().GetTextAscii(reason, 1528);
  ASSERT_GT(panel().plotNote->LineCount(), 0);
  EXPECT_EQ(panel().plotNote->LineText(0), reason.substr(0, panel().plotNote->LineText(0).size()));
  EXPECT_LE(panel().plotNote->LineCount(), panel().plotNote->visibleLines) << "the reason is cut";
  ReleasePlot(0, 8);
  ASSERT_EQ(panel().step, kStepDesign);
  EXPECT_FALSE(panel().plotNote->visible);
}

}  // namespace
