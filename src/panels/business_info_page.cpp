// The business page of the selection information panel: what a business
// earns and spends with its profit graph, its commodities and accounts, and
// the player's actions on its building (sell or buy out, change of type,
// demolition, the business panel, the block).
#include <algorithm>
#include <cstring>

#include "city/blocks.h"
#include "city/buildings.h"
#include "city/business.h"
#include "city/business_types.h"
#include "city/local_drafts.h"
#include "city/city_entities.h"
#include "city/commodities.h"
#include "panels/panel_drawing.h"
#include "panels/panel_links.h"
#include "panels/player_tokens.h"
#include "panels/selection_info_panel.h"
#include "session/game_clock.h"
#include "session/player.h"
#include "session/tutorial.h"
#include "ui/buttons.h"
#include "ui/draw_2d.h"
#include "ui/interface_controls.h"
#include "ui/line_chart.h"
#include "ui/money_format.h"
#include "ui/rich_text.h"
#include "ui/scroll_bar.h"
#include "visuals/camera/city_picking.h"
#include "visuals/overlay/interface_task.h"
#include "panels/hud_panels.h"

namespace {

// The six mode buttons' overlay icons and tooltip texts, indexed by mode button; Enter writes them
// onto the buttons on every entry.
constexpr int32_t kModeIcons[6] = {66, 25, 67, 74, 23, 138};
constexpr int32_t kModeTips[6] = {31, 60, 90, 86, 89, 61};
// Tab 0 is the info list with the sub-page arrows and tab 1 the value list (see ShowStatusStrip).
constexpr int32_t kTabIcons[2] = {292, 67};
constexpr int32_t kTabTips[2] = {1162, 1164};

// The owner's name for a label's sentence.
std::string OwnerNameIn(const CTextRect& label, const CBusiness& x) {
  // A business with no owner gives an empty name, so the sentence carries none.
  const CPlayer* owner = x.GetOwner();
  return owner ? label.NameForSentence(owner->name) : std::string();
}

// The sub-page headings are indexed by subPage (0 to 2), and the class texts by the building's
// Quality, clamped to 0 to 2 in FillAccountLines.
constexpr int32_t kSubPageNames[3] = {1502, 1503, 1504};
constexpr int32_t kClassTexts[3] = {1656, 1655, 1657};
constexpr uint32_t kGrey = 0xFF808080u;
// The sub-page arrows' row and the graph below it, from the main window's top.
constexpr float kArrowRow = 172, kGraphTop = 190, kGraphHeight = 92;
constexpr float kLeastHeadingScale = 0.75f;  // the small bold face still reads at 640 by 480

// The sub-page's heading: the row between the two arrows, 2 units clear of each.
UIRect HeadingBox(const UIRect& m) {
  // With arrow width w, Init puts the left arrow's right edge at x1 + 1.5w and the right arrow's
  // left edge at x2 - 2.5w, so this box starts 2 past the one and ends 2 short of the other;
  // vertically it is inset 2 from the arrow row's top and bottom.
  const float w = float(UIImageWidth(97)), h = float(UIImageHeight(97));
  return {m.x1 + w / 2 + w + 2, m.y1 + kArrowRow + 2, m.x2 - 2 * w - w / 2 - 2, m.y1 + kArrowRow - 2 + h, 0.5f};
}

int32_t LocalNumber() {
  // Owner fields hold a player's table index plus one. With no local player this gives -1, and
  // LocalOwnsBusiness and LocalOwnsBlock also require a positive number, so no owner ever matches.
  const CPlayer* p = PlayerTable().Local();
  return p ? int32_t(p->index) + 1 : -1;
}

// A button of the page: its images, fired on release.
void SetReleaseButton(CIconButton* b, int32_t normal, int32_t hover, int32_t pressed) {
  // SetButtonImages takes the pressed image before the hover one, so the arguments are passed in a
  // different order from this function's parameters.
  SetButtonImages(*b, normal, pressed, -1, hover, -1);
  b->SetMode(kIconFireOnRelease);
}

// A labelled action button (sell or buy out, change, demolish): the gold
// face with its label centred, and the grey face while it cannot be used.
CIconButton* CreateActionButton(CSelectionInfoPanel& owner, float x, float y, int32_t label) {
  constexpr int32_t kDisabledFace = 9;
  const float w = float(UIImageWidth(76)), h = float(UIImageHeight(76));
  // The button is sized to image 76. FillSellView later replaces the sell-view button's label as
  // ownership decides.
  CIconButton* b = CreatePushButton(owner, owner.NextId(), SetUIRect(x, y, x + w, y + h), 2);
  SetGoldFace(*b, kDisabledFace);
  b->SetLabelId(label);
  return b;
}

// The business types in the order the type list offers them.
int32_t ChoiceOrder(int32_t i) { return i; }

}  // namespace

CBuilding* CInfoBusinessPage::Building() const {
  // The selection is resolved again on every call, and a building slot no longer in use reads as
  // no building. Every page method starts from here, so a building freed elsewhere simply empties
  // the page.
  CBuilding* b = GetBuilding(CurrentInfoSelection().building);
  return b && b->InUse ? b : nullptr;
}

CBusiness* CInfoBusinessPage::Business() const {
  const CBuilding* b = Building();
  // The business is found through the building, so it is null whenever Building() is null.
  return b ? GetBusinessInUse(b->GetBusiness()) : nullptr;
}

