/*
 * Builds and runs the selection panel's frame, the default page, and the shared selection record.
 * Build makes the frame's widgets in a fixed order and then has each page's Init draw its widget
 * ids from the same counter. OnEvent and Update both call FollowLayout first. Opening or closing
 * through ApplyOpenState sets layoutPending, and DrawSelf and Update then skip the page until the
 * layout model reaches frame 9 (open) or frame 0 (closed). ShowPage always leaves the old page
 * before entering the new one, and each frame event is routed to the current page's virtual
 * methods.
 */
#include "panels/selection_info_panel.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "city/blocks.h"
#include "city/buildings.h"
#include "city/business.h"
#include "city/business_types.h"
#include "panels/hud_panels.h"
#include "panels/panel_drawing.h"
#include "session/player.h"
#include "session/tutorial.h"
#include "ui/buttons.h"
#include "ui/draw_2d.h"
#include "ui/interface_controls.h"
#include "ui/money_format.h"
#include "ui/rich_text.h"
#include "ui/scroll_bar.h"
#include "ui/spin_arrow.h"

// A function-local static, so every caller shares one selection, created on first use; the panel
// only reads it.
InfoSelection& CurrentInfoSelection() {
  static InfoSelection selection;
  return selection;
}

namespace {

// Layout element names of the six view buttons, in button order; Build gives the sixth different
// images from the first five.
constexpr const char* kModeNames[6] = {"P_MAIN_ICON2", "P_MAIN_ICON3", "P_MAIN_ICON4",
                                       "P_MAIN_ICON5", "P_MAIN_ICON6", "P_MAIN_OVERLAY_TOGGLE2"};
// May return null; OnOpen checks before reading the kind.
CPlayer* LocalPlayer() { return PlayerTable().Local(); }
}  // namespace

// ---------------------------------------------------------------- frame

CInfoPage* CSelectionInfoPanel::PageObject(int32_t number) {
  // Every caller in this file tests the result for null, so an unknown page number is a no-op, not
  // a crash.
  switch (number) {
    case kInfoDefaultPage: return &defaultPage;
    case kInfoBlockPage: return &blockPage;
    case kInfoBusinessPage: return &businessPage;
    case kInfoPersonPage: return &personPage;
    default: return nullptr;  // 3 and 4 do not exist
  }
}

// False while there is no layout model, so FollowLayout keeps waiting.
bool CSelectionInfoPanel::LayoutFrameIs(int32_t frame) const {
  const CLayoutEntity* model = LayoutEntity();
  return model && model->frame == frame;
}

