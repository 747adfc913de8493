// The city overview: population shares that always make 100, the block
// ranking that stops below one star, accounts without their empty lines,
// the tabs and sub-modes choosing the overlay, and the plan view putting
// the owners' colours on the buildings and taking every one off again.
#include "panels_fixture.h"

#include "frame_words.h"

#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "city/business.h"
#include "city/buildings.h"
#include "city/city_entities.h"
#include "city/person.h"
#include "engine/scene/entity.h"
#include "ui/buttons.h"
#include "ui/hover_info.h"
#include "ui/rich_text.h"
#include "visuals/architect/building_tints.h"
#include "visuals/camera/city_picking.h"
#include "visuals/overlay/frame_draw.h"
#include "visuals/scene/scene_passes.h"

namespace {

// Each case's three shares must add up to exactly 100, and the first and third must stay within
// one point of their exact percentage. For {1, 1, 1} each exact share is 33.3, so one share has to
// become 34 for the sum to reach 100. No case has a zero total, so the exact shares divide safely;
// the all-zero population is checked on its own below.
TEST(GroupSharesTest, EveryGroupAddsUpTo100AndNoPeopleShowNothing) {
  const struct {
    int32_t a, b, c;
  } cases[] = {{1, 1, 1}, {2, 1, 0}, {1, 2, 3}, {333, 333, 334}, {1, 0, 0}, {7, 11, 13}, {1999, 0, 1}};
  for (const auto& k : cases) {
    const auto s = GroupShares(k.a, k.b, k.c);
    EXPECT_EQ(s[0] + s[1] + s[2], 100) << k.a << " " << k.b << " " << k.c;
    const float total = float(k.a + k.b + k.c);
    EXPECT_LE(std::abs(s[0] - 100.0f * float(k.a) / total), 1.0f);
    EXPECT_LE(std::abs(s[2] - 100.0f * float(k.c) / total), 1.0f);
  }
  EXPECT_EQ(GroupShares(0, 0, 0), (std::array<int32_t, 3>{0, 0, 0}));
}

// Tests here overwrite the global people and building pools, for example by clearing their InUse
// flags. SetUp copies both pools and TearDown writes them back, together with the building tints
// and screen-mode panels that the plan-view test sets, so later tests start unchanged.
class CityOverviewTest : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    people_ = g_People;
    buildings_ = g_Buildings;
  }
  void TearDown() override {
    g_People = people_;
    g_Buildings = buildings_;
    ClearBuildingTints();
    SetScreenModePanels(nullptr);
    ResetScreenModes();
    PanelsTest::TearDown();
  }
  CCityOverviewPanel& Overview() { return Hud().overview; }
  // The value column's lines, each with its label.
  static std::vector<std::pair<std::string, std::string>> Lines(const CRichTextBase& t) {
    // Pairs each left-column label with its right-column value, row by row, up to the longer
    // column. A missing cell on either side becomes an empty string, so a heading with no value
    // still counts as a line.
    std::vector<std::pair<std::string, std::string>> lines;
    for (int32_t i = 0; i < t.LongerColumn(); ++i)
      lines.emplace_back(i < t.left.LineCount() ? t.left.LineText(i) : "",
                         i < t.right.LineCount() ? t.right.LineText(i) : "");
    return lines;
  }
  // Sends the panel the clicked notification carrying the button's id, which is what a real press
  // delivers, without moving the mouse.
  void Click(CIconButton* b) { Overview().OnEvent(kNotifyClicked, b->id, 0); }

  std::array<CPerson, kMaxPeople> people_;
  std::array<CBuilding, kBuildingPoolSize> buildings_;
};