bool CInfoBusinessPage::LocalOwnsBusiness() const {
  const CBusiness* x = Business();
  return x && LocalNumber() > 0 && x->Owner == LocalNumber();
}

bool CInfoBusinessPage::LocalOwnsBlock() const {
  const CBuilding* b = Building();
  return b && b->Block && LocalNumber() > 0 && b->Block->Owner == LocalNumber();
}

void CInfoBusinessPage::Init(CSelectionInfoPanel* owner, int32_t& nextId) {
  // Init creates every control of the page, so it must run before any other method. It ends with
  // Leave and Reset, which leave everything hidden and the page in its info view.
  CInfoPage::Init(owner, nextId);
  const UIRect m = owner->mainWindow;
  const float L = m.x1, T = m.y1, R = m.x2, B = m.y2;
  const float w = float(UIImageWidth(97)), h = float(UIImageHeight(97));
  // The left arrow starts half an arrow width in from the window's left edge. The right arrow
  // spans 2.5 to 1.5 widths in from the right edge.
  leftArrow = owner->CreateIconButton(owner->NextId(), L + w / 2, T + kArrowRow, L + w / 2 + w, T + kArrowRow + h);
  SetReleaseButton(leftArrow, 97, 98, 99);
  rightArrow =
      owner->CreateIconButton(owner->NextId(), R - 2 * w - w / 2, T + kArrowRow, R - w - w / 2, T + kArrowRow + h);
  SetReleaseButton(rightArrow, 101, 102, 103);
  // The ids are kept so that Clicked can route a click to its action.
  leftId = leftArrow->id, rightId = rightArrow->id;
  SetInterfaceControl(36, leftArrow);
  SetInterfaceControl(37, rightArrow);
  const UIRect heading = HeadingBox(m);
  subHeading = owner->CreateTextRect(owner->NextId(), heading.x1, heading.y1, heading.x2, heading.y2);
  subHeading->SetFont(3);
  subHeading->SetAlignment(4, 0, 0);
  noBusinessMessage = owner->CreateTextRect(owner->NextId(), L + 5, T + 40, R - 5, T + 140);
  noBusinessMessage->SetFont(3);
  // infoList backs tab 0. valueList, with its scroll bar, backs tab 1 and the sell view.
  infoList = owner->CreateList2(nullptr, T + 36);
  valueList = owner->CreateList3(&valueScroll, T + 36, nullptr, 0);
  const float bw = float(UIImageWidth(76));
  // bx centres the action buttons: half the window's width, cut to a whole unit, less half a
  // button. For example, L = 100 and a 200-wide window give 200 - bw/2.
  const float bx = L + float(int32_t((R - L) / 2)) - bw / 2;
  actionButton = CreateActionButton(*owner, bx, T + 110, 1415);
  actionId = actionButton->id;

  typeLabel = owner->CreateTextRect(owner->NextId(), L + 4, T + 36, R - 4, T + 60);
  typeLabel->SetFont(3);
  // The type list ends at B - 76, leaving room below it for the cost caption, the cost and the
  // change button.
  typeList = owner->CreateList3(&typeScroll, T + 62, nullptr, 0, B - 76);
  typeList->SetHoverHighlight(true);
  typeListId = typeList->id;
  SetInterfaceControl(40, typeList);
  typeCostCaption = owner->CreateTextRect(owner->NextId(), L + 4, B - 72, R - 4, B - 60);
  typeCost = owner->CreateTextRect(owner->NextId(), L + 4, B - 60, R - 4, B - 48);
  for (CTextRect* t : {typeCostCaption, typeCost}) t->SetFont(3), t->SetAlignment(4, 0, 0);
  typeCostCaption->AddTextId(87);
  changeTypeButton = CreateActionButton(*owner, bx, B - 44, 85);
  changeTypeId = changeTypeButton->id;
  SetInterfaceControl(38, changeTypeButton);

  demolishLabel = owner->CreateTextRect(owner->NextId(), L + 4, T + 40, R - 4, T + 70);
  demolishLabel->SetFont(3);
  demolishCostCaption = owner->CreateTextRect(owner->NextId(), L + 4, T + 80, R - 4, T + 92);
  demolishCost = owner->CreateTextRect(owner->NextId(), L + 4, T + 92, R - 4, T + 104);
  for (CTextRect* t : {demolishCostCaption, demolishCost}) t->SetFont(3), t->SetAlignment(4, 0, 0);
  demolishCostCaption->AddTextId(84);
  demolishButton = CreateActionButton(*owner, bx, T + 112, 88);
  demolishId = demolishButton->id;
  SetInterfaceControl(39, demolishButton);
  Leave();
  Reset();
}

// ---- Frame operations ----------------------------------------------------------------

void CInfoBusinessPage::ShowTitle() {
  // The title is the business type's name. It is grey when there is no business or no owner, else
  // the owner's token colour with its faded pair.
  CTextRect& title = panel->pageTitle;
  title.Clear();
  const CBusiness* x = Business();
  if (x) title.AddTextId(x->GetTypeNameId());
  const CPlayer* owner = x ? x->GetOwner() : nullptr;
  if (!owner) {
    panel->SetTitleColours(kGrey, kGrey, Faded(kGrey), Faded(kGrey));
    return;
  }
  const uint32_t c = PlayerTokenColour(owner);
  panel->SetTitleColours(c, c, Faded(c), Faded(c));
}

