/*
 * Shows a table of one shop's commodities, with cost, selling price, sales today and yesterday,
 * wanted stock and held stock, for whichever building is currently selected. The table also lets
 * the shop's owner step prices and stock targets. Build lays out every text cell and button from
 * named layout rectangles kept in g_rects and g_icons, so it must run before RowBand, Update or
 * any refresh. OnOpen and OnEvent keep the list, rows and table in step with g_SelectedBuilding,
 * using lastSeen to notice a selection made elsewhere. Update draws the backings and follows the
 * hovered row, and DrawSelf draws the text. Price edits go into a draft, which
 * SendBusinessPriceMessages is called with on Apply and on close.
 */
#include "panels/business_panel.h"

#include "city/blocks.h"
#include "city/buildings.h"
#include "city/business.h"
#include "city/business_types.h"
#include "city/local_drafts.h"
#include "city/city_entities.h"
#include "city/commodities.h"
#include "engine/scene/entity.h"
#include "panels/city_names.h"
#include "panels/panel_drawing.h"
#include "panels/player_tokens.h"
#include "session/player.h"
#include "session/tutorial.h"
#include "visuals/overlay/tutor_figure.h"
#include "ui/buttons.h"
#include "ui/draw_2d.h"
#include "ui/drop_down.h"
#include "ui/game_panels.h"
#include "ui/hover_info.h"
#include "ui/interface_controls.h"
#include "ui/money_format.h"
#include "visuals/camera/city_picking.h"
#include "visuals/overlay/interface_task.h"

namespace {

// The order matters beyond the name table: Build indexes titles as kCommodityTitle + column, and
// Update loops over kCommodityTitle..kTodayTitle and kTotalLabel..kTodayTotal, so those runs must
// stay contiguous.
enum Element : int32_t {
  kTopTitle, kBacking, kTopBlue, kDropLabel, kPrevElement, kNextElement, kDropButton, kHours,
  kCommodityTitle, kCostTitle, kSellingTitle, kYesterdayTitle, kWantTitle, kHaveTitle, kTodayTitle,
  kCommodityList, kCostList, kSellingList, kYesterdayList, kWantList, kHaveList, kTodayList,
  kTotalLabel, kYesterdayTotal, kWantTotal, kHaveTotal, kTodayTotal, kBottom, kOkButton, kApplyButton,
  kSellingType, kSellingTypeRight, kYesterdayType, kYesterdayTypeRight, kTodayType, kTodayTypeRight,
  kElementCount,
};
// Indexed by Element, so each name must sit at its enumerator's position; Build reads every
// rectangle by these names.
const char* const kElementNames[kElementCount] = {
    "BAP_TOP_TITLE_AREA", "BAP_BACKING", "BAP_TOPBLUE_BACKING", "BAP_BUSINESS_DROP_LABEL", "BAP_PREV",
    "BAP_NEXT", "BAP_DROP_DOWN_BUTTON", "BAP_HOURS_LABEL", "BAP_COMMODIDTY_TITLE", "BAP_COST_TITLE",
    "BAP_SELLING_TITLE", "BAP_YESTERDAY_TITLE", "BAP_STOCK_I_WANT_TITLE", "BAP_STOCK_I_HAVE_TITLE",
    "BAP_TODAY_TITLE", "BAP_COMMODITY_LIST", "BAP_COST_LIST", "BAP_SELLING_LIST", "BAP_YESTERDAY_LIST",
    "BAP_STOCK_I_WANT_LIST", "BAP_STOCK_I_HAVE_LIST", "BAP_TODAY_LIST", "BAP_TOTAL_LABEL",
    "BAP_YESTERDAY_TOTAL", "BAP_STOCK_I_WANT_TOTAL", "BAP_STOCK_I_HAVE_TOTAL", "BAP_TODAY_TOTAL",
    "BAP_BOTTOM_AREA", "BAP_OK_BUTTON", "BAP_APPLY_BUTTON", "BAP_SELLING_TYPE_AREA", "BAP_SELLING_TYPE_RIGHT",
    "BAP_YESTERDAY_TYPE_AREA", "BAP_YESTERDAY_TYPE_RIGHT", "BAP_TODAY_TYPE_AREA", "BAP_TODAY_TYPE_RIGHT",
};
// Filled once by Build; RowBand and Update read them, so calling either earlier would use empty
// rectangles.
UIRect g_rects[kElementCount];
UIRect g_icons[kBusinessRows];

// Table columns in the order of the titles.
enum Column : int32_t { kColCommodity, kColCost, kColSelling, kColYesterday, kColWant, kColHave, kColToday };
// Text ids in Column order; Build fills titles[c] from entry c.
constexpr int32_t kTitleTexts[kBusinessColumns] = {1421, 1470, 1471, 1472, 1473, 1474, 1475};
// Entry 0 goes unused: Build gives the commodity cells a widened copy of the commodity list
// instead.
constexpr int32_t kColumnLists[kBusinessColumns] = {kCommodityList, kCostList,  kSellingList, kYesterdayList,
                                                     kWantList,      kHaveList, kTodayList};
// Parallel to kTotalTexts and to totals[0..3], which RefreshTable fills as yesterday, wanted, held
// and today in this same order.
constexpr int32_t kTotalElements[4] = {kYesterdayTotal, kWantTotal, kHaveTotal, kTodayTotal};
constexpr int32_t kTotalTexts[4] = {1477, 1478, 1479, 1480};
constexpr int32_t kDropLabelText = 8;
constexpr int32_t kCityOwnerText = 1116;
constexpr int32_t kOkLabel = 1435, kApplyLabel = 1438, kTotalText = 1476;
constexpr int32_t kTutorialBusinessOk = 53, kTutorialPriceChanged = 7;
// Build gives the left arrow of each pair (even k) the lowering images and the right arrow the
// raising ones.
constexpr IconImages kLowerArrow{118, 119, 120, 121}, kRaiseArrow{122, 123, 124, 125};
constexpr IconImages kApplyImages{85, 86, 87, 143};

// The band of row r: the backing's width, the r-th sixth of the list.
UIRect RowBand(int32_t r) {
  const UIRect& list = g_rects[kCommodityList];
  // Example: a list running from y 100 to y 220 over six rows gives h = 20, so row 2 spans 140 to
  // 160.
  const float h = (list.y2 - list.y1) / float(kBusinessRows);
  return UIRect{g_rects[kBacking].x1, list.y1 + h * float(r), g_rects[kBacking].x2, list.y1 + h * float(r + 1),
                list.depth};
}

}  // namespace

