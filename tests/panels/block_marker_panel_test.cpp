// The block marker overlay: star counts at the rounding edges, the owner
// tints that the plan view puts on and takes off, and the bracket flash.
#include "panels_fixture.h"

#include <map>
#include <tuple>

#include "drawn_names.h"

#include "city/buildings.h"
#include "city/blocks.h"
#include "engine/core/maths.h"
#include "engine/input/camera_controller.h"
#include "engine/render/renderer.h"
#include "panels/player_tokens.h"
#include "ui/text_rect.h"
#include "visuals/overlay/frame_draw.h"
#include "visuals/scene/auction_room.h"

namespace {

class BlockMarkerPanelTest : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    buildings_ = g_Buildings;
  }
  void TearDown() override {
    g_Buildings = buildings_;
    BuildingTints().fill(kNoTint);
    PanelsTest::TearDown();
  }
  std::array<CBuilding, kBuildingPoolSize> buildings_;
};

TEST(StarCountTest, RoundsOnlyTheLastHundredthAndCapsAtFive) {
  const struct {
    float rating;
    int32_t stars;
  } cases[] = {{4.996f, 5}, {0.994f, 0}, {0.996f, 1}, {2.5f, 2}, {4.5f, 4}, {7.5f, 5}, {0.0f, 0}, {-3.0f, 0}};
  for (const auto& c : cases) EXPECT_EQ(StarCount(c.rating), c.stars) << c.rating;
}

// In the plan view as the game enters it, in every language and at both
// interface sizes, each block's name is written inside its own block's cell
// (the block out to the middle of its streets), so no two names meet and
// none sits on a neighbour; every block seen whole gets its name, but for a
// civic or utility block, whose icon names it where its name has no room;
// and no name's letters, as the renderer is given them, are smaller than
// the panels' small text (the names' rule's least) under an icon.
TEST_F(BlockMarkerPanelTest, EveryNameKeepsInsideItsOwnBlocksCellInEveryLanguage) {
  constexpr int32_t kNameFont = 3;
  SetProjection(640, 480, kCityFieldOfView, 100, 5000, 1, 0);
  const CameraState camera = g_CameraState;
  HudScreenModePanels().Open(ModePanel::CityOverview);
  CamSetPlanView(-220, 1050, -30);
  g_CameraState.drawnEye = g_CameraState.targetEye;
  g_CameraState.drawnLookAt = g_CameraState.targetLookAt;
  g_CameraState.up = {0, 1, 0};
  CBlockMarkerPanel& markers = Hud().blockMarkers;
  struct Line {
    int32_t block;
    UIRect r;
  };
  for (int width : {640, 1024})
    for (const char* language : {"usa", "ger", "dan", "spa", "f", "fin", "hol", "nor", "swe"}) {
      SCOPED_TRACE(std::string(language) + " at " + std::to_string(width));
      ASSERT_TRUE(LoadInterfaceFonts(language, width));
      markers.Open();
      markers.DrawSelf();
      // Each letter of the names' font against its own full size.
      std::map<std::tuple<int32_t, float, float>, float> fullHeight;
      for (char c = '!'; c <= '~'; ++c) {
        const DrawnGlyph g = GlyphOf(kNameFont, c);
        fullHeight[{g.page, g.u, g.v}] = g.rect.y2 - g.rect.y1;
      }
      const DrawnGlyph w = GlyphOf(kNameFont, 'W');
      const float least = LeastLetterHeight(NamePlace("plan view", UIRect{}, kNameFont)) / (w.rect.y2 - w.rect.y1);
      for (const CBlockMarkerPanel::Label& l : markers.labelList) {
        if (!l.shown || !BlockIconFor(g_BlockDefs[size_t(g_Blocks[size_t(l.block)].DefIndex)].NameTextId)) continue;
        for (const DrawnGlyph& g : GlyphsDrawnBy([&] { l.text->Draw(nullptr); })) {
          const auto full = fullHeight.find({g.page, g.u, g.v});
          if (full == fullHeight.end() || full->second <= 0) continue;
          EXPECT_GE((g.rect.y2 - g.rect.y1) / full->second, least - 0.02f)
              << "block " << l.block << ": a letter " << g.rect.y2 - g.rect.y1 << " high, of " << full->second;
        }
      }
      // Where each drawn line of each name lies, as the text laid it out.
      std::vector<Line> lines;
      int named = 0;
      for (const CBlockMarkerPanel::Label& l : markers.labelList) {
        UIRect cell;
        ASSERT_TRUE(CBlockMarkerPanel::BlockCell(g_Blocks[size_t(l.block)], cell));
        const CBlock& block = g_Blocks[size_t(l.block)];
        const bool seen = cell.x1 >= 0 && cell.y1 >= 0 && cell.x2 <= 640 && cell.y2 <= 480;
        const bool icon = BlockIconFor(g_BlockDefs[size_t(block.DefIndex)].NameTextId) != nullptr;
        if (seen && !icon && !CBlockMarkerPanel::Covered(cell, markers.CoveringPanels())) {
          EXPECT_TRUE(l.shown) << "no name on block " << l.block;
        }
        if (!l.shown) continue;
        ++named;
        CTextRect& t = *l.text;
        t.Layout();
        for (int32_t i = 0; i < t.LineCount(); ++i) {
          const float x = float(t.lineX[size_t(i)]), y = float(t.lineTop + i * t.lineHeight);
          const UIRect r{x, y, x + float(t.ShownLineWidth(i)), y + float(t.lineHeight), 0};
          EXPECT_TRUE(r.x1 >= cell.x1 && r.x2 <= cell.x2 && r.y1 >= cell.y1 && r.y2 <= cell.y2)
              << "block " << l.block << " line \"" << t.LineText(i) << "\" at " << r.x1 << "," << r.y1 << "-"
              << r.x2 << "," << r.y2 << " outside its cell " << cell.x1 << "," << cell.y1 << "-" << cell.x2 << ","
              << cell.y2;
          lines.push_back({l.block, r});
        }
      }
      EXPECT_GT(named, 10);
      for (size_t i = 0; i < lines.size(); ++i)
        for (size_t k = 0; k < i; ++k) {
          const UIRect &a = lines[i].r, &b = lines[k].r;
          if (lines[i].block == lines[k].block) continue;
          EXPECT_FALSE(a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2)
              << "names of blocks " << lines[i].block << " and " << lines[k].block << " meet";
        }
      markers.Close();
    }
  ASSERT_TRUE(LoadInterfaceFonts("usa", 640));
  HudScreenModePanels().Close(ModePanel::CityOverview);
  g_CameraState = camera;
}

