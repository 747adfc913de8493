// The block page of the selection information panel: lists of the block's
// businesses, the lease view and the building-rights view.
#include <algorithm>
#include <cstring>

#include "city/blocks.h"
#include "city/buildings.h"
#include "city/business.h"
#include "city/business_types.h"
#include "city/local_drafts.h"
#include "panels/city_names.h"
#include "panels/panel_drawing.h"
#include "panels/panel_links.h"
#include "panels/selection_info_panel.h"
#include "session/player.h"
#include "session/utility_income.h"
#include "session/tutorial.h"
#include "ui/buttons.h"
#include "ui/draw_2d.h"
#include "ui/interface_controls.h"
#include "ui/money_format.h"
#include "ui/rich_text.h"
#include "ui/scroll_bar.h"
#include "ui/spin_arrow.h"
#include "visuals/camera/city_picking.h"
#include "panels/hud_panels.h"

namespace {

// The four utility block keys, indexed by utilityIndex. SpecialBlockTest matches the block's
// definition key against them, and FillSpecial uses them to find the group's blocks for its owner
// rows.
constexpr const char* kUtilityKeys[4] = {"BRIGHTWELL_WORKS", "VOLTARA_COMPANY", "GASWORKS", "TELECOMS"};
// The four railroad block keys, indexed by railroadIndex and used the same way as the utility
// keys.
constexpr const char* kRailroadKeys[4] = {"Q_V_RAILROAD", "LONGREACH_RAILROAD", "AMBERLEIGH_RAILROAD",
                                          "GLENFORD_RAILROAD"};
// Status strip titles indexed by listMode. Outside the shares mode, listMode equals the index of
// the pressed tab (SelectTab stores the tab index directly), so each entry belongs to one tab.
constexpr int32_t kListTitles[5] = {28, 1402, 1403, 1404, 1405};
// Tooltip and icon for each of the five tabs, set in Enter. On utility and railroad blocks, tab 1
// is given its own icon and tooltip instead.
constexpr int32_t kTabTips[5] = {1157, 1158, 1159, 1160, 1161};
constexpr int32_t kTabIcons[5] = {291, 197, 65, 64, 67};
// Tooltip and icon for the three mode buttons. The index is the view value, because SelectView
// presses ModeButton(view): 0 is the lists, 1 the lease view and 2 the rights view.
constexpr int32_t kModeTips[3] = {29, 50, 52};
constexpr int32_t kModeIcons[3] = {66, 19, 18};
constexpr int32_t kNotOwnableText = 58;
constexpr int32_t kDistrictOpensLaterText = 4280;
constexpr int32_t kCivicBlockText = 4250;
constexpr int32_t kPreparingWhileBuildingText = 4281;
constexpr int32_t kRightsWithTheCityText = 4252;

// Owner numbers are the player index plus one, which leaves 0 for the city. With no local player
// this returns -1, and callers also test local > 0 before treating a block as the player's own.
int32_t LocalNumber() {
  const CPlayer* p = PlayerTable().Local();
  return p ? int32_t(p->index) + 1 : -1;
}

// A number of 0 or less, or one with no player behind it, writes the same fallback text that the
// owner-grouped lists use as the city's heading.
void AddOwner(CRichTextBase& list, int32_t number) {
  const CPlayer* p = number > 0 ? PlayerTable().ByNumber(number) : nullptr;
  if (p) list.AddValueF("%s", list.ColumnName(p->name).c_str());
  else list.AddValueId(1116);
}

// A business whose type is unknown gets kNoTypeNameTextId instead of a type name.
int32_t TypeName(const CBusiness& b) {
  const BusinessType* t = GetBusinessType(b.Type);
  return t ? t->NameTextId : kNoTypeNameTextId;
}

// Walks the block's linked chain of buildings. Buildings with no business, or whose business has a
// negative Type, are skipped. The callback receives both the building and its business, so rows
// can link back to the building.
template <typename F>
void ForEachBusiness(const CBlock& block, F f) {
  for (CBuilding* b = block.FirstBuilding; b; b = b->Next) {
    CBusiness* business = GetBusiness(b->GetBusiness());
    if (business && business->Type >= 0) f(*b, *business);
  }
}

// Whether the leaseholder has a building of its own going up on its block.
// The buildings that stood there before the lease are the city's and say
// nothing of the rights.
bool LeaseholderBuilding(const CBlock& b) {
  // Only buildings owned by the block's owner and not yet at kStatusComplete count.
  for (const CBuilding* x = b.FirstBuilding; x; x = x->Next)
    if (x->Owner == b.Owner && x->Status < kStatusComplete) return true;
  return false;
}

// The building-rights line says the rights' own state, as the city plan's
// rights view shows it: while they are prepared, "preparing" however much
// the leaseholder has built meanwhile (a building going up is said beside
// it). A block back with the city keeps its rights granted for whoever
// builds there, not for a leaseholder.
int32_t RightsText(const CBlock& b, int32_t local) {
  // Case by case: granted rights with an owner give 21, and granted with no owner give the city
  // text. Any state other than granted or preparing gives 13. Preparing on a block that is not the
  // local player's gives 15. Preparing on the player's own block gives 17, or the building-aware
  // text when LeaseholderBuilding finds a building going up.
  if (b.BuildingRights == kRightsGranted) return b.Owner > 0 ? 21 : kRightsWithTheCityText;
  if (b.BuildingRights != kRightsPreparing) return 13;
  if (local <= 0 || b.Owner != local) return 15;
  return LeaseholderBuilding(b) ? kPreparingWhileBuildingText : 17;
}

// Why a block nobody may lease cannot be leased: its district not open yet,
// or (no reason known) that it cannot.
int32_t NotOwnableText(const CBlock& b) { return b.ForSaleLater ? kDistrictOpensLaterText : kNotOwnableText; }

// Assumes DefIndex is a valid index into g_BlockDefs. The comparison is an exact, case-sensitive
// string match.
bool KeyIs(const CBlock& b, const char* key) { return std::strcmp(g_BlockDefs[size_t(b.DefIndex)].Key, key) == 0; }

// The rights view has something for the local player on a block whose
// rights are granted, or being prepared on a block that may be owned, or on
// a block of the player's own that has none yet.
bool RightsViewUseful(const CBlock& b) {
  // Three cases, for example: granted rights on any block; preparing rights on an ownable block;
  // or no rights on a block the local player owns. A block with no local player (local is -1) can
  // only pass the first two.
  const int32_t local = LocalNumber();
  return b.BuildingRights == kRightsGranted || (b.BuildingRights == kRightsPreparing && b.Ownable) ||
         (b.BuildingRights == kRightsNone && b.Owner == local && local > 0);
}

}  // namespace

