// The words of play that stood cut or run together in some language, drawn
// in every language the game ships with the fonts of a 640 and a 1024 wide
// screen: each text, drawn alone from its panel as the panel draws it, lies
// inside its box and shows whole, or cut with "..." (the price panel's
// column titles always whole); the quality words
// stand clear of the next circle; no heading bar of the design step stands
// empty; a second seat's number stays on its name's row. A table of every
// measure is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "city/buildings.h"
#include "city/business_types.h"
#include "city/economy_fixture.h"
#include "drawn_names.h"
#include "text_in_box.h"
#include "panels/business_panel.h"
#include "panels/construction_panel.h"
#include "panels/selection_info_panel.h"
#include "panels_fixture.h"
#include "session/seat_names.h"
#include "ui/buttons.h"
#include "ui/list_box.h"
#include "visuals/camera/city_picking.h"
#include "ui/rich_text.h"

namespace {

constexpr const char* kLanguages[] = {"usa", "ger", "f", "hol", "spa", "swe", "nor", "dan", "fin"};

std::string TextOf(int32_t textId) {
  CTextRect t;
  t.SetRect(0, 0, 10000, 480);
  t.AddTextId(textId);
  std::string s;
  for (int32_t l = 0; l < t.LineCount(); ++l) s += (l ? " " : "") + t.LineText(l);
  return s;
}

// The lines a text shows, joined by blanks.
std::string Shown(CTextRect& t) {
  t.Layout();
  std::string s;
  for (int32_t l = 0; l < std::min(t.LineCount(), t.visibleLines); ++l) s += (l ? " " : "") + t.LineText(l);
  return s;
}

// Empty when `t`, drawn alone as its panel draws it, lies in its box and
// shows `full` whole or cut with "..."; else what is wrong. `right` gets the
// right edge of what was drawn.
std::string WhyNotWholeOrCut(CTextRect& t, const std::string& full, float* right = nullptr) {
  const std::vector<DrawnGlyph> drawn = GlyphsDrawnBy([&] { t.Draw(t.OwnerModel()); });
  const UIRect box = MovedRect(t.Rect(), t.OwnerModel());
  // A glyph's quad carries its font's leading above and below the letter:
  // it stands in its box's rows when its middle does.
  UIRect extent{1e9f, 1e9f, -1e9f, -1e9f, 0.5f};
  for (const DrawnGlyph& g : drawn) {
    if (g.rect.x2 - g.rect.x1 < 0.5f) continue;  // a blank's empty quad
    const float middle = (g.rect.y1 + g.rect.y2) / 2;
    extent.x1 = std::min(extent.x1, g.rect.x1), extent.y1 = std::min(extent.y1, middle);
    extent.x2 = std::max(extent.x2, g.rect.x2), extent.y2 = std::max(extent.y2, middle);
  }
  if (right) *right = extent.x2;
  constexpr float kSlack = 1.0f;  // a glyph's corners sit on the half pixel
  const std::string shown = Shown(t);
  if (extent.x1 > extent.x2) return "nothing drawn";
  if (extent.x1 < box.x1 - kSlack || extent.x2 > box.x2 + kSlack)
    return "drawn at x " + std::to_string(int(extent.x1)) + ".." + std::to_string(int(extent.x2)) + " in a box of x " +
           std::to_string(int(box.x1)) + ".." + std::to_string(int(box.x2));
  if (extent.y1 < box.y1 - kSlack || extent.y2 > box.y2 + kSlack)
    return "lines' middles at y " + std::to_string(int(extent.y1)) + ".." + std::to_string(int(extent.y2)) + " in a box of y " +
           std::to_string(int(box.y1)) + ".." + std::to_string(int(box.y2));
  const bool cut = shown.size() > 3 && shown.compare(shown.size() - 3, 3, "...") == 0;
  if (shown != full && !cut) return "shows \"" + shown + "\" with no \"...\"";
  return "";
}

class WordsInBoxesTest : public PanelsTest {
 protected:
  void TearDown() override {
    if (Hud().construction.open) Hud().construction.Close();
    GamePanels().CloseAll();
    g_SelectedBuilding = nullptr;
    CurrentInfoSelection() = InfoSelection{};
    ResetBusinessTypes();
    ResetBusinessRecords();
    BuildTestCity();
    ASSERT_TRUE(LoadInterfaceFonts("usa", 640));
    CreateHudPanelSets();
    PanelsTest::TearDown();
  }
  static void Settle() {
    for (CPanel* p : GamePanels().Panels())
      for (int step = 0; p->animating && step < 1000; ++step) p->StepAnimation();
  }
  // A row of the table, checked.
  void Row(const std::string& where, const std::string& what, CTextRect& t, const std::string& full,
           const std::string& why) {
    table_ += BoxTableRow(where, what, t, why) + "  \"" + Shown(t) + "\"\n";
    EXPECT_EQ(why, "") << where << " " << what << ": \"" << full << "\"";
  }
  // An empty block of a district, leased by the local player with its
  // building rights granted, selected.
  int32_t OwnedBlock() {
    for (int32_t i = 0; i < kBlockCount; ++i) {
      CBlock& b = g_Blocks[size_t(i)];
      if (!b.InUse || g_BlockDefs[size_t(b.DefIndex)].District == 0 || b.FirstBuilding) continue;
      b.Ownable = 1;
      b.Owner = 1;
      b.BuildingRights = kRightsGranted;
      CurrentInfoSelection() = InfoSelection{};
      CurrentInfoSelection().block = i;
      return i;
    }
    ADD_FAILURE() << "no empty block";
    return -1;
  }
  static void MakeUse(int32_t type) {
    BusinessType& t = g_BusinessTypes[size_t(type)];
    t.Available = 1;
    t.OpeningTime = 9;
    t.MinArea = 1, t.MaxArea = 36, t.MaxSide = 6, t.MinHeight = 1, t.MaxHeight = 3;
  }

