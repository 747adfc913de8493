#include <iostream>
#include <string>
#include "ui/layout_model.h"

#include "city/business.h"
#include "city/households.h"
#include "city/local_drafts.h"
#include "city/people.h"
#include "panels_fixture.h"
#include "panels/panel_events.h"
#include "ui/line_chart.h"
#include "ui/buttons.h"
#include "ui/rich_text.h"
#include "ui/scroll_bar.h"
#include "ui/spin_arrow.h"
#include "ui/hover_info.h"
#include "drawn_names.h"
#include "text_in_box.h"
#include "white_text_backing.h"

namespace {

class SelectionInfoTest : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    CurrentInfoSelection() = InfoSelection{};
    for (CBusiness& b : g_Businesses) b = CBusiness{};
  }
  void TearDown() override {
    for (CBusiness& b : g_Businesses) b = CBusiness{};
    PanelsTest::TearDown();
  }
  CSelectionInfoPanel& panel() { return Hud().selection; }
  CInfoBlockPage& page() { return panel().blockPage; }

  // A block of a district (not civic, not a utility or railroad), made
  // ownable as a level's script does.
  int32_t OrdinaryBlock() {
    for (int32_t i = 0; i < kBlockCount; ++i) {
      CBlock& b = g_Blocks[size_t(i)];
      const BlockDef& d = g_BlockDefs[size_t(b.DefIndex)];
      const std::string key = d.Key;
      if (b.InUse && d.District != 0 && key.find("RAILROAD") == std::string::npos && key != "GASWORKS" &&
          key != "TELECOMS" && key != "VOLTARA_COMPANY" && key != "BRIGHTWELL_WORKS") {
        b.Ownable = 1;
        return i;
      }
    }
    return -1;
  }
  int32_t CivicBlock() {
    for (int32_t i = 0; i < kBlockCount; ++i)
      if (g_Blocks[size_t(i)].InUse && g_BlockDefs[size_t(g_Blocks[size_t(i)].DefIndex)].District == 0) return i;
    return -1;
  }
  void Select(int32_t block) {
    CurrentInfoSelection() = InfoSelection{};
    CurrentInfoSelection().block = block;
    panel().ShowPage(kInfoBlockPage);
    Settle();
  }
  // The panel's model reaches its open frame, where the page is entered.
  void Settle() {
    panel().layoutModel->frame = 9;
    panel().OnEvent(kMsgFrameTick, 0, 0);
  }
  // A business of `type` owned by `owner` (0 the city) in a new building on
  // the first free lot of the block.
  CBusiness& AddBusiness(int32_t block, int32_t type, int32_t owner, uint16_t rent) {
    CBlock& b = g_Blocks[size_t(block)];
    for (int32_t x = 0; x < kLotsPerSide; ++x)
      for (int32_t z = 0; z < kLotsPerSide; ++z) {
        if (!b.IsLotRegionFreeRect(x, z, x, z)) continue;
        CBuilding* building = AllocBuilding();
        EXPECT_NE(building, nullptr);
        EXPECT_TRUE(b.PlaceBuilding(building, x, z, x, z, 1, 0, kKindRetail, 0, 1.0f));
        const int32_t index = AllocBusiness(type, owner, building->Id);
        building->BusinessIndex = index;
        CBusiness& business = *GetBusiness(index);
        business.Owner = int8_t(owner);
        business.GroundRent = rent;
        return business;
      }
    ADD_FAILURE() << "no free lot";
    return g_Businesses[0];
  }
  // A view button as the mouse clicks it: it switches on, then tells the panel.
  // Ada, with money to spare, on the lease view of an ordinary block: the
  // block.
  int32_t LeaseViewOfABlock() {
    AddPlayer("Ada", 0, 50000);
    const int32_t block = OrdinaryBlock();
    Select(block);
    ClickMode(1);
    EXPECT_EQ(page().view, kBlockViewLease);
    return block;
  }
  void ClickMode(int32_t i) {
    panel().ModeButton(i)->SetPressed(true);
    panel().OnEvent(kNotifyClicked, panel().ModeButton(i)->id, 0);
  }
  CInfoBusinessPage& business() { return panel().businessPage; }
  // Shows the business page of the building of `x`.
  void SelectBusiness(const CBusiness& x) {
    const CBuilding* b = GetBuilding(x.Building);
    CurrentInfoSelection() = InfoSelection{};
    CurrentInfoSelection().block = b->Block->Index;
    CurrentInfoSelection().building = b->Id;
    CurrentInfoSelection().business = true;
    panel().ShowPage(kInfoBusinessPage);
    Settle();
  }
  // Shop types a one-lot, one-floor building fits.
  static void MakeShopTypesFit(std::initializer_list<int32_t> types) {
    for (int32_t t : types) {
      BusinessType& row = g_BusinessTypes[size_t(t)];
      row.Available = 1;
      row.MinArea = 1, row.MaxArea = 49, row.MaxSide = 7, row.MinHeight = 1, row.MaxHeight = 9;
    }
  }
  static std::vector<int32_t> LineValues(const CRichTextBase& list) {
    std::vector<int32_t> v;
    for (int32_t l = 0; l < list.LongerColumn(); ++l) v.push_back(list.GetLineValue(l));
    return v;
  }
  static std::string Column(const CRichTextBase& list) {
    std::string s;
    for (int32_t l = 0; l < list.left.LineCount(); ++l) s += list.left.LineText(l) + "|";
    return s;
  }
};

TEST_F(SelectionInfoTest, ReopeningEntersThePageOnlyAtFrameNine) {
  Select(OrdinaryBlock());
  ASSERT_GT(panel().statusStrip->LineCount(), 0);
  panel().OnEvent(kNotifyClicked, panel().openClose->id, 0);  // close
  EXPECT_EQ(panel().statusStrip->LineCount(), 0);
  panel().OnEvent(kNotifyClicked, panel().openClose->id, 0);  // open again
  EXPECT_TRUE(panel().layoutPending);
  panel().layoutModel->frame = 4;
  panel().OnEvent(kMsgFrameTick, 0, 0);
  EXPECT_EQ(panel().statusStrip->LineCount(), 0) << "entered before the model reached frame 9";
  panel().layoutModel->frame = 9;
  panel().OnEvent(kMsgFrameTick, 0, 0);
  EXPECT_FALSE(panel().layoutPending);
  EXPECT_GT(panel().statusStrip->LineCount(), 0);
}