// The block of the current info selection. Every caller checks for null before using it.
CBlock* CInfoBlockPage::Block() const { return GetBlock(CurrentInfoSelection().block); }

// Creates every widget of the page once, placed relative to the panel's main window, and stores
// the ids that Clicked compares against. Everything is hidden at the end; the views show only what
// they need.
void CInfoBlockPage::Init(CSelectionInfoPanel* owner, int32_t& nextId) {
  CInfoPage::Init(owner, nextId);
  const UIRect m = owner->mainWindow;
  const float L = m.x1, T = m.y1, R = m.x2;
  // The summary, special, rent and value lists start at T+40. The profit and sales lists start
  // lower, at T+60, leaving room for the period arrows and the subheading between them.
  specialList = owner->CreateList3(&specialScroll, T + 40, nullptr, 0);
  summary = owner->CreateList2(nullptr, T + 40);
  rentList = owner->CreateList3(&rentScroll, T + 40, nullptr, 0);
  SetInterfaceControl(32, rentList);
  // The arrows are sized from image 97. The left arrow sits one arrow width in from the left edge,
  // and the right arrow three widths in from the right edge.
  const float w = float(UIImageWidth(97)), h = float(UIImageHeight(97));
  leftArrow = owner->CreateIconButton(owner->NextId(), L + w, T + 45, L + 2 * w, T + 45 + h);
  SetButtonImages(*leftArrow, 97, 99, -1, 98, -1);
  leftArrow->SetMode(kIconFireOnRelease);
  rightArrow = owner->CreateIconButton(owner->NextId(), R - 3 * w, T + 45, R - 2 * w, T + 45 + h);
  SetButtonImages(*rightArrow, 101, 103, -1, 102, -1);
  rightArrow->SetMode(kIconFireOnRelease);
  leftId = leftArrow->id, rightId = rightArrow->id;
  SetInterfaceControl(33, leftArrow);
  SetInterfaceControl(34, rightArrow);
  // The subheading spans the room between the two arrows and names the chosen period.
  subHeading = owner->CreateTextRect(owner->NextId(), L + w, T + 43, R - 2 * w, T + 43 + h);
  subHeading->SetFont(3);
  subHeading->SetAlignment(4, 0, 0);
  profitList = owner->CreateList3(&profitScroll, T + 60, nullptr, 0);
  salesList = owner->CreateList3(&salesScroll, T + 60, nullptr, 0);
  // Three rows, 12 pixels apart, at T+44, T+56 and T+68. Each row holds two text rects over the
  // same rectangle: the even index for the label and the odd index for the value, with different
  // alignments.
  const float row0 = T + 44;
  for (int32_t i = 0; i < 3; ++i) {
    const float y = row0 + 12.0f * float(i);
    leaseLines[size_t(2 * i)] = owner->CreateTextRect(owner->NextId(), L + 4, y, R - 4, y + 12);
    leaseLines[size_t(2 * i + 1)] = owner->CreateTextRect(owner->NextId(), L + 4, y, R - 4, y + 12);
    leaseLines[size_t(2 * i)]->SetAlignment(0, 0, 0);
    leaseLines[size_t(2 * i + 1)]->SetAlignment(2, 0, 0);
  }
  leaseLines[4]->SetRect(L + 4, row0 + 44, R - 4, row0 + 56);
  leaseLines[4]->SetAlignment(1, 0, 0);
  for (CTextRect* t : leaseLines) t->SetFont(3);
  const float offerTop = row0 + 60;
  // The spinner starts at 1000. Refresh replaces that value with the block's lease price whenever
  // a different block is shown.
  offer = owner->CreateSpinArrow(owner->NextId(), L + 20, offerTop, R - L - 40);
  offer->SetRange(100, 1000, 100000);
  offer->SetValue(1000);
  offerText = owner->CreateTextRect(owner->NextId(), L + 20, offerTop, R - 20, offerTop + 20);
  offerText->SetFont(3);
  offerText->SetAlignment(1, 0, 0);
  const float bw = float(UIImageWidth(76)), bh = float(UIImageHeight(76));
  // Centres the lease button. The half width is truncated to whole pixels first: for example, L =
  // 0 and R = 301 give 150, and bx = 150 - bw/2.
  const float bx = L + float(int32_t((R - L) / 2)) - bw / 2;
  leaseButton = CreatePushButton(*owner, owner->NextId(), SetUIRect(bx, offerTop + 17, bx + bw, offerTop + 17 + bh), 2);
  SetGoldFace(*leaseButton);
  leaseButton->SetLabelId(47);
  leaseId = leaseButton->id;
  SetInterfaceControl(35, leaseButton);
  rightsMessage = owner->CreateTextRect(owner->NextId(), L + 5, T + 80, R - 5, T + 180);
  rightsMessage->SetFont(3);
  // Below the status strip, twice the face's width (drawn stretched) so the
  // label stands on the face on one line in every language: on the face's
  // own width it wraps, and two lines overhang the face above and below.
  const float rightsTop = owner->statusStrip->y2 + 6;
  // The doubled width is capped at the panel's width minus a 5-pixel margin on each side.
  const float rightsWidth = std::min(2 * bw, R - L - 10);
  const float rightsX = L + float(int32_t((R - L - rightsWidth) / 2));
  rightsButton = CreatePushButton(*owner, owner->NextId(),
                                  SetUIRect(rightsX, rightsTop, rightsX + rightsWidth, rightsTop + bh), 0);
  SetGoldFace(*rightsButton);
  rightsButton->SetLabelId(53);
  rightsId = rightsButton->id;
  SetInterfaceControl(91, rightsButton);
  pendingMessage = owner->CreateTextRect(owner->NextId(), L + 5, T + 80, R - 5, T + 180);
  valueList = owner->CreateList3(&valueScroll, T + 40, nullptr, 0);
  // Period 1 selects today's figures (GetProfit, GetTodaySales) and period 0 the last day's.
  // StepPeriod toggles between the two.
  profitPeriod = salesPeriod = 1;
  view = kBlockViewLists, listMode = kBlockSummary;
  LeaveLists();
  for (CTextRect* t : leaseLines) t->visible = false;
  offer->visible = offerText->visible = leaseButton->visible = false;
  rightsMessage->visible = rightsButton->visible = pendingMessage->visible = false;
}