TEST_F(BlockMarkerPanelTest, PlanViewTintsBuildingsByOwnerAndLeavingItUntintsEveryOne) {
  CPlayer* ann = AddPlayer("Ann", 3);
  for (CBuilding& b : g_Buildings) b.InUse = 0;
  g_Buildings[0].InUse = 1;
  g_Buildings[0].Owner = 1;  // the first slot
  g_Buildings[1].InUse = 1;
  g_Buildings[1].Owner = 0;
  CBlockMarkerPanel& markers = Hud().blockMarkers;
  ASSERT_EQ(GamePanels().Panel(kHudBlockMarkers), &markers);
  g_Buildings[2].InUse = 1;  // a building of Ann's that goes while the plan view is up
  g_Buildings[2].Owner = 1;
  markers.Open();
  EXPECT_EQ(BuildingTints()[0], PlayerTokenColour(ann));
  EXPECT_EQ(BuildingTints()[1], kUnownedTint);
  EXPECT_EQ(BuildingTints()[2], PlayerTokenColour(ann));
  EXPECT_EQ(BuildingTints()[3], kNoTint);
  // The building is demolished and its slot freed; the next frame's
  // plan view leaves the slot untinted for whatever takes it next.
  g_Buildings[2].InUse = 0;
  GamePanels().Draw();
  EXPECT_EQ(BuildingTints()[2], kNoTint) << "a freed slot keeps its old owner's colour";
  EXPECT_EQ(BuildingTints()[0], PlayerTokenColour(ann));
  markers.Close();
  for (uint32_t t : BuildingTints()) ASSERT_EQ(t, kNoTint);
}

TEST_F(BlockMarkerPanelTest, BracketsShowFor21EventsAndHideFor20) {
  CBlockMarkerPanel& markers = Hud().blockMarkers;
  while (!CBlockMarkerPanel::BracketsVisible()) markers.OnEvent(0, 0, 0);
  while (CBlockMarkerPanel::BracketsVisible()) markers.OnEvent(0, 0, 0);  // now at 21
  int hidden = 0;
  while (!CBlockMarkerPanel::BracketsVisible()) ++hidden, markers.OnEvent(0, 0, 0);
  EXPECT_EQ(hidden, 20);
  int shown = 0;
  while (CBlockMarkerPanel::BracketsVisible()) ++shown, markers.OnEvent(0, 0, 0);
  EXPECT_EQ(shown, 21);
}

// The rights overlay marks a block whose rights are not granted and leaves a
// granted one bare, and a block under a panel bare too.
TEST_F(BlockMarkerPanelTest, RightsMarkersSkipGrantedBlocks) {
  SetProjection(640, 480, 60, 1, 5000, 1, 0);
  const CameraState camera = g_CameraState;
  g_CameraState.drawnEye = {g_Blocks[0].CentreX, 500, g_Blocks[0].CentreZ - 1};
  g_CameraState.drawnLookAt = {g_Blocks[0].CentreX, 0, g_Blocks[0].CentreZ};
  g_CameraState.up = {0, 1, 0};
  for (CBlock& b : g_Blocks) b.InUse = 0, b.BuildingRights = kRightsGranted;  // block 41 is always labelled
  CBlock& block = g_Blocks[0];
  block.InUse = 1;
  block.DefIndex = 0;
  block.MapMarks = 0;
  block.Owner = 0;
  CBlockMarkerPanel& markers = Hud().blockMarkers;
  markers.overlayMode = kMarkersRights;
  auto redSquares = [&] {
    int n = 0;
    for (const auto& q : Renderer().gouraud)
      if (!q.empty() && q[0] == 0xFFFF0000u) ++n;
    return n;
  };
  for (int32_t rights : {kRightsNone, kRightsGranted}) {
    block.BuildingRights = rights;
    Renderer().gouraud.clear();
    markers.DrawSelf();
    EXPECT_EQ(redSquares(), rights == kRightsNone ? 1 : 0) << rights;
  }
  // Under an open panel the block shows no marks: they would show through
  // its translucent backing.
  block.BuildingRights = kRightsNone;
  CDayPanel& day = Hud().day;
  day.Open();
  day.SetModelPosition(0, -300);  // over the middle of the screen, where the block is
  Renderer().gouraud.clear();
  markers.DrawSelf();
  EXPECT_EQ(redSquares(), 0);
  day.Close();
  markers.Reset();
  g_CameraState = camera;
}

}  // namespace