TEST_F(CityOverviewTest, PopulationSharesOfEachGroupAddUpTo100) {
  // One person of each kind is put in use, each in a different social class 0 to 2. That should
  // give three groups of three percentages, nine in all, and each group must sum to 100.
  for (CPerson& p : g_People) p.InUse = 0;
  const int32_t kinds[3] = {kTourist, kChild, kPensioner};
  for (int32_t i = 0; i < 3; ++i) {
    g_People[size_t(i)] = CPerson{};
    g_People[size_t(i)].InUse = 1;
    g_People[size_t(i)].Kind = kinds[i];
    g_People[size_t(i)].SocialClass = i;
  }
  Overview().SetPage(kOverviewCity);
  Overview().SetSubMode(kCityPopulation);
  std::vector<int32_t> shares;
  for (const auto& [label, value] : Lines(*Overview().mainText))
    if (!value.empty() && value.back() == '%') shares.push_back(std::atoi(value.c_str()));
  ASSERT_EQ(shares.size(), 9u);
  for (int32_t g = 0; g < 3; ++g) EXPECT_EQ(shares[size_t(3 * g)] + shares[size_t(3 * g + 1)] + shares[size_t(3 * g + 2)], 100) << g;

  // With nobody in use, refilling must print every percentage as "0%" rather than divide by an
  // empty total.
  for (CPerson& p : g_People) p.InUse = 0;
  Overview().FillPopulation();
  for (const auto& [label, value] : Lines(*Overview().mainText))
    if (!value.empty() && value.back() == '%') {
      EXPECT_EQ(value, "0%") << label;
    }
}

// Every block's prestige is zeroed first. The blocks the ranking can list are collected with the
// same in-use, not-hidden and DefIndex <= 45 test. Four of them get 4.5, 1.0, 0.99 and 2.2 stars.
TEST_F(CityOverviewTest, RankingListsBlocksByStarsAndStopsBelowOne) {
  std::vector<int32_t> listed;
  for (int32_t i = 0; i < kBlockCount; ++i) {
    CBlock& b = g_Blocks[size_t(i)];
    b.Prestige = 0;
    if (b.InUse == 1 && (b.MapMarks & kMarkHidden) == 0 && b.DefIndex <= 45) listed.push_back(i);
  }
  ASSERT_GE(listed.size(), 4u);
  g_Blocks[size_t(listed[0])].Prestige = 4.5f;
  g_Blocks[size_t(listed[1])].Prestige = 1.0f;
  g_Blocks[size_t(listed[2])].Prestige = 0.99f;
  g_Blocks[size_t(listed[3])].Prestige = 2.2f;
  Overview().FillRanking();
  const CRichTextRect3& l = *Overview().rankingList;
  std::vector<int32_t> blocks;
  std::vector<std::string> headings;
  for (int32_t i = 0; i < l.left.LineCount(); ++i) {
    // Block lines carry their block index as their value, while headings and blank lines carry a
    // negative value.
    const int32_t v = l.GetLineValue(i);
    if (v >= 0) blocks.push_back(v);
    else if (l.left.LineText(i).starts_with("Blocks with")) headings.push_back(l.left.LineText(i));
  }
  // Blocks come out ordered by prestige under whole-star headings: 4.5 under "4 stars", 2.2 under
  // "2 stars", 1.0 under "1 star". The 0.99 block falls below one star and is not listed.
  EXPECT_EQ(blocks, (std::vector<int32_t>{listed[0], listed[3], listed[1]}));
  EXPECT_EQ(headings, (std::vector<std::string>{"Blocks with 4 stars", "Blocks with 2 stars", "Blocks with 1 star"}));
}