// Clamps at kLowestPrice. OnEvent steps by plus or minus kLowestPrice, so lowering a price already
// at kLowestPrice gives 0, which is raised back to kLowestPrice.
float SteppedPrice(float price, float delta) {
  const float p = price + delta;
  return p < kLowestPrice ? kLowestPrice : p;
}

// Returns null when nothing is selected, when the building has no business in use, or when its
// business is of another kind.
CBusiness* SelectedBusiness(int32_t kind) {
  if (g_SelectedBuilding == nullptr) return nullptr;
  CBusiness* b = GetBusinessInUse(g_SelectedBuilding->GetBusiness());
  return b && b->Kind == kind ? b : nullptr;
}

// Owner holds the player index plus one, so local index 0 matches Owner 1. An Owner of 0 or below
// never matches, and there is no match without a local player.
bool LocalPlayerOwns(const CBusiness& business) {
  const CPlayer* local = PlayerTable().Local();
  return local && business.Owner >= 1 && business.Owner == int32_t(local->index) + 1;
}

// Lists every in-use business sharing the selected one's kind and owner, and returns the list
// index of the selected business, or -1 if it was not added. Rows with a player owner use
// ownerFormat with the fitted name; the rest use cityFormat with kCityOwnerText.
int32_t FillOwnerBusinessList(CDropDown& list, const CBusiness& selected, const char* ownerFormat,
                              const char* cityFormat) {
  list.Clear();
  // The list takes the shown line's width before its first line is laid out.
  list.list.SetRect(list.shown.x1, list.shown.y2, list.shown.x2, list.shown.y2);
  int32_t chosen = -1;
  // The scan runs from the last business slot down, so higher slots come first in the list.
  for (int32_t i = kMaxBusinesses - 1; i >= 0; --i) {
    CBusiness& b = g_Businesses[size_t(i)];
    if (!b.InUse || b.Kind != selected.Kind || b.Owner != selected.Owner) continue;
    const std::string hours = b.GetOpenHoursText();
    const CPlayer* owner = b.GetOwner();
    // The owner's name is cut with "..." where the row would not hold it.
    const std::string name =
        owner ? FitNameInWidth(owner->name, float(list.list.WrapWidth()), 1.0f, 1.0f,
                               [&](const std::string& shown, float) {
                                 // Measures the whole row with the candidate name, so the type and
                                 // hours count toward the width the name must fit in.
                                 const std::string row =
                                     FormatUiText(0, ownerFormat, shown.c_str(), b.GetTypeNameId(), hours.c_str());
                                 return float(DrawnTextWidth(row, list.list.font));
                               }).shown
              : std::string();
    const int32_t added = owner ? list.AddItem(&b, ownerFormat, name.c_str(), b.GetTypeNameId(), hours.c_str())
                                : list.AddItem(&b, cityFormat, kCityOwnerText, b.GetTypeNameId(), hours.c_str());
    // AddItem returning 0 ends the scan; businesses not yet reached are left out, and chosen stays
    // -1 if the selected one was among them.
    if (added == 0) break;
    // The business just added is the last item, so count - 1 is its index.
    if (&b == &selected) chosen = list.count - 1;
  }
  return chosen;
}