void CSelectionInfoPanel::Build() {
  // Ids restart at 0 and are handed out in a fixed order: the frame's widgets first, then each
  // page's Init advances this same counter by reference.
  nextId = 0;
  const CLayoutEntity* model = LayoutEntity();
  // Clamped so a frameCount of 0 or less still reads element rects from frame 1.
  const int32_t last = std::max(frameCount, 1);
  FindPanelBackings(model, frameCount, backings, backingColours);

  openCloseElement = FindElementIndex("P_MAIN_OPENCLOSE_ICON", model);
  sideBarElement = FindElementIndex("P_MAIN_VERTCAL_BAR_BACKING", model);
  UIRect r = FindElementRect("P_MAIN_OPENCLOSE_ICON", model, last);
  openClose = CreateIconButton(NextId(), r.x1, r.y1, r.x2, r.y2);
  SetButtonImages(*openClose, 88, 90, -1, 89, -1);
  openClose->SetMode(kIconFireOnRelease);
  // Tooltip 2 and overlay 71 are the open-state look; ApplyOpenState swaps in 1 and 72 when closed
  // and restores these on opening.
  openClose->tooltipTextId = 2;
  openClose->overlayRect = r;
  openClose->overlayImage = 71;

  // The slider image's width is the column that CreateList2 and CreateList3 carve off a list's
  // right edge for its scroll bar.
  sliderWidth = float(UIImageWidth(105));
  r = FindElementRect("P_MAIN_SLIDER_BUTTON_UP", model, last);
  sliderUp = CreateIconButton(NextId(), r.x1, r.y1, r.x2, r.y2);
  SetButtonImages(*sliderUp, 105, 107, -1, 106, -1);
  sliderUp->SetMode(kIconFireOnRelease);
  r = FindElementRect("P_MAIN_SLIDER_BUTTON_DOWN", model, last);
  sliderDown = CreateIconButton(NextId(), r.x1, r.y1, r.x2, r.y2);
  SetButtonImages(*sliderDown, 93, 95, -1, 94, -1);
  sliderDown->SetMode(kIconFireOnRelease);

  // The page title spans both title backings: top of row 3 to bottom of row 4, shifted 10 right.
  const UIRect t1 = backings[3], t2 = backings[4];
  pageTitle.Attach(t1.x1 + 10, t1.y1, t1.x2 + 10, t2.y2, this, this, NextId());
  pageTitle.SetFont(1);
  pageTitle.SetAlignment(4, 0, 0);
  pageTitle.AddText(" ");
  // An invisible-area button over the title; its click calls the current page's TitleAction.
  titleButton = CreateIconButton(NextId(), t1.x1, t1.y1, t1.x2, t2.y2);

  mainWindow = backings[0];
  // The bar starts 100 below the main window's top and runs to its bottom.
  scrollBar = CreateScrollBar(NextId(), mainWindow.x2 - sliderWidth, mainWindow.y1 + 100,
                              mainWindow.y2 - mainWindow.y1 - 100, true);
  scrollBar->visible = false;

  for (int32_t i = 0; i < 6; ++i) {
    // The element index is kept so FollowFrameWithTab can move this button when the frame changes.
    modeElements[size_t(i)] = FindElementIndex(kModeNames[i], model);
    r = FindElementRect(kModeNames[i], model, last);
    CIconButton* b = CreateIconButton(NextId(), r.x1, r.y1, r.x2, r.y2);
    if (i < 5) SetButtonImages(*b, 191, 193, 17, 192, 194);
    else SetButtonImages(*b, 111, 113, 17, 112, 114);
    b->SetMode(kIconFireOnRelease);  // the release toggles it first
    b->switchOnOnly = true;
    b->isToggle = 1;
    modeAndTabs[size_t(i)] = b;
    SetInterfaceControl(kInfoModeControls + i, b);
  }
  const float tabW = float(UIImageWidth(195));
  const float bw = 0.9f * float(UIImageWidth(13)), bh = 0.9f * float(UIImageHeight(13));
  for (int32_t i = 0; i < 5; ++i) {
    // Tabs sit one tab-image width apart from the truncated window edge plus 2; e.g. x1 = 20.7 and
    // tabW = 30 put tab 2 at 20 + 1 + 1 + 60 = 82.
    const float x = float(int32_t(mainWindow.x1 + 1)) + 1 + float(i) * tabW;
    const float y = float(int32_t(mainWindow.y1 + 2)) + 1;
    CIconButton* b = CreateIconButton(NextId(), x, y, x + bw, y + bh);
    SetButtonImages(*b, 13, 15, 17, 14, 16);
    b->SetMode(kIconFireOnRelease);  // the release toggles it first
    b->isToggle = 1;
    modeAndTabs[size_t(6 + i)] = b;
    SetInterfaceControl(kInfoTabControls + i, b);
  }
  // The status strip sits just under the tab strip and is 14 high.
  const float stripTop = mainWindow.y1 + float(UIImageHeight(195)) + 2;
  statusStrip = CreateTextRect(NextId(), mainWindow.x1, stripTop, mainWindow.x2, stripTop + 14);
  statusStrip->SetFont(3);
  statusStrip->SetBackground(true, GreenLabelBacking);
  statusStrip->SetAlignment(4, 0, 0);
  titleLine1 = CreateTextRect(NextId(), t1.x1 + 10, t1.y1, t1.x2 + 10, t1.y1 + 7);
  titleLine2 = CreateTextRect(NextId(), t1.x1 + 10, t1.y1 + 10, t1.x2 + 10, t1.y1 + 17);
  for (CTextRect* line : {titleLine1, titleLine2}) line->SetAlignment(4, 0, 0), line->AddText(" ");

  // Init order fixes each page's ids: default, block, person, business.
  defaultPage.Init(this, nextId);
  blockPage.Init(this, nextId);
  personPage.Init(this, nextId);
  businessPage.Init(this, nextId);

  sliderUp->visible = sliderDown->visible = false;
  // The first view button starts pressed; the ShowPage below then resets all mode buttons anyway.
  ModeButton(0)->SetPressed(true);
  isOpen = true;
  layoutPending = false;
  // -1 means no block has been shown yet.
  blockShown = -1;
  ShowPage(kInfoBlockPage);
}