void CInfoBusinessPage::Enter() {
  const CBusiness* x = Business();
  // Each entry first sets all six mode buttons back to enabled, with only 0, 1 and 5 shown.
  // Ownership then reveals 2 to 4 for the business owner, or 2 alone for the block owner.
  for (int32_t i = 0; i < 6; ++i) {
    CIconButton* m = panel->ModeButton(i);
    m->overlayRect = m->Rect();
    m->overlayImage = kModeIcons[i];
    m->tooltipTextId = kModeTips[i];
    m->visible = i == 0 || i == 1 || i == 5;
    EnableButton(m, true);
  }
  if (!x) return;
  if (LocalOwnsBusiness()) {
    for (int32_t i : {2, 3, 4}) panel->ModeButton(i)->visible = true;
  } else if (LocalOwnsBlock()) {
    panel->ModeButton(2)->visible = true;
  }
  // hasCommodities is false only for landscape. It gates the list's sections, the sub-page step
  // and the profit graph.
  hasCommodities = x->Kind != kBusinessLandscape;
  // Residences and hotels cannot use mode 3. If the page was in the type view, Reset takes it back
  // to the info view.
  if (x->Kind == kBusinessResidence || x->Type == kTypeHotel) {
    EnableButton(panel->ModeButton(3), false);
    panel->ModeButton(3)->SetPressed(false);
    if (view == kBusinessViewType) Reset();
  }
  // The remaining steps apply only when the panel is open. Tabs stay hidden while a layout is
  // pending.
  if (!panel->isOpen) return;
  for (int32_t i = 0; i < 2; ++i) {
    CIconButton* t = panel->TabButton(i);
    t->overlayRect = TabIconRect(t->Rect());
    t->overlayImage = kTabIcons[i];
    t->tooltipTextId = kTabTips[i];
    t->visible = !panel->layoutPending;
  }
  // Landscape cannot use modes 1 to 3, and a sell view left open is reset to info.
  if (x->Kind == kBusinessLandscape) {
    if (view == kBusinessViewSell) Reset();
    for (int32_t i : {1, 2, 3}) {
      EnableButton(panel->ModeButton(i), false);
      panel->ModeButton(i)->SetPressed(false);
    }
  }
  // The current view is reapplied so it reflects the enables set above.
  SelectView(view);
  const CBuilding* b = Building();
  // While a request on the block is pending, modes 2 to 4 are disabled. Any view from sell to
  // demolish, in the enum's order, falls back to info.
  if (b && b->Block && LocalBlockMarks(b->Block->Index).Request) {
    for (int32_t i : {2, 3, 4}) {
      panel->ModeButton(i)->SetPressed(false);
      EnableButton(panel->ModeButton(i), false);
    }
    if (view >= kBusinessViewSell && view <= kBusinessViewDemolish) SelectView(kBusinessViewInfo);
  }
  if (view == kBusinessViewInfo) {
    ResetLists();
    ShowStatusStrip();
    FillTab();
    panel->TabButton(tab)->SetPressed(true);
  }
}

void CInfoBusinessPage::ResetLists() {
  // Hides both lists, the scroll bar, the arrows and the heading, and empties both lists.
  // ShowStatusStrip shows again only what the current tab needs.
  infoList->visible = valueList->visible = valueScroll->visible = false;
  leftArrow->visible = rightArrow->visible = subHeading->visible = false;
  infoList->Clear();
  valueList->Clear();
}

void CInfoBusinessPage::Leave() {
  ResetLists();
  // Leave also disables the action buttons. It puts a formatted zero in the type cost so that a
  // stale cost never shows on the next visit.
  for (CIconButton* b : {actionButton, changeTypeButton, demolishButton}) {
    b->visible = false;
    EnableButton(b, false);
  }
  typeList->visible = typeScroll->visible = false;
  typeLabel->visible = typeCostCaption->visible = typeCost->visible = false;
  demolishLabel->visible = demolishCostCaption->visible = demolishCost->visible = false;
  noBusinessMessage->visible = false;
  typeCost->Clear();
  typeCost->AddText(FormatMoney(0));
  panel->ResetTabButtons();
  panel->statusStrip->Clear();
}

// Returns to the info view with tab 0, sub-page 0 and no chosen row. The mode button and lists are
// touched only when the panel is showing this page.
void CInfoBusinessPage::Reset() {
  Leave();
  noBusiness = false;
  subPage = graphSubPage = 0;
  view = kBusinessViewInfo;
  tab = 0;
  chosenRow = -1;
  typeList->ClearSelection();
  if (panel->page == kInfoBusinessPage) {
    panel->ModeButton(0)->SetPressed(true);
    if (Business()) {
      ShowStatusStrip();
      FillTab();
    }
  }
}