// Does nothing when the business has no building. Otherwise it selects the building and, if the
// block has a base entity, makes that entity both the hovered and the picked object before showing
// info page 2.
void SelectBusinessBuilding(const CBusiness& business) {
  CBuilding* building = business.GetBuilding();
  if (building == nullptr) return;
  g_SelectedBuilding = building;
  if (CEntity* base = BlockBaseEntities().GetEntity(business.GetBlock())) {
    HoveredObject() = base;
    SelectedObject() = base;
    HoverInfo().SetPickedObject(base, building->Id, false);
  }
  CurrentPickPanels().ShowInfoPage(2);
}

// Holds the commodity index per slot, and -1 for rows past SlotCount. SetUpRows, RefreshTable and
// Update treat -1 as a hidden row.
std::array<int32_t, kBusinessRows> ShownCommodityRows(const CBusiness& shop) {
  std::array<int32_t, kBusinessRows> rows;
  for (int32_t r = 0; r < kBusinessRows; ++r) rows[size_t(r)] = r < shop.SlotCount() ? shop.GetSlotCommodity(r) : -1;
  return rows;
}

int32_t ShopStockCapacity(const CBusiness& shop) {
  const BusinessType* t = shop.GetTypeRow();
  // Capacity is footprint units times the type's StockCapacity, truncated; for example, 3 units at
  // 12.5 gives 37. Without a type row it is 0.
  return t ? int32_t(float(shop.GetFootprintUnits()) * t->StockCapacity) : 0;
}

// ---- The panel ------------------------------------------------------------------------