  // The price panel's column titles over a shop of the player's.
  void BusinessPanelTitles(const std::string& where) {
    constexpr int32_t kBakery = 0;
    EconomyTest::DefineCommodity(3, 1.0f, 1.5f);
    EconomyTest::DefineShopType(kBakery, {3});
    const int32_t building = EconomyTest::Place(10, 0, 0, 0, 0, 1);
    EconomyTest::Open(kBakery, 1, building, true);
    g_SelectedBuilding = &g_Buildings[size_t(building)];
    CBusinessPanel& panel = Hud().business;
    panel.Open();
    Settle();
    ASSERT_TRUE(panel.open) << "the price panel not found";
    // Commodity, cost, selling price, sold yesterday, stock wanted, in stock, sold today.
    constexpr int32_t kTitleTexts[kBusinessColumns] = {1421, 1470, 1471, 1472, 1473, 1474, 1475};
    for (int32_t c = 0; c < kBusinessColumns; ++c) {
      CTextRect& title = panel.titles[c];
      const std::string full = TextOf(kTitleTexts[c]);
      std::string why = WhyNotWholeOrCut(title, full);
      // A title is all that says what the figures under it are: cut, it
      // names no column.
      if (why.empty() && Shown(title) != full) why = "cut to \"" + Shown(title) + "\"";
      Row(where, "price panel title", title, full, why);
    }
    panel.Close();
    g_SelectedBuilding = nullptr;
  }

  // The construction panel: the design step of a shop (its quality row),
  // and the landscape's use and design step.
  void ConstructionPanel(const std::string& where) {
    CConstructionPanel& panel = Hud().construction;
    OwnedBlock();
    MakeUse(1);
    MakeUse(kTypeLandscape);
    panel.Open();
    panel.OnEvent(kNotifyListItem, panel.typeList->id, kBuildBusiness);
    panel.OnEvent(kNotifyLineChosen, panel.useList->id, 1);
    LotDragState().startCell = 0, LotDragState().currentCell = 8;
    panel.PlotReleased();
    panel.OnEvent(kMsgFrameTick, 0, 0);
    ASSERT_EQ(panel.step, kStepDesign) << "the design step not reached";
    constexpr int32_t kQualityTexts[3] = {1656, 1655, 1657};
    constexpr float kLeastGap = 5.0f;  // between a word and the next circle
    for (int32_t q = 0; q < 3; ++q) {
      CTextRect& word = *panel.qualityLabels[size_t(q)];
      float right = 0;
      std::string why = WhyNotWholeOrCut(word, TextOf(kQualityTexts[q]), &right);
      if (why.empty() && q < 2) {
        const CIconButton& next = *panel.qualityButtons[size_t(q) + 1];
        const float gap = MovedRect(next.Rect(), next.OwnerModel()).x1 - right;
        if (gap < kLeastGap) why = std::to_string(int(gap)) + " px before the next circle";
      }
      Row(where, "quality word", word, TextOf(kQualityTexts[q]), why);
    }
    panel.Close();

    panel.Open();
    panel.OnEvent(kNotifyListItem, panel.typeList->id, kBuildLandscape);
    ASSERT_EQ(panel.step, kStepPlot) << "the landscape's only use is not taken at once";
    const std::string use = TextOf(g_BusinessTypes[size_t(kTypeLandscape)].NameTextId);
    Row(where, "landscape use", *panel.useValue, use, WhyNotWholeOrCut(*panel.useValue, use));
    LotDragState().startCell = 0, LotDragState().currentCell = 8;
    panel.PlotReleased();
    panel.OnEvent(kMsgFrameTick, 0, 0);
    ASSERT_EQ(panel.step, kStepDesign);
    // Every heading bar the design step shows says what it heads.
    for (CWidget* w = panel.firstChild; w; w = w->nextSibling) {
      auto* bar = dynamic_cast<CTextRect*>(w);
      if (!bar || !bar->visible || !bar->backgroundOn) continue;
      const std::string words = Shown(*bar);
      EXPECT_NE(words.find_first_not_of(' '), std::string::npos)
          << where << ": a heading bar of the landscape's design step stands empty at y " << bar->y1;
    }
    panel.Close();
  }