// Clears both flags and indexes first, so a missing block leaves neither flag set and both indexes
// at -1. Every key is tested, and a match records the key's position as the index later used for
// per-utility text offsets.
void CInfoBlockPage::SpecialBlockTest() {
  utility = railroad = false;
  utilityIndex = railroadIndex = -1;
  const CBlock* b = Block();
  if (!b) return;
  for (int32_t i = 0; i < 4; ++i) {
    if (KeyIs(*b, kUtilityKeys[i])) utility = true, utilityIndex = i;
    if (KeyIs(*b, kRailroadKeys[i])) railroad = true, railroadIndex = i;
  }
}

// Hides every widget the page owns without clearing any content. Each view calls this before
// showing its own widgets, so nothing from another view stays on screen.
void CInfoBlockPage::LeaveLists() {
  for (CWidget* w : std::initializer_list<CWidget*>{summary, specialList, specialScroll, rentList, rentScroll, profitList,
                                                    profitScroll, salesList, salesScroll, valueList, valueScroll,
                                                    leftArrow, rightArrow, subHeading})
    w->visible = false;
  for (CTextRect* t : leaseLines) t->visible = false;
  offer->visible = offerText->visible = leaseButton->visible = false;
  rightsMessage->visible = rightsButton->visible = pendingMessage->visible = false;
}

// Besides hiding the widgets, gives the tab buttons and the status strip back to the panel clean
// for the next page.
void CInfoBlockPage::Leave() {
  LeaveLists();
  panel->ResetTabButtons();
  panel->statusStrip->Clear();
}

// Tab count by case: 0 outside the lists view, 1 on a civic block (District 0), 2 on a utility or
// railroad block, and 5 otherwise. Nothing changes while the panel's layout is pending.
void CInfoBlockPage::SetTabVisibility() {
  if (panel->layoutPending) return;
  const CBlock* b = Block();
  const bool civic = b && g_BlockDefs[size_t(b->DefIndex)].District == 0;
  const int32_t count = view != kBlockViewLists ? 0 : civic ? 1 : (utility || railroad) ? 2 : 5;
  for (int32_t i = 0; i < 5; ++i) panel->TabButton(i)->visible = i < count;
}

// The lease view leaves the strip empty, because it returns after the Clear. The shares title is
// one railroad text, or a utility text offset by utilityIndex (0 to 3).
void CInfoBlockPage::ShowStatusTitle() {
  CTextRect* s = panel->statusStrip;
  s->Clear();
  // The rights view is headed by what it is about, not by the list it
  // replaced.
  if (view == kBlockViewRights) s->AddTextId(1152);
  else if (view != kBlockViewLists) return;
  else if (listMode == kBlockShares) s->AddTextId(railroad ? 1812 : 1806 + utilityIndex);
  else s->AddTextId(kListTitles[listMode]);
  s->SetAllLinesColour(16);
}

// Resets every scrolled list, whichever one the new content will use.
void CInfoBlockPage::ScrollListsToTop() {
  for (CRichTextRect3* list : {specialList, rentList, profitList, salesList, valueList}) list->ScrollTo(0);
}

// SpecialBlockTest must run before anything here reads utility, railroad or the indexes. The mode
// buttons are set up even when there is no block.
void CInfoBlockPage::Enter() {
  const CBlock* b = Block();
  // A page shown afresh starts at its top, whatever the last one was
  // scrolled to; the twice-a-second refresh keeps the place.
  ScrollListsToTop();
  for (int32_t i = 0; i < 3; ++i) {
    CIconButton* m = panel->ModeButton(i);
    m->visible = true;
    // The icon overlay covers the button's whole rectangle.
    m->overlayRect = m->Rect();
    m->overlayImage = kModeIcons[i];
    m->tooltipTextId = kModeTips[i];
  }
  SpecialBlockTest();
  if (!b) return;
  // Utility and railroad blocks have no rights view, so the third mode button is hidden.
  if (utility || railroad) panel->ModeButton(2)->visible = false;
  // Every tab wears its icon, a civic block's single one too.
  if (!panel->layoutPending) {
    for (int32_t i = 0; i < 5; ++i) {
      CIconButton* t = panel->TabButton(i);
      t->overlayRect = TabIconRect(t->Rect());
      const bool special = (utility || railroad) && i == 1;
      t->overlayImage = special ? 301 : kTabIcons[i];
      t->tooltipTextId = special ? (railroad ? 1813 : 1806 + utilityIndex) : kTabTips[i];
    }
  }
  // A civic block can only show its summary. This path forces the lists view and returns before
  // the lease and rights buttons are enabled, since both are hidden.
  if (g_BlockDefs[size_t(b->DefIndex)].District == 0) {
    panel->ModeButton(1)->visible = panel->ModeButton(2)->visible = false;
    view = kBlockViewLists, listMode = kBlockSummary;
    LeaveLists();
    SetTabVisibility();
    panel->TabButton(0)->SetPressed(true);
    panel->ModeButton(0)->SetPressed(true);
    ShowStatusTitle();
    FillList();
    return;
  }
  // A block nobody may lease says so on its greyed lease button.
  EnableButtonSayingWhy(panel->ModeButton(1), b->Ownable, kModeTips[1], NotOwnableText(*b));
  EnableButton(panel->ModeButton(2), RightsViewUseful(*b));
  // When a request is pending, this can force the page back to its lists view before SelectView
  // runs.
  OnBlockChanged(b->Index);
  if (utility || railroad) {
    // Special blocks only have the summary and shares lists. A ground-rent-to-value mode carried
    // over from an ordinary block falls back to the summary, and a shares mode carried onto an
    // ordinary block does the same.
    if (listMode >= kBlockGroundRent && listMode <= kBlockValue) listMode = kBlockSummary;
  } else if (listMode == kBlockShares) {
    listMode = kBlockSummary;
  }
  // Rebuilds whichever view was current for the newly entered block.
  SelectView(view);
}