void CBusinessPanel::Build() {
  // Every rectangle is read by name first, because the cells, buttons, RowBand and the drop-down
  // below all take their places from g_rects.
  for (int32_t e = 0; e < kElementCount; ++e) g_rects[e] = ElementRect(kElementNames[e]);
  for (int32_t r = 0; r < kBusinessRows; ++r)
    g_icons[r] = ElementRect("BAP_COMM_ICON_ROW" + std::to_string(r + 1));
  PanelText(dropLabel, g_rects[kDropLabel], this, 3, 3, 4);
  PanelText(hours, g_rects[kHours], this, 3, 5);
  // This fixed text stands until the first RefreshTable, which clears hours.
  hours.AddText("Open 9:00am to 5:00pm (Closed)");
  for (int32_t c = 0; c < kBusinessColumns; ++c) {
    // A title longer than its column ("Absatz heute") takes two lines,
    // whose spacing may reach a pixel over the band's edges. The text banks
    // word every title to stand whole in its column; one that still does
    // not fit is cut with "...", never running into its neighbour's.
    UIRect box = g_rects[kCommodityTitle + c];
    box.y1 -= 1, box.y2 += 1;
    PanelText(titles[c], box, this, 3, 4);
    titles[c].FillToFitOrCut([c](CTextRect& t) { t.AddTextId(kTitleTexts[c]); });
  }
  PanelText(totalLabel, g_rects[kTotalLabel], this, 3, 3, 4);
  totalLabel.AddTextId(kTotalText);
  for (int32_t t = 0; t < 4; ++t) {
    PanelText(totals[t], g_rects[kTotalElements[t]], this, 3, 4);
    totals[t].AddTextId(kTotalTexts[t]);
  }
  UIRect commodity = g_rects[kCommodityList];
  // The commodity cells get a rectangle 20 wider than the commodity list.
  commodity.x2 += 20;
  for (int32_t r = 0; r < kBusinessRows; ++r) {
    // Each row's cells get v = 2 + 17·r, so row 0 gets 2 and row 5 gets 87, passed to every cell
    // in that row.
    const int32_t v = 2 + 17 * r;
    PanelText(cells[kColCommodity][r], commodity, this, 3, 0, 20, v);
    for (int32_t c = 1; c < kBusinessColumns; ++c) PanelText(cells[c][r], g_rects[kColumnLists[c]], this, 3, 1, 0, v);
  }

  auto button = [this](int32_t id, const UIRect& r) { return CreateIconButton(id, r.x1, r.y1, r.x2, r.y2); };
  ok = CreatePushButton(*this, kOk, g_rects[kOkButton]);
  SetButtonImages(*ok, 79, 81, -1, 80, -1);
  apply = CreatePushButton(*this, kApply, g_rects[kApplyButton]);
  apply->SetImages(kApplyImages);
  ok->SetLabelId(kOkLabel);
  apply->SetLabelId(kApplyLabel);
  previous = button(kPrevious, g_rects[kPrevElement]);
  SetButtonImages(*previous, 97, 99, -1, 98, -1);
  next = button(kNext, g_rects[kNextElement]);
  SetButtonImages(*next, 101, 103, -1, 102, -1);
  for (CIconButton* b : {previous, next}) b->SetMode(kIconFireOnRelease);
  for (int32_t r = 0; r < kBusinessRows; ++r) {
    const std::string n = std::to_string(r + 1);
    // Each row has four arrows: selling price left and right, then wanted stock left and right.
    const UIRect rects[4] = {ElementRect("BAP_SELLING_ROW" + n + "_LEFT"), ElementRect("BAP_SELLING_ROW" + n + "_RIGHT"),
                             ElementRect("BAP_STOCKIWANT_ROW" + n + "_LEFT"),
                             ElementRect("BAP_STOCKIWANT_ROW" + n + "_RIGHT")};
    const int32_t ids[4] = {kPriceArrows + 2 * r, kPriceArrows + 2 * r + 1, kStockArrows + 2 * r,
                            kStockArrows + 2 * r + 1};
    for (int32_t k = 0; k < 4; ++k) {
      CIconButton* a = button(ids[k], rects[k]);
      a->SetImages(k % 2 == 0 ? kLowerArrow : kRaiseArrow);
      a->SetMode(kIconAutoRepeat);
      a->label.SetFont(3);
      // The arrows array is indexed by id - kPriceArrows. SetUpRows addresses the stock arrows
      // from slot 12, so this layout relies on kStockArrows lying 12 above kPriceArrows.
      arrows[size_t(ids[k] - kPriceArrows)] = a;
    }
    const UIRect band = RowBand(r);
    // Each row button covers the row's full band, and a press on it sets selectedRow in OnEvent.
    rowButtons[size_t(r)] = button(kRowButtons + r, band);
    rowButtons[size_t(r)]->SetMode(kIconFireOnPress);
  }
  const UIRect& d = g_rects[kDropButton];
  const UIRect& l = g_rects[kDropLabel];
  // The drop-down's button sits on the drop button rectangle, and its shown line sits on the drop
  // label's area at depth 0.5.
  list = CreateDropDown(0, d.x1, d.y1, d.x2, d.y2, UIRect{l.x1, l.y1, l.x2, l.y2, 0.5f});
  SetButtonImages(*list->button, 93, 95, -1, 94, -1);
  list->Clear();
  SetInterfaceControl(53, ok);
  // Registers row 0's price and stock arrows, raise before lower, under these interface control
  // ids.
  SetInterfaceControl(41, Arrow(kPriceArrows + 1));
  SetInterfaceControl(42, Arrow(kPriceArrows));
  SetInterfaceControl(43, Arrow(kStockArrows + 1));
  SetInterfaceControl(44, Arrow(kStockArrows));
  // Stays null until OnOpen records the selected building.
  lastSeen = nullptr;
  selectedRow = 0;
}

CBusiness* CBusinessPanel::CheckSelection() {
  // Closes the panel as soon as the selection stops being a shop; every caller stops on null.
  CBusiness* shop = SelectedBusiness(kBusinessShop);
  if (shop == nullptr && open) Close();
  return shop;
}