void CInfoBusinessPage::SelectView(int32_t i) {
  // Does nothing without both a building and a business.
  CBuilding* b = Building();
  CBusiness* x = Business();
  if (!b || !x) return;
  ShowTitle();
  // hideViews hides what Leave hides but leaves the buttons' enabled state and the tab buttons
  // alone.
  auto hideViews = [&] {
    ResetLists();
    for (CIconButton* button : {actionButton, changeTypeButton, demolishButton}) button->visible = false;
    typeList->visible = typeScroll->visible = false;
    typeLabel->visible = typeCostCaption->visible = typeCost->visible = false;
    demolishLabel->visible = demolishCostCaption->visible = demolishCost->visible = false;
    panel->statusStrip->Clear();
  };
  // A view of its own in the open panel: no tabs.
  auto openView = [&](int32_t v) {
    panel->EnsureOpen();
    hideViews();
    panel->ResetTabButtons();
    view = v;
  };
  // A view's value doubles as its mode button's index: the last line presses ModeButton(view).
  switch (i) {
    case kBusinessViewInfo:
      panel->EnsureOpen();
      hideViews();
      view = kBusinessViewInfo;
      panel->TabButton(tab)->SetPressed(true);
      for (int32_t t = 0; t < 2; ++t) panel->TabButton(t)->visible = panel->isOpen && !panel->layoutPending;
      ShowStatusStrip();
      FillTab();
      break;
    case kBusinessViewPanel:
      // The page comes back in its info view when the business panel is put
      // away: the view it showed (sell, type, demolish) goes now, or its
      // lists would stand under the chart with the tabs left bare.
      SelectView(kBusinessViewInfo);
      panel->ModeButton(1)->SetPressed(false);
      panel->Close();
      OpenBusinessPanelForSelection();
      return;
    case kBusinessViewSell:
      openView(kBusinessViewSell);
      FillSellView();
      break;
    case kBusinessViewType:
      openView(kBusinessViewType);
      FillTypeView();
      // FillTypeView switches back to the info view for a non-owner and leaves typeLocalOwner
      // false, so the change button shows only to the business's owner.
      changeTypeButton->visible = typeLocalOwner;
      break;
    case kBusinessViewDemolish:
      openView(kBusinessViewDemolish);
      FillDemolishView();
      demolishButton->visible = demolishLocalOwner;
      break;
    // The block view does not stay selected. The view goes back to info, the building is
    // deselected, the block is recorded on the panel and the view moves to it, returning before
    // any mode button is pressed.
    case kBusinessViewBlock: {
      if (!b->Block) return;
      const int32_t block = b->Block->Index;
      view = kBusinessViewInfo;
      g_SelectedBuilding = nullptr;
      panel->blockShown = block;
      GoToBlock(block);
      return;
    }
    default:
      return;
  }
  panel->ModeButton(view)->SetPressed(true);
}

void CInfoBusinessPage::SelectTab(int32_t i) {
  // Only tabs 0 and 1 exist; any other value is ignored.
  if (i < 0 || i > 1) return;
  ResetLists();
  tab = i;
  ShowStatusStrip();
  FillTab();
  panel->TabButton(i)->SetPressed(true);
}

void CInfoBusinessPage::ShowStatusStrip() {
  CTextRect* s = panel->statusStrip;
  s->Clear();
  const CBusiness* x = Business();
  // On tab 0 the info list shows, with arrows and heading for every business but landscape. Tab 1
  // shows the value list.
  if (tab == 0) {
    s->AddTextId(30);
    infoList->visible = true;
    const bool arrows = x && x->Kind != kBusinessLandscape;
    leftArrow->visible = rightArrow->visible = subHeading->visible = arrows;
  } else {
    s->AddTextId(1405);
    valueList->visible = true;
  }
  s->SetAllLinesColour(16);
}

void CInfoBusinessPage::FillTab() {
  // Tab 1 is filled by FillSellView. Outside the sell view, that function fills only the value
  // list and returns before touching the action button.
  if (tab == 0) FillInfoList();
  else FillSellView();
}

void CInfoBusinessPage::Refresh() {
  const InfoSelection& s = CurrentInfoSelection();
  CBuilding* b = Building();
  // Refresh works in order. With no selection or building it does nothing. A business index below
  // zero hands over to the block page. An index whose business is not in use shows the message and
  // sets noBusiness. When the business comes back, Enter rebuilds the page.
  if (!s.Any() || !b) return;
  noBusinessMessage->Clear();
  noBusinessMessage->visible = false;
  if (b->GetBusiness() < 0) {
    // The business has gone: the block page takes over.
    panel->ShowPage(kInfoBlockPage);
    return;
  }
  if (!Business()) {
    noBusiness = true;
    noBusinessMessage->AddTextId(81);
    noBusinessMessage->visible = true;
    for (int32_t i = 0; i < 6; ++i) panel->ModeButton(i)->SetPressed(false);
    return;
  }
  if (noBusiness) {
    noBusiness = false;
    Enter();
  }
  ShowTitle();
  switch (view) {
    case kBusinessViewInfo: FillTab(); break;
    case kBusinessViewSell: FillSellView(); break;
    case kBusinessViewType: FillTypeView(); break;
    case kBusinessViewDemolish: FillDemolishView(); break;
    default: break;
  }
}

// ---- The lists ----------------------------------------------------------------------

