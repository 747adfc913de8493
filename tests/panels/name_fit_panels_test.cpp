// Every panel of play that draws a player's name in a fixed width, open as
// a game has it, with the longest name a player may have (31 W's) and a
// short one, with the fonts of a 640 and a 1024 wide screen: measured from
// the glyphs the panels hand the renderer, the long name stays inside its
// box (the statistics' row short of its own figure), its letters no
// smaller than the names' rule allows, cut with "..." where it still does
// not fit; the short one is drawn whole at its size. The table of every
// measure is printed.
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
#include "session/auction.h"
#include "session/goals.h"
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
    for (int32_t rank = 0; rank < stats.slotCount; ++rank) {
      CStatsPanel::Slot& s = stats.slots[size_t(stats.order[size_t(rank)])];
      if (s.player != local->index) continue;
      // The name's row ends where its figure begins.
      UIRect box = OnScreen(s.name);
      s.value.Layout();
      const CLayoutEntity* m = s.value.OwnerModel();
      box.x2 = float(s.value.lineX[0]) + (m ? m->x : 0.0f) - 1;
      box.y2 = std::min(box.y2, box.y1 + float(s.name.lineHeight) + 2);
      check(hud, {"statistics panel's row (" + Joined(stats.title) + ")", box, s.name.font, 1.0f, Joined(s.name)});
    }
    // The city overview's accounts, in the plan view: a button for each
    // player.
    FollowScreenMode(kScreenPlan);
    Hud().overview.Open();
    Hud().overview.SetPage(kOverviewAccounts);
    Settle(GamePanels());
    if (CIconButton* b = Hud().overview.modes[0]; b && b->visible) {
      const std::vector<DrawnGlyph> drawn = GlyphsDrawnBy([] { GamePanels().Draw(); });
      check(drawn, {"city overview's accounts button", MovedRect(b->Rect(), b->OwnerModel()), b->label.font});
    }
    Hud().overview.Close();
    FollowScreenMode(kScreenCity);
    HudScreenModePanels().Close(ModePanel::CityOverview);
    Hud().blockMarkers.Close();
    // The auction room: each bidder's tag.
    EXPECT_TRUE(StartAuction(kAuctionedBlock, -1, 500));
    if (CurrentAuction() != nullptr) {
      OpenAuctionScreen();
      for (const GameEvent& e : TakeGameEvents()) HandlePanelGameEvent(e);
      CAuctionBidPanel& bid = Hud().auctionBid;
      bid.RefreshBidders();
      // The tag as the room places it over the player's figure.
      bid.ShowTag(local->index, BidderTagAt(320, 240, false));
      const std::vector<DrawnGlyph> drawn = GlyphsDrawnBy([&] { bid.DrawTags(); });
      const CTextRect& tag = bid.names[size_t(local->index)];
      check(drawn, {"auction room's bidder tag", OnScreen(tag), tag.font, kTagTextScale});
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