// Hides, unpresses and enables all six view buttons; each page's Enter shows those it uses.
void CSelectionInfoPanel::ResetModeButtons() {
  for (int32_t i = 0; i < 6; ++i) {
    CIconButton* b = ModeButton(i);
    b->visible = false;
    b->SetPressed(false);
    b->disabled = b->inputDisabled = false;
  }
}

void CSelectionInfoPanel::ResetTabButtons() {
  for (int32_t i = 0; i < 5; ++i) {
    CIconButton* b = TabButton(i);
    b->visible = false;
    b->SetPressed(false);
    b->disabled = b->inputDisabled = false;
  }
}

// Only row 2, the title strip, changes colour; each colour is run through BackingUnderWhiteText.
void CSelectionInfoPanel::SetTitleColours(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) {
  // The strip wears the district's or the owner's colour, some of them pale
  // (the utilities' district, a yellow token): the white title must read.
  backingColours[2] = {BackingUnderWhiteText(c0), BackingUnderWhiteText(c1), BackingUnderWhiteText(c2),
                       BackingUnderWhiteText(c3)};
}

// The current page's Leave runs before page changes, and the mode buttons are reset before the new
// Enter. When closed, ApplyOpenState leaves the new page again until the panel opens.
void CSelectionInfoPanel::ShowPage(int32_t number) {
  CInfoPage* next = PageObject(number);
  if (!next) return;
  pageTitle.Clear();
  if (CInfoPage* p = PageObject(page)) p->Leave();
  page = number;
  ResetModeButtons();
  next->Enter();
  if (isOpen) next->Refresh();
  else ApplyOpenState();
}

void CSelectionInfoPanel::RefreshPage() {
  if (!isOpen) return;
  if (CInfoPage* p = PageObject(page)) p->Refresh();
}

void CSelectionInfoPanel::ReapplyPageMode() {
  if (!isOpen) return;
  if (CInfoPage* p = PageObject(page)) p->Reapply();
}

void CSelectionInfoPanel::NotifyBlockAuction(int32_t block) {
  const InfoSelection& s = CurrentInfoSelection();
  // The message speaks of the block shown, not of whichever block is auctioned.
  if (s.block == block) blockPage.ShowPendingMessage(block);
  // The business page is refreshed on any block's auction while a business is selected, not only
  // the auctioned one.
  if (page == kInfoBusinessPage && s.business) businessPage.Refresh();
  if (page == kInfoBlockPage && s.block == block) blockPage.OnBlockChanged(block);
}

// Only the block and business pages are rebuilt, by Reset and then Enter; the others and a closed
// panel are left alone.
void CSelectionInfoPanel::RebuildCurrentPage() {
  if (!isOpen) return;
  if (page == kInfoBlockPage) {
    blockPage.Reset();
    blockPage.Enter();
  } else if (page == kInfoBusinessPage) {
    businessPage.Reset();
    businessPage.Enter();
  }
}

// Both directions set layoutPending; opening selects frame 10 and closing frame 1, and
// FollowLayout settles the state later.
void CSelectionInfoPanel::ApplyOpenState() {
  layoutPending = true;
  if (isOpen) {
    SelectLayoutFrame(10);
    openClose->overlayImage = 71;
    openClose->tooltipTextId = 2;
  } else {
    pageTitle.Clear();
    if (CInfoPage* p = PageObject(page)) p->Leave();
    for (int32_t i = 0; i < 6; ++i) ModeButton(i)->SetPressed(false);
    openClose->overlayImage = 72;
    openClose->tooltipTextId = 1;
    SelectLayoutFrame(1);
  }
}

// Does the same as a click on the open/close tab of a closed panel; a no-op when already open.
void CSelectionInfoPanel::EnsureOpen() {
  if (isOpen) return;
  isOpen = true;
  ApplyOpenState();
}