// Each branch hides the other views' widgets before setting view. The rights branch leaves opening
// the panel to RunRightsView, which does it only when a message is shown. Any unknown value
// returns with nothing changed.
void CInfoBlockPage::SelectView(int32_t i) {
  if (i == kBlockViewLease) {
    panel->EnsureOpen();
    LeaveLists();
    view = kBlockViewLease;
    FillLeaseView();
  } else if (i == kBlockViewRights) {
    LeaveLists();
    view = kBlockViewRights;
    ShowStatusTitle();
    RunRightsView();
  } else if (i == kBlockViewLists) {
    panel->EnsureOpen();
    LeaveLists();
    view = kBlockViewLists;
    // In the shares mode, the pressed tab is tab 1.
    panel->TabButton(listMode == kBlockShares ? 1 : listMode)->SetPressed(true);
    SetTabVisibility();
    ShowStatusTitle();
  } else {
    return;
  }
  // RunRightsView can switch view back to the lists when it hands the block to construction. In
  // that case the rights button is not pressed here, because RunRightsView has already pressed the
  // lists button itself.
  if (view == i) panel->ModeButton(i)->SetPressed(true);
  SetTabVisibility();
  // Fills the chosen view. For the rights view this runs RunRightsView a second time.
  Refresh();
}

// On special blocks, tab 1 maps to the shares list and any other tab to the summary. On an
// ordinary block, listMode is the tab index itself.
void CInfoBlockPage::SelectTab(int32_t i) {
  if (i < 0 || i > 4) return;
  listMode = (utility || railroad) ? (i == 1 ? kBlockShares : kBlockSummary) : i;
  ScrollListsToTop();
  LeaveLists();
  SetTabVisibility();
  ShowStatusTitle();
  FillList();
  panel->TabButton(listMode == kBlockShares ? 1 : i)->SetPressed(true);
}

// The offer is reset to the lease price only when the shown block changes. This way a player's
// adjusted offer survives the periodic refresh.
void CInfoBlockPage::Refresh() {
  CBlock* b = Block();
  if (!b) return;
  if (b->Index != lastBlockShown) {
    lastBlockShown = b->Index;
    offer->SetValue(b->GetLeasePrice());
  }
  panel->pageTitle.Clear();
  panel->pageTitle.AddTextId(BlockTitleText(b->Index));
  const uint32_t c = b->DistrictColour;
  // Keeps the colour's low three bytes and divides the top byte by three. For example, 0xFF336699
  // becomes 0x55336699.
  const uint32_t faded = (c & 0x00FFFFFFu) | (((c >> 24) / 3) << 24);
  panel->SetTitleColours(c, c, faded, faded);
  if (view == kBlockViewLease) FillLeaseView();
  else if (view == kBlockViewRights) RunRightsView();
  else FillList();
}

// Runs only in the lists view, so a refresh in another view never shows a list.
void CInfoBlockPage::FillList() {
  if (!Block() || view != kBlockViewLists) return;
  switch (listMode) {
    case kBlockSummary:
      if (utility || railroad) FillSpecial();
      else FillSummary();
      break;
    case kBlockShares: FillSpecial(); break;
    case kBlockGroundRent: FillGroundRent(); break;
    default: FillByOwner(listMode); break;
  }
}

void CInfoBlockPage::FillSummary() {
  const CBlock& b = *Block();
  summary->Clear();
  summary->visible = true;
  summary->AddLabelId(27);
  AddOwner(*summary, b.Owner);
  summary->AddLabelId(35);
  // Adds 0.005 before truncating, so 2.996 shows as 3, and caps the result at 5, so 6.2 shows as
  // 5.
  summary->AddValueF("%d", std::min(int32_t(b.Prestige + 0.005f), 5));
  summary->AddLabelId(36);
  summary->AddValueId(RightsText(b, LocalNumber()));
  // Lease hours appear only for a leased block.
  if (b.Owner > 0) {
    summary->AddLabelId(1393);
    summary->AddValueF("%d", b.LeaseHours);
  }
  // A civic block has no lease key, and a block of a district not open yet
  // a greyed one: the page says why.
  if (g_BlockDefs[size_t(b.DefIndex)].District == 0) {
    summary->AddBlankLine();
    summary->AddLabelId(kCivicBlockText);
  } else if (!b.Ownable && b.ForSaleLater) {
    summary->AddBlankLine();
    summary->AddLabelId(kDistrictOpensLaterText);
  }
}

namespace {

// A utility's column of the business types' needs (telecom, gas, water,
// electricity) for the utility index (water, electricity, gas, telecoms).
constexpr int kUtilityNeed[4] = {2, 3, 1, 0};
// A group's owner rows list its blocks last first (TELECOMS, GLENFORD).
constexpr int32_t kGroupRowOrder[4] = {3, 2, 1, 0};

// Returns FindBlockByKey's result. AddOwnerRow ignores any block it cannot find.
int32_t BlockOfKey(const char* key) { return FindBlockByKey(key); }

int32_t NameId(const CBlock& b) { return g_BlockDefs[size_t(b.DefIndex)].NameTextId; }

// The row's label is the block's name text plus one, the same offset FillSpecial uses for names.
// The row links to the block.
void AddOwnerRow(CRichTextRect3& list, int32_t block) {
  const CBlock* b = GetBlock(block);
  if (!b) return;
  list.AddTaggedLabelId(1, NameId(*b) + 1);
  AddOwner(list, b->Owner);
  list.SetLineLink(UiObjectRef{4, block}, -1);
}

}  // namespace

