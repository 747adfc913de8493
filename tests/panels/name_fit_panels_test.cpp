// Every panel of play that draws a player's name in a fixed width, open as
// a game has it, with the longest name a player may have (31 W's) and a
// short one, with the fonts of a 640 and a 1024 wide screen: measured from
// the glyphs the panels hand the renderer, the long name stays inside its
// box (the statistics' row short of its own figure), its letters no
// smaller than the names' rule allows, cut with "..." where it still does
// not fit; the short one is drawn whole at its size. A name beside other
// words (the block page's owner, the auction's bid lines) keeps to the room
// they leave it; a second seat of the same name ("<name> 2") keeps its
// number after the cut. A place that is not found fails. The table of
// every measure is printed.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "drawn_names.h"
#include "panels_fixture.h"

#include "panels/auction_panels.h"
#include "panels/city_overview_panel.h"
#include "panels/panel_events.h"
#include "panels/stats_panel.h"
#include "panels/time_panel.h"
#include "panels/selection_info_panel.h"
#include "session/auction.h"
#include "session/goals.h"
#include "session/seat_names.h"
#include "ui/buttons.h"
#include "ui/game_panels.h"

namespace {

class NameFitPanelsTest : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    ResetAuction();
    SetQuickAuction(false);
  }
  void TearDown() override {
    ResetAuction();
    Session() = SessionState{};
    UseScreenWidth(640);
    PanelsTest::TearDown();
  }
  static void UseScreenWidth(int32_t width) {
    ASSERT_TRUE(LoadInterfaceFonts("usa", width));
    Ui().screenWidth = width;
  }
  static void Settle(CPanelManager& set) {
    for (CPanel* p : set.Panels())
      for (int step = 0; p->animating && step < 1000; ++step) p->StepAnimation();
  }
  static UIRect OnScreen(const CTextRect& t) { return MovedRect(t.Rect(), t.OwnerModel()); }
  // A block of a district (not civic, a utility or a railroad), ownable.
  static int32_t OrdinaryBlock() {
    for (int32_t i = 0; i < kBlockCount; ++i) {
      CBlock& b = g_Blocks[size_t(i)];
      const std::string key = g_BlockDefs[size_t(b.DefIndex)].Key;
      if (b.InUse && g_BlockDefs[size_t(b.DefIndex)].District != 0 && key.find("RAILROAD") == std::string::npos &&
          key != "GASWORKS" && key != "TELECOMS" && key != "VOLTARA_COMPANY" && key != "BRIGHTWELL_WORKS") {
        b.Ownable = 1;
        return i;
      }
    }
    ADD_FAILURE() << "no ordinary block";
    return 0;
  }

  // Every panel, with `name` the local player's and a computer player
  // beside it; the table's rows.
  std::string MeasureEveryPanel(const std::string& name, int32_t width, bool whole) {
    const int32_t ws = int32_t(std::count(name.begin(), name.end(), 'W'));
    std::string rows;
    auto check = [&](const std::vector<DrawnGlyph>& drawn, const NamePlace& place) {
      rows += CheckDrawnName(drawn, place, ws, width, whole);
    };
    PlayerTable().DeleteAllPlayers();
    ResetHudPanels();
    CPlayer* local = AddPlayer(name.c_str(), 0, 0);
    AddPlayer("Otto Brannigan", 3, 0);
    // A second seat of the same name, numbered as every machine seats it.
    const std::string seated = SeatName(name, std::vector<std::string>{name});
    EXPECT_EQ(seated.substr(seated.size() - 2), " 2");
    CPlayer* second = AddPlayer(seated.c_str(), 5, 0);
    auto checkSeat = [&](const std::vector<DrawnGlyph>& drawn, const NamePlace& place) {
      const int32_t seatedWs = int32_t(std::count(seated.begin(), seated.end(), 'W'));
      rows += CheckDrawnName(drawn, place, seatedWs, width, whole, seated.back());
    };
    // As a game opens: the clock's panel with the player's name, and the
    // statistics' panel on "Today's profit".
    OpenStartingHudPanels();
    GameGoal().kind = OBJECTIVE_PROFIT;
    Hud().stats.Open();
    Hud().time.UpdateTexts();
    Settle(GamePanels());
    const std::vector<DrawnGlyph> hud = GlyphsDrawnBy([] { GamePanels().Draw(); });
    check(hud, {"top-right player panel", OnScreen(Hud().time.name), Hud().time.name.font});
    CStatsPanel& stats = Hud().stats;
    int32_t rowsFound = 0;
    for (int32_t rank = 0; rank < stats.slotCount; ++rank) {
      CStatsPanel::Slot& s = stats.slots[size_t(stats.order[size_t(rank)])];
      if (s.player != local->index && s.player != second->index) continue;
      ++rowsFound;
      // The name's row ends where its figure begins.
      UIRect box = OnScreen(s.name);
      s.value.Layout();
      const CLayoutEntity* m = s.value.OwnerModel();
      box.x2 = float(s.value.lineX[0]) + (m ? m->x : 0.0f) - 1;
      box.y2 = std::min(box.y2, box.y1 + float(s.name.lineHeight) + 2);
      const NamePlace place{"statistics panel's row (" + Joined(stats.title) + ")" +
                                (s.player == second->index ? ", second seat" : ""),
                            box, s.name.font, 1.0f, Joined(s.name)};
      if (s.player == second->index) checkSeat(hud, place);
      else check(hud, place);
    }
    EXPECT_EQ(rowsFound, 2) << "the statistics panel's rows of both seats";
    // The city overview's accounts, in the plan view: a button for each
    // player.
    FollowScreenMode(kScreenPlan);
    Hud().overview.Open();
    Hud().overview.SetPage(kOverviewAccounts);
    Settle(GamePanels());
    CIconButton* accounts = Hud().overview.modes[0];
    EXPECT_TRUE(accounts && accounts->visible) << "city overview's accounts button not found";
    if (CIconButton* b = accounts; b && b->visible) {
      const std::vector<DrawnGlyph> drawn = GlyphsDrawnBy([] { GamePanels().Draw(); });
      check(drawn, {"city overview's accounts button", MovedRect(b->Rect(), b->OwnerModel()), b->label.font});
    }
    Hud().overview.Close();
    FollowScreenMode(kScreenCity);
    HudScreenModePanels().Close(ModePanel::CityOverview);
    Hud().blockMarkers.Close();
    // The block page's lease view of a block the player holds: the owner
    // row, its name right of its label.
    const int32_t owned = OrdinaryBlock();
    g_Blocks[size_t(owned)].Owner = uint8_t(local->index + 1);
    CSelectionInfoPanel& selection = Hud().selection;
    CurrentInfoSelection() = InfoSelection{};
    CurrentInfoSelection().block = owned;
    selection.Open();
    selection.ShowPage(kInfoBlockPage);
    Settle(GamePanels());
    selection.ModeButton(1)->SetPressed(true);
    selection.OnEvent(kNotifyClicked, selection.ModeButton(1)->id, 0);
    EXPECT_EQ(selection.blockPage.view, kBlockViewLease) << "the block page's lease view not found";
    {
      CTextRect& label = *selection.blockPage.leaseLines[0];
      CTextRect& value = *selection.blockPage.leaseLines[1];
      label.Layout();
      const CLayoutEntity* m = label.OwnerModel();
      UIRect box = OnScreen(value);
      box.x1 = float(label.lineX[0] + label.ShownLineWidth(0)) + (m ? m->x : 0.0f) + 1;
      const std::vector<DrawnGlyph> drawn = GlyphsDrawnBy([] { GamePanels().Draw(); });
      check(drawn, {"block page's owner row", box, value.font});
    }
    selection.Close();
    g_Blocks[size_t(owned)].Owner = 0;
    CurrentInfoSelection() = InfoSelection{};
    // The auction the player opened: its countdown's opening line, the
    // room's top bid line with the player leading, and each bidder's tag.
    EXPECT_TRUE(StartAuction(kAuctionedBlock, local->index, 500));
    EXPECT_NE(CurrentAuction(), nullptr) << "the auction not found";
    if (CurrentAuction() != nullptr) {
      for (const GameEvent& e : TakeGameEvents()) HandlePanelGameEvent(e);
      CAuctionCountdownPanel& countdown = Hud().auctionCountdown;
      EXPECT_TRUE(countdown.open) << "the auction's countdown not found";
      const std::vector<DrawnGlyph> opening = GlyphsDrawnBy([&] { countdown.DrawSelf(); });
      check(opening, {"auction countdown's opening line", OnScreen(countdown.bidLabel), countdown.bidLabel.font});
      OpenAuctionScreen();
      for (const GameEvent& e : TakeGameEvents()) HandlePanelGameEvent(e);
      EXPECT_EQ(CurrentAuction()->leader, local->index);  // the opener holds the price
      CAuctionTopPanel& top = Hud().auctionTop;
      top.OnEvent(kMsgFrameTick, 0, 0);
      const std::vector<DrawnGlyph> line = GlyphsDrawnBy([&] { top.DrawSelf(); });
      check(line, {"auction room's top bid line", OnScreen(top.bidText), top.bidText.font});
      CAuctionBidPanel& bid = Hud().auctionBid;
      bid.RefreshBidders();
      // The tags as the room places them over the players' figures.
      bid.ShowTag(local->index, BidderTagAt(320, 240, false));
      bid.ShowTag(second->index, BidderTagAt(320, 360, false));
      const std::vector<DrawnGlyph> drawn = GlyphsDrawnBy([&] { bid.DrawTags(); });
      const CTextRect& tag = bid.names[size_t(local->index)];
      check(drawn, {"auction room's bidder tag", OnScreen(tag), tag.font, kTagTextScale});
      // The second tag's name line alone: its cash stands below it.
      CTextRect& secondTag = bid.names[size_t(second->index)];
      secondTag.Layout();
      UIRect nameLine = OnScreen(secondTag);
      nameLine.y2 = nameLine.y1 + float(secondTag.lineTop - int32_t(secondTag.y1) + secondTag.lineHeight);
      checkSeat(drawn, {"auction room's second seat's tag", nameLine, secondTag.font, kTagTextScale});
      ResetAuction();
    }
    return rows;
  }
  static constexpr int32_t kAuctionedBlock = 12;
  static constexpr float kTagTextScale = 0.7f;  // the size the bidders' tags are written at
};

TEST_F(NameFitPanelsTest, EveryNameOfPlayFitsItsBoxReadablyAndIsCutWithDotsAtBothSizes) {
  const std::string longest(31, 'W'), short_ = "Wes Wu";
  std::string table = DrawnNameTableHead();
  for (const int32_t width : {640, 1024}) {
    UseScreenWidth(width);
    for (const std::string& name : {longest, short_}) {
      SCOPED_TRACE(name + " at " + std::to_string(width));
      table += MeasureEveryPanel(name, width, name == short_);
    }
  }
  std::cout << table;
}

}  // namespace