void CBusinessPanel::EnableRowArrows(int32_t row) {
  // Disables all arrows first, so that at most the four arrows of one row are enabled at a time.
  for (CIconButton* a : arrows) a->disabled = true;
  for (int32_t id : {kPriceArrows + 2 * row, kPriceArrows + 2 * row + 1, kStockArrows + 2 * row,
                     kStockArrows + 2 * row + 1})
    Arrow(id)->disabled = false;
  selectedRow = row;
}

void CBusinessPanel::SetUpRows(bool reset) {
  // Shows the arrows and row button only for rows holding a commodity. With reset, all arrows are
  // disabled and row 0 becomes selected, and only the owner gets row 0's arrows back. Without
  // reset, the enabled state and selectedRow are kept.
  CBusiness* shop = SelectedBusiness(kBusinessShop);
  if (shop == nullptr) return;
  const auto rows = ShownCommodityRows(*shop);
  for (CIconButton* a : arrows) a->visible = false;
  for (int32_t r = 0; r < kBusinessRows; ++r) {
    const bool shown = rows[size_t(r)] >= 0;
    // k 0 and 1 map to price slots 2r and 2r+1, and k 2 and 3 to stock slots 12+2r and 13+2r; for
    // example, row 2 uses slots 4, 5, 16 and 17.
    for (int32_t k = 0; k < 4; ++k) arrows[size_t(k < 2 ? 2 * r + k : 12 + 2 * r + (k - 2))]->visible = shown;
    rowButtons[size_t(r)]->visible = shown;
  }
  if (reset) {
    for (CIconButton* a : arrows) a->disabled = true;
    selectedRow = 0;
    if (LocalPlayerOwns(*shop)) EnableRowArrows(0);
  }
  dropLabel.Clear();
  dropLabel.AddTextIdArgs2(kDropLabelText, shop->GetTypeNameId(), BlockNameText(shop->GetBlock()));
}

void CBusinessPanel::FillList() {
  CBusiness* shop = SelectedBusiness(kBusinessShop);
  if (shop == nullptr) return;
  // ChooseListItem ignores every choice while filling is set, so selecting the current shop here
  // does not re-run building selection.
  filling = true;
  const int32_t chosen = FillOwnerBusinessList(*list, *shop, "%s: %u %s", "%u: %u %s");
  if (chosen >= 0) list->Select(chosen);
  list->shown.Clear();  // the label above says which shop this is
  filling = false;
}

void CBusinessPanel::RefreshTable() {
  // Prices and wanted stock come from the shop's draft, so unsent edits show at once, while sales
  // and held stock come from the shop's slots.
  CBusiness* shop = SelectedBusiness(kBusinessShop);
  if (shop == nullptr) return;
  for (auto& column : cells)
    for (CTextRect& cell : column) cell.Clear();
  const auto rows = ShownCommodityRows(*shop);
  const BusinessDraft shown = BusinessDraftOf(*shop);
  int32_t today = 0, yesterday = 0, wanted = 0, held = 0;
  for (int32_t r = kBusinessRows - 1; r >= 0; --r) {
    const int32_t c = rows[size_t(r)];
    if (c < 0) continue;
    const CommoditySlot& slot = shop->Slots[r];
    cells[kColCommodity][r].AddTextId(g_Commodities[size_t(c)].NameTextId);
    cells[kColCost][r].AddText(FormatMoneyDecimal(g_Commodities[size_t(c)].Value));
    cells[kColSelling][r].AddText(FormatMoneyDecimal(shown.Price[r]));
    // Sales sit in a ring of kDayRing days. Adding kDayRing before subtracting keeps yesterday's
    // index non-negative: with a ring of 7, Day 14 reads slot 0 for today and slot 6 for
    // yesterday.
    const int32_t soldToday = slot.SoldPerDay[shop->Day % kDayRing];
    const int32_t soldYesterday = slot.SoldPerDay[(shop->Day + kDayRing - 1) % kDayRing];
    cells[kColToday][r].AddTextF("%d", soldToday);
    cells[kColYesterday][r].AddTextF("%d", soldYesterday);
    cells[kColWant][r].AddTextF("%d", int32_t(shown.StockTarget[r]));
    cells[kColHave][r].AddTextF("%d", int32_t(slot.Stock));
    today += soldToday;
    yesterday += soldYesterday;
    wanted += shown.StockTarget[r];
    held += slot.Stock;
  }
  const int32_t capacity = ShopStockCapacity(*shop);
  for (CTextRect& t : totals) t.Clear();
  totals[0].AddTextF("%d", yesterday);
  // Wanted and held stock are shown against the capacity, as "wanted/capacity" and
  // "held/capacity".
  totals[1].AddTextF("%d/%d", wanted, capacity);
  totals[2].AddTextF("%d/%d", held, capacity);
  totals[3].AddTextF("%d", today);
  hours.Clear();
}