void CInfoBusinessPage::FillInfoList() {
  const CBusiness* x = Business();
  const CBuilding* b = Building();
  if (!x || !b) return;
  infoList->Clear();
  // One line between the arrows: a longer translation is made a little
  // smaller rather than running under them or onto a second line unseen.
  const int32_t name = kSubPageNames[subPage];
  // The heading is filled and shrunk, down to kLeastHeadingScale, until it fits its one line.
  subHeading->FillToFit(kLeastHeadingScale, [name](CTextRect& t) { t.AddTextId(name); });
  const bool residence = x->Kind == kBusinessResidence;
  // The day's account lines, the same figures whose sum the profit graph
  // ends on: the takings (sales or rents) and every other line as costs.
  income = x->Accounts[kLineSales] + x->Accounts[kLineRentReceived];
  profit = x->GetProfit();
  costs = profit - income;

  // A translation whose value takes a row of its own beside a long label
  // would push the profit down under the chart's arrows and heading: the
  // section then leaves out its blank rows.
  const int32_t lineHeight = std::max(1, infoList->left.lineHeight + 2);
  // Landscape gets only owner, size and prestige: no blank line and no sections.
  if (!FillAccountLines(*x, *b, true)) return;
  // For example, with a row height of 14 and 11 rows: 36 + 154 = 190, which is past 172, so the
  // lines are written again without their two blank rows.
  if (36 + lineHeight * infoList->LongerColumn() > int32_t(kArrowRow)) {
    infoList->Clear();
    FillAccountLines(*x, *b, false);
  }
  infoList->AddBlankLine();
  // Sub-page 0 leaves the space below the arrows to the profit graph that Draw paints.
  if (!hasCommodities || subPage == 0) return;
  const bool ownBoth = LocalOwnsBusiness() && LocalOwnsBlock();
  // The sections start below the arrows.
  while (36 + lineHeight * infoList->LongerColumn() < int32_t(kArrowRow) + int32_t(UIImageHeight(97)))
    infoList->AddBlankLine();
  if (subPage == 1) {
    infoList->AddHeadingId(65);
    if (residence) {
      infoList->AddLabelId(69);
      infoList->AddValueF("%d", int32_t(x->Occupants));
    } else {
      // The type is clamped into the table's range. The list ends at the first negative commodity
      // or after kMaxTypeCommodities rows.
      const TypeCommodityList& list = g_TypeCommodities[size_t(std::clamp(x->Type, 0, kBusinessTypeCount - 1))];
      for (int32_t i = 0; i < kMaxTypeCommodities && list[size_t(i)].Commodity >= 0; ++i) {
        const int32_t c = list[size_t(i)].Commodity;
        // A commodity index beyond the commodity table shows a dash instead of a name.
        if (c < kCommodityCount) infoList->AddLabelId(g_Commodities[size_t(c)].NameTextId);
        else infoList->AddLabelF("-");
        infoList->AddValueF("%s", FormatMoneyDecimal(x->GetSlotPrice(i)).c_str());
      }
    }
    infoList->MarkSeparator();
    infoList->AddLabelId(66);
    infoList->AddValueF("%s", FormatMoneyDecimal(income).c_str());
  } else {
    infoList->AddHeadingId(72);
    infoList->AddLabelId(73);
    // When the local player owns both the business and the block, ground rent shows as text rather
    // than an amount, as in FillAccountLines.
    if (ownBoth) infoList->AddValueId(44);
    else infoList->AddValueF("%s", FormatMoneyDecimal(-x->Accounts[kLineGroundRent]).c_str());
    if (!residence) {
      infoList->AddLabelId(74);
      infoList->AddValueF("%s", FormatMoneyDecimal(-x->Accounts[kLineStock]).c_str());
    }
    // The labels for these four lines are the consecutive text ids 75 to 78, in this order.
    const int lines[4] = {kLineTelephone, kLineGas, kLineWater, kLineElectricity};
    for (int32_t i = 0; i < 4; ++i) {
      infoList->AddLabelId(75 + i);
      infoList->AddValueF("%s", FormatMoneyDecimal(-x->Accounts[lines[i]]).c_str());
    }
    infoList->MarkSeparator();
    infoList->AddLabelId(66);
    infoList->AddValueF("%s", FormatMoneyDecimal(-costs).c_str());
  }
}

bool CInfoBusinessPage::FillAccountLines(const CBusiness& x, const CBuilding& b, bool spaced) {
  if (spaced) infoList->AddBlankLine();
  infoList->AddLabelId(1408);
  if (const CPlayer* owner = x.GetOwner()) infoList->AddValueF("%s", infoList->ColumnName(owner->name).c_str());
  else infoList->AddValueId(1116);
  if (x.Kind == kBusinessLandscape) {
    infoList->AddLabelId(1409);
    // The size is the footprint tiles times floors, times 0.1. For example, a 4 by 5 footprint
    // with 3 floors gives 60, shown as 6.0.
    infoList->AddValueF("%.1f", float((b.X2 - b.X1 + 1) * (b.Z2 - b.Z1 + 1) * b.Floors) * 0.1f);
    infoList->AddLabelId(1410);
    infoList->AddValueF("%.1f", b.Block ? b.Block->Prestige : 0.0f);
    return false;
  }
  const bool ownBoth = LocalOwnsBusiness() && LocalOwnsBlock();
  infoList->AddLabelId(1158);
  if (ownBoth) infoList->AddValueId(44);
  else infoList->AddValueF("%s", FormatMoney(WholeMoney(x.GroundRent)).c_str());
  infoList->AddLabelId(1616);
  infoList->AddValueId(x.OpenState != kOpen ? 1379 : 1378);
  infoList->AddLabelId(1411);
  infoList->AddValueId(kClassTexts[std::clamp<int32_t>(b.Quality, 0, 2)]);
  if (spaced) infoList->AddBlankLine();
  infoList->AddLabelId(63);
  infoList->AddValueF("%s", FormatMoneyDecimal(income).c_str());
  infoList->AddLabelId(64);
  infoList->AddValueF("%s", FormatMoneyDecimal(-costs).c_str());
  infoList->AddLabelId(1412);
  infoList->AddValueF("%s", FormatMoneyDecimal(profit).c_str());
  // The profit value's style is chosen by the profit's sign, with its last argument taken from
  // SoldOut.
  infoList->SetLastValueStyle(profit >= 0 ? 9 : 10, profit >= 0 ? 3 : 2, x.SoldOut != 0);
  return true;
}

