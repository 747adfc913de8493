// The words of play that stood cut or run together in some language, drawn
// in every language the game ships with the fonts of a 640 and a 1024 wide
// screen: each text, drawn alone from its panel as the panel draws it, lies
// inside its box and shows whole, or cut with "..." (the price panel's
// column titles always whole); the quality words
// stand clear of the next circle; no heading bar of the design step stands
// empty; a second seat's number stays on its name's row; a railroad's
// labels stand a gap clear of their values. A table of every measure is
// printed.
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
#include "session/utility_income.h"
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

// The gap a blank leaves between the letters of two words drawn in `font`.
float WordGap(int32_t font) {
  CTextRect t;
  t.SetRect(0, 0, 600, 100);
  t.SetFont(font);
  t.AddText("n n");
  std::vector<DrawnGlyph> letters;
  for (const DrawnGlyph& g : GlyphsDrawnBy([&] { t.Draw(nullptr); }))
    if (g.rect.x2 - g.rect.x1 >= 0.5f && !SameGlyph(g, GlyphOf(font, ' '))) letters.push_back(g);
  return letters.size() == 2 ? letters[1].rect.x1 - letters[0].rect.x2 : 0.0f;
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

  // A railroad's group rows, read from the letters the list draws: on every
  // row that has both, the label's last letter stands a clear gap left of
  // its value's first (or the value has a row of its own). The railroad's
  // figures run from one whose values just fit beside their labels in some
  // language to one whose values are wide.
  void RailroadRows(const std::string& where) {
    const int32_t block = FindBlockByKey("GLENFORD_RAILROAD");
    ASSERT_GE(block, 0);
    int32_t slot = -1;
    for (int32_t s = 0; s < 4; ++s)
      if (RailroadBlock(s) == block) slot = s;
    ASSERT_GE(slot, 0) << "the railroad has no account";
    CSelectionInfoPanel& panel = Hud().selection;
    const uint32_t valueColour = TextColourTable[9];
    // Less than a blank leaves between two words reads as one run of words.
    CRichTextRect3& list = *panel.blockPage.specialList;
    const DrawnGlyph blank = GlyphOf(list.left.font, ' ');
    const float leastGap = WordGap(list.left.font);
    for (const float figure : {320.0f, 353.0f, 530.0f, 1060.0f, 4000.0f, 26000.0f, 120000.0f}) {
      GetUtilityIncome().railroadValues[size_t(slot)] = figure;
      CurrentInfoSelection() = InfoSelection{};
      CurrentInfoSelection().block = block;
      panel.Open();
      panel.ShowPage(kInfoBlockPage);
      Settle();
      panel.layoutModel->frame = 9;
      panel.OnEvent(kMsgFrameTick, 0, 0);
      ASSERT_TRUE(list.visible) << where << ": the railroad's group not found";
      list.left.Layout();
      const int32_t lines = list.LongerColumn();
      int32_t values = 0;
      for (int32_t first = 0; first < lines; first += list.left.visibleLines) {
        list.ScrollTo(first);
        const std::vector<DrawnGlyph> drawn = GlyphsDrawnBy([&] { list.Draw(list.OwnerModel()); });
        const float top = float(list.left.lineTop) + (list.OwnerModel() ? list.OwnerModel()->y : 0.0f);
        for (int32_t row = 0; row < list.left.visibleLines && first + row < lines; ++row) {
          const float y1 = top + float(row * list.left.lineHeight), y2 = y1 + float(list.left.lineHeight);
          float labelEnd = -1e9f, valueStart = 1e9f;
          for (const DrawnGlyph& g : drawn) {
            const float middle = (g.rect.y1 + g.rect.y2) / 2;
            if (middle < y1 || middle >= y2 || g.rect.x2 - g.rect.x1 < 0.5f || SameGlyph(g, blank)) continue;
            if (g.colour == valueColour) valueStart = std::min(valueStart, g.rect.x1);
            else labelEnd = std::max(labelEnd, g.rect.x2);
          }
          if (valueStart > 1e8f) continue;
          ++values;
          const std::string label = first + row < list.left.LineCount() ? list.left.LineText(first + row) : "";
          const std::string value = first + row < list.right.LineCount() ? list.right.LineText(first + row) : "";
          if (labelEnd < -1e8f) continue;  // the value on its own row
          const float gap = valueStart - labelEnd;
          char measure[64];
          std::snprintf(measure, sizeof measure, " gap %.1f (least %.1f)", gap, leastGap);
          table_ += where + " railroad row \"" + label + "\" \"" + value + "\"" + measure + "\n";
          EXPECT_GE(gap, leastGap) << where << ", figure " << figure << ": \"" << label << "\" runs into \"" << value
                                   << "\"";
        }
      }
      // The owner, the lease hours and the four incomes.
      EXPECT_GE(values, 6) << where << ", figure " << figure << ": values not drawn";
      panel.Close();
    }
    GetUtilityIncome().railroadValues[size_t(slot)] = 0;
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
      RailroadRows(where);
      ResetBusinessRecords();
      BuildTestCity();
    }
  Ui().screenWidth = 640;
  std::cout << table_;
}

}  // namespace