// Folded, the panel's model slides down until only its tab shows at the
// bottom of the screen: the side bar and the open/close button go down with
// it, and the pointer on the tab finds the button, not the city behind.
TEST_F(SelectionInfoTest, TheFoldedPanelsTabGoesDownWithItsModelAndTakesTheClick) {
  Select(OrdinaryBlock());
  panel().Open();  // shown, as the level's start shows it
  const UIRect openTab = panel().openClose->Rect();
  panel().OnEvent(kNotifyClicked, panel().openClose->id, 0);  // close
  panel().layoutModel->frame = 0;                              // the model has folded
  panel().Update();
  const UIRect folded = LayoutFrameBounds(*panel().layoutModel->model, 0);
  const UIRect tab = panel().openClose->Rect();
  EXPECT_GE(tab.y1, folded.y1) << "the tab stayed where the open panel had it";
  EXPECT_LE(tab.y2, 480.0f) << "the folded tab is off the screen";
  EXPECT_GE(panel().backings[1].y1, folded.y1) << "the side bar stayed up the screen";
  const CLayoutEntity* model = panel().LayoutEntity();
  Ui().mouse.x = int32_t((tab.x1 + tab.x2) / 2 + model->x);
  Ui().mouse.y = int32_t((tab.y1 + tab.y2) / 2 + model->y);
  EXPECT_EQ(panel().PickWidget(), panel().openClose);
  Ui().mouse.y = int32_t((openTab.y1 + openTab.y2) / 2 + model->y);  // where the open tab was: the city's
  EXPECT_EQ(panel().PickWidget(), nullptr);
  panel().OnEvent(kNotifyClicked, panel().openClose->id, 0);  // open again
  panel().layoutModel->frame = 9;
  panel().Update();
  EXPECT_FLOAT_EQ(panel().openClose->Rect().y1, openTab.y1) << "the open panel's tab is back in its place";
  Ui().mouse = UiMouse{};
}

// Everything on the bar folds with it: the block page's view buttons (and
// their icons) slide down with the side bar, and once the panel has folded
// none is left over the city to be seen or clicked; opened again they are
// back where they were.
TEST_F(SelectionInfoTest, TheViewButtonsFoldWithTheBar) {
  Select(OrdinaryBlock());
  panel().Open();
  const CLayoutEntity* model = panel().LayoutEntity();
  std::array<UIRect, 3> open{};
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(panel().ModeButton(i)->visible) << i;
    open[size_t(i)] = panel().ModeButton(i)->Rect();
  }
  const float barTop = panel().backings[1].y1;
  panel().OnEvent(kNotifyClicked, panel().openClose->id, 0);  // close
  panel().layoutModel->frame = 4;                              // half way down
  panel().Update();
  const float slid = panel().backings[1].y1 - barTop;
  ASSERT_GT(slid, 0.0f);
  for (int32_t i = 0; i < 3; ++i) {
    const CIconButton* b = panel().ModeButton(i);
    EXPECT_FLOAT_EQ(b->Rect().y1, open[size_t(i)].y1 + slid) << "button " << i << " stayed behind the bar";
    EXPECT_FLOAT_EQ(b->overlayRect.y1, b->Rect().y1) << "the icon of button " << i << " stayed behind";
  }
  panel().layoutModel->frame = 0;  // folded
  panel().Update();
  for (int32_t i = 0; i < 6; ++i) EXPECT_FALSE(panel().ModeButton(i)->visible) << i;
  for (const UIRect& r : open) {
    Ui().mouse.x = int32_t((r.x1 + r.x2) / 2 + model->x);
    Ui().mouse.y = int32_t((r.y1 + r.y2) / 2 + model->y);
    EXPECT_EQ(panel().PickWidget(), nullptr) << "a button is left where the open panel had it";
  }
  Ui().mouse = UiMouse{};
  panel().OnEvent(kNotifyClicked, panel().openClose->id, 0);  // open again
  Settle();
  panel().Update();
  for (int32_t i = 0; i < 3; ++i) {
    const CIconButton* b = panel().ModeButton(i);
    EXPECT_TRUE(b->visible) << i;
    EXPECT_FLOAT_EQ(b->Rect().y1, open[size_t(i)].y1) << i;
    EXPECT_FLOAT_EQ(b->overlayRect.y1, open[size_t(i)].y1) << i;
  }
}

// A railroad or utility page shows its owner at the top whatever the last
// such page was scrolled to; the wheel over the list scrolls it, and the
// twice-a-second refresh keeps the place the player scrolled to.
TEST_F(SelectionInfoTest, AGroupPageOpensAtItsTopAndTheWheelScrollsIt) {
  AddPlayer("Ada", 0);
  const int32_t railroad = FindBlockByKey("Q_V_RAILROAD"), telecoms = FindBlockByKey("TELECOMS");
  ASSERT_GE(railroad, 0);
  ASSERT_GE(telecoms, 0);
  Select(railroad);
  CRichTextRect3& list = *page().specialList;
  ASSERT_TRUE(list.visible);
  ASSERT_GT(list.LongerColumn(), list.left.visibleLines) << "the list needs no scrolling here";
  for (int32_t i = 0; i < 40; ++i) list.OnEvent(kMsgWheelBack, 0, 0);
  const int32_t bottom = page().specialScroll->value;
  EXPECT_GT(bottom, 0) << "the wheel did not scroll the list";
  EXPECT_EQ(list.left.firstLine, bottom);
  panel().OnEvent(kMsgRefresh, 0, 0);
  page().specialScroll->OnEvent(kMsgMouseEntered, 0, 0);  // any event applies the bar's value
  EXPECT_EQ(list.left.firstLine, bottom) << "the refresh lost the player's place";
  list.OnEvent(kMsgWheelForward, 0, 0);
  EXPECT_EQ(list.left.firstLine, bottom - 1);
  Select(telecoms);
  page().specialScroll->OnEvent(kMsgMouseEntered, 0, 0);
  EXPECT_EQ(page().specialScroll->value, 0);
  EXPECT_EQ(list.left.firstLine, 0);
  // Scrolled to the end of its shares, then its summary tab: the top again.
  panel().OnEvent(kNotifyClicked, panel().TabButton(1)->id, 0);
  for (int32_t i = 0; i < 40; ++i) list.OnEvent(kMsgWheelBack, 0, 0);
  panel().OnEvent(kNotifyClicked, panel().TabButton(0)->id, 0);
  page().specialScroll->OnEvent(kMsgMouseEntered, 0, 0);
  EXPECT_EQ(list.left.firstLine, 0);
}

// The tabs, the status strip under them and the block's summary under that
// each keep their own rows of the main window.
TEST_F(SelectionInfoTest, TheTabsTheStatusStripAndTheSummaryDoNotOverlap) {
  Select(OrdinaryBlock());
  const UIRect strip = panel().statusStrip->Rect();
  for (int32_t i = 0; i < 5; ++i) EXPECT_LE(panel().TabButton(i)->Rect().y2, strip.y1) << "tab " << i;
  EXPECT_LE(strip.y2, page().summary->Rect().y1);
  // The rights view's button and its message stand below the strip, apart.
  EXPECT_LE(strip.y2, page().rightsButton->Rect().y1);
  EXPECT_LE(page().rightsButton->Rect().y2, page().rightsMessage->Rect().y1);
  // Its label lies on its face: one line, which a face too narrow would wrap
  // into two overhanging it.
  EXPECT_EQ(page().rightsButton->label.LineCount(), 1) << page().rightsButton->label.LineText(0);
}

// Every tab's icon fills its tab but a thin margin, wherever the tab stands
// on the screen.
TEST_F(SelectionInfoTest, TabIconsFillTheirTabs) {
  Select(OrdinaryBlock());
  for (int32_t i = 0; i < 5; ++i) {
    const CIconButton* t = panel().TabButton(i);
    const UIRect r = t->Rect(), icon = t->overlayRect;
    EXPECT_NEAR(icon.x2 - icon.x1, 0.95f * (r.x2 - r.x1), 0.01f) << "tab " << i;
    EXPECT_NEAR(icon.y2 - icon.y1, 0.95f * (r.y2 - r.y1), 0.01f) << "tab " << i;
    EXPECT_NEAR(icon.x1 + icon.x2, r.x1 + r.x2, 0.01f) << "tab " << i;
  }
}