// A lesson's tutor stands left of the panel while it is open, so that he
// hides none of its rows, its totals or the way of a pointer to its OK
// (his place at the foot of the screen is over the totals).
void CBusinessPanel::OnOpen() {
  // Records lastSeen before filling, so the next frame tick sees no change and does not rebuild
  // again. The selection info panel closed here is reopened by OnClose.
  if (CheckSelection() == nullptr) return;
  StandTutorLeftOf(MovedRect(g_rects[kBacking], LayoutEntity()).x1);
  apply->disabled = true;
  lastSeen = g_SelectedBuilding;
  FillList();
  RefreshTable();
  SetUpRows(true);
  if (CPanel* info = GamePanels().Panel(kHudSelectionInfo)) info->Close();
  FireTutorialEvent(kTutorialBusinessPanelOpened);
}

void CBusinessPanel::OnClose() {
  StandTutorAtHome();
  // Called on every close, so draft price edits are passed on even without Apply.
  if (const CPlayer* local = PlayerTable().Local()) SendBusinessPriceMessages(local->index);
  if (CPanel* info = GamePanels().Panel(kHudSelectionInfo)) info->Open();
}

void CBusinessPanel::ChooseListItem(int32_t index) {
  if (filling || index < 0 || index >= list->count) return;
  // Items carry CBusiness pointers stored by FillOwnerBusinessList. One that has since left use is
  // ignored after the shown line is cleared.
  const CBusiness* chosen = static_cast<const CBusiness*>(list->itemData[size_t(index)]);
  list->shown.Clear();
  if (chosen == nullptr || !chosen->InUse) return;
  SelectBusinessBuilding(*chosen);
  // Updating lastSeen keeps the next frame tick from rebuilding the list for a change made here.
  lastSeen = g_SelectedBuilding;
  SetUpRows(true);
  if (SelectedBusiness(kBusinessShop)) RefreshTable();
}

int32_t CBusinessPanel::OnEvent(int32_t type, int32_t a, int32_t b) {
  // Nothing runs until Build has set built. CheckSelection also closes the panel on any event once
  // the selected shop is gone.
  if (!built) return 0;
  CBusiness* shop = CheckSelection();
  if (shop == nullptr) return 0;
  if (type == kMsgFrameTick) {
    if (g_SelectedBuilding != lastSeen) {
      lastSeen = g_SelectedBuilding;
      SetUpRows(true);
      FillList();
      RefreshTable();
    }
  } else if (type == kMsgRefresh) {
    // A refresh keeps the selected row and the arrows' enabled state, unlike a change of building.
    SetUpRows(false);
    RefreshTable();
  } else if (type == kNotifyDropDownChoice) {
    ChooseListItem(b);
  } else if (type == kNotifyClicked) {
    const bool owned = LocalPlayerOwns(*shop);
    if (a == kOk) {
      Close();
      FireTutorialEvent(kTutorialBusinessOk);
    } else if (a == kApply) {
      if (const CPlayer* local = PlayerTable().Local()) SendBusinessPriceMessages(local->index);
      apply->disabled = true;
    } else if (a == kPrevious || a == kNext) {
      if (list->count > 0) {
        // Adding count - 1 steps back one with wrap-around. With 4 items, Previous from 0 gives
        // (0+3)%4 = 3 and Next from 3 gives 0.
        const int32_t step = a == kPrevious ? list->count - 1 : 1;
        list->Select((list->selected + step) % list->count);
      }
    } else if (a >= kPriceArrows && a < kStockArrows && owned) {
      // Each pair of ids shares a row; for example, kPriceArrows + 5 is row 2. The change stays in
      // the draft, marked Changed, until Apply or close.
      const int32_t row = (a - kPriceArrows) / 2;
      BusinessDraft& draft = EditBusinessDraft(*shop);
      draft.Price[row] = SteppedPrice(draft.Price[row], (a % 2 == 0) ? -kLowestPrice : kLowestPrice);
      draft.Changed = true;
      apply->disabled = false;
      FireTutorialEvent(kTutorialPriceChanged);
    } else if (a >= kStockArrows && a < kRowButtons && owned) {
      const int32_t row = (a - kStockArrows) / 2;
      // Stock arrows do not edit the draft. They take the draft's target plus or minus one and
      // pass it to AddStock for that row.
      const int32_t wanted = BusinessDraftOf(*shop).StockTarget[row] + ((a % 2 == 0) ? -1 : 1);
      shop->AddStock(row, wanted);
      apply->disabled = false;
      FireTutorialEvent(kTutorialPriceChanged);
    } else if (a >= kRowButtons && a < kRowButtons + kBusinessRows) {
      selectedRow = a - kRowButtons;
    }
    // Every click refreshes the table, including clicks that changed nothing.
    RefreshTable();
  }
  return 0;
}