void CSelectionInfoPanel::DrawSelf() {
  // Nothing is drawn while closed or while the layout is still moving.
  if (!isOpen || layoutPending) return;
  pageTitle.Draw(LayoutEntity());
  if (CInfoPage* p = PageObject(page)) p->Draw();
  // Texts and lists draw only when asked: every shown one of the frame and
  // the pages.
  for (CWidget* w = firstChild; w; w = w->nextSibling) {
    if (!w->visible) continue;
    // The green status strip shows only while a page has put a title in it:
    // an empty one would cover the page's first row.
    if (w == statusStrip && statusStrip->LineCount() == 0) continue;
    // Rich texts are checked before plain text rects, so each visible widget draws through the
    // first type it matches.
    if (auto* rich = dynamic_cast<CRichTextBase*>(w)) rich->Draw(LayoutEntity());
    else if (auto* text = dynamic_cast<CTextRect*>(w)) text->Draw(LayoutEntity());
  }
  // The page icon is chosen by page: one for the business page, one for the person page, one for
  // all others.
  const int32_t icon = page == kInfoBusinessPage ? 22 : page == kInfoPersonPage ? 68 : 20;
  const UIRect at = MovedRect(UIRect{35, 5, 35, 5, 0.5f}, nullptr);
  DrawImage2D(at.x1, at.y1, icon, 0.5f);
}

void CSelectionInfoPanel::FollowFrameWithTab() {
  const CLayoutEntity* model = LayoutEntity();
  // Returns early before Build or without a model.
  if (model == nullptr || openClose == nullptr) return;
  const UIRect tab = ElementRectInFrame(openCloseElement, model->frame);
  // A rect is applied only when the element was found and has positive width.
  if (openCloseElement >= 0 && tab.x2 > tab.x1) {
    openClose->SetRect(tab.x1, tab.y1, tab.x2, tab.y2);
    openClose->overlayRect = UIRect{tab.x1, tab.y1, tab.x2, tab.y2, openClose->overlayRect.depth};
  }
  const UIRect bar = ElementRectInFrame(sideBarElement, model->frame);
  if (sideBarElement >= 0 && bar.x2 > bar.x1)
    backings[1] = UIRect{bar.x1, bar.y1, bar.x2, bar.y2, backings[1].depth};
  // The view buttons stand on the bar: they slide with it, their icons too.
  for (int32_t i = 0; i < 6; ++i) {
    const int32_t element = modeElements[size_t(i)];
    const UIRect at = ElementRectInFrame(element, model->frame);
    CIconButton* b = ModeButton(i);
    // A button is skipped when it has no element, the rect is empty, or it already stands there.
    // Otherwise its icon moves by the same offset: a button going from x1 = 100 to 40 shifts its
    // icon by -60.
    if (element < 0 || at.x2 <= at.x1 || (at.x1 == b->x1 && at.y1 == b->y1)) continue;
    const float dx = at.x1 - b->x1, dy = at.y1 - b->y1;
    b->SetRect(at.x1, at.y1, at.x2, at.y2);
    UIRect& icon = b->overlayRect;
    icon = UIRect{icon.x1 + dx, icon.y1 + dy, icon.x2 + dx, icon.y2 + dy, icon.depth};
  }
}

void CSelectionInfoPanel::Update() {
  // FollowLayout runs first so this frame sees the settled open state.
  FollowLayout();
  FollowFrameWithTab();
  const CLayoutEntity* model = LayoutEntity();
  auto drawRow = [&](size_t row) { DrawPanelBacking(backings[row], backingColours[row], model); };
  // Row 1, the side bar, is drawn even when closed; rows 0, 2 and 5 and the page only when open
  // and settled.
  drawRow(1);
  if (!isOpen || layoutPending) return;
  for (int32_t row : {0, 2, 5}) drawRow(row);
  if (CInfoPage* p = PageObject(page)) p->Update();
}

void CSelectionInfoPanel::DrawTabStrip(int32_t count, int32_t selected) {
  const CLayoutEntity* model = LayoutEntity();
  const float w = float(UIImageWidth(195));
  const UIRect strip{mainWindow.x1, mainWindow.y1, mainWindow.x2, mainWindow.y1 + float(UIImageHeight(195)) + 1,
                     0.6f};
  // A translucent grey strip behind the tabs, as tall as the tab image plus 1.
  DrawRect2DSolid(MovedRect(strip, model), 0x40909090u, 0.6f);
  for (int32_t i = 0; i < count; ++i) {
    const UIRect at = MovedRect(UIRect{mainWindow.x1 + 1 + float(i) * w, mainWindow.y1 + 2, 0, 0, 0.6f}, model);
    // The selected tab uses a different image from the others; count tabs are drawn from the left.
    DrawImage2D(at.x1, at.y1, i == selected ? 195 : 196, 0.6f);
  }
}