// What each owner number (0 the city) pays the utility: every business's
// footprint units times its type's need for it.
std::array<float, kMaxPlayerNumber + 1> UtilityShares(int32_t utilityIndex) {
  // Owner numbers are clamped into 0..kMaxPlayerNumber, so negative owners count toward the city's
  // slot. For example, a business with 3 footprint units and a need of 0.5 adds 1.5 to its owner's
  // slot. An index outside 0..3 returns all zeros.
  std::array<float, kMaxPlayerNumber + 1> shares{};
  if (utilityIndex < 0 || utilityIndex > 3) return shares;
  for (const CBusiness& x : g_Businesses) {
    if (!x.InUse || !IsBusinessType(x.Type)) continue;
    const int32_t owner = std::clamp<int32_t>(x.Owner, 0, kMaxPlayerNumber);
    shares[size_t(owner)] += float(x.GetFootprintUnits()) * BusinessTypeUtilityNeed(x.Type, kUtilityNeed[utilityIndex]);
  }
  return shares;
}

// Utility and railroad blocks: the group (owner, lease, what the owner of
// one to four of them earns, who owns them) and the shares.
void CInfoBlockPage::FillSpecial() {
  // The group lines give a quarter of `total` for each block owned. For example, a total of 800
  // shows 200, 400, 600 and 800 for one to four blocks.
  const CBlock& b = *Block();
  CRichTextRect3& list = *specialList;
  list.Clear();
  list.visible = specialScroll->visible = true;
  const int32_t name = NameId(b);
  // The group view: owner and lease, what the owner of one to four of the
  // group's blocks earns of `total`, and who owns each of them.
  auto groupLines = [&](int32_t heading, int32_t line, int32_t lineArg, float total, int32_t ownersHeading,
                        const char* const (&keys)[4]) {
    list.AddLabelId(27);
    AddOwner(list, b.Owner);
    list.AddLabelId(1393);
    list.AddValueF("%d", b.LeaseHours);
    list.AddBlankLine();
    list.AddHeadingId(heading);
    list.AddLabelId(line, std::initializer_list<TextArg>{lineArg});
    list.AddBlankLine();
    list.AddLabelId(1817, std::initializer_list<TextArg>{name + 1});
    list.AddValueF("%s", FormatMoneyDecimal(total * 0.25f).c_str());
    list.AddLabelId(1818, std::initializer_list<TextArg>{1});
    list.AddValueF("%s", FormatMoneyDecimal(total * 0.5f).c_str());
    list.AddLabelId(1819, std::initializer_list<TextArg>{2});
    list.AddValueF("%s", FormatMoneyDecimal(total * 0.75f).c_str());
    list.AddLabelId(1819, std::initializer_list<TextArg>{3});
    list.AddValueF("%s", FormatMoneyDecimal(total).c_str());
    list.AddBlankLine();
    list.AddHeadingId(ownersHeading);
    // Owner rows follow kGroupRowOrder, and each row links to its block.
    for (int32_t i : kGroupRowOrder) AddOwnerRow(list, BlockOfKey(keys[i]));
  };
  if (utility) {
    const auto shares = UtilityShares(utilityIndex);
    float total = 0;
    for (float s : shares) total += s;
    // The total sums every slot, the city's included. ownerShare is the slot of the block's owner,
    // which is the city's slot when the block is unowned.
    const float ownerShare = shares[size_t(std::clamp<int32_t>(b.Owner, 0, kMaxPlayerNumber))];
    // Lists every existing player except the block's owner, then the city when a player owns the
    // block. For example, with the city at 10, P1 at 30 and P2 at 60 and P2 as owner, the rows are
    // P1 30 and city 10, then 40 as others' total, and 60 as the owner's own.
    if (listMode == kBlockShares) {
      for (int32_t n = 1; n <= kMaxPlayerNumber; ++n) {
        const CPlayer* p = PlayerTable().ByNumber(n);
        if (!p || n == b.Owner) continue;
        list.AddLabelF("%s", list.ColumnName(p->name).c_str());
        list.AddValueF("%s", FormatMoneyDecimal(shares[size_t(n)]).c_str());
      }
      if (b.Owner > 0) {
        list.AddLabelId(1116);
        list.AddValueF("%s", FormatMoneyDecimal(shares[0]).c_str());
      }
      list.MarkSeparator();
      list.AddLabelId(1476);
      list.AddValueF("%s", FormatMoneyDecimal(total - ownerShare).c_str());
      list.AddBlankLine();
      list.AddLabelId(1816);
      AddOwner(list, b.Owner);
      list.AddLabelF(" ");
      list.AddValueF("%s", FormatMoneyDecimal(ownerShare).c_str());
      return;
    }
    groupLines(1803, 1804, name + 1, total, 1805, kUtilityKeys);
    return;
  }
  // A railroad's figure is what it pays at the next payout; the freight is
  // its fixed part, the rest its passengers.
  const UtilityIncome& income = GetUtilityIncome();
  // The figure is the value of the railroad slot that holds this block, truncated to whole money.
  // It stays 0 if no slot holds the block.
  float figure = 0;
  for (int32_t slot = 0; slot < 4; ++slot)
    if (RailroadBlock(slot) == b.Index) figure = float(int32_t(income.railroadValues[slot]));
  if (listMode == kBlockShares) {
    list.AddLabelId(1814, std::initializer_list<TextArg>{name + 1});
    list.AddBlankLine();
    list.AddLabelId(1398);
    list.AddValueF("%s", FormatMoneyDecimal(income.dailyFreight).c_str());
    list.AddLabelId(1397);
    list.AddValueF("%s", FormatMoneyDecimal(figure - income.dailyFreight).c_str());
    list.MarkSeparator();
    list.AddLabelId(1476);
    list.AddValueF("%s", FormatMoneyDecimal(figure).c_str());
    return;
  }
  // The line's argument is how many railroad blocks the local player owns, counted by player index
  // (LocalNumber minus one).
  groupLines(1810, 3400, CountOwnedRailroadBlocks(LocalNumber() - 1), figure, 3401, kRailroadKeys);
}