  // The block page's summary: a second seat of a long name owns the block.
  void BlockSummaryOwner(const std::string& where) {
    const std::string name(31, 'W');
    AddPlayer(name.c_str(), 0);
    const std::string seated = SeatName(name, std::vector<std::string>{name});
    CPlayer* second = AddPlayer(seated.c_str(), 1);
    const int32_t block = OwnedBlock();
    g_Blocks[size_t(block)].Owner = uint8_t(second->index + 1);
    CSelectionInfoPanel& panel = Hud().selection;
    panel.Open();
    panel.ShowPage(kInfoBlockPage);
    Settle();
    panel.layoutModel->frame = 9;
    panel.OnEvent(kMsgFrameTick, 0, 0);
    CRichTextRect2& summary = *panel.blockPage.summary;
    ASSERT_TRUE(summary.visible) << "the block summary not found";
    summary.right.Layout();
    int32_t row = -1;
    for (int32_t i = 0; i < summary.right.LineCount() && row < 0; ++i)
      if (summary.right.LineText(i).find('W') != std::string::npos) row = i;
    ASSERT_GE(row, 0) << where << ": the owner's name not found";
    const std::string shown = summary.right.LineText(row);
    table_ += where + " block summary owner \"" + shown + "\"\n";
    EXPECT_EQ(shown.substr(shown.size() - 2), " 2") << where << ": the seat's number is not on its name's row";
    const std::vector<DrawnGlyph> drawn = GlyphsDrawnBy([&] { summary.Draw(summary.OwnerModel()); });
    UIRect box = MovedRect(summary.Rect(), summary.OwnerModel());
    box.y1 = float(summary.right.lineTop + row * summary.right.lineHeight) + (summary.OwnerModel() ? summary.OwnerModel()->y : 0);
    box.y2 = box.y1 + float(summary.right.lineHeight);
    CheckDrawnName(drawn, NamePlace{where + " block summary owner", box, summary.right.font, 1.0f, shown},
                   int32_t(std::count(seated.begin(), seated.end(), 'W')), Ui().screenWidth, false, '2');
    panel.Close();
    PlayerTable().DeleteAllPlayers();
  }

  std::string table_;
};

TEST_F(WordsInBoxesTest, ThePagesWordsShowWholeOrCutWithDotsInEveryLanguageAtBothSizes) {
  for (const int32_t width : {640, 1024})
    for (const char* language : kLanguages) {
      const std::string where = std::string(language) + " " + std::to_string(width);
      SCOPED_TRACE(where);
      ASSERT_TRUE(LoadInterfaceFonts(language, width));
      Ui().screenWidth = width;
      CreateHudPanelSets();
      ResetHudPanels();
      PlayerTable().DeleteAllPlayers();
      AddPlayer("Ada", 0, 1e6f);
      BusinessPanelTitles(where);
      ConstructionPanel(where);
      BlockSummaryOwner(where);
      ResetBusinessRecords();
      BuildTestCity();
    }
  Ui().screenWidth = 640;
  std::cout << table_;
}

}  // namespace