void CInfoBusinessPage::StepSubPage(int32_t delta) {
  // The arrows are shown only on tab 0, so tab 1 ignores steps.
  if (tab == 1) return;
  FireTutorialEvent(delta < 0 ? 36 : 37);
  // The sub-page wraps over 0 to 2. From 0, a step of -1 gives (0 - 1 + 3) % 3 = 2; from 2, a step
  // of +1 gives 0.
  subPage = (subPage + delta + 3) % 3;
  // graphSubPage follows subPage only for businesses with commodities; otherwise it keeps its last
  // value.
  if (hasCommodities) graphSubPage = subPage > 2 ? 0 : subPage;
  FillInfoList();
}

void CInfoBusinessPage::FillSellView() {
  CBuilding* b = Building();
  CBusiness* x = Business();
  if (!b || !x) return;
  valueList->Clear();
  valueList->visible = true;
  valueList->AddLabelId(1118);
  valueList->AddValueF("%s", FormatMoneyDecimal(x->GetRating()).c_str());
  valueList->AddLabelId(93);
  valueList->AddValueF("%d", b->GetNoveltyPercent());
  // The owner sees the sell value, anyone else the buyout price.
  const bool mine = LocalOwnsBusiness();
  if (mine) {
    valueList->AddLabelId(1413);
    valueList->AddValueF("%s", FormatMoneyDecimal(x->GetSellValue()).c_str());
  } else {
    valueList->AddLabelId(1414);
    valueList->AddValueF("%s", FormatMoneyDecimal(b->GetBuyoutPrice()).c_str());
  }
  // Outside the sell view, only the values are shown.
  if (view != kBusinessViewSell) return;
  actionButton->visible = true;
  EnableButton(actionButton, false);
  actionButton->SetLabelId(1415);
  // While a trade is pending, the button stays disabled with its first label.
  if (LocalBuildingMarks(b->Id).Trade) return;
  if (mine) {
    actionButton->SetLabelId(1416);
    EnableButton(actionButton, true);
  } else if (LocalOwnsBlock()) {
    EnableButton(actionButton, true);
  }
}

float CInfoBusinessPage::TypeCost(int32_t type) const {
  const CBuilding* b = Building();
  if (!b) return 0;
  float cost = b->GetBusinessSetupCost(type);
  // Stock cost is added except during the early hour.
  if (!IsEarlyHour()) cost += GetBusinessStockCost(type, b->VolumeUnits());
  return cost;
}

// A row's stored name text is mapped back to its type through the same filter FillTypeView lists
// by, so a type no longer offered yields -1.
int32_t CInfoBusinessPage::TypeForRow(int32_t nameText) const {
  const CBuilding* b = Building();
  const CBusiness* x = Business();
  if (!b || !x) return -1;
  for (int32_t i = 0; i < kBusinessTypeCount; ++i) {
    const int32_t type = ChoiceOrder(i);
    const BusinessType& t = g_BusinessTypes[size_t(type)];
    if (type == x->Type || t.Kind != kBusinessShop || type == kTypeHotel) continue;
    if (!FitsBusinessType(type, *b)) continue;
    if (t.NameTextId == nameText) return type;
  }
  return -1;
}

void CInfoBusinessPage::FillTypeView() {
  CBuilding* b = Building();
  CBusiness* x = Business();
  // A pending trade leaves the view as it was.
  if (!b || !x || LocalBuildingMarks(b->Id).Trade) return;
  typeCost->Clear();
  typeLabel->Clear();
  typeLocalOwner = LocalOwnsBusiness();
  if (!typeLocalOwner) {
    SelectView(kBusinessViewInfo);
    return;
  }
  typeLabel->visible = typeCostCaption->visible = typeCost->visible = true;
  typeLabel->AddTextIdArgs2(9, OwnerNameIn(*typeLabel, *x).c_str(), x->GetTypeNameId());
  typeList->Clear();
  int32_t rows = 0;
  if (x->Kind == kBusinessShop) {
    for (int32_t i = 0; i < kBusinessTypeCount; ++i) {
      const int32_t type = ChoiceOrder(i);
      const BusinessType& t = g_BusinessTypes[size_t(type)];
      if (type == x->Type || t.Kind != kBusinessShop || type == kTypeHotel || !FitsBusinessType(type, *b)) continue;
      typeList->AddTaggedLabelId(1, t.NameTextId);
      typeList->AddValueF("%s", FormatMoney(WholeMoney(TypeCost(type))).c_str());
      // The row keeps the type's name text as its value, which TypeRowChosen and ChangeTypeClicked
      // read back through GetLineValue and TypeForRow.
      typeList->SetLineValue(typeList->LongerColumn() - 1, t.NameTextId);
      ++rows;
    }
  }
  typeList->visible = typeScroll->visible = rows > 0;
  // The chosen row is selected again after the refill if it is still in range.
  if (chosenRow >= 0 && chosenRow < typeList->LongerColumn()) typeList->SelectLine(chosenRow);
}

void CInfoBusinessPage::TypeRowChosen(int32_t row) {
  // The button is disabled first, so every early return leaves it disabled.
  EnableButton(changeTypeButton, false);
  chosenRow = row;
  const CBuilding* b = Building();
  const CBusiness* x = Business();
  if (!b || !x || LocalBuildingMarks(b->Id).Trade || x->Kind == kBusinessResidence) return;
  const int32_t type = TypeForRow(typeList->GetLineValue(row));
  if (type < 0) return;
  typeCost->Clear();
  typeCost->AddText(FormatMoneyDecimal(TypeCost(type)));
  if (LocalOwnsBusiness()) {
    EnableButton(changeTypeButton, true);
    FireTutorialEvent(7);
  }
}