void CInfoBlockPage::FillGroundRent() {
  const CBlock& b = *Block();
  rentList->Clear();
  rentList->visible = rentScroll->visible = true;
  const int32_t blockOwner = b.Owner;
  // Rent counts as the owner's only on a leased block. On a block with no owner, all rent goes
  // into the others' total.
  auto own = [&](const CBusiness& x) { return blockOwner > 0 && x.Owner == blockOwner; };
  float others = 0, owners = 0;
  ForEachBusiness(b, [&](CBuilding&, CBusiness& x) { (own(x) ? owners : others) += float(x.GroundRent); });
  rentList->AddLabelId(1391);
  rentList->AddValueF("%s", FormatMoneyDecimal(others).c_str());
  if (blockOwner > 0) {
    rentList->AddLabelId(1390);
    rentList->AddValueF("%s", FormatMoneyDecimal(owners).c_str());
  }
  rentList->AddBlankLine();
  // One group per owner number: the block owner's first, then the other
  // players in order, the city last (or first on a block of the city).
  auto group = [&](int32_t owner, int32_t headingText, int32_t totalText) {
    float total = 0;
    bool any = false;
    // A business's owner is raised to at least 0, so negative owners group with the city. A group
    // with no business on the block writes nothing.
    ForEachBusiness(b, [&](CBuilding&, CBusiness& x) { any |= int32_t(std::max<int8_t>(x.Owner, 0)) == owner; });
    if (!any) return;
    const CPlayer* p = owner > 0 ? PlayerTable().ByNumber(owner) : nullptr;
    const std::string name = p ? rentList->ColumnName(p->name) : std::string();
    // Only the block owner's heading takes a name argument. The city's heading on a city block is
    // a fixed text, and every other group is headed by the player's name or the fallback text.
    if (headingText == 1388) rentList->AddHeadingId(1388, std::initializer_list<TextArg>{name.c_str()});
    else if (headingText == 1389) rentList->AddHeadingId(1389);
    else if (p) rentList->AddHeadingF("%s", name.c_str());
    else rentList->AddHeadingId(1116);
    ForEachBusiness(b, [&](CBuilding& building, CBusiness& x) {
      if (int32_t(std::max<int8_t>(x.Owner, 0)) != owner) return;
      rentList->AddTaggedLabelId(1, TypeName(x));
      rentList->AddValueF("%s", FormatMoney(WholeMoney(x.GroundRent)).c_str());
      // Stores the building id on the row, beside the link that picks the building.
      rentList->SetLineValue(rentList->LongerColumn() - 1, building.Id);
      // Clicking the row picks its building.
      rentList->SetLineLink(UiObjectRef{kPickBlock, b.Index}, building.Id);
      total += float(x.GroundRent);
    });
    rentList->MarkSeparator();
    rentList->AddLabelId(totalText);
    rentList->AddValueF("%s", FormatMoneyDecimal(total).c_str());
    rentList->AddBlankLine();
  };
  // Calls groups in order: the block owner's (or the city's on an unleased block), then every
  // other existing player, then the city last when a player owns the block.
  if (blockOwner > 0) group(blockOwner, 1388, 1390);
  else group(0, 1389, 66);
  for (int32_t n = 1; n <= kMaxPlayerNumber; ++n)
    if (n != blockOwner && PlayerTable().ByNumber(n)) group(n, 0, 66);
  if (blockOwner > 0) group(0, 0, 66);
}

// The value mode reads salesPeriod but never shows a period. valueList is cleared in every mode
// because it also carries the empty-block message for the profit and sales lists.
void CInfoBlockPage::FillByOwner(int32_t mode) {
  const CBlock& b = *Block();
  CRichTextRect3* list = mode == kBlockProfit ? profitList : mode == kBlockSales ? salesList : valueList;
  CScrollBar* scroll = mode == kBlockProfit ? profitScroll : mode == kBlockSales ? salesScroll : valueScroll;
  const int32_t period = mode == kBlockProfit ? profitPeriod : salesPeriod;
  list->Clear();
  valueList->Clear();
  if (mode != kBlockValue) {
    subHeading->Clear();
    subHeading->AddTextId(period == 1 ? 33 : 34);
  }
  const int32_t local = LocalNumber();
  // Update reads this member to decide whether to draw the bar behind the period arrows.
  rowsWritten = false;
  auto group = [&](int32_t owner) {
    bool any = false;
    ForEachBusiness(b, [&](CBuilding&, CBusiness& x) { any |= int32_t(std::max<int8_t>(x.Owner, 0)) == owner; });
    if (!any) return;
    const CPlayer* p = owner > 0 ? PlayerTable().ByNumber(owner) : nullptr;
    if (p) list->AddHeadingF("%s", list->ColumnName(p->name).c_str());
    else list->AddHeadingId(1116);
    float total = 0;
    ForEachBusiness(b, [&](CBuilding& building, CBusiness& x) {
      if (int32_t(std::max<int8_t>(x.Owner, 0)) != owner) return;
      rowsWritten = true;
      list->AddTaggedLabelId(1, TypeName(x));
      if (mode == kBlockProfit) {
        const float profit = period == 1 ? x.GetProfit() : x.GetLastDayProfit();
        total += profit;
        list->AddValueF("%s", FormatMoney(WholeMoney(profit)).c_str());
        // The style depends on the profit's sign and passes whether the business is sold out.
        list->SetLastValueStyle(profit >= 0 ? 9 : 10, profit >= 0 ? 3 : 2, x.SoldOut != 0);
      } else if (mode == kBlockSales) {
        // A business of Kind 2 shows a fixed text instead of its sales over capacity.
        if (x.Kind == 2) list->AddValueId(1392);
        else list->AddValueF("%d/%d", period == 1 ? x.GetTodaySales() : x.GetLastDaySales(),
                             building.GetCapacity(x.Type));
        list->SetLastValueStyle(9, 3, x.SoldOut != 0);
      } else {
        // The local player's own businesses are valued at their sell value, and everyone else's at
        // the building's buyout price. A local number of -1 matches no group.
        const float value = owner == local ? x.GetSellValue() : building.GetBuyoutPrice();
        list->AddValueF("%s", FormatMoneyDecimal(value).c_str());
      }
      list->SetLineValue(list->LongerColumn() - 1, building.Id);
    });
    if (mode == kBlockProfit) {
      list->MarkSeparator();
      list->AddLabelId(66);
      list->AddValueF("%s", FormatMoneyDecimal(total).c_str());
      if (total < 0) list->SetLastValueStyle(10, 2, false);
      // Player groups get a trailing blank line. The city's group, which always comes last, does
      // not.
      if (owner > 0) list->AddBlankLine();
    }
  };
  for (int32_t n = 1; n <= kMaxPlayerNumber; ++n)
    if (PlayerTable().ByNumber(n)) group(n);
  group(0);
  const bool arrows = mode != kBlockValue && rowsWritten;
  leftArrow->visible = rightArrow->visible = subHeading->visible = arrows;
  list->visible = scroll->visible = rowsWritten;
  // With no business on the block, the chosen list stays hidden and the value list shows a single
  // message line without its scroll bar.
  if (!rowsWritten) {
    valueList->Clear();
    valueList->AddLabelId(1137);
    valueList->visible = true;
    valueScroll->visible = false;
  }
}