void CBusinessPanel::Update() {
  CBusiness* shop = CheckSelection();
  if (shop == nullptr) return;
  const CLayoutEntity* m = LayoutEntity();
  constexpr float kDepth = 0.5f;
  // The whole backing first, so no gap between the areas shows the city.
  DrawBand(g_rects[kBacking], m, InterfaceBackingColour, InterfaceBackingColour, kDepth + 0.01f);
  for (int32_t e : {kBottom, kCommodityList, kCostList, kYesterdayList, kHaveList, kTodayList})
    DrawBand(g_rects[e], m, InterfaceBackingColour, InterfaceBackingColour, kDepth);
  const CPlayer* owner = shop->GetOwner();
  // The title band takes the owner's token colour, or a fixed colour when no player owns the shop,
  // and fades in alpha from 0xFE to 0x7E.
  const uint32_t colour = owner ? PlayerTokenColour(owner) : 0xFF909090u;
  DrawBand(g_rects[kTopTitle], m, WithAlpha(colour, 0xFE), WithAlpha(colour, 0x7E), kDepth);
  for (int32_t e : {kTopBlue, kSellingType, kYesterdayType, kTodayType})
    DrawBand(g_rects[e], m, 0xFF1F3070u, 0xFF1F3070u, kDepth);
  for (int32_t e = kCommodityTitle; e <= kTodayTitle; ++e) DrawBand(g_rects[e], m, 0x6D4F94B0u, 0x6D4F94B0u, kDepth);
  for (int32_t e = kTotalLabel; e <= kTodayTotal; ++e) DrawBand(g_rects[e], m, 0x6D4F94B0u, 0x6D4F94B0u, kDepth);
  DrawBand(g_rects[kSellingList], m, 0xFF202A53u, 0xFF202A53u, kDepth);
  DrawFade(g_rects[kWantList], m, 0xFF909090u, 0x7F909090u, kDepth);
  const auto rows = ShownCommodityRows(*shop);
  const bool owned = LocalPlayerOwns(*shop);
  for (int32_t r = kBusinessRows - 1; r >= 0; --r) {
    const int32_t c = rows[size_t(r)];
    if (c < 0) continue;
    const UIRect band = RowBand(r);
    if (IsMouseOverRect(band, m)) {
      DrawBand(band, m, 0xCC37478Au, 0xCC37478Au, kDepth - 0.05f);
      // Hovering a row moves the enabled arrows to it for the owner, so arrow focus follows the
      // mouse as well as row button presses.
      if (r != selectedRow && owned) EnableRowArrows(r);
    }
    // Icon images are laid out by commodity index from kCommodityIconImage.
    DrawTexturedRect(MovedRect(g_icons[r], m), UIImageTexture(kCommodityIconImage + c), kDepth - 0.1f);
  }
}

void CBusinessPanel::DrawSelf() {
  const CLayoutEntity* m = LayoutEntity();
  // Only draws; the text itself is set by Build, SetUpRows and RefreshTable.
  for (auto& column : cells)
    for (CTextRect& cell : column) cell.Draw(m);
  for (CTextRect& t : titles) t.Draw(m);
  for (CTextRect& t : totals) t.Draw(m);
  totalLabel.Draw(m);
  dropLabel.Draw(m);
  hours.Draw(m);
}