// The entries of today's ledger give Income 120 + 30 = 150 and Costs 40 + 500 = 540, and costs are
// shown without their sign. Zero lines such as Ground rent and Rent stay, while other empty
// categories are left out.
TEST_F(CityOverviewTest, AccountsLeaveOutEmptyLinesButKeepTheFixedOnes) {
  CPlayer* ann = AddPlayer("Ann", 2);
  float* today = ann->Today();
  std::fill(today, today + kLedgerCategories, 0.0f);
  today[35] = 120;    // sales
  today[26] = 30;     // a utility's share
  today[17] = -40;    // stock bought
  today[0] = -500;    // a block bought
  // The player keeps two ledgers, and the low bit of currentLedger selects today's, so XOR with 1
  // selects yesterday's.
  float* yesterday = ann->ledgers[(ann->currentLedger & 1) ^ 1];
  std::fill(yesterday, yesterday + kLedgerCategories, 0.0f);
  yesterday[23] = 900;  // a block sold

  Overview().SetPage(kOverviewAccounts);
  auto labels = [&] {
    std::vector<std::string> out;
    for (const auto& [label, value] : Lines(*Overview().mainText))
      if (!value.empty() && value[0] == '$') out.push_back(label + "=" + value);
    return out;
  };
  EXPECT_EQ(labels(), (std::vector<std::string>{"Sales=$120.00", "Ground rent=$0.00", "Rent=$0.00", "Utilities=$30.00",
                                                "Income=$150.00", "Stock=$40.00", "Ground rent=$0.00",
                                                "Blocks bought=$500.00", "Costs=$540.00"}));
  // After switching to yesterday only the 900 block sale shows besides the fixed lines, and Blocks
  // bought disappears because it is zero there.
  Click(Overview().yesterdayButton);
  EXPECT_EQ(labels(), (std::vector<std::string>{"Sales=$0.00", "Ground rent=$0.00", "Rent=$0.00", "Blocks sold=$900.00",
                                                "Income=$900.00", "Stock=$0.00", "Ground rent=$0.00",
                                                "Costs=$0.00"}));
}

// Each case clicks a tab and then, if mode is not negative, a sub-mode, and checks the overlay
// chosen. The tabs behave like radio buttons. The City tab has four sub-modes and the Locator
// three.
TEST_F(CityOverviewTest, TabsAndSubModesChooseTheOverlayAndTheCurrentTabStaysPressed) {
  AddPlayer("Ann", 2);
  CCityOverviewPanel& o = Overview();
  o.Reset();
  o.Open();
  const struct {
    int32_t tab, mode, overlay;
  } cases[] = {{kOverviewCity, kCityRanking, kMarkersStars},  {kOverviewCity, kCityOverlay, kMarkersRights},
               {kOverviewCity, kCityBlocksOwned, kMarkersOwners}, {kOverviewCity, kCityPopulation, kMarkersNone},
               {kOverviewAccounts, 0, kMarkersNone},           {kOverviewBlock, -1, kMarkersPlain},
               {kOverviewLocator, kLocateUse, kMarkersNone}};
  for (const auto& c : cases) {
    Click(o.tabs[size_t(c.tab)]);
    if (c.mode >= 0) Click(o.modes[size_t(c.mode)]);
    EXPECT_EQ(o.tab, c.tab);
    EXPECT_EQ(Hud().blockMarkers.overlayMode, c.overlay) << c.tab << " " << c.mode;
    for (int32_t t = 0; t < 4; ++t) EXPECT_EQ(o.tabs[size_t(t)]->IsPressed(), t == c.tab);
    // Only the chosen sub-mode stays pressed.
    if (c.tab == kOverviewCity || c.tab == kOverviewLocator) {
      for (int32_t m = 0; m < (c.tab == kOverviewCity ? 4 : 3); ++m) {
        EXPECT_EQ(o.modes[size_t(m)]->IsPressed(), m == c.mode) << c.tab << " " << m;
      }
    }
  }
  // Clicking the current tab changes nothing: the located use stays.
  Click(o.tabs[kOverviewCity]);
  Click(o.tabs[kOverviewLocator]);
  Click(o.modes[kLocateUse]);
  o.OnEvent(kNotifyLineChosen, o.useList->id, 1);
  const int32_t located = PlanFilters().use;
  EXPECT_EQ(located, kTypeApartments);
  Click(o.tabs[kOverviewLocator]);
  EXPECT_TRUE(o.tabs[kOverviewLocator]->IsPressed());
  EXPECT_EQ(o.locatorMode, kLocateUse);
  EXPECT_EQ(PlanFilters().use, located);
  o.Close();
  EXPECT_EQ(PlanFilters().use, -1);
}