void CInfoBusinessPage::FillDemolishView() {
  CBuilding* b = Building();
  CBusiness* x = Business();
  // A pending demolition leaves the view as it was.
  if (!b || !x || LocalBuildingMarks(b->Id).Demolish) return;
  demolishLabel->Clear();
  demolishLabel->visible = true;
  demolishLocalOwner = false;
  if (LocalOwnsBusiness()) {
    // The owner of a landscape business may demolish only if they also own the block. A player who
    // is not the owner sees text 82 and no cost.
    if (x->Kind != kBusinessLandscape || LocalOwnsBlock()) {
      demolishLabel->AddTextIdArgs2(9, OwnerNameIn(*demolishLabel, *x).c_str(), x->GetTypeNameId());
      demolishLocalOwner = true;
      EnableButton(demolishButton, true);
    }
  } else {
    demolishLabel->AddTextId(82);
  }
  demolishCost->Clear();
  // The cost shown is the rental value, the same amount DemolishClicked checks and posts.
  demolishCost->AddText(FormatMoneyDecimal(b->GetRentalValue()));
  demolishCostCaption->visible = demolishCost->visible = demolishLocalOwner;
}

// ---- Actions: each one a game message --------------------------------------------------

void CInfoBusinessPage::ActionClicked() {
  CBuilding* b = Building();
  CBusiness* x = Business();
  CPlayer* local = PlayerTable().Local();
  // A pending trade blocks a second action until OnBusinessTraded clears the mark.
  if (!b || !x || !local || LocalBuildingMarks(b->Id).Trade) return;
  if (LocalOwnsBusiness()) {
    EnableButton(actionButton, false);
    local->PostCloseBusiness(x->Index);
  } else {
    // A buyout is sent only for a block owner who can afford the price.
    if (!LocalOwnsBlock() || !local->CanAfford(b->GetBuyoutPrice(), true)) return;
    EnableButton(actionButton, false);
    b->SendBuyoutRequest();
  }
  // The mark is set after either message, so the sell view keeps the button disabled until the
  // answer arrives.
  LocalBuildingMarks(b->Id).Trade = 1;
}

void CInfoBusinessPage::DemolishClicked() {
  CBuilding* b = Building();
  CPlayer* local = PlayerTable().Local();
  if (!b || !local || LocalBuildingMarks(b->Id).Demolish || !demolishLocalOwner) return;
  const float value = b->GetRentalValue();
  if (!local->CanAfford(value, true)) return;
  EnableButton(demolishButton, false);
  // The value is posted truncated to a whole number.
  local->PostDemolishBuilding(b->Id, int32_t(value));
  LocalBuildingMarks(b->Id).Demolish = 1;
}

void CInfoBusinessPage::ChangeTypeClicked() {
  CBuilding* b = Building();
  CBusiness* x = Business();
  CPlayer* local = PlayerTable().Local();
  if (!b || !x || !local || chosenRow < 0 || LocalBuildingMarks(b->Id).Trade || !LocalOwnsBusiness()) return;
  // The type comes from the chosen row's stored name text, and -1 stops the change.
  const int32_t type = TypeForRow(typeList->GetLineValue(chosenRow));
  if (type < 0 || !local->CanAfford(TypeCost(type), true)) return;
  local->PostBuyBusiness(b->Id, type);
  LocalBuildingMarks(b->Id).Trade = 1;
  EnableButton(changeTypeButton, false);
  typeList->ClearSelection();
  // The selection is cleared, so another change needs a new choice of row.
  chosenRow = -1;
}

bool CInfoBusinessPage::Clicked(int32_t id) {
  // The tutorial events for demolish and change type fire on the click, whether or not a message
  // was posted.
  if (id == actionId) ActionClicked();
  else if (id == demolishId) DemolishClicked(), FireTutorialEvent(39);
  else if (id == changeTypeId) ChangeTypeClicked(), FireTutorialEvent(38);
  else if (id == leftId) StepSubPage(-1);
  else if (id == rightId) StepSubPage(1);
  else return false;
  // True only for the ids this page owns.
  return true;
}

void CInfoBusinessPage::TitleAction() {
  CBuilding* b = Building();
  if (!b || !b->Block) return;
  // The block's base entity and the building are set as hovered, then committed as the pick
  // selection.
  HoveredObject() = BlockBaseEntities().GetEntity(b->Block->Index);
  g_HoveredBuilding = b;
  CommitPickSelection(false);
  CommitPickSelection(false);
}

// ---- Answers of the game messages ----------------------------------------------------

void CInfoBusinessPage::OnBuildingRequestAnswered(int32_t building) {
  CBuilding* b = GetBuilding(building);
  if (!b) return;
  // The Request mark is cleared for any building. The page refreshes only if it is showing that
  // building.
  LocalBuildingMarks(b->Id).Request = 0;
  if (b == Building()) {
    ShowTitle();
    Refresh();
  }
}