namespace {
// The pages' lists: names on the left, figures right-aligned, hidden until
// their page shows.
template <class List>
void StyleInfoList(List& list) {
  list.left.SetAlignment(0, 0, 3);
  list.right.SetAlignment(2, 3, 3);
  list.left.SetFont(3), list.right.SetFont(3);
  list.left.lineSpacing = list.right.lineSpacing = 2;
  list.visible = false;
}
}  // namespace

CRichTextRect3* CSelectionInfoPanel::CreateList3(CScrollBar** scroll, float top, CTextRect** heading,
                                                 int32_t headingText, float bottom) {
  // A bottom at or above top, the default 0 included, means the main window's bottom minus 2.
  if (bottom <= top) bottom = mainWindow.y2 - 2;
  if (heading) {
    *heading = CreateTextRect(NextId(), mainWindow.x1, top - 15, mainWindow.x2 - 19, top);
    (*heading)->SetFont(3);
    (*heading)->SetAlignment(2, 0, 0);
    if (headingText) (*heading)->AddTextId(headingText);
    (*heading)->SetAllLinesColour(9);
    (*heading)->visible = false;
  }
  // Room for the scroll bar is taken only when one is asked for.
  const float right = mainWindow.x2 - (scroll ? sliderWidth : 0.0f);
  CRichTextRect3* list = CreateRichTextRect3(NextId(), mainWindow.x1, top, right, bottom);
  list->depth = 0.5f;
  StyleInfoList(*list);
  if (scroll) {
    *scroll = CreateScrollBar(NextId(), mainWindow.x2 - sliderWidth, top, bottom + 2 - top, true);
    (*scroll)->AttachRichText3(list);
    (*scroll)->visible = false;
  }
  return list;
}

CRichTextRect2* CSelectionInfoPanel::CreateList2(CScrollBar** scroll, float top) {
  const float right = mainWindow.x2 - (scroll ? sliderWidth : 0.0f);
  // CreateList2 always runs to the main window's bottom minus 2; its bar reaches the bottom
  // itself.
  CRichTextRect2* list = CreateRichTextRect2(NextId(), mainWindow.x1, top, right, mainWindow.y2 - 2);
  StyleInfoList(*list);
  if (scroll) {
    *scroll = CreateScrollBar(NextId(), mainWindow.x2 - sliderWidth, top, mainWindow.y2 - top, true);
    (*scroll)->AttachRichText2(list);
    (*scroll)->visible = false;
  }
  return list;
}

void CSelectionInfoPanel::FollowLayout() {
  // The page is entered again once the opening model reaches its open
  // frame; a closing panel only waits for its closed frame (entering the
  // page then would open the panel again).
  if (layoutPending && isOpen && LayoutFrameIs(9)) {
    layoutPending = false;
    ResetModeButtons();
    if (CInfoPage* p = PageObject(page)) {
      p->Enter();
      if (isOpen) p->Refresh();
    }
  } else if (layoutPending && !isOpen && LayoutFrameIs(0)) {
    // Folded, only the tab is left to click: the page's view buttons went
    // down with the bar and come back when the page is entered again.
    layoutPending = false;
    ResetModeButtons();
  }
}