// The building Owner field holds the player index plus one, and 0 means unowned. Entering the plan
// screen opens the overview and the block markers and tints by owner; returning to the city view
// closes both and clears every tint.
TEST_F(CityOverviewTest, PlanViewOpensOverviewAndTintsAndLeavingItUntintsEveryBuilding) {
  CPlayer* ann = AddPlayer("Ann", 3);
  for (CBuilding& b : g_Buildings) b.InUse = 0;
  const int32_t owned = 0, unowned = 1;
  g_Buildings[owned].InUse = g_Buildings[unowned].InUse = 1;
  g_Buildings[owned].Owner = uint8_t(ann->index + 1);
  g_Buildings[unowned].Owner = 0;
  // Without the screen-mode panels installed, SetScreenMode would not reach the HUD's panels.
  // TearDown uninstalls them.
  SetScreenModePanels(&HudScreenModePanels());
  SetScreenMode(kScreenPlan);
  EXPECT_TRUE(Overview().open);
  EXPECT_TRUE(Hud().blockMarkers.open);
  EXPECT_EQ(BuildingTint(owned), PlayerTokenColour(ann));
  EXPECT_EQ(BuildingTint(unowned), kUnownedTint);
  SetScreenMode(kScreenCity);
  EXPECT_FALSE(Overview().open);
  EXPECT_FALSE(Hud().blockMarkers.open);
  for (uint32_t t : BuildingTints()) ASSERT_EQ(t, kNoTint);
}

// The ranking's lines hover their block as the plan would; the locator
// rings the blocks of the player's businesses (the hovered one pulsing) and
// those holding the located use, and nothing once the panel closes.
TEST_F(CityOverviewTest, ListLinesHoverTheirBlocksAndTheLocatorRingsTheBlocksOfItsFinds) {
  CPlayer* ann = AddPlayer("Ann", 2);
  // The blocks' base entities, as the city makes them with its models.
  CEntityHouse& bases = BlockBaseEntities();
  // One base entity per block, of kind kPickBlock with the block index, lets a hovered ranking
  // line map to its block's entity by index.
  bases.Release();
  ASSERT_TRUE(bases.Allocate(kBlockCount));
  for (int32_t i = 0; i < kBlockCount; ++i) {
    CEntity e;
    e.objectKind = kPickBlock;
    e.index = i;
    bases.Add(e);
  }
  std::vector<int32_t> listed;
  for (int32_t i = 0; i < kBlockCount; ++i) {
    CBlock& b = g_Blocks[size_t(i)];
    b.Prestige = 0;
    if (b.InUse == 1 && (b.MapMarks & kMarkHidden) == 0 && b.DefIndex <= 45) listed.push_back(i);
  }
  ASSERT_GE(listed.size(), 2u);
  const int32_t shop = listed[1];
  g_Blocks[size_t(listed[0])].Prestige = 3.5f;
  CCityOverviewPanel& o = Overview();
  o.Reset();
  o.Open();
  Click(o.modes[kCityRanking]);
  const CRichTextRect3& l = *o.rankingList;
  int32_t line = 0;
  while (line < l.left.LineCount() && l.GetLineValue(line) != listed[0]) ++line;
  ASSERT_LT(line, l.left.LineCount());
  const UIRect row = MovedRect(UIRect{l.x1, l.y1 + 3.0f + float(line * l.left.lineHeight), l.x2,
                                      l.y1 + 3.0f + float((line + 1) * l.left.lineHeight)},
                               o.LayoutEntity());
  Mouse(int32_t(row.x1 + row.x2) / 2, int32_t(row.y1 + row.y2) / 2);
  ASSERT_EQ(l.GetLineUnderMouse(), line);
  // The hover is applied on the panel's frame tick. Moving the mouse away and ticking again drops
  // the hover before the locator part.
  o.OnEvent(kMsgFrameTick, 0, 0);
  ASSERT_NE(HoveredObject(), nullptr);
  EXPECT_EQ(HoveredObject(), BlockBaseEntities().GetEntity(listed[0]));
  Mouse(0, 0);
  o.OnEvent(kMsgFrameTick, 0, 0);

  // Ann's shop in the second block.
  for (CBuilding& b : g_Buildings) b.InUse = 0;
  // Emptying the pool and every block's building chain leaves Ann's shop as the only building in
  // the city.
  for (CBlock& b : g_Blocks) b.FirstBuilding = nullptr;
  CBuilding* building = AllocBuilding();
  ASSERT_NE(building, nullptr);
  ASSERT_TRUE(g_Blocks[size_t(shop)].PlaceBuilding(building, 0, 0, 0, 0, 1, 0, kKindRetail, 0, 1.0f));
  int32_t type = 0;
  while (g_BusinessTypes[size_t(type)].Kind != kBusinessShop || type == kTypeHotel) ++type;
  const int32_t index = AllocBusiness(type, ann->index + 1, building->Id);
  building->BusinessIndex = index;
  GetBusiness(index)->Owner = int8_t(ann->index + 1);
  // Ticks the panel, then reads the marker rings as (block, pulsing) pairs.
  auto rings = [&] {
    o.OnEvent(kMsgFrameTick, 0, 0);
    std::vector<std::pair<int32_t, bool>> out;
    for (const auto& r : Hud().blockMarkers.located) out.emplace_back(r.block, r.pulsing);
    return out;
  };
  EXPECT_TRUE(rings().empty());  // not on the locator tab
  Click(o.tabs[kOverviewLocator]);
  Click(o.modes[kLocateMine]);
  using Rings = std::vector<std::pair<int32_t, bool>>;
  EXPECT_EQ(rings(), (Rings{{shop, false}}));
  // Choosing this business in the plan filters makes its ring pulse.
  PlanFilters().business = index;
  EXPECT_EQ(rings(), (Rings{{shop, true}}));
  Click(o.modes[kLocateUse]);
  PlanFilters().use = type;
  EXPECT_EQ(rings(), (Rings{{shop, true}}));
  PlanFilters().use = kTypeHotel;
  EXPECT_TRUE(rings().empty());
  // Setting the use back and ticking puts a ring in place, so that the check after Close tests
  // that closing removes it.
  PlanFilters().use = type;
  rings();
  o.Close();
  EXPECT_TRUE(Hud().blockMarkers.located.empty());
  // The hovered object and the base entities outlive the test, so they are reset here.
  HoveredObject() = nullptr;
  bases.Release();
}