TEST_F(SelectionInfoTest, PagesThreeAndFourAreIgnored) {
  Select(OrdinaryBlock());
  for (int32_t missing : {3, 4, 6, -1}) {
    panel().ShowPage(missing);
    EXPECT_EQ(panel().page, kInfoBlockPage);
  }
}

TEST_F(SelectionInfoTest, CivicBlockShowsTheSummaryOnly) {
  Select(CivicBlock());
  EXPECT_TRUE(panel().ModeButton(0)->visible);
  EXPECT_FALSE(panel().ModeButton(1)->visible);
  EXPECT_FALSE(panel().ModeButton(2)->visible);
  EXPECT_TRUE(panel().TabButton(0)->visible);
  for (int32_t i = 1; i < 5; ++i) EXPECT_FALSE(panel().TabButton(i)->visible);
  EXPECT_TRUE(page().summary->visible);
  EXPECT_EQ(page().listMode, kBlockSummary);
  EXPECT_GT(panel().TabButton(0)->overlayImage, 0) << "the summary tab wears its icon";
}

// A view the block does not allow is greyed (its disabled face) and takes no
// clicks: the lease view of a block that cannot be leased, the rights view
// while nobody has rights on it.
TEST_F(SelectionInfoTest, ViewsTheBlockDoesNotAllowAreGreyed) {
  AddPlayer("Ada", 0, 50000);
  const int32_t block = OrdinaryBlock();
  CBlock& b = g_Blocks[size_t(block)];
  const int32_t disabledFace = panel().ModeButton(2)->imageDisabled;
  b.BuildingRights = kRightsNone;
  Select(block);
  EXPECT_FALSE(panel().ModeButton(1)->disabled);
  EXPECT_TRUE(panel().ModeButton(2)->disabled);
  EXPECT_TRUE(panel().ModeButton(2)->inputDisabled);
  EXPECT_EQ(panel().ModeButton(2)->ChooseImage(), disabledFace);

  const uint8_t ownable = b.Ownable;
  b.Ownable = 0;
  Select(block);
  EXPECT_TRUE(panel().ModeButton(1)->disabled);
  EXPECT_EQ(panel().ModeButton(1)->ChooseImage(), disabledFace);
  b.Ownable = ownable;

  b.BuildingRights = kRightsGranted;
  Select(block);
  EXPECT_FALSE(panel().ModeButton(2)->disabled);
  EXPECT_NE(panel().ModeButton(2)->ChooseImage(), disabledFace);
}