int32_t CSelectionInfoPanel::OnEvent(int32_t type, int32_t a, int32_t b) {
  // Settles a pending layout before any event is routed.
  FollowLayout();
  CInfoPage* current = PageObject(page);
  if (type == kMsgRefresh) {
    // Refresh messages are ignored while closed.
    if (isOpen && current) current->Refresh();
    return 0;
  }
  if (type == kNotifyLineChosen) {
    // Only the business page's type list reacts to a chosen line.
    if (page == kInfoBusinessPage && a == businessPage.typeListId) businessPage.TypeRowChosen(b);
    return 0;
  }
  if (type != kNotifyClicked) return 0;
  // Clicks are matched in order: tab, title, view buttons, page tabs, then the page's own buttons.
  if (openClose && a == openClose->id) {
    isOpen = !isOpen;
    ApplyOpenState();
    return 0;
  }
  if (titleButton && a == titleButton->id) {
    if (current) current->TitleAction();
    return 0;
  }
  for (int32_t i = 0; i < 6; ++i) {
    if (a != ModeButton(i)->id) continue;
    // The view buttons act as one group: the others are unpressed, and the page hears only when
    // the clicked one ends up pressed.
    for (int32_t j = 0; j < 6; ++j)
      if (j != i) ModeButton(j)->SetPressed(false);
    if (ModeButton(i)->IsPressed()) {
      if (current) current->SelectView(i);
      FireTutorialEvent(kInfoModeControls + i);
    }
    return 0;
  }
  for (int32_t i = 0; i < 5; ++i) {
    if (a != TabButton(i)->id) continue;
    for (int32_t j = 0; j < 5; ++j)
      if (j != i) TabButton(j)->SetPressed(false);
    // Unlike the view buttons, a tab click always reaches the page, pressed or not.
    if (current) current->SelectTab(i);
    FireTutorialEvent(kInfoTabControls + i);
    return 0;
  }
  // Only the block and business pages receive their own clicks.
  if (page == kInfoBlockPage) blockPage.Clicked(a);
  else if (page == kInfoBusinessPage) businessPage.Clicked(a);
  return 0;
}

void CSelectionInfoPanel::Reset() {
  // The panel reopens with its layout pending; ShowPage then switches to the default page before
  // every page is reset.
  isOpen = true;
  layoutPending = false;
  blockShown = -1;
  ApplyOpenState();
  ShowPage(kInfoDefaultPage);
  blockPage.Reset();
  businessPage.Reset();
  personPage.Reset();
  defaultPage.Reset();
}

void CSelectionInfoPanel::OnOpen() {
  const CPlayer* local = LocalPlayer();
  // An inactive local player gets no panel.
  if (local && local->kind == kPlayerInactive) Close();
  // The construction panel stands where this one does and closes it as it
  // opens; a page opened over it (a pick, the navigator, a list's link)
  // leaves the construction instead, or it would stay behind the page,
  // where its own way back (the rights view) could no longer reach it.
  if (CPanel& build = HudPanels().construction; open && build.open) build.Close();
}

// ---------------------------------------------------------------- default page

void CInfoDefaultPage::Init(CSelectionInfoPanel* owner, int32_t& nextId) {
  CInfoPage::Init(owner, nextId);
  // The default list starts 5 below the window top and has a scroll bar.
  list = owner->CreateList2(&scroll, owner->mainWindow.y1 + 5);
  suppressed = false;
}

void CInfoDefaultPage::Leave() {
  panel->pageTitle.Clear();
  // Leaving restores the grey title colours that other pages change.
  panel->SetTitleColours(kPanelGrey, kPanelGrey, kPanelFadedGrey, kPanelFadedGrey);
  list->visible = scroll->visible = false;
}

void CInfoDefaultPage::Fill() {
  panel->pageTitle.Clear();
  // Fill rebuilds the title and list from scratch each time, so repeated calls leave no duplicate
  // lines.
  list->Clear();
  panel->pageTitle.AddTextId(1417);
  scroll->visible = true;
  list->visible = true;
  list->AddLabelId(1418);
  list->AddLabelF("Version %d.%d", 1, 2);
  list->AddBlankLine();
  list->AddLabelId(1420);
}

void CInfoDefaultPage::Enter() {
  // The default page shows no tabs; Leave before Fill resets colours and visibility first.
  panel->ResetTabButtons();
  Leave();
  Fill();
}

void CInfoDefaultPage::Refresh() {
  // Refills only when something is selected and the page is not suppressed.
  if (CurrentInfoSelection().Any() && !suppressed) Fill();
}

void CInfoDefaultPage::Reapply() {
  // Unlike Refresh, this refills whether or not anything is selected.
  if (suppressed) return;
  Leave();
  Fill();
}

void CInfoDefaultPage::Draw() {}

void CInfoDefaultPage::Reset() {
  // Clears suppression and hides the list until the page is entered again.
  suppressed = false;
  list->visible = scroll->visible = false;
}