// Toggles the period: period 1 with delta -1 gives 2 % 2 = 0, period 0 with delta -1 gives 1, and
// period 1 with delta +1 gives 4 % 2 = 0. The profit mode steps profitPeriod, and every other mode
// steps salesPeriod.
void CInfoBlockPage::StepPeriod(int32_t delta) {
  int32_t& period = listMode == kBlockProfit ? profitPeriod : salesPeriod;
  period = (period + delta + 2) % 2;
  FillList();
}

void CInfoBlockPage::FillLeaseView() {
  const CBlock& b = *Block();
  for (CTextRect* t : leaseLines) t->Clear(), t->visible = true;
  const float price = b.GetLeasePrice();
  if (b.Ownable) {
    leaseLines[0]->AddTextId(54);
    const CPlayer* owner = b.Owner > 0 ? PlayerTable().ByNumber(b.Owner) : nullptr;
    // The name shares its row with its label: it is fitted to the room
    // the label leaves, never drawn over it.
    if (owner) leaseLines[1]->ShowName(owner->name, leaseLines[1]->RoomBeside(*leaseLines[0], kLabelValueGap));
    else leaseLines[1]->AddTextId(1116);
    leaseLines[2]->AddTextId(55);
    leaseLines[3]->AddText(FormatMoneyDecimal(price));
    leaseLines[4]->AddTextId(56);
  } else {
    leaseLines[0]->AddTextId(kNotOwnableText);
  }
  const int32_t local = LocalNumber();
  const bool mine = local > 0 && b.Owner == local;
  if (LocalBlockMarks(b.Index).Request) {
    leaseControlsShown = false;
  } else if (mine) {
    leaseButton->SetLabelId(48);
    leaseLines[4]->Clear();
    leaseLines[4]->AddTextId(57);
    leaseControlsShown = true;
  } else {
    offer->SetRange(100, price, 100000);
    if (offer->value < price) offer->SetValue(price);
    leaseButton->SetLabelId(47);
    leaseControlsShown = b.Ownable != 0;
  }
  // The seller's offer is set to half the price, truncated: for example, 1234.5 gives 617. Because
  // the refresh refills this view, the value is reapplied each time.
  if (leaseControlsShown && mine) offer->SetValue(float(int32_t(price / 2)));
  offerText->Clear();
  offerText->AddText(FormatMoneyDecimal(offer->value));
  offerText->visible = leaseButton->visible = leaseControlsShown;
  // The spinner appears only when buying; selling keeps it hidden.
  offer->visible = leaseControlsShown && !mine;
  leaseLines[4]->visible = leaseControlsShown;
  // The request's controls are gone until its answer: say why.
  if (LocalBlockMarks(b.Index).Request) ShowPendingMessage(b.Index);
  pendingMessage->visible = !leaseControlsShown && LocalBlockMarks(b.Index).Request;
}

// Each message branch opens the panel. The rights button appears only on the player's own block
// with no rights, while the layout is settled and no preparation has been asked for.
void CInfoBlockPage::RunRightsView() {
  CBlock& b = *Block();
  rightsButton->visible = false;
  rightsMessage->Clear();
  rightsMessage->visible = true;
  const int32_t local = LocalNumber();
  const bool mine = local > 0 && b.Owner == local;
  if (LocalBlockMarks(b.Index).Request == 2) {
    rightsMessage->AddTextId(1406);
    panel->EnsureOpen();
  } else if (mine && b.BuildingRights == kRightsNone && LocalBlockMarks(b.Index).Prepare) {
    // Asked for already: the city is preparing them, nothing more to ask.
    rightsMessage->AddTextId(1203);
    panel->EnsureOpen();
  } else if (mine && b.BuildingRights == kRightsNone) {
    rightsMessage->AddTextId(1202);
    panel->EnsureOpen();
    rightsButton->visible = !panel->layoutPending && !LocalBlockMarks(b.Index).Prepare;
  } else if (!mine && b.BuildingRights != kRightsGranted) {
    rightsMessage->AddTextId(b.BuildingRights == kRightsNone ? 1201 : 1203);
    panel->EnsureOpen();
  } else {
    // Rights in hand: the construction panel takes over.
    rightsMessage->visible = false;
    panel->ModeButton(2)->SetPressed(false);
    view = kBlockViewLists;
    panel->ModeButton(0)->SetPressed(true);
    OpenConstructionOnBlock(b.Index);
  }
}