void CInfoBusinessPage::OnDemolitionStarted(int32_t building) {
  CBuilding* b = GetBuilding(building);
  if (!b) return;
  LocalBuildingMarks(b->Id).Demolish = 0;
  // For any other building, only the mark is cleared.
  if (CurrentInfoSelection().building != building) return;
  InfoSelection& s = CurrentInfoSelection();
  // The selection is cleared and the page moves to the demolished building's block, with mode 0
  // pressed.
  s.building = -1;
  s.business = false;
  if (g_SelectedBuilding == b) g_SelectedBuilding = nullptr;
  view = kBusinessViewInfo;
  for (int32_t i = 0; i < 6; ++i) panel->ModeButton(i)->SetPressed(false);
  panel->ModeButton(0)->SetPressed(true);
  if (b->Block) panel->blockShown = b->Block->Index;
  panel->ShowPage(kInfoBlockPage);
}

void CInfoBusinessPage::OnBusinessTraded(int32_t building) {
  CBuilding* b = GetBuilding(building);
  if (!b) return;
  LocalBuildingMarks(b->Id).Trade = 0;
  // Only the building shown on this page is updated; for others, just the mark is cleared.
  if (b != Building() || panel->page != kInfoBusinessPage) return;
  if (view == kBusinessViewSell) {
    view = kBusinessViewInfo;
    panel->ModeButton(2)->SetPressed(false);
    panel->ModeButton(0)->SetPressed(true);
  }
  tab = 0;
  ResetLists();
  Enter();
  panel->ReapplyPageMode();
}

// ---- Drawing ------------------------------------------------------------------------

CChart ProfitGraphChart(const std::array<float, 4>& profits, float year) {
  CChart chart;
  // The profits are labelled as money beside the plot. The four points are
  // the last four days, spread over the chart's fifteen-year span, so the x
  // axis carries no numbers (they would read as years).
  chart.xKind = kChartNoLabel;
  chart.yKind = kChartMoney;
  chart.yLinesPerLabel = 1;
  // The x span is fifteen years ending at the calendar year. Draw places the four points at year -
  // 15, -10, -5 and year.
  chart.dataMinX = year - 15.0f;
  chart.dataMaxX = year;
  // The zero line is always in view.
  chart.dataMinY = chart.dataMaxY = 0;
  for (float p : profits) {
    chart.dataMinY = std::min(chart.dataMinY, p);
    chart.dataMaxY = std::max(chart.dataMaxY, p);
  }
  // The view is fitted to data spanning from the lowest profit or zero up to the highest profit or
  // zero.
  CChart::FitViewToData(chart);
  return chart;
}

std::array<float, 4> CInfoBusinessPage::GraphProfits() const {
  const CBusiness* x = Business();
  if (!x) return {};
  const int day = x->Day;
  // These are the three days before the current one in the day ring, then today's profit. Adding
  // kDayRing keeps the modulo non-negative: day 1 in a ring of 7 gives (1 + 7 - 3) % 7 = 5.
  return {x->GetDayProfit((day + kDayRing - 3) % kDayRing), x->GetDayProfit((day + kDayRing - 2) % kDayRing),
          x->GetDayProfit((day + kDayRing - 1) % kDayRing), x->GetProfit()};
}

void CInfoBusinessPage::Update() {
  const CBusiness* x = Business();
  if (!x || noBusiness) return;
  // The tab strip is drawn in the info view. The heading's backing is drawn only where the arrows
  // show: tab 0 for any business but landscape.
  if (view == kBusinessViewInfo) panel->DrawTabStrip(2, tab);
  if (view != kBusinessViewInfo || tab != 0 || x->Kind == kBusinessLandscape) return;
  UIRect box = HeadingBox(panel->mainWindow);
  box.depth = 1.0f;
  // The box is moved with the panel's layout entity, like the chart.
  DrawRect2DSolid(MovedRect(box, panel->LayoutEntity()), 0xCC183088u, 1.0f);
}

void CInfoBusinessPage::Draw() {
  const CBusiness* x = Business();
  // The graph draws only in the info view on tab 0, for a business with commodities, on graph
  // sub-page 0.
  if (!x || noBusiness || view != kBusinessViewInfo || tab != 0 || !hasCommodities || graphSubPage != 0) return;
  const std::array<float, 4> profits = GraphProfits();
  const float year = float(GameClock().CalendarYear());
  ChartPoint points[4];
  for (int32_t i = 0; i < 4; ++i) points[i] = {year - 15.0f + 5.0f * float(i), profits[size_t(i)]};
  const UIRect& m = panel->mainWindow;
  const UIRect chartArea =
      MovedRect(UIRect{m.x1 + 5, m.y1 + kGraphTop, m.x2 - 7, m.y1 + kGraphTop + kGraphHeight, 0.5f}, panel->LayoutEntity());
  CChart chart = ProfitGraphChart(profits, year);
  // The plot leaves 32 units on the left for the money labels and 4 on the right (36 in all), and
  // is 10 shorter than the graph area.
  chart.plotX = chartArea.x1 + 32;
  chart.plotY = chartArea.y1;
  chart.plotWidth = (chartArea.x2 - chartArea.x1) - 36;
  chart.plotHeight = kGraphHeight - 10;
  // A black backing under the grid and the line.
  DrawRect2DSolid(UIRect{chart.plotX, chart.plotY, chart.plotX + chart.plotWidth, chart.plotY + chart.plotHeight, 0.5f},
                  0xFF000000u, 0.5f);
  CChart::DrawGrid(chart, 17.0f, 32.0f, 0xFF003F00u, 0xFF007F00u);
  CChart::DrawLine(chart, points, 0x9FBF0000u, 4.0f);
}