// A block nobody may lease: its lease button is greyed and a click on it
// does nothing, but the pointer resting on it says why (a block of a
// district the level opens later, that it opens later); on a block that may
// be leased the same button says what it does. The pointer and the clicks go
// in as the window's mouse messages.
TEST_F(SelectionInfoTest, AGreyedLeaseButtonSaysWhyTheBlockCannotBeLeased) {
  AddPlayer("Ada", 0, 50000);
  const int32_t block = OrdinaryBlock();
  auto tipOf = [](int32_t textId) {
    CTextRect t;
    t.SetRect(0, 0, 150, 480);
    t.AddTextId(textId);
    return Joined(t);
  };
  PanelsHand hand;
  struct Case {
    const char* what;
    bool ownable, later;
    int32_t tip;
  };
  for (const Case& c : {Case{"a block nobody may lease", false, false, 58},
                        Case{"a block of a district the level opens later", false, true, 4280},
                        Case{"a block for lease", true, false, 50}}) {
    SCOPED_TRACE(c.what);
    const bool ownable = c.ownable;
    g_Blocks[size_t(block)].Ownable = ownable;
    g_Blocks[size_t(block)].ForSaleLater = c.later;
    panel().Open();
    Select(block);
    CIconButton* lease = panel().ModeButton(1);
    ASSERT_TRUE(lease->visible);
    EXPECT_EQ(lease->disabled, !ownable);
    const UIRect r = MovedRect(lease->Rect(), lease->OwnerModel());
    hand.hand.MoveTo(0, 0);
    hand.hand.MoveTo((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    hand.hand.MoveTo((r.x1 + r.x2) / 2 + 1, (r.y1 + r.y2) / 2);
    ASSERT_EQ(HoverInfo().tooltipWidget, lease);
    EXPECT_TRUE(HoverInfo().shown);
    EXPECT_EQ(Joined(HoverInfo().text), tipOf(c.tip));
    hand.hand.ClickAt((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    EXPECT_EQ(page().view, ownable ? kBlockViewLease : kBlockViewLists);
    ClickMode(0);
  }
}

// The summary says what holds for a block, in its lines as the panel draws
// them: a civic block, which has no lease key, says why, and so does a
// block of a district the level opens later, whose key is greyed; the
// leaseholder's rights read "preparing" for as long as the city prepares
// them, whatever the leaseholder has built meanwhile (a building going up
// said beside it); a block back with the city has its rights for whoever
// builds there, no leaseholder's "granted"; the other cases read as before.
TEST_F(SelectionInfoTest, TheSummarySaysWhyACivicBlockHasNoLeaseKeyAndWhatTheRightsAllow) {
  CPlayer* ada = AddPlayer("Ada", 0, 50000);
  AddPlayer("Bob", 1, 50000);
  auto textOf = [](int32_t textId) {
    CTextRect t;
    t.SetRect(0, 0, 600, 480);
    t.AddTextId(textId);
    return Joined(t);
  };
  // The summary's lines after the panel has drawn them.
  auto summaryDrawn = [&](int32_t block) {
    panel().Open();
    Select(block);
    GamePanels().Draw();
    return Joined(page().summary->left) + " | " + Joined(page().summary->right);
  };
  const int32_t civic = CivicBlock();
  ASSERT_GE(civic, 0);
  EXPECT_NE(summaryDrawn(civic).find(textOf(4250)), std::string::npos) << summaryDrawn(civic);
  EXPECT_FALSE(panel().ModeButton(1)->visible);

  const int32_t block = OrdinaryBlock();
  CBlock& b = g_Blocks[size_t(block)];
  EXPECT_EQ(summaryDrawn(block).find(textOf(4250)), std::string::npos);
  EXPECT_EQ(summaryDrawn(block).find(textOf(4280)), std::string::npos);
  b.Ownable = 0, b.ForSaleLater = 1;
  EXPECT_NE(summaryDrawn(block).find(textOf(4280)), std::string::npos) << summaryDrawn(block);
  EXPECT_TRUE(panel().ModeButton(1)->visible && panel().ModeButton(1)->disabled);
  b.Ownable = 1, b.ForSaleLater = 0;
  struct Case {
    const char* what;
    int32_t owner;  // player number, 0 the city
    int32_t rights;
    int32_t builder;  // who put up the block's shop: -1 no shop, 0 the city
    int32_t status;   // the shop's
    int32_t text;
  };
  const Case cases[] = {
      {"the city's, never leased", 0, kRightsNone, -1, 0, 13},
      {"back with the city", 0, kRightsGranted, -1, 0, 4252},
      {"Ada's, rights asked for", 1, kRightsPreparing, -1, 0, 17},
      {"Ada's, rights asked for, the city's old shop standing", 1, kRightsPreparing, 0, kStatusComplete, 17},
      {"Ada's, rights asked for, her shop going up", 1, kRightsPreparing, 1, kStatusPhase1, 4281},
      {"Ada's, rights asked for, her shop finished", 1, kRightsPreparing, 1, kStatusComplete, 17},
      {"Ada's, rights granted", 1, kRightsGranted, 1, kStatusPhase1, 21},
      {"Bob's, rights being prepared", 2, kRightsPreparing, 2, kStatusPhase1, 15},
  };
  ASSERT_EQ(ada->index, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (CBusiness& x : g_Businesses) x = CBusiness{};
    b.Owner = uint8_t(c.owner);
    b.BuildingRights = c.rights;
    CBuilding* shop = c.builder < 0 ? nullptr : GetBuilding(AddBusiness(block, 0, c.owner, 10).Building);
    if (shop) shop->Owner = uint8_t(c.builder), shop->Status = c.status;
    const std::string drawn = summaryDrawn(block);
    EXPECT_NE(drawn.find(textOf(c.text)), std::string::npos) << drawn;
    // Rights still being prepared (the city plan's rights view counts their
    // hours down) are never "granted" on the page.
    if (c.rights == kRightsPreparing) {
      EXPECT_EQ(drawn.find(textOf(21)), std::string::npos) << drawn;
    }
    if (shop) shop->Status = kStatusComplete, shop->Owner = 0;
  }
}

TEST_F(SelectionInfoTest, LeaseOfferNeverBelowTheLeasePrice) {
  AddPlayer("Ada", 0, 50000);
  const int32_t block = OrdinaryBlock();
  g_Blocks[size_t(block)].Prestige = 5;  // a price above the spin arrow's start of 1000
  const float price = g_Blocks[size_t(block)].GetLeasePrice();
  ASSERT_GT(price, 1000.0f);
  Select(block);
  ClickMode(1);
  ASSERT_EQ(page().view, kBlockViewLease);
  EXPECT_GE(page().offer->value, price);
  EXPECT_EQ(page().offer->minimum, price);
  EXPECT_TRUE(page().leaseButton->visible);

  // The owner is offered half the price to give it up.
  g_Blocks[size_t(block)].Owner = 1;
  panel().RefreshPage();
  EXPECT_EQ(page().offer->value, float(int32_t(price / 2)));
  EXPECT_EQ(page().leaseButton->labelTextId, 48);
}

// The lease button's label reads on its gold face (an image, the same on
// both renderers), and once the lease is asked for, the lists' bright green
// title on its strip (opaque on both).
TEST_F(SelectionInfoTest, TheLeaseButtonAndTheListsTitleRead) {
  const int32_t block = LeaseViewOfABlock();
  CSoftwareRenderer soft;
  ASSERT_TRUE(OpenSoftwareWithInterfacePages(soft));
  // Measured as drawn: the glyphs against the pixels just behind them.
  auto expectReads = [&](CTextRect& text, const char* what, const std::function<void()>& draw) {
    uint32_t* pixels = DrawnBySoftware(soft, draw);
    ASSERT_NE(pixels, nullptr);
    ASSERT_GT(text.LineCount(), 0) << what;
    const uint32_t colour = TextColourTable[text.lineColour[0]];
    const DrawnText drawn = MeasureDrawnText(pixels, LinesRect(text), colour);
    const LeastContrast least = LeastContrastBehind(pixels, {}, drawn, colour);
    std::free(pixels);
    EXPECT_GT(drawn.glyphPixels, 10) << what << ": not drawn";
    EXPECT_GE(least.soft, kReadableContrast) << what << std::hex << ": " << drawn.drawn << " on " << least.softBacking;
  };
  CIconButton& lease = *page().leaseButton;
  expectReads(lease.label, "the lease button", [&] {
    lease.Update();
    lease.DrawSelf();
  });
  panel().OnEvent(kNotifyClicked, page().leaseId, 0);
  HandlePanelGameEvent(AuctionEvent{kAuctionAnnounced, block, 0, 1000, 120});
  ASSERT_EQ(page().view, kBlockViewLists);
  CTextRect& title = *panel().statusStrip;
  expectReads(title, "the lists' title", [&] { title.Draw(title.OwnerModel()); });
  soft.Close();
}

TEST_F(SelectionInfoTest, LeaseButtonPostsTheRequestAndMarksItPending) {
  AddPlayer("Ada", 0, 50000);
  const int32_t block = OrdinaryBlock();
  Select(block);
  ClickMode(1);
  EventQueue().Clear();
  panel().OnEvent(kNotifyClicked, page().leaseId, 0);
  EXPECT_EQ(LocalBlockMarks(block).Request, 1);
  EXPECT_EQ(g_Blocks[size_t(block)].Owner, 0) << "the page changes no record itself";
  EXPECT_FALSE(PostedMessages().empty());
  EXPECT_FALSE(page().leaseButton->visible);
  // The lease view says the request waits for its answer.
  EXPECT_TRUE(page().pendingMessage->visible);
  std::string said;
  for (int32_t l = 0; l < page().pendingMessage->LineCount(); ++l)
    said += (l ? " " : "") + page().pendingMessage->LineText(l);
  EXPECT_EQ(said, "A request for this block is waiting for an answer.");
  page().OnBlockRequestAnswered(block, true);
  EXPECT_EQ(LocalBlockMarks(block).Request, 0);
}

// An auction of the block shown in the lease view takes the page to its
// lists: the lease view's lines go, the summary shows alone.
TEST_F(SelectionInfoTest, ARequestUnderWayTakesTheLeaseViewToTheLists) {
  const int32_t block = LeaseViewOfABlock();
  LocalBlockMarks(block).Request = 2;
  panel().NotifyBlockAuction(block);
  EXPECT_EQ(page().view, kBlockViewLists);
  for (const CTextRect* line : page().leaseLines) EXPECT_FALSE(line->visible);
  EXPECT_FALSE(page().leaseButton->visible);
  EXPECT_TRUE(page().summary->visible);
}

// The waiting request's message belongs to its block's lease view: it goes
// with the view and never shows on the summary or on another block's page.
TEST_F(SelectionInfoTest, TheWaitingRequestsMessageStaysInItsLeaseView) {
  AddPlayer("Ada", 0, 50000);
  const int32_t block = OrdinaryBlock();
  Select(block);
  ClickMode(1);
  panel().OnEvent(kNotifyClicked, page().leaseId, 0);
  ASSERT_TRUE(page().pendingMessage->visible);
  panel().NotifyBlockAuction(block);
  EXPECT_EQ(page().view, kBlockViewLists);
  EXPECT_FALSE(page().pendingMessage->visible) << "over the summary";
  int32_t other = block + 1;
  while (!g_Blocks[size_t(other)].InUse) ++other;
  Select(other);
  panel().NotifyBlockAuction(block);
  EXPECT_FALSE(page().pendingMessage->visible) << "on another block's page";
}

// A lease that went to auction and was won: the auction took the page to
// its lists, and the rights view opens once the block is the player's,
// with no second pick of the block. The events come as the session sends
// them: the auction's end answers the request, then the block passes.
TEST_F(SelectionInfoTest, ALeaseWonAtAuctionLeavesTheRightsViewOpen) {
  CPlayer* ada = AddPlayer("Ada", 0, 50000);
  const int32_t block = OrdinaryBlock();
  Select(block);
  ClickMode(1);
  panel().OnEvent(kNotifyClicked, page().leaseId, 0);
  ASSERT_TRUE(panel().ModeButton(2)->inputDisabled);
  HandlePanelGameEvent(AuctionEvent{kAuctionAnnounced, block, 0, 1000, 120});
  ASSERT_EQ(page().view, kBlockViewLists);
  HandlePanelGameEvent(BlockAnsweredEvent{block, 0});
  HandlePanelGameEvent(AuctionEvent{kAuctionEnded, block, 1, 1000, 0});
  ada->TakeBlock(block, 1000);
  HandlePanelGameEvent(BlockAnsweredEvent{block, 0});
  EXPECT_FALSE(panel().ModeButton(2)->inputDisabled);
  ClickMode(2);
  EXPECT_EQ(page().view, kBlockViewRights);
  EXPECT_TRUE(page().rightsButton->visible);
  // The view is headed by its own name and asks the player to ask the
  // city; once asked, it says the rights are being prepared.
  auto text = [](int32_t id) {
    std::string s;
    InterfaceTextSystem().GetTextAscii(s, id);
    return s;
  };
  ASSERT_GT(panel().statusStrip->LineCount(), 0);
  EXPECT_EQ(panel().statusStrip->LineText(0), text(1152));
  ASSERT_GT(page().rightsMessage->LineCount(), 0);
  EXPECT_EQ(page().rightsMessage->LineText(0).substr(0, 20), text(1202).substr(0, 20));
  panel().OnEvent(kNotifyClicked, page().rightsId, 0);
  EXPECT_FALSE(page().rightsButton->visible);
  ASSERT_GT(page().rightsMessage->LineCount(), 0);
  EXPECT_EQ(page().rightsMessage->LineText(0).substr(0, 20), text(1203).substr(0, 20));
}

// The hammer's tooltip, the pointer resting on the key, keeps off the words
// of the rights view ("Ask the city to prepare them."), a text nested in
// the panel, in English and in French: the box drawn for it covers none of
// the letters the panel draws there.
TEST_F(SelectionInfoTest, TheHammersTooltipKeepsOffTheRightsViewsWords) {
  CPlayer* ada = AddPlayer("Ada", 0, 50000);
  const int32_t block = OrdinaryBlock();
  ada->TakeBlock(block, 1000);
  PanelsHand hand;
  for (const char* language : {"usa", "f"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(LoadInterfaceFonts(language, 640));
    CreateHudPanelSets();
    panel().Open();
    for (int step = 0; panel().animating && step < 1000; ++step) panel().StepAnimation();
    Select(block);
    ClickMode(2);
    ASSERT_EQ(page().view, kBlockViewRights);
    CTextRect& words = *page().rightsMessage;
    ASSERT_GT(words.LineCount(), 0);
    const UIRect wordsBox = MovedRect(words.Rect(), words.OwnerModel());
    std::vector<UIRect> letters;
    for (const DrawnGlyph& g : GlyphsDrawnBy([&] { panel().DrawTree(); }))
      if (Overlap(g.rect, wordsBox)) letters.push_back(g.rect);
    ASSERT_FALSE(letters.empty()) << "the rights view draws no words";
    CIconButton* hammer = panel().ModeButton(2);
    const UIRect r = MovedRect(hammer->Rect(), hammer->OwnerModel());
    hand.hand.MoveTo(0, 0);
    hand.hand.MoveTo((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    hand.hand.MoveTo((r.x1 + r.x2) / 2 + 1, (r.y1 + r.y2) / 2);
    ASSERT_EQ(HoverInfo().tooltipWidget, hammer);
    for (int i = 0; i <= kHoverShowAfterFrames; ++i) HoverInfo().CountFrame();
    RectRecorder recorder;
    DrawnInto(recorder, [] { HoverInfo().Draw(); });
    ASSERT_FALSE(recorder.rects.empty()) << "no tooltip drawn";
    const Vec3* c = recorder.rects.front().corners;
    const UIRect tip{std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
                     std::max(c[0].y, c[2].y), 0.5f};
    for (const UIRect& l : letters)
      EXPECT_FALSE(Overlap(tip, l)) << "the tooltip " << tip.x1 << "," << tip.y1 << "-" << tip.x2 << "," << tip.y2
                                    << " covers a letter at " << l.x1 << "," << l.y1;
    hand.hand.MoveTo(0, 0);
    ClickMode(0);
  }
  ASSERT_TRUE(LoadInterfaceFonts("usa", 640));
  CreateHudPanelSets();
}

TEST_F(SelectionInfoTest, PeriodArrowsWrap) {
  const int32_t block = OrdinaryBlock();
  AddBusiness(block, 0, 0, 10);
  Select(block);
  panel().OnEvent(kNotifyClicked, panel().TabButton(2)->id, 0);
  ASSERT_EQ(page().listMode, kBlockProfit);
  EXPECT_TRUE(page().leftArrow->visible);
  const struct { int32_t arrow, expected; } steps[] = {{page().rightId, 0}, {page().leftId, 1}, {page().leftId, 0},
                                                       {page().leftId, 1}};
  for (const auto& s : steps) {
    panel().OnEvent(kNotifyClicked, s.arrow, 0);
    EXPECT_EQ(page().profitPeriod, s.expected);
  }
}

TEST_F(SelectionInfoTest, GroundRentGroupsByOwnerWithTotals) {
  AddPlayer("Ada", 0);
  AddPlayer("Bob", 1);
  const int32_t block = OrdinaryBlock();
  g_Blocks[size_t(block)].Owner = 2;  // Bob holds the lease
  AddBusiness(block, 0, 0, 7);        // the city's
  AddBusiness(block, 0, 1, 11);       // Ada's
  AddBusiness(block, 0, 2, 13);       // Bob's own
  AddBusiness(block, 0, 2, 17);
  Select(block);
  panel().OnEvent(kNotifyClicked, panel().TabButton(1)->id, 0);
  const std::string left = Column(*page().rentList);
  // Bob's group first, then Ada, the city last.
  const size_t bob = left.find("Bob"), ada = left.find("Ada|");
  EXPECT_NE(bob, std::string::npos) << left;
  EXPECT_NE(ada, std::string::npos) << left;
  EXPECT_LT(bob, ada) << left;
  std::string right;
  for (int32_t l = 0; l < page().rentList->right.LineCount(); ++l) right += page().rentList->right.LineText(l) + "|";
  EXPECT_NE(right.find("18.00"), std::string::npos) << right;  // others: 7 + 11
  EXPECT_NE(right.find("30.00"), std::string::npos) << right;  // the owner's own: 13 + 17
}

// Each business's row picks its building when clicked.
TEST_F(SelectionInfoTest, GroundRentRowsPickTheirBuildings) {
  const int32_t block = OrdinaryBlock();
  const CBusiness& shop = AddBusiness(block, 0, 0, 7);
  Select(block);
  panel().OnEvent(kNotifyClicked, panel().TabButton(1)->id, 0);
  std::vector<std::pair<int32_t, int32_t>> picked;  // object index, building
  struct Picker : UiGame {
    std::vector<std::pair<int32_t, int32_t>>* picked = nullptr;
    bool ObjectExists(const UiObjectRef&) override { return true; }
    void SelectObject(const UiObjectRef& o, int32_t building) override { picked->emplace_back(o.index, building); }
  } picker;
  picker.picked = &picked;
  UiGame* const saved = Ui().game;
  Ui().game = &picker;
  int32_t rows = 0;
  for (CRichTextLink* link : page().rentList->lineLink)
    if (link->targetBuilding == shop.Building) {
      ++rows;
      link->OnEvent(kNotifyClicked, link->button ? link->button->id : 0, 0);
    }
  Ui().game = saved;
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(picked, (std::vector<std::pair<int32_t, int32_t>>{{block, shop.Building}}));
}

TEST_F(SelectionInfoTest, ListWithoutBusinessesShowsTheEmptyLine) {
  Select(OrdinaryBlock());
  panel().OnEvent(kNotifyClicked, panel().TabButton(3)->id, 0);
  EXPECT_TRUE(page().valueList->visible);
  EXPECT_FALSE(page().valueScroll->visible);
  EXPECT_FALSE(page().leftArrow->visible);
  EXPECT_EQ(page().valueList->left.LineCount(), 1);
}

TEST_F(SelectionInfoTest, UtilityGroupSumsEveryBusinesssNeedAndSharesLeaveTheOwnerOut) {
  AddPlayer("Ada", 0);
  const int32_t works = FindBlockByKey("BRIGHTWELL_WORKS");
  ASSERT_GE(works, 0);
  g_Blocks[size_t(works)].Owner = 1;
  g_BusinessTypes[0].WaterNeed = 2.5f;  // per footprint unit
  AddBusiness(OrdinaryBlock(), 0, 0, 5);  // the city's: one unit
  AddBusiness(OrdinaryBlock(), 0, 1, 5);  // Ada's: one unit
  Select(works);
  EXPECT_EQ(page().listMode, kBlockSummary);
  EXPECT_TRUE(page().specialList->visible);
  std::string right;
  for (int32_t l = 0; l < page().specialList->right.LineCount(); ++l)
    right += page().specialList->right.LineText(l) + "|";
  EXPECT_NE(right.find("5.00|"), std::string::npos) << right;  // the whole group: 2 x 2.50
  EXPECT_NE(right.find("1.25"), std::string::npos) << right;   // a quarter of it
  panel().OnEvent(kNotifyClicked, panel().TabButton(1)->id, 0);
  ASSERT_EQ(page().listMode, kBlockShares);
  EXPECT_EQ(panel().statusStrip->LineText(0), "Water works shares");
  const std::string shares = Column(*page().specialList);
  EXPECT_EQ(shares.find("Ada|"), std::string::npos) << "the owner's share is the last line, not a row";
  EXPECT_NE(shares.find("The City"), std::string::npos) << shares;
  g_BusinessTypes[0] = BusinessType{};
  ResetBusinessTypes();
}

TEST_F(SelectionInfoTest, LandscapeBusinessShowsAreaAndStarsOnly) {
  const int32_t block = OrdinaryBlock();
  CBusiness& park = AddBusiness(block, kTypeLandscape, 0, 0);
  park.Kind = kBusinessLandscape;
  SelectBusiness(park);
  ASSERT_EQ(panel().page, kInfoBusinessPage);
  const std::string lines = Column(*business().infoList);
  EXPECT_NE(lines.find("Area"), std::string::npos) << lines;
  EXPECT_NE(lines.find("Star rating"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("Ground rent"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("Profit"), std::string::npos) << lines;
  EXPECT_FALSE(business().leftArrow->visible);
  for (int32_t i : {1, 2, 3}) EXPECT_TRUE(panel().ModeButton(i)->inputDisabled) << i;
}

TEST_F(SelectionInfoTest, SubPageArrowsWrapAndTheGraphKeepsZeroInView) {
  const int32_t block = OrdinaryBlock();
  CBusiness& shop = AddBusiness(block, 0, 0, 5);
  shop.Kind = kBusinessShop;
  SelectBusiness(shop);
  ASSERT_TRUE(business().leftArrow->visible);
  const struct { int32_t arrow, expected; } steps[] = {
      {business().leftId, 2}, {business().leftId, 1}, {business().rightId, 2}, {business().rightId, 0}};
  for (const auto& s : steps) {
    panel().OnEvent(kNotifyClicked, s.arrow, 0);
    EXPECT_EQ(business().subPage, s.expected);
  }
  const CChart chart = ProfitGraphChart({40, 40, 40, 40}, 1950);
  EXPECT_EQ(chart.dataMinY, 0.0f);
  EXPECT_LE(chart.viewY, 0.0f);
  EXPECT_GE(chart.viewY + chart.viewHeight, 40.0f);
  const CChart losses = ProfitGraphChart({-10, -30, -20, -5}, 1950);
  EXPECT_EQ(losses.dataMaxY, 0.0f);
  // Every grid line of the profit axis carries its amount.
  EXPECT_EQ(chart.yKind, kChartMoney);
  EXPECT_EQ(chart.yLinesPerLabel, 1);
}

// The business page's heading between the chart's arrows in every
// language, on the page as the program builds it for that language's
// fonts: it lies whole between the arrows, and no row of the list above
// reaches down to them, also where the player's own shop on the player's
// own block says so in a long value beside the ground rent.
TEST_F(SelectionInfoTest, TheChartHeadingLiesBetweenItsArrowsClearOfTheListInEveryLanguage) {
  AddPlayer("Ada", 0);
  const int32_t block = OrdinaryBlock();
  g_Blocks[size_t(block)].Owner = 1;
  for (CBusiness& b : g_Businesses) b = CBusiness{};
  CBusiness& cityShop = AddBusiness(block, 0, 0, 5);
  CBusiness& adasShop = AddBusiness(block, 0, 1, 5);
  std::string table;
  for (const int32_t width : {640, 1024})
  for (const char* language : {"usa", "f", "ger", "hol", "spa", "swe", "nor", "dan", "fin"})
  for (CBusiness* shop : {&cityShop, &adasShop}) {
    const std::string where =
        std::string(language) + " " + std::to_string(width) + (shop == &adasShop ? " own" : " city's");
    SCOPED_TRACE(where);
    ASSERT_TRUE(LoadInterfaceFonts(language, width));
    CreateHudPanelSets();
    shop->Kind = kBusinessShop;
    SelectBusiness(*shop);
    ASSERT_TRUE(business().subHeading->visible);
    CTextRect& heading = *business().subHeading;
    const UIRect left = business().leftArrow->Rect(), right = business().rightArrow->Rect();
    const UIRect between{left.x2, left.y1, right.x1, left.y2, 0.5f};
    const std::string why = WhyNotInBox(heading, between);
    table += BoxTableRow(where, "chart heading", heading, why) + "\n";
    EXPECT_EQ(why, "") << Joined(heading);
    EXPECT_GE(heading.textScale, 0.75f) << "made smaller than the page allows";
    CRichTextBase& list = *business().infoList;
    list.left.Layout();
    list.right.Layout();
    for (int32_t row = 0; row < list.LongerColumn(); ++row) {
      const bool written = (row < list.left.LineCount() && list.left.LineText(row) != "" &&
                            list.left.LineText(row) != " ") ||
                           (row < list.right.LineCount() && list.right.LineText(row) != "" &&
                            list.right.LineText(row) != " ");
      const float bottom = float(list.left.lineTop + (row + 1) * list.left.lineHeight - list.left.lineSpacing);
      if (!written) continue;
      EXPECT_LE(bottom, left.y1) << "row " << row + 1 << " \"" << list.left.LineText(row) << "\" reaches y "
                                   << bottom << ", the arrows stand at " << left.y1;
    }
  }
  std::cout << table;
  ASSERT_TRUE(LoadInterfaceFonts("usa", 640));
  CreateHudPanelSets();
}

// The page's income, costs and profit are the day's account lines, so its
// profit is the figure the profit graph beneath it ends on.
TEST_F(SelectionInfoTest, IncomeCostsAndProfitAgreeWithTheAccountAndTheGraph) {
  const int32_t block = OrdinaryBlock();
  const struct {
    int32_t kind;
    float sales, rents, stock, groundRent, gas, other;
    const char *income, *costs, *profit;
  } cases[] = {
      {kBusinessShop, 45.5f, 0, -20, -5, -1.25f, 0, "$45.50", "$26.25", "$19.25"},
      {kBusinessShop, 6.8f, 0, -30, -10, -1.2f, 2, "$6.80", "$39.20", "-$32.40"},
      {kBusinessResidence, 0, 24, 0, -6, -0.5f, 0, "$24.00", "$6.50", "$17.50"},
  };
  for (const auto& c : cases) {
    CBusiness& x = AddBusiness(block, 0, 0, 5);
    x.Kind = c.kind;
    x.Accounts[kLineSales] = c.sales;
    x.Accounts[kLineRentReceived] = c.rents;
    x.Accounts[kLineStock] = c.stock;
    x.Accounts[kLineGroundRent] = c.groundRent;
    x.Accounts[kLineGas] = c.gas;
    x.Accounts[kLineOther] = c.other;
    SelectBusiness(x);
    ASSERT_EQ(panel().page, kInfoBusinessPage);
    const CRichTextBase& list = *business().infoList;
    auto valueOf = [&](const std::string& label) {
      for (int32_t l = 0; l < list.left.LineCount(); ++l)
        if (list.left.LineText(l) == label) return list.right.LineText(l);
      return std::string("(no ") + label + ")";
    };
    EXPECT_EQ(valueOf("Income"), c.income) << c.profit;
    EXPECT_EQ(valueOf("Costs"), c.costs) << c.profit;
    EXPECT_EQ(valueOf("Profit"), c.profit);
    EXPECT_FLOAT_EQ(business().GraphProfits()[3], x.GetProfit());
    EXPECT_FLOAT_EQ(business().GraphProfits()[3], business().profit);
  }
}

TEST_F(SelectionInfoTest, TypeListOffersOtherShopTypesOnly) {
  AddPlayer("Ada", 0, 1e6f);
  const int32_t block = OrdinaryBlock();
  MakeShopTypesFit({0, 1, 2, 43, kTypeApartments});
  CBusiness& shop = AddBusiness(block, 0, 1, 5);
  shop.Kind = kBusinessShop;
  SelectBusiness(shop);
  ClickMode(3);
  ASSERT_EQ(business().view, kBusinessViewType);
  const std::vector<int32_t> rows = LineValues(*business().typeList);
  const std::vector<int32_t> expected = {g_BusinessTypes[1].NameTextId, g_BusinessTypes[2].NameTextId};
  EXPECT_EQ(rows, expected);

  // A row chosen, then the change posted: the record waits for the message.
  panel().OnEvent(kNotifyLineChosen, business().typeListId, 1);
  EXPECT_FALSE(business().changeTypeButton->inputDisabled);
  EventQueue().Clear();
  panel().OnEvent(kNotifyClicked, business().changeTypeId, 0);
  EXPECT_EQ(shop.Type, 0);
  ASSERT_EQ(PostedMessages().size(), 1u);
  EXPECT_EQ(PostedMessages()[0][0], 16);
  EXPECT_TRUE(business().changeTypeButton->inputDisabled);
  EXPECT_EQ(LocalBuildingMarks(shop.Building).Trade, 1);
  ResetBusinessTypes();
}

TEST_F(SelectionInfoTest, SellAndDemolishPostMessagesAndTheAnswersMoveThePage) {
  AddPlayer("Ada", 0, 1e6f);
  const int32_t block = OrdinaryBlock();
  CBusiness& shop = AddBusiness(block, 0, 1, 5);
  shop.Kind = kBusinessShop;
  SelectBusiness(shop);
  CBuilding& building = *GetBuilding(shop.Building);
  ClickMode(2);
  EXPECT_EQ(business().actionButton->labelTextId, 1416);
  EventQueue().Clear();
  panel().OnEvent(kNotifyClicked, business().actionId, 0);
  EXPECT_EQ(shop.Owner, 1) << "the page changes no record itself";
  EXPECT_EQ(LocalBuildingMarks(building.Id).Trade, 1);
  ASSERT_EQ(PostedMessages().size(), 1u);
  EXPECT_EQ(PostedMessages()[0][0], 17);
  business().OnBusinessTraded(building.Id);
  EXPECT_EQ(LocalBuildingMarks(building.Id).Trade, 0);
  EXPECT_EQ(business().view, kBusinessViewInfo);

  ClickMode(4);
  ASSERT_EQ(business().view, kBusinessViewDemolish);
  EventQueue().Clear();
  panel().OnEvent(kNotifyClicked, business().demolishId, 0);
  EXPECT_EQ(LocalBuildingMarks(building.Id).Demolish, 1);
  ASSERT_EQ(PostedMessages().size(), 1u);
  EXPECT_EQ(PostedMessages()[0][0], 14);
  business().OnDemolitionStarted(building.Id);
  EXPECT_EQ(panel().page, kInfoBlockPage);
  EXPECT_EQ(CurrentInfoSelection().building, -1);
}

// The business page after each of its views, the list button and the price
// panel's OK, all clicked through the window's mouse messages: it comes back
// in its info view alone, the view it showed gone, its chart heading
// written between the arrows and its two tabs wearing their icons.
TEST_F(SelectionInfoTest, ThePricePanelsOkBringsThePageBackInItsInfoViewAlone) {
  AddPlayer("Ada", 0, 1e6f);
  const int32_t block = OrdinaryBlock();
  MakeShopTypesFit({0, 1, 2});
  CBusiness& shop = AddBusiness(block, 0, 1, 5);
  shop.Kind = kBusinessShop;
  CBuilding* building = GetBuilding(shop.Building);
  PanelsHand hand;
  const auto settle = [](CPanel& p) {
    for (int step = 0; p.animating && step < 1000; ++step) p.StepAnimation();
  };
  const auto click = [&](const CWidget& w) {
    const UIRect r = MovedRect(w.Rect(), w.OwnerModel());
    hand.hand.ClickAt((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
  };
  const struct {
    int32_t view;
    const char* name;
  } views[] = {{kBusinessViewInfo, "info"}, {kBusinessViewSell, "sell"}, {kBusinessViewType, "type"},
               {kBusinessViewDemolish, "demolish"}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.name);
    business().Reset();
    g_SelectedBuilding = building;
    panel().Open();
    SelectBusiness(shop);
    settle(panel());
    if (v.view != kBusinessViewInfo) click(*panel().ModeButton(v.view));
    ASSERT_EQ(business().view, v.view);
    click(*panel().ModeButton(kBusinessViewPanel));
    ASSERT_TRUE(Hud().business.open);
    settle(Hud().business);
    settle(panel());
    click(*Hud().business.ok);
    ASSERT_FALSE(Hud().business.open);
    ASSERT_TRUE(panel().open);
    settle(panel());
    hand.hand.Still();

    EXPECT_EQ(business().view, kBusinessViewInfo);
    EXPECT_TRUE(panel().ModeButton(0)->IsPressed());
    EXPECT_FALSE(business().valueList->visible) << "the sell view's figures";
    EXPECT_FALSE(business().actionButton->visible) << "the sell button";
    EXPECT_FALSE(business().typeList->visible || business().typeLabel->visible) << "the type view";
    EXPECT_FALSE(business().demolishLabel->visible || business().demolishButton->visible) << "the demolish view";
    EXPECT_TRUE(business().infoList->visible);
    for (int32_t t = 0; t < 2; ++t) {
      const CIconButton& tab = *panel().TabButton(t);
      EXPECT_TRUE(tab.visible) << "tab " << t;
      EXPECT_GE(tab.overlayImage, 0) << "tab " << t << " has no icon";
    }
    // The heading's words as the panel draws them, between the arrows.
    const UIRect heading = MovedRect(business().subHeading->Rect(), panel().LayoutEntity());
    const std::vector<DrawnGlyph> drawn = GlyphsDrawnBy([&] { panel().DrawSelf(); });
    const auto inHeading = std::count_if(drawn.begin(), drawn.end(), [&](const DrawnGlyph& g) {
      const float x = (g.rect.x1 + g.rect.x2) / 2, y = (g.rect.y1 + g.rect.y2) / 2;
      return x > heading.x1 && x < heading.x2 && y > heading.y1 && y < heading.y2;
    });
    EXPECT_GT(inHeading, 0) << "the chart heading is drawn empty";
  }
  g_SelectedBuilding = nullptr;
  ResetBusinessTypes();
}

TEST_F(SelectionInfoTest, PersonPageReadsTheHouseholdOnlyWhenThereIsOne) {
  CPerson& p = g_People[7];
  const CPerson saved = p;
  p = CPerson{};
  p.InUse = 1;
  p.Index = 7;
  p.Household = -1;  // a visitor without a household
  p.HomeBuilding = -1;
  CurrentInfoSelection() = InfoSelection{};
  CurrentInfoSelection().person = 7;
  panel().ShowPage(kInfoPersonPage);
  Settle();
  const CRichTextRect2& list = *panel().personPage.list;
  const std::string lines = Column(list);
  EXPECT_NE(lines.find("Household savings"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("Home|"), std::string::npos) << "no home section without a home";
  EXPECT_EQ(lines.find("Rent"), std::string::npos);
  EXPECT_FALSE(panel().titleLine1->LineText(0).empty());
  p = saved;
}

// The work section names the business of the building the person works in,
// not the first business of the work block.
TEST_F(SelectionInfoTest, PersonPageNamesTheBusinessOfThePersonsOwnWorkplace) {
  const int32_t block = OrdinaryBlock();
  const CBusiness& first = AddBusiness(block, 0, 0, 10);
  const CBusiness& second = AddBusiness(block, 2, 0, 10);
  ASSERT_NE(first.GetTypeNameId(), second.GetTypeNameId());
  CPerson& p = g_People[7];
  const CPerson saved = p;
  const PersonCycle savedCycle = g_PersonCycles[7];
  p = CPerson{};
  p.InUse = 1;
  p.Index = 7;
  p.Household = -1;
  p.WorkBlock = uint8_t(block);
  DoorOf(second.Building, g_PersonCycles[7].WorkDoor);
  CurrentInfoSelection() = InfoSelection{};
  CurrentInfoSelection().person = 7;
  panel().ShowPage(kInfoPersonPage);
  Settle();
  std::string second_name, first_name;
  InterfaceTextSystem().GetTextAscii(second_name, second.GetTypeNameId());
  InterfaceTextSystem().GetTextAscii(first_name, first.GetTypeNameId());
  const std::string lines = Column(*panel().personPage.list);
  EXPECT_NE(lines.find(second_name), std::string::npos) << lines;
  EXPECT_EQ(lines.find(first_name), std::string::npos) << lines;
  p = saved;
  g_PersonCycles[7] = savedCycle;
}

// The block summary of the player's own block whose rights are being
// prepared: each field on its own line, its value beside its label ("Being
// prepared" beside "Building rights", the lease hours on the next line), in
// every language.
TEST_F(SelectionInfoTest, TheSummaryKeepsEachFieldOnItsLine) {
  CPlayer* ada = AddPlayer("Ada", 0, 50000);
  const int32_t block = OrdinaryBlock();
  ada->TakeBlock(block, 1000);
  g_Blocks[size_t(block)].BuildingRights = kRightsPreparing;
  g_Blocks[size_t(block)].LeaseHours = 359;
  for (const char* language : {"usa", "ger", "dan", "spa", "f", "fin", "hol", "nor", "swe"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(LoadInterfaceFonts(language, 640));
    Select(block);
    const CRichTextRect2& summary = *page().summary;
    ASSERT_TRUE(summary.visible);
    std::vector<std::pair<std::string, std::string>> rows;
    for (int32_t i = 0; i < summary.LongerColumn(); ++i)
      rows.emplace_back(i < summary.left.LineCount() ? summary.left.LineText(i) : "",
                        i < summary.right.LineCount() ? summary.right.LineText(i) : "");
    std::string all;
    for (const auto& [label, value] : rows) all += "[" + label + "|" + value + "]";
    // Owner, prestige, rights, lease hours: four lines, each with a label and a value.
    if (rows.size() != 4u) {
      ADD_FAILURE() << all;
      continue;
    }
    for (const auto& [label, value] : rows) {
      EXPECT_NE(label.find_first_not_of(' '), std::string::npos) << all;
      EXPECT_NE(value.find_first_not_of(' '), std::string::npos) << all;
    }
    EXPECT_EQ(rows[3].second, "359") << all;
  }
  ASSERT_TRUE(LoadInterfaceFonts("usa", 640));
}

}  // namespace

// An auction announced for the selected block while its lease is pending
// sends the page back to its lists with the rights button held, and shows
// the pending message.
TEST_F(SelectionInfoTest, AnAuctionOfTheSelectedBlockHoldsItsPage) {
  AddPlayer("Ada", 0, 50000);
  const int32_t block = OrdinaryBlock();
  Select(block);
  ClickMode(1);
  LocalBlockMarks(block).Request = 1;
  HandlePanelGameEvent(AuctionEvent{kAuctionAnnounced, block, 0, 1000, 120});
  EXPECT_TRUE(panel().ModeButton(0)->IsPressed());
  EXPECT_FALSE(panel().ModeButton(1)->IsPressed());
  EXPECT_TRUE(panel().ModeButton(2)->inputDisabled);
  EXPECT_GT(page().pendingMessage->LineCount(), 0);
  LocalBlockMarks(block).Request = 0;
}