// The rights mode is disabled and released first. Request is set before FillLeaseView so the
// refill takes the pending branch: it hides the controls and shows the pending message.
void CInfoBlockPage::LeaseClicked() {
  CBlock* b = Block();
  CPlayer* local = PlayerTable().Local();
  if (!b || !local) return;
  EnableButton(panel->ModeButton(2), false);
  panel->ModeButton(2)->SetPressed(false);
  const float value = offer->value;
  if (b->Owner == LocalNumber()) {
    local->RequestSellBlock(b->Index, value, -1);
    offer->visible = leaseButton->visible = false;
    LocalBlockMarks(b->Index).Request = 1;
    FillLeaseView();
    return;
  }
  // An offer the player cannot afford sends nothing and leaves the view as it is.
  if (!local->CanAfford(value, true)) return;
  LocalBlockMarks(b->Index).Request = 1;
  FillLeaseView();
  local->RequestBuyBlock(b->Index, value, -1);
}

// Returns true only for ids belonging to this page's buttons, so the panel can pass any other id
// on.
bool CInfoBlockPage::Clicked(int32_t id) {
  if (id == leaseId) {
    LeaseClicked();
  } else if (id == rightsId) {
    if (CBlock* b = Block()) {
      b->SendPrepareRequest();
      // Marking Prepare locally sends RunRightsView to its "already asked" branch straight away,
      // before any answer arrives.
      LocalBlockMarks(b->Index).Prepare = 1;
      RunRightsView();
    }
    FireTutorialEvent(91);
  } else if (id == leftId || id == rightId) {
    StepPeriod(id == leftId ? -1 : 1);
    FireTutorialEvent(id == leftId ? 33 : 34);
  } else {
    return false;
  }
  return true;
}

void CInfoBlockPage::OnBlockRequestAnswered(int32_t block, bool force) {
  CBlock* b = GetBlock(block);
  if (!b) return;
  (void)force;
  // The mark is cleared even for a block that is not shown. The view is only updated when the
  // answer is for the shown block.
  LocalBlockMarks(b->Index).Request = 0;
  if (Block() != b) return;
  if (view == kBlockViewLease) {
    FillLeaseView();
    panel->ModeButton(2)->SetPressed(false);
  }
  // In any view: an auction of the request takes the page to its lists,
  // and the block the answer leaves with the player has rights to ask for.
  EnableButton(panel->ModeButton(2), RightsViewUseful(*b));
}

void CInfoBlockPage::ShowPendingMessage(int32_t block) {
  const CBlock* b = GetBlock(block);
  pendingMessage->Clear();
  if (b && LocalBlockMarks(b->Index).Request == 1) pendingMessage->AddTextId(1407);
}

void CInfoBlockPage::OnBlockChanged(int32_t block) {
  const CBlock* b = GetBlock(block);
  if (!b) return;
  // With a request pending, the lease and rights modes are released and the rights mode disabled.
  // A page in another view is brought back to its lists through the same steps as SelectView,
  // without opening the panel.
  if (LocalBlockMarks(b->Index).Request) {
    panel->ModeButton(1)->SetPressed(false);
    panel->ModeButton(2)->SetPressed(false);
    EnableButton(panel->ModeButton(2), false);
    panel->ModeButton(0)->SetPressed(true);
    if (view != kBlockViewLists) {
      // The lease or rights view's widgets go with it; the panel stays as it is.
      LeaveLists();
      view = kBlockViewLists;
      panel->TabButton(listMode == kBlockShares ? 1 : listMode)->SetPressed(true);
      SetTabVisibility();
      ShowStatusTitle();
      Refresh();
    }
  } else if (RightsViewUseful(*b)) {
    panel->ModeButton(2)->SetPressed(false);
    EnableButton(panel->ModeButton(2), true);
  }
}

// Only acts while a building is selected. Clearing the building and business from the selection
// shows this block's own page.
void CInfoBlockPage::TitleAction() {
  InfoSelection& s = CurrentInfoSelection();
  if (s.building < 0) return;
  s.building = -1;
  s.business = false;
  panel->ShowPage(kInfoBlockPage);
}

// A civic block always draws a single tab. Other blocks draw their tab strip only in the lists
// view, with the shares mode marked as tab 1.
void CInfoBlockPage::Update() {
  const CBlock* b = Block();
  if (!b) return;
  if (g_BlockDefs[size_t(b->DefIndex)].District == 0) {
    panel->DrawTabStrip(1, 0);
  } else if (view == kBlockViewLists) {
    panel->DrawTabStrip((utility || railroad) ? 2 : 5, listMode == kBlockShares ? 1 : listMode);
  }
  if ((listMode == kBlockProfit || listMode == kBlockSales) && view == kBlockViewLists && rowsWritten) {
    const float w = float(UIImageWidth(97)), h = float(UIImageHeight(97));
    const UIRect& m = panel->mainWindow;
    // The bar spans from just right of the left arrow to near the right arrow, following the
    // period arrows' placement in Init, and is moved with the panel's layout entity.
    const UIRect box{m.x1 + w + 2, m.y1 + 47, m.x2 - 3 * w + 5, m.y1 + 47 + h - 4, 1.0f};
    DrawRect2DSolid(MovedRect(box, panel->LayoutEntity()), 0xCC183088u, 1.0f);
  }
}

void CInfoBlockPage::Draw() {
  // Reapplied every frame so the offer's range follows the current lease price and the text
  // follows the spinner as the player changes it.
  if (view == kBlockViewLease && leaseControlsShown) {
    const CBlock* b = Block();
    if (b) offer->SetRange(100, b->GetLeasePrice(), 100000);
    offerText->Clear();
    offerText->AddText(FormatMoneyDecimal(offer->value));
  }
}

// Returns the page to its starting state. lastBlockShown is set to -1 so the next Refresh resets
// the offer to that block's lease price.
void CInfoBlockPage::Reset() {
  profitPeriod = salesPeriod = 1;
  LeaveLists();
  view = kBlockViewLists, listMode = kBlockSummary;
  lastBlockShown = -1;
  for (CRichTextBase* l : std::initializer_list<CRichTextBase*>{summary, rentList, specialList, profitList, salesList,
                                                                valueList})
    l->Clear();
}