// The tooltips of the tabs and of the sub-mode buttons name what the list
// below them shows: they leave its first lines in view.
TEST_F(CityOverviewTest, TheTabsTooltipsLeaveTheListsFirstLinesInView) {
  CCityOverviewPanel& o = Overview();
  o.Open();
  while (o.animating) o.StepAnimation();
  const UIRect list = MovedRect(o.mainText->Rect(), o.LayoutEntity());  // where every list starts
  int32_t shown = 0;
  for (const int32_t page : {int32_t(kOverviewCity), int32_t(kOverviewLocator)}) {
    o.SetPage(page);
    std::vector<CIconButton*> controls(o.tabs.begin(), o.tabs.end());
    // Sub-mode buttons count only when visible and given a tooltip, since each page shows its own
    // set.
    for (CIconButton* b : o.modes)
      if (b->visible && b->tooltipTextId != 0) controls.push_back(b);
    for (CIconButton* b : controls) {
      const UIRect r = MovedRect(b->Rect(), b->OwnerModel());
      Mouse(int32_t((r.x1 + r.x2) / 2), int32_t((r.y1 + r.y2) / 2));
      Step();
      ASSERT_EQ(HoverInfo().tooltipWidget, b) << b->tooltipTextId;
      // Counting frames past the show delay makes the tooltip appear before the frame is drawn.
      for (int i = 0; i <= kHoverShowAfterFrames; ++i) HoverInfo().CountFrame();
      const BoxOverWords frame = DrawFrameWatching(kHoverBoxColour);
      ASSERT_TRUE(frame.drawn) << b->tooltipTextId;
      const UIRect box = frame.box;
      // The tooltip box must not intersect the list's first 30 pixels across its whole width.
      EXPECT_FALSE(box.x1 < list.x2 && list.x1 < box.x2 && box.y1 < list.y1 + 30 && list.y1 < box.y2)
          << "\"" << HoverInfo().text.LineText(0) << "\" at " << box.y1 << ".." << box.y2 << ", the list from " << list.y1;
      ++shown;
    }
  }
  Mouse(0, 0);
  Step();
  // Four tabs on each of the two pages give 8, and visible sub-modes add the rest, so a lower
  // count means some controls went unchecked.
  EXPECT_GE(shown, 11);
}

}  // namespace
